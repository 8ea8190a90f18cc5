#pragma once
// "Cadastro - PPP": an employee's social-security work history profile. The
// employee is picked with the employee search; each period of the profile lists
// the work assignments, the risk exposures and the persons responsible for the
// environmental records and the biological monitoring, edited through four
// small dialogs. The server fills a period from the employee's job history once,
// and the profile is printed from "PPP.fr3". The rows are datasets of the
// clinical data module, reached by name.
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"

class QLabel;
class QTabWidget;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TEdit;
class TcxButton;
class TDBGrid;
class TDBDateEdit;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
} // namespace qv::ui

// The dialogs are row dialogs of the current row of their dataset, already in
// insert or edit state: "Gravar" checks it (both dates present and, for the
// rows of a period, within the period's) and sends it, "Cancelar" drops what
// was not sent.
class TfrmCadPPPManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCadPPPManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtCodigo = nullptr;
    qv::ui::TDBDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;

    bool Valida() override;
};

class TfrmCadPPPLotacaoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCadPPPLotacaoManut(QWidget* parent = nullptr);
    qv::ui::TDBDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;
    qv::ui::TDBEdit *edtSetor = nullptr, *edtFuncao = nullptr, *edtCargo = nullptr, *edtCBO = nullptr,
                    *edtGFIP = nullptr;
    qv::ui::TDBMemo* mmDescFuncao = nullptr;

    bool Valida() override;
};

class TfrmCadPPPRisco : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCadPPPRisco(QWidget* parent = nullptr);
    qv::ui::TDBDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;
    qv::ui::TDBRadioGroup *rgTipo = nullptr, *rgTipoAvaliacao = nullptr, *rgEPIEficaz = nullptr, *rgEPCEficaz = nullptr;
    qv::ui::TDBEdit *edtAgente = nullptr, *edtValorEncontrado = nullptr, *edtCAEPI = nullptr;

    bool Valida() override;
};

class TfrmCadPPPResponsavel : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCadPPPResponsavel(QWidget* parent = nullptr);
    qv::ui::TDBDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;
    qv::ui::TDBRadioGroup* rgTipo = nullptr;
    qv::ui::TDBEdit *edtNome = nullptr, *edtNIT = nullptr, *edtRegistro = nullptr;

    bool Valida() override;
};

class TfrmCadPPP : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmCadPPP(QWidget* parent = nullptr);

    qv::ui::TEdit *edtFuncionario = nullptr, *edtEmpresa = nullptr, *edtRG = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    QTabWidget *pcPPP = nullptr, *pcDetalhes = nullptr;
    qv::ui::TDBGrid *grdPPP = nullptr, *grdLotacao = nullptr, *grdRisco = nullptr, *grdResponsavel = nullptr;
    qv::ui::TcxButton *btnNovoPPP = nullptr, *btnEditarPPP = nullptr, *btnExcluirPPP = nullptr, *btnCarregar = nullptr,
                      *btnImprimir = nullptr;
    qv::ui::TcxButton *btnNovoLotacao = nullptr, *btnEditarLotacao = nullptr, *btnExcluirLotacao = nullptr;
    qv::ui::TcxButton *btnNovoRisco = nullptr, *btnEditarRisco = nullptr, *btnExcluirRisco = nullptr;
    qv::ui::TcxButton *btnNovoResponsavel = nullptr, *btnEditarResponsavel = nullptr, *btnExcluirResponsavel = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void btnNovoPPPClick();
    void btnEditarPPPClick();
    void btnExcluirPPPClick();
    void btnCarregarClick();
    void btnImprimirClick();
    void btnNovoLotacaoClick();
    void btnEditarLotacaoClick();
    void btnExcluirLotacaoClick();
    void btnNovoRiscoClick();
    void btnEditarRiscoClick();
    void btnExcluirRiscoClick();
    void btnNovoResponsavelClick();
    void btnEditarResponsavelClick();
    void btnExcluirResponsavelClick();

    // The periods of the employee reopened (all of them), which reloads the
    // assignments, risks and responsibles of the current one.
    static void ReabrePPP(int funCodigo);
    // Whether a report module was created by the last print (tests).
    static int ModulosRelatorioCriados;

private:
    void mostraCabecalho();
    bool temFuncionario() const;
    void novoDetalhe(qv::data::TClientDataSet* ds, const QString& semPPP, int tipo);
    void editaDetalhe(qv::data::TClientDataSet* ds, const QString& semLinha, int tipo);
    void excluiDetalhe(qv::data::TClientDataSet* ds, const QString& pergunta);
    int mostraDialogo(int tipo);
    qv::data::TDataSource *dsPPP = nullptr, *dsLotacao = nullptr, *dsRisco = nullptr, *dsResponsavel = nullptr;
};
