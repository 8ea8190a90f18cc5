#pragma once
// The two registers that feed the RPS:
// - TfrmCadCidadeISS ("Cadastro - ISS de Cidades", screen 07001002): the ISS
//   rate of each municipality of the núcleo (cdsCidade of the finance module);
//   the municipality is picked in the IBGE search, the rate typed.
// - TfrmServicoCadastro ("Cadastro - Serviços", screen 01001019): the núcleo's
//   service groups (cdsGrupoServico of the registry module) with their services
//   (the nested cdsServico); groups are named in an input box and saved at once,
//   services on the maintenance page.
#include "core/forms/padraocadastro.h"

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
class TDBEdit;
} // namespace qv::ui

class TfrmCadCidadeISS : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCadCidadeISS(QWidget* parent = nullptr);

    qv::data::TClientDataSet* cdsCidade = nullptr;
    qv::ui::TcxButton* btnPesqCidade = nullptr;
    qv::ui::TDBEdit* edtISS = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    // The IBGE search: its municipality written to the row on OK only.
    void btnPesqCidadeClick();
};

class TfrmServicoCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmServicoCadastro(QWidget* parent = nullptr);

    qv::data::TClientDataSet* cdsGrupoServico = nullptr;
    qv::data::TClientDataSet* cdsServico = nullptr; // nested in cdsGrupoServico
    qv::data::TDataSource* dsGrupoServico = nullptr;
    qv::ui::TDBGrid* grdGrupo = nullptr;
    qv::ui::TcxButton *btnIncGrupo = nullptr, *btnAltGrupo = nullptr, *btnExcGrupo = nullptr;

    void FormShow(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnIncGrupoClick();
    void btnAltGrupoClick();
    void btnExcGrupoClick();

private:
    // The group being added or edited named in the box and applied; an empty
    // or cancelled answer drops the edit.
    void nomeiaGrupo();
};
