#pragma once
// "Manutenção - PCMSO": the medical control programme planned on one risk
// analysis, over the datasets of dmArqPCMSO (sectors, GHE, functions, risks and
// exams) and, for the analysis record, its professionals and its schedule, those
// of dmArqAnaliseRisco. Its opener (the analysis list) prepares the analysis and
// its sets, switches the session to the company's núcleo and sets iTipoTela
// (1 edit, 2 view) before showing it. Every dialog sends its own changes; only
// the sectors' pending changes and the coordinating physician wait for "Gravar".
//
// Each tab is a class of its own on the narrow TContextoPCMSO of contexto.h:
// the sectors' (setores.h), the one it opens on, built with the editor; the
// professionals, the programmes and the recommendations (abas.h) built the
// first time they come to the front, their pointers here null until then.
#include "core/forms/padrao.h"
#include "risk/pcmso/contexto.h"

#include <QVariant>

#include <functional>

class TPCMSOProfissionais;
class TPCMSOProgramas;
class TPCMSORecomendacoes;
class TPCMSOSetores;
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

    qv::ui::TPageControl* pcPCMSO = nullptr;
    qv::ui::TTabSheet *tsSetor = nullptr, *tsProfissional = nullptr, *tsPrograma = nullptr, *tsRecomendacao = nullptr;

    // The tab it opens on, built with it, and those built when first shown.
    TPCMSOSetores* abaSetores = nullptr;
    TPCMSOProfissionais* abaProfissionais = nullptr;
    TPCMSOProgramas* abaProgramas = nullptr;
    TPCMSORecomendacoes* abaRecomendacoes = nullptr;

    qv::ui::TcxButton *btnCancelar = nullptr, *btnGravar = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void DescartaAoSair() override;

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
    // Builds a tab the first time it comes to the front (view mode applied to it
    // after the access rules).
    void montaAba(qv::ui::TTabSheet* aba, std::function<void()> monta);
    void aplicaModoVisualizacao(QWidget* raiz);
    // The coordinating physician's change made here (so "Cancelar" takes it back).
    void editaAnalise();

    // Whether this editor put the analysis record into edit, and the values it had.
    bool editouAnalise_ = false;
    bool analiseJaEditada_ = false;
    QVariantList valoresCoordenador_;
};

extern TfrmAnaliseRiscoPCMSOManut* frmAnaliseRiscoPCMSOManut;
