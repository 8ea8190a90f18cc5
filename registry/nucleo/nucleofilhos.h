#pragma once
// The small edit dialogs of a núcleo's child records: registrations, attendance
// posts, days off of a post, audiometers, third parties, departments and RPS
// series, and the picker of the professionals who attend at a post. Each edits
// the row its caller inserted or put into edit mode; "Gravar" checks the row,
// applies the set that holds it (the núcleo set for the nested lists, the
// series set for the RPS series) and closes only when the server took it; a
// refused apply keeps the dialog open with the changes. "Cancelar" (and Esc)
// discards as each dialog says.
#include "core/forms/padrao.h"

#include <initializer_list>
#include <memory>
#include <utility>

class TPainelCampos;
class QLabel;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
} // namespace qv::ui

// Reads a set again from the server (its parameters kept) and goes back to the
// row of the same key: new rows, nested ones too, then carry the keys the server
// gave them.
void ReabreConjunto(qv::data::TClientDataSet* conjunto, const QString& chave);

// Posts a nested row and every master above it that is being edited, from the
// innermost out: the masters carry their details' changes.
void PostaComMestres(qv::data::TClientDataSet* conjunto);

class TfrmNucFilho : public TfrmPadrao {
    Q_OBJECT
public:
    // linha: the set of the edited row; aplica: the set whose updates are sent.
    TfrmNucFilho(
        QWidget* parent, const QString& titulo, qv::data::TClientDataSet* linha, qv::data::TClientDataSet* aplica);
    ~TfrmNucFilho() override;

    qv::data::TDataSource* dsLinha = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;
    QWidget* pnlCampos = nullptr;

    TPainelCampos& Campos();
    virtual void btnGravarClick();
    virtual void btnCancelarClick();
    // The dialog's checks; false at the first failure (message shown, focus set).
    virtual bool Valida() { return true; }
    // What "Cancelar" discards.
    virtual void Descarta();
    // Shows the dialog; discards when it did not close with OK. The modal result.
    int Executa();

protected:
    // Error box captioned "Atenção" and the focus on the control of the field.
    bool falha(const QString& campo, const QString& texto);
    QString texto(const QString& campo) const;
    // The text fields that must be filled, in order, each with its message: false
    // at the first one left blank (its message shown, the focus on it).
    bool exigeTextos(std::initializer_list<std::pair<const char*, const char*>> campos);
    qv::data::TClientDataSet* linha_;
    qv::data::TClientDataSet* aplica_;

private:
    std::unique_ptr<TPainelCampos> campos_;
};

// "Manutenção - Registros do Núcleo".
class TfrmNucRegistroCadastro : public TfrmNucFilho {
    Q_OBJECT
public:
    TfrmNucRegistroCadastro(QWidget* parent, qv::data::TClientDataSet* registro, qv::data::TClientDataSet* nucleo);
    bool Valida() override;
    void Descarta() override;

protected:
    void showEvent(QShowEvent* e) override;
};

// "Manutenção - Posto de Atendimento".
class TfrmPAtendimentoManut : public TfrmNucFilho {
    Q_OBJECT
public:
    TfrmPAtendimentoManut(QWidget* parent, qv::data::TClientDataSet* posto, qv::data::TClientDataSet* nucleo,
        qv::data::TClientDataSet* tiposEndereco);
    bool Valida() override;
    void Descarta() override;

private:
    qv::data::TDataSource* dsTipoEndereco_ = nullptr;
};

// "Cadastro de Indisponibilidade".
class TfrmPAIndisponibilidade : public TfrmNucFilho {
    Q_OBJECT
public:
    TfrmPAIndisponibilidade(QWidget* parent, qv::data::TClientDataSet* dia, qv::data::TClientDataSet* nucleo);
    void Descarta() override;
};

// "Cadastro de Audiômetro".
class TfrmNucAudiometroCadastro : public TfrmNucFilho {
    Q_OBJECT
public:
    TfrmNucAudiometroCadastro(QWidget* parent, qv::data::TClientDataSet* audiometro, qv::data::TClientDataSet* nucleo);
    bool Valida() override;
    void Descarta() override;
};

// "Cadastro de Terceiros".
class TfrmNucTerceiro : public TfrmNucFilho {
    Q_OBJECT
public:
    TfrmNucTerceiro(QWidget* parent, qv::data::TClientDataSet* terceiro, qv::data::TClientDataSet* nucleo,
        qv::data::TClientDataSet* tiposEndereco, qv::data::TClientDataSet* tiposTelefone);
    bool Valida() override;
    void Descarta() override;

private:
    qv::data::TDataSource *dsTipoEndereco_ = nullptr, *dsTipoTelefone_ = nullptr;
};

// "Manutenção - Departamentos do Núcleo".
class TfrmNucDepartamentoManut : public TfrmNucFilho {
    Q_OBJECT
public:
    TfrmNucDepartamentoManut(QWidget* parent, qv::data::TClientDataSet* departamento, qv::data::TClientDataSet* nucleo);
    bool Valida() override;
    void Descarta() override;
};

// "Serie de RPS".
class TfrmCadSerieRPS : public TfrmNucFilho {
    Q_OBJECT
public:
    TfrmCadSerieRPS(QWidget* parent, qv::data::TClientDataSet* serie);
    bool Valida() override;
    void Descarta() override;
};

// "Pesquisa - Prestador de Serviço": the professionals of the núcleo and, below,
// the services of the current one; a double-click on either list picks.
class TfrmPesqPrestadorNucleo : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmPesqPrestadorNucleo(
        QWidget* parent, qv::data::TClientDataSet* profissionais, qv::data::TClientDataSet* servicos);
    qv::ui::TDBGrid* grdProfissionais = nullptr;
    qv::ui::TDBGrid* grdServicos = nullptr;
    qv::ui::TcxButton* btnOK = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

private:
    qv::data::TDataSource *dsProfissionais_ = nullptr, *dsServicos_ = nullptr;
};
