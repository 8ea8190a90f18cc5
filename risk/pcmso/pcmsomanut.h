#pragma once
// "Manutenção - PCMSO": the medical control programme planned on one risk
// analysis, over the datasets of dmArqPCMSO (sectors, GHE, functions, risks and
// exams) and, for the analysis record, its professionals and its schedule, those
// of dmArqAnaliseRisco. Its opener (the analysis list) prepares the analysis and
// its sets, switches the session to the company's núcleo and sets iTipoTela
// (1 edit, 2 view) before showing it. Every dialog sends its own changes; only
// the sectors' pending changes and the coordinating physician wait for "Gravar".
//
// The sectors' tab, the one it opens on, is built with the editor; the
// professionals, the programmes and the recommendations are tabs of their own
// (abas.h, on the narrow TContextoPCMSO of contexto.h) built the first time they
// come to the front, their pointers here null until then.
#include "core/forms/padrao.h"
#include "risk/pcmso/contexto.h"

#include <QVariant>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QRadioButton;
class QToolButton;
class TPCMSOProfissionais;
class TPCMSOProgramas;
class TPCMSORecomendacoes;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmAnaliseRiscoPCMSOManut : public TfrmPadrao, public TContextoPCMSO {
    Q_OBJECT
    // Set by name by the screens that create the editor through the registry.
    Q_PROPERTY(int iTipoTela MEMBER iTipoTela)
public:
    explicit TfrmAnaliseRiscoPCMSOManut(QWidget* parent = nullptr);
    ~TfrmAnaliseRiscoPCMSOManut() override;

    // 1 editable, 2 view only; set before showing.
    int iTipoTela = 1;

    qv::ui::TPageControl *pcPCMSO = nullptr, *pcGHE = nullptr;
    qv::ui::TTabSheet *tsSetor = nullptr, *tsProfissional = nullptr, *tsPrograma = nullptr, *tsRecomendacao = nullptr;
    qv::ui::TTabSheet *tsGHE = nullptr, *tsRiscoExame = nullptr, *tsExame = nullptr;
    qv::ui::TDBEdit* edtRazaoSocial = nullptr;
    qv::ui::TDBGrid *grdSetor = nullptr, *grdGHE = nullptr, *grdFuncao = nullptr, *grdRisco = nullptr,
                    *grdRisExame = nullptr, *grdExame = nullptr, *grdProfissional = nullptr, *grdPrograma = nullptr,
                    *grdCronograma = nullptr;
    // The GHE headers of "Riscos X Exames" and "Exames" (their hint: the GHE's functions).
    QLabel *lblGHERisco = nullptr, *lblGHEExame = nullptr;
    QToolButton *btnGHEAnteriorRisco = nullptr, *btnProximoGHERisco = nullptr, *btnGHEAnteriorExame = nullptr,
                *btnProximoGHEExame = nullptr;
    qv::ui::TcxButton *btnAlterarPeriodicidade = nullptr, *btnVisualizarExames = nullptr;
    qv::ui::TcxButton *btnIncExame = nullptr, *btnAltExame = nullptr, *btnExcExame = nullptr;
    QMenu *pmRisco = nullptr, *pmExame = nullptr;
    QAction *actExibirASO = nullptr, *actRetirarASO = nullptr, *actExibirPCMSO = nullptr, *actRetirarPCMSO = nullptr;
    QAction *actCopiar = nullptr, *actColar = nullptr;

    // The tabs built when first shown.
    TPCMSOProfissionais* abaProfissionais = nullptr;
    TPCMSOProgramas* abaProgramas = nullptr;
    TPCMSORecomendacoes* abaRecomendacoes = nullptr;

    qv::ui::TcxButton *btnCancelar = nullptr, *btnGravar = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void DescartaAoSair() override;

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

    void btnGravarClick();
    void btnCancelarClick();

    // TContextoAbas / TContextoPCMSO.
    int Codigo() const override;
    bool Gravado() override { return true; }
    bool Ativo(bool = false) override { return true; }
    void Edita() override { editaAnalise(); }
    QWidget* Dono() override { return this; }
    qv::data::TClientDataSet* Analise() const override;
    bool Visualizacao() const override { return iTipoTela == 2; }

private:
    void montaSetor();
    // Builds a tab the first time it comes to the front (view mode applied to it
    // after the access rules).
    void montaAba(qv::ui::TTabSheet* aba, std::function<void()> monta);
    QWidget* cabecalhoGHE(
        QWidget* dono, QLabel*& rotulo, QToolButton*& anterior, QToolButton*& proximo, const char* sufixo);
    void aplicaModoVisualizacao(QWidget* raiz);
    void mostraDicaGHE(const QString& funcoes);
    // After a server call on a risk: the sectors read again, the GHE found again by name.
    void relocalizaGHE(const QString& nome);
    void visibilidadeRisco(bool aso, int acao);
    // The coordinating physician's change made here (so "Cancelar" takes it back).
    void editaAnalise();

    qv::data::TDataSource *dsAnaliseRisco_ = nullptr, *dsSugestao_ = nullptr;
    // Whether this editor put the analysis record into edit, and the values it had.
    bool editouAnalise_ = false;
    bool analiseJaEditada_ = false;
    QVariantList valoresCoordenador_;
};

extern TfrmAnaliseRiscoPCMSOManut* frmAnaliseRiscoPCMSOManut;
