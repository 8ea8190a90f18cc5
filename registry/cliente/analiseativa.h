#pragma once
// The tab "Análise de Risco Ativa" of the client registry: which of the
// company's risk analyses are active (one per work post: the analysis whose
// exposures the clinic uses for the company's employees), linked through
// TfrmEmpAnaliseManut and its pick list TfrmAnaliseEmpresaPesquisa. Opening an
// analysis in the risk-analysis editor and generating a company's complete
// risk-analysis registry are services of the risk-analysis subsystem, reached
// by name ("AbreAnaliseRisco", "ConfEmpresa").
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

#include <QObject>

class TContextoCliente;

namespace qv::ui {
class TTabSheet;
class TDBEdit;
class TDBGrid;
class TcxButton;
} // namespace qv::ui

class TAbaAnaliseAtiva : public QObject {
    Q_OBJECT
public:
    TAbaAnaliseAtiva(TContextoCliente* form, qv::ui::TTabSheet* tsAnaliseAtiva);

    qv::ui::TDBEdit* edtRazaoSocialAna = nullptr;
    qv::ui::TDBGrid* cxGridDBTableView3 = nullptr;
    qv::ui::TcxButton *btnOpeAnaliseRisco = nullptr, *btnExcAnaliseRisco = nullptr, *btnAltAnaliseRisco = nullptr,
                      *btnIncAnaliseRisco = nullptr, *btnLerAssinaAnalise = nullptr, *btnAltTecAnalise = nullptr;

    void tsAnaliseAtivaShow();
    void btnIncAnaliseRiscoClick();
    void btnAltAnaliseRiscoClick();
    void btnExcAnaliseRiscoClick();
    void btnOpeAnaliseRiscoClick();
    void btnAltTecAnaliseClick();
    void btnAltTecAnaliseRiscoClick();
    void cxGridDBTableView3DblClick();
    void btnLerAssinaAnaliseClick();

private:
    TContextoCliente* form_;
    void mostraDialogo();
};

// "Manutenção - Analise de Risco": links one of the company's analyses as active.
class TfrmEmpAnaliseManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpAnaliseManut(QWidget* parent = nullptr);
    ~TfrmEmpAnaliseManut() override;

    qv::ui::TDBEdit *edtDataRealizacao = nullptr, *edtDataValidade = nullptr, *edtPosCodigo = nullptr,
                    *edtPosNome = nullptr;
    qv::ui::TcxButton* btnPesqAnaliseRisco = nullptr;

    void btnPesqAnaliseRiscoClick();
};

// "Pesquisa de Analise de Risco": the company's analyses (the query module's cdsAnaliseEmpresa).
class TfrmAnaliseEmpresaPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmAnaliseEmpresaPesquisa(QWidget* parent = nullptr);
    ~TfrmAnaliseEmpresaPesquisa() override;
};

extern TfrmEmpAnaliseManut* frmEmpAnaliseManut;
extern TfrmAnaliseEmpresaPesquisa* frmAnaliseEmpresaPesquisa;
