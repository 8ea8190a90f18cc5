#pragma once
// The tab "Documentos" of the risk-analysis editor: the documents the analysis
// produces (PPRA, Laudo with its hazard and insalubrity parts, PCMSO), the
// model of each, the title, the survey by another company for the PCMSO, and
// archiving the analysis.
#include <QObject>

class QCheckBox;
class QGroupBox;
class TContextoAnalise;

namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
class TTabSheet;
} // namespace qv::ui

class TAnaliseDocumentos : public QObject {
public:
    TAnaliseDocumentos(TContextoAnalise* form, qv::ui::TTabSheet* tsDocumento);

    qv::ui::TDBCheckBox *chkPPRA, *chkLaudo, *chkPericulosidade, *chkInsalubridade, *chkPCMSO;
    qv::ui::TDBLookupComboBox *lcbModeloPPRA, *lcbModeloLaudo, *lcbModeloPCMSO;
    QGroupBox* grpPCMSO;
    QCheckBox* chkLevantamento;
    qv::ui::TDBEdit *edtTitulo, *edtLevantamento;
    qv::ui::TcxButton* btnArquivarAnalise;

    // The models and the Laudo's parts as the checked documents allow.
    void AjustaDocumentos();
    // Each showing: the survey box from the stored name, then AjustaDocumentos.
    void tsDocumentoShow();
    void chkLevantamentoClick();
    // "Arquivar Análise": the editor's move to the status "Arquivada".
    void btnArquivarAnaliseClick();

private:
    TContextoAnalise* form_;
};
