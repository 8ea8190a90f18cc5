#include "risk/pcmso/pcmsomanut.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/padraocadastro.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/profissional/pesquisas.h"
#include "risk/analise/anaprofissional.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/pcmso/abas.h"
#include "risk/pcmso/comum.h"
#include "risk/pcmso/pcmsoexames.h"
#include "risk/pcmso/setores.h"
#include "risk/programas/anacronograma.h"
#include "risk/programas/programa.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::ui::TcxButton;
using qv::ui::TTabSheet;
using namespace qv::risk::pcmso;

TfrmAnaliseRiscoPCMSOManut* frmAnaliseRiscoPCMSOManut = nullptr;

namespace {

TdmArqPCMSO* pcmsoPc()
{
    return dmArqPCMSO;
}
TClientDataSet* analisePc()
{
    return dmArqAnaliseRisco->cdsAnaliseRisco;
}

using CAnalise = catalogo::ArqAnaliseRisco::cdsAnaliseRisco::Campo;
// The coordinating physician of the analysis row, chosen in "Profissionais".
const QLatin1String kCoordenador[] = {CAnalise::PROCODIGOMEDCOORDENADOR, CAnalise::PRONOMEMEDCOORDENADOR,
    CAnalise::PRRORGAO, CAnalise::PRRNUMERO, CAnalise::PRRESTADO};

} // namespace

TfrmAnaliseRiscoPCMSOManut::TfrmAnaliseRiscoPCMSOManut(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPCMSOManut"));
    SetCaption(QStringLiteral("Manutenção - PCMSO"));
    SetTag(4001001);
    resize(1120, 720);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);

    auto* principal = new QVBoxLayout(this);
    pcPCMSO = new qv::ui::TPageControl(this);
    pcPCMSO->setObjectName(QStringLiteral("pcPCMSO"));
    principal->addWidget(pcPCMSO, 1);
    tsSetor = Aba(pcPCMSO, "tsSetor", QStringLiteral("Setores, GHE's e Funções"));
    tsProfissional = Aba(pcPCMSO, "tsProfissional", QStringLiteral("Profissionais"), false);
    tsPrograma = Aba(pcPCMSO, "tsPrograma", QStringLiteral("Programas"), false);
    tsRecomendacao = Aba(pcPCMSO, "tsRecomendacao", QStringLiteral("Recomendações"), false);
    // The tab it opens on, in view at once.
    abaSetores = new TPCMSOSetores(this, tsSetor);
    montaAba(tsProfissional, [this] { abaProfissionais = new TPCMSOProfissionais(this, tsProfissional); });
    montaAba(tsPrograma, [this] { abaProgramas = new TPCMSOProgramas(this, tsPrograma); });
    montaAba(tsRecomendacao, [this] { abaRecomendacoes = new TPCMSORecomendacoes(this, tsRecomendacao); });
    // The professionals and the schedule are shown first for "Medicina".
    Filtra(dmArqAnaliseRisco->cdsAnaProfInf, QLatin1String(kProfMedicina));
    Filtra(dmArqAnaliseRisco->cdsAnaCronograma, QLatin1String(kCroMedicina));

    auto* rodape = new QWidget(this);
    rodape->setObjectName(QStringLiteral("pnlBotoes"));
    auto* linha = new QHBoxLayout(rodape);
    linha->setContentsMargins(0, 4, 0, 0);
    linha->addStretch(1);
    btnCancelar
        = Botao(rodape, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAnaliseRiscoPCMSOManut::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    btnGravar = Botao(rodape, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAnaliseRiscoPCMSOManut::btnGravarClick,
        CorBotaoGravar());
    btnGravar->setIcon(imgPadrao16(4));
    linha->addWidget(btnCancelar);
    linha->addWidget(btnGravar);
    principal->addWidget(rodape);
    frmAnaliseRiscoPCMSOManut = this;
}

TfrmAnaliseRiscoPCMSOManut::~TfrmAnaliseRiscoPCMSOManut()
{
    // The sectors' tab first: its hooks on the data module go before any widget.
    delete abaSetores;
    abaSetores = nullptr;
    if (dmArqAnaliseRisco) {
        dmArqAnaliseRisco->cdsAnaProfInf->SetFiltered(false);
        dmArqAnaliseRisco->cdsAnaCronograma->SetFiltered(false);
    }
    if (frmAnaliseRiscoPCMSOManut == this)
        frmAnaliseRiscoPCMSOManut = nullptr;
}

void TfrmAnaliseRiscoPCMSOManut::montaAba(TTabSheet* aba, std::function<void()> monta)
{
    MontaNaPrimeiraVez({aba}, [this, aba, monta] {
        monta();
        // The bottom row back after what the tab made, in the Tab order, as it
        // is after the tabs built with the form.
        QWidget* anterior = previousInFocusChain();
        for (QWidget* b : {btnCancelar, btnGravar}) {
            if (anterior != b)
                QWidget::setTabOrder(anterior, b);
            anterior = b;
        }
        // After the steps the tab registered and the access rules of what it made.
        if (Visualizacao())
            NaPrimeiraVez(aba, [this, aba] { aplicaModoVisualizacao(aba); });
    });
}

int TfrmAnaliseRiscoPCMSOManut::Codigo() const
{
    return catalogo::ArqAnaliseRisco::cdsAnaliseRisco(analisePc()).ANACODIGO()->AsInteger();
}

TClientDataSet* TfrmAnaliseRiscoPCMSOManut::Analise() const
{
    return analisePc();
}

void TfrmAnaliseRiscoPCMSOManut::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The analysis record as the editor found it: "Cancelar" puts it back.
    analiseJaEditada_ = qv::data::Editando(analisePc());
    valoresCoordenador_.clear();
    if (qv::data::TemLinhas(analisePc()))
        for (QLatin1String c : kCoordenador)
            valoresCoordenador_ << analisePc()->FieldByName(c)->Value();
    // The GHE's details and the headers' hint for the current GHE.
    abaSetores->FormShow();
    if (iTipoTela == 2)
        aplicaModoVisualizacao(this);
    btnCancelar->setEnabled(true);
    pcPCMSO->SetActivePage(tsSetor);
    abaSetores->pcGHE->SetActivePage(abaSetores->tsGHE);
}

void TfrmAnaliseRiscoPCMSOManut::aplicaModoVisualizacao(QWidget* raiz)
{
    for (TcxButton* b : raiz->findChildren<TcxButton*>())
        b->setEnabled(false);
    // Nothing writes in view mode: the risk's server calls and pasting go too.
    abaSetores->ModoVisualizacao();
    if (abaProfissionais)
        abaProfissionais->edtMedCoordenadorCodigo->setReadOnly(true);
}

void TfrmAnaliseRiscoPCMSOManut::editaAnalise()
{
    if (!qv::data::Editando(analisePc()))
        analisePc()->Edit();
}

// --- saving and leaving ----------------------------------------------------------------

void TfrmAnaliseRiscoPCMSOManut::btnGravarClick()
{
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    if (setor->Active() && setor->ChangeCount() > 0 && setor->ApplyUpdates(0) > 0)
        return; // refused: the module showed why
    if (qv::data::Editando(analisePc())) {
        if (abaProfissionais)
            abaProfissionais->edtMedCoordenadorCodigo->DataLink().UpdateRecord();
        analisePc()->Post();
        if (analisePc()->ApplyUpdates(0) > 0) {
            analisePc()->Edit();
            return; // refused: the module showed why; the physician stays to be corrected
        }
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmAnaliseRiscoPCMSOManut::DescartaAoSair()
{
    TClientDataSet* setor = pcmsoPc()->cdsSetor;
    if (setor->Active()) {
        setor->Cancel();
        if (setor->ChangeCount() > 0)
            setor->CancelUpdates();
    }
    // The coordinating physician chosen here goes with the editor: no other
    // screen's later save sends it.
    TClientDataSet* ana = analisePc();
    if (!qv::data::TemLinhas(ana))
        return;
    if (!analiseJaEditada_) {
        if (qv::data::Editando(ana))
            ana->Cancel();
    } else if (qv::data::Editando(ana) && valoresCoordenador_.size() == int(std::size(kCoordenador))) {
        for (int i = 0; i < valoresCoordenador_.size(); ++i)
            ana->FieldByName(kCoordenador[i])->SetValue(valoresCoordenador_.at(i));
    }
}

void TfrmAnaliseRiscoPCMSOManut::btnCancelarClick()
{
    DescartaAoSair();
    SetModalResult(qv::ui::mrCancel);
}

void TfrmAnaliseRiscoPCMSOManut::FormClose(QObject* sender)
{
    if (ModalResult() != qv::ui::mrOk)
        DescartaAoSair();
    TfrmPadrao::FormClose(sender);
}

#include "moc_pcmsomanut.cpp"
