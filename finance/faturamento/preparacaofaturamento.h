#pragma once
// "Prévia de Faturamento": the billing period of the client companies closed
// by the administrative staff. Per company what the server computes as
// billable in the period (recurring fees, additionals, exams); the user ticks
// companies, prints the detailed preview, prints or writes each ticked
// company's invoice (and its performed-exams report), and sends one
// provisional receivable entry per ticked company to finance. One form for
// both kinds of company: iTipoFaturamento 1 administered (the monthly invoice),
// 2 walk-in (the one-off invoice).
#include "core/forms/padrao.h"

#include <QString>

class QFileDialog;
class QMenu;
class QAction;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TCheckBox;
class TDateEdit;
class TDBGrid;
class TComboBox;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TfrmPreparacaoFaturamento : public TfrmPadrao {
    Q_OBJECT
    Q_PROPERTY(int iTipoFaturamento MEMBER iTipoFaturamento)
public:
    explicit TfrmPreparacaoFaturamento(QWidget* parent = nullptr);
    ~TfrmPreparacaoFaturamento() override;

    int iTipoFaturamento = 1; // 1 administered, 2 walk-in
    bool bChecar = false; // the performed-exams report with each invoice

    qv::ui::TEdit* beEmpresa = nullptr; // tag: the company code, -1 all
    qv::ui::TcxButton* btnPesqEmpresa = nullptr;
    qv::ui::TcxButton* btnLimpaEmpresa = nullptr;
    qv::ui::TDateEdit* dtpInicial = nullptr;
    qv::ui::TDateEdit* dtpFinal = nullptr;
    qv::ui::TComboBox* comboCondicaoPagamento = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TCheckBox* chkTodos = nullptr;
    qv::ui::TDBGrid* grdPrevia = nullptr;
    qv::ui::TCheckBox* chkRelExame = nullptr;
    qv::ui::TCheckBox* chkInserir = nullptr;
    qv::ui::TCheckBox* chkRelFunc = nullptr;
    qv::ui::TcxButton* btnImprimirTudo = nullptr; // "Selecionados"
    QAction* actImprimirSelecionados = nullptr;
    QAction* actGerarPDF = nullptr;
    qv::ui::TcxButton* btnImprimir = nullptr; // "Imprimir Prévia"
    qv::ui::TcxButton* btnOpeGerarFaturamento = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    void FormShow(QObject* sender) override;

    void btnPesqEmpresaClick();
    void btnLimpaEmpresaClick();
    void btnPesquisarClick();
    void chkTodosClick();
    void btnImprimirClick();
    void btnOpeGerarFaturamentoClick();
    void actImprimirSelecionadosClick() { SalvarPDFSelecionados(false); }
    void actGerarPDFClick() { SalvarPDFSelecionados(true); }
    void btnSairClick() { close(); }

    // The current row's invoice: with pGerarPDF written as nomeArquivo into
    // caminhoArquivo, else previewed; with "Imprimir relatório de exames
    // realizados" its performed-exams report too.
    void EmitirRelatoriosEmpresa(bool pGerarPDF, const QString& caminhoArquivo, const QString& nomeArquivo);
    // The ticked rows' invoices, printed or (pGerarPDF) written into the folder
    // the save dialog chose, one file per company.
    void SalvarPDFSelecionados(bool pGerarPDF);

    // The preview list, detail and item datasets of the kind.
    qv::data::TClientDataSet* Previa() const;
    qv::data::TClientDataSet* Detalhe() const;
    qv::data::TClientDataSet* Geracao() const;
    // The file name of a company's invoice: the cleaned razão social and the
    // kind's suffix.
    QString NomeFatura(const QString& razao) const;

    // The save dialog of "Gerar PDF" (the tests answer it).
    static QString PerguntaArquivo(QWidget* dono, const QString& proposto);

private:
    void imprimeLinha();
    int empresa() const;
    int condicao() const;
    qv::data::TDataSource* dsPrevia_ = nullptr;
    QMenu* menuSelecionados_ = nullptr;
};
