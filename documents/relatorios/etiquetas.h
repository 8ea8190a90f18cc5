#pragma once
// The label dialogs: company address labels ("Etiquetas") and employee labels
// ("Etiquetas - Funcionários"). Each collects its lines in an in-memory list of
// the registry module that lives as long as the module (the delivery protocol
// appends company addresses to the same list), one search at a time; "Excluir"
// removes the current line and "Imprimir" prints every line on the label
// template, whose data band lays the labels out in columns. An empty list
// prints nothing.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::data {
class TDataSource;
class TField;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
} // namespace qv::ui

// The shared part: the list's grid, "Excluir" and "Imprimir".
class TfrmDlgEtiqueta : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    qv::ui::TDBGrid* grdEtiquetas = nullptr;
    qv::ui::TcxButton* btnAdicionar = nullptr;
    qv::ui::TcxButton* btnExcluir = nullptr;

    void FormShow(QObject* sender) override;
    void Imprimir() override;
    void btnExcluirClick();
    virtual void btnAdicionarClick() = 0;

    // A text cut to the size of the field it goes into.
    static QString Corta(const qv::data::TField* f, const QString& texto);

protected:
    TfrmDlgEtiqueta(QWidget* parent, const char* objeto, const QString& titulo, QLatin1String nomeLista,
        const QString& modelo, const char* botao, const QString& rotulo);
    // The list (created empty the first time).
    qv::data::TClientDataSet* Lista() const;

private:
    QString nomeLista_;
    QString modelo_;
    qv::data::TDataSource* dsLista_ = nullptr;
};

// "Etiquetas": the companies' mailing addresses (dmArqCadastroGeral.cdsTempEmpresa).
class TfrmRelEmpEtiqueta : public TfrmDlgEtiqueta {
    Q_OBJECT
public:
    explicit TfrmRelEmpEtiqueta(QWidget* parent = nullptr);
    // "Adicionar Empresa": the company search, then one line of its mailing address.
    void btnAdicionarClick() override;
    // The address line: street type, street, ", ", number, complement (blank parts left out).
    static QString Endereco(const QString& tipo, const QString& rua, const QString& numero, const QString& complemento);
};

// "Etiquetas - Funcionários": the employees (dmArqCadastroGeral.cdsTempFun).
class TfrmRelFunEtiqueta : public TfrmDlgEtiqueta {
    Q_OBJECT
public:
    explicit TfrmRelFunEtiqueta(QWidget* parent = nullptr);
    void FormShow(QObject* sender) override; // the list in the order of the names
    // "Adicionar Funcionário": the employee search, then one line per row the
    // server gives for the employee (one per current function).
    void btnAdicionarClick() override;
    // "Masculino" for "M", else "Feminino".
    static QString Sexo(const QString& sexo);
};
