#pragma once
// The núcleo's measuring equipment with its calibrations and the risk agents it
// measures, all in the registry module's cdsEquipamento (the calibrations and
// risks nested in it):
// - TfrmEquipamentoCadastro ("Cadastro - Equipamentos"): the list and its two
//   detail lists;
// - TfrmEquipamentoManut ("Manutenção - Equipamentos"): one equipment;
//   IncluirEquipamento creates one and gives its code;
// - TfrmEquCalibracaoCadastro ("Cadastro - Calibrações"), TfrmEquRiscoCadastro
//   ("Cadastro - Riscos"): one calibration, one risk;
// - TfrmEquipamentoPesquisa ("Pesquisa - Equipamentos"): the equipment of one
//   núcleo, with "Novo".
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmEquipamentoCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmEquipamentoCadastro(QWidget* parent = nullptr);

    qv::ui::TPageControl* pcEquipamento = nullptr;
    qv::ui::TTabSheet* tsEquipamento = nullptr;
    qv::ui::TPageControl* pcDetalhes = nullptr;
    qv::ui::TTabSheet* tsCalibracao = nullptr;
    qv::ui::TTabSheet* tsRisco = nullptr;
    qv::ui::TDBGrid* grdEquipamento = nullptr;
    qv::ui::TDBGrid* grdCalibracao = nullptr;
    qv::ui::TDBGrid* grdRisco = nullptr;
    qv::ui::TcxButton* btnIncEquipamento = nullptr;
    qv::ui::TcxButton* btnAltEquipamento = nullptr;
    qv::ui::TcxButton* btnExcEquipamento = nullptr;
    qv::ui::TcxButton* btnIncCalibracao = nullptr;
    qv::ui::TcxButton* btnAltCalibracao = nullptr;
    qv::ui::TcxButton* btnExcCalibracao = nullptr;
    qv::ui::TcxButton* btnIncRisco = nullptr;
    qv::ui::TcxButton* btnAltRisco = nullptr;
    qv::ui::TcxButton* btnExcRisco = nullptr;
    qv::ui::TcxButton* btnFechar = nullptr;

    void FormShow(QObject* sender) override;
    void btnIncEquipamentoClick();
    void btnAltEquipamentoClick();
    void btnExcEquipamentoClick();
    void btnIncCalibracaoClick();
    void btnAltCalibracaoClick();
    void btnExcCalibracaoClick();
    void btnIncRiscoClick();
    void btnAltRiscoClick();
    void btnExcRiscoClick();
    void btnFecharClick();
};

class TfrmEquipamentoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEquipamentoManut(QWidget* parent = nullptr);

    // A new equipment of the session's núcleo: true and its code once saved.
    static bool IncluirEquipamento(int& pEquCodigo);

    qv::ui::TDBEdit* edtEquNome = nullptr;
};

class TfrmEquCalibracaoCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEquCalibracaoCadastro(QWidget* parent = nullptr);
    bool Valida() override;
};

class TfrmEquRiscoCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEquRiscoCadastro(QWidget* parent = nullptr);

    // The risk types and the codes written to RISCODIGO.
    static QStringList TiposRisco();

    qv::ui::TDBRadioGroup* rgRisco = nullptr;
    qv::ui::TDBEdit* edtAgtCodigo = nullptr;
    qv::ui::TDBEdit* edtAgtDescricao = nullptr;
    qv::ui::TcxButton* btnPesquisarAgente = nullptr;

    void rgRiscoClick();
    void btnPesquisarAgenteClick();
    bool Valida() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TfrmEquipamentoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    // NucCodigo: the núcleo whose equipment is searched (0: the session's).
    explicit TfrmEquipamentoPesquisa(QWidget* parent = nullptr, int NucCodigo = 0);

    int iNucCodigo = 0;
    qv::data::TClientDataSet* cdsEquipamento = nullptr;
    void btnPesquisarClick();
    void btnIncluirClick();
};
