#pragma once
// "Setores, GHE's e Funções", the tab the PCMSO editor opens on: the company,
// its sectors, and per sector the GHE with their functions, the GHE's risks
// with the exams each asks for (and whether the risk shows in the ASO and the
// PCMSO), and the GHE's exams with their copy and paste between GHE. Every
// dialog it opens sends its own changes; the sectors' pending changes wait for
// the editor's "Gravar".
#include <QObject>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TContextoPCMSO;

namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBGrid;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TPCMSOSetores : public QObject {
public:
    TPCMSOSetores(TContextoPCMSO* form, qv::ui::TTabSheet* tsSetor);
    ~TPCMSOSetores() override;

    qv::ui::TDBEdit* edtRazaoSocial = nullptr;
    qv::ui::TDBGrid *grdSetor = nullptr, *grdGHE = nullptr, *grdFuncao = nullptr, *grdRisco = nullptr,
                    *grdRisExame = nullptr, *grdExame = nullptr;
    qv::ui::TPageControl* pcGHE = nullptr;
    qv::ui::TTabSheet *tsGHE = nullptr, *tsRiscoExame = nullptr, *tsExame = nullptr;
    // The GHE headers of "Riscos X Exames" and "Exames" (their hint: the GHE's functions).
    QLabel *lblGHERisco = nullptr, *lblGHEExame = nullptr;
    QToolButton *btnGHEAnteriorRisco = nullptr, *btnProximoGHERisco = nullptr, *btnGHEAnteriorExame = nullptr,
                *btnProximoGHEExame = nullptr;
    qv::ui::TcxButton *btnAlterarPeriodicidade = nullptr, *btnVisualizarExames = nullptr;
    qv::ui::TcxButton *btnIncExame = nullptr, *btnAltExame = nullptr, *btnExcExame = nullptr;
    QMenu *pmRisco = nullptr, *pmExame = nullptr;
    QAction *actExibirASO = nullptr, *actRetirarASO = nullptr, *actExibirPCMSO = nullptr, *actRetirarPCMSO = nullptr;
    QAction *actCopiar = nullptr, *actColar = nullptr;

    // The editor shown: copying and pasting as adding an exam may, the GHE's
    // details and the headers for the current GHE, the GHE's page in front.
    void FormShow();
    // View mode: nothing that writes (the risk's server calls, pasting).
    void ModoVisualizacao();

    // GHE navigation (both inner pages).
    void btnGHEAnteriorClick();
    void btnProximoGHEClick();
    void btnAlterarPeriodicidadeClick();

    // Exams of the GHE.
    void btnIncExameClick();
    void btnAltExameClick();
    void btnExcExameClick();
    void CopiarClick();
    void ColarClick();

    // Exams of a risk and the risk's visibility.
    void btnVisualizarExamesClick();
    void pmRiscoPopup();
    void ExibirASOClick();
    void RetirarASOClick();
    void ExibirPCMSOClick();
    void RetirarPCMSOClick();

private:
    QWidget* cabecalhoGHE(
        QWidget* dono, QLabel*& rotulo, QToolButton*& anterior, QToolButton*& proximo, const char* sufixo);
    void mostraDicaGHE(const QString& funcoes);
    // After a server call on a risk: the sectors read again, the GHE found again by name.
    void relocalizaGHE(const QString& nome);
    void visibilidadeRisco(bool aso, int acao);

    TContextoPCMSO* form_;
};
