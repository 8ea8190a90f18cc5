#pragma once
// The small edit dialogs of a núcleo's child records: registrations, attendance
// posts, days off of a post, audiometers, third parties, departments and RPS
// series, and the picker of the professionals who attend at a post. Each edits
// the row its caller inserted or put into edit mode; "Gravar" checks the row,
// applies the set that holds it (the núcleo set for the nested lists, the
// series set for the RPS series) and closes only when the server took it; a
// refused apply keeps the dialog open with the changes. "Cancelar" (and Esc)
// discards the row's edit and what the refused apply left pending.
#include "core/forms/padraofilho.h"

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
} // namespace qv::ui

// "Manutenção - Registros do Núcleo".
class TfrmNucRegistroCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmNucRegistroCadastro(QWidget* parent, qv::data::TClientDataSet* registro, qv::data::TClientDataSet* nucleo);

protected:
    void showEvent(QShowEvent* e) override;
};

// "Manutenção - Posto de Atendimento".
class TfrmPAtendimentoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmPAtendimentoManut(QWidget* parent, qv::data::TClientDataSet* posto, qv::data::TClientDataSet* nucleo,
        qv::data::TClientDataSet* tiposEndereco);

private:
    qv::data::TDataSource* dsTipoEndereco_ = nullptr;
};

// "Cadastro de Indisponibilidade".
class TfrmPAIndisponibilidade : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmPAIndisponibilidade(QWidget* parent, qv::data::TClientDataSet* dia, qv::data::TClientDataSet* nucleo);
};

// "Cadastro de Audiômetro".
class TfrmNucAudiometroCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmNucAudiometroCadastro(QWidget* parent, qv::data::TClientDataSet* audiometro, qv::data::TClientDataSet* nucleo);
    bool Valida() override;
};

// "Cadastro de Terceiros".
class TfrmNucTerceiro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmNucTerceiro(QWidget* parent, qv::data::TClientDataSet* terceiro, qv::data::TClientDataSet* nucleo,
        qv::data::TClientDataSet* tiposEndereco, qv::data::TClientDataSet* tiposTelefone);
    bool Valida() override;

private:
    qv::data::TDataSource *dsTipoEndereco_ = nullptr, *dsTipoTelefone_ = nullptr;
};

// "Manutenção - Departamentos do Núcleo".
class TfrmNucDepartamentoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmNucDepartamentoManut(QWidget* parent, qv::data::TClientDataSet* departamento, qv::data::TClientDataSet* nucleo);
};

// "Serie de RPS".
class TfrmCadSerieRPS : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmCadSerieRPS(QWidget* parent, qv::data::TClientDataSet* serie);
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
