/*
 * Runs the sector tab: the sector box, the list of its GHE and the sector's own lists. Showing the
 * tab fills the box from cdsSetor, and the chosen sector then reopens cdsGHE with its code as
 * parameter. The box and the current row of cdsSetor must name the same sector, because the GHE
 * list is read by the box while new rows are keyed by the row. GHE rows are applied through their
 * own set and the sector's lists through cdsSetor. Copy and paste share a holder that comes from
 * outside, and the server makes the pasted GHE.
 */
#include "risk/analise/setor.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "risk/analise/listas.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/comum/comum.h"
#include "risk/comum/ghecopiado.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/detalhes/ghe.h"
#include "risk/detalhes/setor.h"
#include "risk/estrutura/analiseriscofuncao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::ui::TcxButton;
using qv::ui::TTabSheet;
using namespace qv::risk::analise;

namespace nar = catalogo::ArqAnaliseRisco;

namespace {

TdmArqAnaliseRisco* dmSetor()
{
    return dmArqAnaliseRisco;
}

// The code of the row cdsSetor stands on, not of the item in the box; cbxSetorChange keeps the two
// equal with Locate.
QVariant codigoSetor()
{
    return nar::cdsSetor(dmSetor()->cdsSetor).SETCODIGO()->Value();
}

} // namespace

// --- the sector and its GHE ------------------------------------------------------------

TAnaliseSetor::TAnaliseSetor(
    TContextoAnalise* form, TTabSheet* tsSetor, TTabSheet* tsGHE, qv::risk::TGHECopiado* copiado)
    : QObject(form->Dono()), form_(form), copiado_(copiado)
{
    TdmArqAnaliseRisco* m = dmSetor();
    auto* linhaSetor = new QHBoxLayout;
    linhaSetor->addWidget(new QLabel(QStringLiteral("Setor"), tsSetor));
    cbxSetor = new qv::ui::TComboBox(tsSetor);
    cbxSetor->setObjectName(QStringLiteral("cbxSetor"));
    cbxSetor->setMinimumWidth(360);
    linhaSetor->addWidget(cbxSetor);
    linhaSetor->addStretch(1);
    // Index 0 puts the sector row above whatever the tab's layout already holds.
    static_cast<QVBoxLayout*>(tsSetor->layout())->insertLayout(0, linhaSetor);
    // activated comes only from the user's choice, not from setCurrentIndex or from filling the
    // box, so loading the sectors does not reopen the GHE list by itself.
    connect(cbxSetor, qOverload<int>(&QComboBox::activated), this,
        [this] { TfrmPadrao::Protegido([&] { cbxSetorChange(); }); });

    // GHE's: the list above, its details below.
    auto* pnlGHE = new QWidget(tsGHE);
    pnlGHE->setObjectName(QStringLiteral("pnlGHE"));
    pnlGHE->setMaximumHeight(210);
    // The GHE list gets a panel of its own with a limited height, so its buttons stay with it and
    // the rest of the tab is left to the details below.
    static_cast<QVBoxLayout*>(tsGHE->layout())->insertWidget(0, pnlGHE);
    TAbaLista l = Lista(this, pnlGHE, "grdGHE", m->cdsGHE,
        {{nar::cdsGHE::Campo::GHENOME, QStringLiteral("GHE")},
            {nar::cdsGHE::Campo::GHEJORNADA, QStringLiteral("Jornada")},
            {nar::cdsGHE::Campo::GHEREPOUSO, QStringLiteral("Repouso")}});
    grdGHE = l.grade;
    // Moved from the source Lista created to the module's own dsGHE.
    grdGHE->SetDataSource(m->dsGHE);
    const BotoesLista b = Botoes(l, form, "GHE", 4001006, this, &TAnaliseSetor::btnIncGHEClick,
        &TAnaliseSetor::btnAltGHEClick, &TAnaliseSetor::btnExcGHEClick);
    btnIncGHE = b.inc;
    btnAltGHE = b.alt;
    btnExcGHE = b.exc;
    // The object names differ from the members: btnCopiarGHE is "btnAltCopiarGHE", btnColarGHE is
    // "btnIncColarGHE" and btnAssinaGHE is "btnVisAssinaGHE". Code that looks the buttons up by
    // name must use these.
    btnCopiarGHE = Botao(
        l.pnlBotoes, "btnAltCopiarGHE", QStringLiteral("Copiar GHE"), 4001006, this, &TAnaliseSetor::btnCopiarGHEClick);
    btnColarGHE = Botao(
        l.pnlBotoes, "btnIncColarGHE", QStringLiteral("Colar GHE"), 4001006, this, &TAnaliseSetor::btnColarGHEClick);
    btnAssinaGHE = Botao(
        l.pnlBotoes, "btnVisAssinaGHE", QStringLiteral("Assinatura"), 5001004, this, &TAnaliseSetor::btnAssinaGHEClick);
    // The free Botao creates a button without placing it, so these three are added to the button
    // row here.
    for (TcxButton* bt : {btnCopiarGHE, btnColarGHE, btnAssinaGHE})
        l.botoes->addWidget(bt);

    form->AoMostrar(tsSetor, [this] { tsSetorShow(); });
}

// Rebuilds the sector box from cdsSetor and selects the sector that was current. A closed or empty
// set leaves the box empty, which tsSetorShow tests afterwards.
void TAnaliseSetor::CarregaSetores()
{
    TClientDataSet* s = dmSetor()->cdsSetor;
    carregandoSetores_ = true;
    // The guard resets the flag on the early return as well; left on, cbxSetorChange would ignore
    // every later choice.
    const auto fim = qScopeGuard([this] { carregandoSetores_ = false; });
    cbxSetor->clear();
    if (!s->Active() || s->IsEmpty())
        return;
    // Taken before the loop, because the loop moves the cursor to the end of the set.
    const QVariant atual = nar::cdsSetor(s).SETCODIGO()->Value();
    // The bound controls are held still during the walk, and the bookmark puts the cursor back
    // before they are released.
    s->DisableControls();
    const auto libera = qScopeGuard([s] { s->EnableControls(); });
    const auto marca = s->GetBookmark();
    for (s->First(); !s->Eof(); s->Next())
        cbxSetor->addItem(nar::cdsSetor(s).SETNOME()->AsString(), nar::cdsSetor(s).SETCODIGO()->Value());
    s->GotoBookmark(marca);
    // findData gives -1 when the code is not among the items, leaving no selection.
    cbxSetor->setCurrentIndex(cbxSetor->findData(atual));
}

// Decides whether the tab may be shown. While the analysis is still a row being inserted it goes
// back to the header without a message; with no sector to select it tells the user and goes back
// too. Otherwise the GHE of the selected sector are read.
void TAnaliseSetor::tsSetorShow()
{
    if (form_->Analise()->State() == qv::data::DataSetState::Insert) {
        form_->MostraCabecalho();
        return;
    }
    CarregaSetores();
    if (cbxSetor->count() == 0 || cbxSetor->currentIndex() < 0) {
        MsgInformacao(QStringLiteral("Selecione um Setor tente novamente!"));
        form_->MostraCabecalho();
        return;
    }
    reabreGHE();
}

void TAnaliseSetor::cbxSetorChange()
{
    if (carregandoSetores_ || cbxSetor->currentIndex() < 0)
        return;
    TClientDataSet* s = dmSetor()->cdsSetor;
    // Moves cdsSetor to the chosen sector before the GHE are read, so that codigoSetor and the
    // list agree. If the sector is no longer in the set, the GHE list is not reopened and the
    // header is shown.
    if (!s->Locate(nar::cdsSetor::Campo::SETCODIGO, cbxSetor->currentData())) {
        MsgInformacao(QStringLiteral("Selecione um Setor tente novamente!"));
        form_->MostraCabecalho();
        return;
    }
    reabreGHE();
}

// Reads the GHE of the sector selected in the box. Callers make sure there is a selection first,
// as the item's data becomes the query parameter.
void TAnaliseSetor::reabreGHE()
{
    qv::ui::TBusyCursor espera;
    qv::data::Reabre(dmSetor()->cdsGHE, {{nar::cdsGHE::Param::SETCODIGO, cbxSetor->currentData()}});
}

// Inserts the row first and then splits: from a model, where the row is posted, applied and read
// again here, or by hand in the GHE dialog, where a result other than OK undoes the insert.
void TAnaliseSetor::btnIncGHEClick()
{
    if (!form_->ValidaSetor())
        return;
    const nar::cdsGHE g(dmSetor()->cdsGHE);
    const nar::cdsAnaliseRisco a(form_->Analise());
    g->Insert();
    // The three clinical exam periods start at 12, and these defaults are in place before the user
    // picks either path.
    Poe({{g.GHECODIGO(), 0}, {g.GHECAREXCESSAO(), 0}, {g.SETCODIGO(), codigoSetor()}, {g.GHEEXACLINICOPERIODO18(), 12},
        {g.GHEEXACLINICOPERIODO18A45(), 12}, {g.GHEEXACLINICOPERIODO45(), 12}});
    if (Confirma(QStringLiteral("Deseja incluir um GHE baseado em modelo?"))) {
        // The models are read again for the session's NucCodigo before the selection dialog opens,
        // so it does not show a list left from an earlier use.
        qv::data::Reabre(catalogo::ArqConsulta::cdsModeloGHE::De(dmArqConsulta),
            {{catalogo::ArqConsulta::cdsModeloGHE::Param::NUCCODIGO, Sessao.NucCodigo}});
        TfrmModeloGHEsel(form_->Dono()).ShowModal();
        // Posting has to come before the apply, since a row still in edit state is not yet in the
        // change log.
        if (qv::data::Editando(g))
            g->Post();
        if (g->ChangeCount() > 0)
            g->ApplyUpdates(0);
        // Kept before reabreGHE replaces the rows; Locate then looks for the same GHE in the list
        // just read.
        const QVariant codigo = g.GHECODIGO()->Value();
        reabreGHE();
        g->Locate(nar::cdsGHE::Campo::GHECODIGO, codigo);
        return;
    }
    // By hand, the new GHE starts with the analysis's own two Laudo marks, and the same marks
    // decide the dialog's Laudo tabs below.
    Poe({{g.GHEPERICULOSIDADE(), a.ANALAUDOPER()->AsInteger()}, {g.GHEINSALUBRIDADE(), a.ANALAUDOINS()->AsInteger()}});
    TfrmAnaliseRiscoGHE dialogo(form_->Dono());
    dialogo.AbasDoLaudo(a.ANALAUDOPER()->AsInteger() != 0, a.ANALAUDOINS()->AsInteger() != 0);
    if (dialogo.ShowModal() != qv::ui::mrOk) {
        // Two states are possible after a refusal: a row still being edited is cancelled, and one
        // already posted is taken out of the change log. CancelUpdates drops all pending changes
        // of cdsGHE, not just this row's.
        if (qv::data::Editando(g))
            g->Cancel();
        if (g->ChangeCount() > 0)
            g->CancelUpdates();
    }
}

void TAnaliseSetor::btnAltGHEClick()
{
    TClientDataSet* g = dmSetor()->cdsGHE;
    if (!Existe(g, QStringLiteral("Selecione  um GHE para Editar!")) || !form_->ValidaSetor())
        return;
    const nar::cdsAnaliseRisco a(form_->Analise());
    g->Edit();
    TfrmAnaliseRiscoGHE dialogo(form_->Dono());
    // The tabs depend on the marks of the analysis, not on those stored in the GHE being edited.
    dialogo.AbasDoLaudo(a.ANALAUDOPER()->AsInteger() != 0, a.ANALAUDOINS()->AsInteger() != 0);
    dialogo.ShowModal();
}

void TAnaliseSetor::btnExcGHEClick()
{
    const nar::cdsGHE g(dmSetor()->cdsGHE);
    if (!qv::data::TemLinhas(g))
        return;
    // The GHE's code goes in the second place of PermiteExcluir, with 0 for the function and the
    // sector. The server's answer comes before the question, so a delete it forbids is never
    // offered.
    if (!PermiteExcluir(0, g.GHECODIGO()->Value().toInt(), 0, QStringLiteral("Não e possível excluir o GHE")))
        return;
    if (!Confirma(QStringLiteral("Confirma a Exclusão do GHE?")))
        return;
    g->Delete();
    // GHE rows are applied through their own set, so cdsGHE is both the row's set and the one that
    // carries it.
    Aplica(g, g);
}

void TAnaliseSetor::btnAssinaGHEClick()
{
    if (qv::data::TemLinhas(dmSetor()->cdsGHE))
        MostraAssinatura(nar::cdsGHE(dmSetor()->cdsGHE).ASSINA()->AsString());
}

void TAnaliseSetor::btnCopiarGHEClick()
{
    TClientDataSet* ghe = dmSetor()->cdsGHE;
    if (!qv::data::TemLinhas(ghe))
        return;
    // Without the list screen's holder there is nowhere to keep the copy.
    if (!copiado_) {
        MensagemErro(QStringLiteral("Ocorreu erro para copiar o GHE!"), QStringLiteral("Atenção"));
        return;
    }
    // Copies no contents: the holder keeps the GHE's code for the server call and the two names
    // for the question asked when pasting. A later copy overwrites the earlier one.
    copiado_->iGHECodigoMestre = nar::cdsGHE(ghe).GHECODIGO()->AsInteger();
    copiado_->sGHENomeMestre = nar::cdsGHE(ghe).GHENOME()->AsString();
    copiado_->sSetorNomeMestre = nar::cdsSetor(dmSetor()->cdsSetor).SETNOME()->AsString();
    qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Informação"),
        QStringLiteral("GHE Copiado com sucesso!"), qv::Ok, qv::Ok});
}

// Pastes the copied GHE into the current sector under a new name. The steps run in order: advice,
// a copy to paste, the user's yes, a name, no GHE of that name in the sector, then the server's
// copy. Stopping at any of them leaves the data unchanged.
void TAnaliseSetor::btnColarGHEClick()
{
    MsgInformacao(
        QStringLiteral("Para copiar/colar um GHE, é recomendado que o cadastro do GHE que será copiado esteja "
                       "completo, pois caso haja alguma alteração para fazer, as alterações não irão propagar "
                       "para os GHEs colados, ou seja, será necessário alterar em todos os GHEs!"));
    if (!copiado_ || !copiado_->Copiado())
        return;
    if (!MsgConfirma(QStringLiteral("Deseja colar o ") + copiado_->sGHENomeMestre + QStringLiteral(" do setor ")
                + copiado_->sSetorNomeMestre + QStringLiteral(" ?"),
            QStringLiteral("Pergunta")))
        return;
    QString nome = QStringLiteral("GHE ");
    // A cancelled box pastes nothing.
    if (!InputQuery(QStringLiteral("Insira  o nome do novo GHE"), QStringLiteral("Copia de GHE"), nome))
        return;
    if (nome.trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Nome de GHE Inválido!"));
        return;
    }
    TClientDataSet* ghe = dmSetor()->cdsGHE;
    if (ghe->Active()) {
        // An empty set has no row to mark, so the bookmark stays empty and is not used afterwards.
        const auto marca = ghe->IsEmpty() ? qv::data::TBookmark() : ghe->GetBookmark();
        bool existe = false;
        ghe->DisableControls();
        {
            // The inner block releases the controls before the message box below can open.
            const auto libera = qScopeGuard([ghe] { ghe->EnableControls(); });
            // Names are compared trimmed and without regard to case, so " ghe 1" counts as equal
            // to "GHE 1". The walk covers the rows loaded in cdsGHE and is skipped when the set is
            // closed.
            for (ghe->First(); !ghe->Eof() && !existe; ghe->Next())
                existe = nar::cdsGHE(ghe).GHENOME()->AsString().trimmed().compare(nome.trimmed(), Qt::CaseInsensitive)
                    == 0;
            if (!ghe->IsEmpty())
                ghe->GotoBookmark(marca);
        }
        if (existe) {
            MsgInformacao(QStringLiteral("Já existe GHE com esse Nome nesse setor!"));
            return;
        }
    }
    {
        qv::ui::TBusyCursor espera;
        // The target is the sector cdsSetor stands on. The source is passed by its code, so the
        // server copies the GHE as it holds it at this moment.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.CopiaGHEMestre(copiado_->iGHECodigoMestre, nar::cdsSetor(dmSetor()->cdsSetor).SETCODIGO()->AsInteger(),
            nome, GeraAssinatura(QString()));
    }
    // The new GHE exists only on the server until the list is read again; Locate can find it by
    // name after that.
    reabreGHE();
    ghe->Locate(nar::cdsGHE::Campo::GHENOME, nome.trimmed());
}

// --- the sector's lists ----------------------------------------------------------------

TSetorCaracteristicas::TSetorCaracteristicas(TContextoAnalise* form, TTabSheet* tsSetCaracteristica)
    : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsSetCaracteristica, "grdSetCaracteristica", dmSetor()->cdsSetCaracteristica,
        {{nar::cdsSetCaracteristica::Campo::CARDESCRICAO, QStringLiteral("Descrição")},
            {nar::cdsSetCaracteristica::Campo::CARVALOR, QStringLiteral("Valor")}});
    grdSetCaracteristica = l.grade;
    Botoes(l, form, "SetCaracteristica", 4001004, this, &TSetorCaracteristicas::btnIncSetCaracteristicaClick,
        &TSetorCaracteristicas::btnAltSetCaracteristicaClick, &TSetorCaracteristicas::btnExcSetCaracteristicaClick);
}

void TSetorCaracteristicas::btnIncSetCaracteristicaClick()
{
    if (!form_->ValidaSetor())
        return;
    const nar::cdsSetCaracteristica c(dmSetor()->cdsSetCaracteristica);
    // Asked before Append, which would itself give the set a row and hide that the sector had
    // none.
    const bool temLinhas = qv::data::TemLinhas(c);
    c->Append();
    Poe({{c.SETCODIGO(), codigoSetor()}});
    // A sector that already has characteristics gets the dialog for one row; the first time,
    // TfrmAnaliseRiscoCaracteristicaInc opens instead. In both cases the appended row is already
    // keyed to the sector.
    if (temLinhas)
        TfrmAnaliseRiscoCaracteristica(form_->Dono()).ShowModal();
    else
        TfrmAnaliseRiscoCaracteristicaInc(form_->Dono()).ShowModal();
}

void TSetorCaracteristicas::btnAltSetCaracteristicaClick()
{
    if (!Existe(dmSetor()->cdsSetCaracteristica, QStringLiteral("Não existe Registro para Editar"))
        || !form_->ValidaSetor())
        return;
    // Editing reuses the dialog of the first entry, filled from the sector by PreencheDoSetor
    // before it is shown. The set is not put into edit state here, unlike in the other lists.
    TfrmAnaliseRiscoCaracteristicaInc dialogo(form_->Dono());
    dialogo.PreencheDoSetor();
    dialogo.ShowModal();
}

void TSetorCaracteristicas::btnExcSetCaracteristicaClick()
{
    TClientDataSet* c = dmSetor()->cdsSetCaracteristica;
    if (!qv::data::TemLinhas(c) || !Confirma(QStringLiteral("Confirma a Exclusão da Caracteristica do Setor?")))
        return;
    c->Delete();
    // The sector's lists are carried by cdsSetor: Aplica posts the row's masters and applies the
    // sector set. If the server refuses, the sector set is read back.
    Aplica(c, dmSetor()->cdsSetor);
}

TSetorEPC::TSetorEPC(TContextoAnalise* form, TTabSheet* tsEPC) : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsEPC, "grdSetEPC", dmSetor()->cdsSetEPC,
        {{nar::cdsSetEPC::Campo::EPCCODIGO, QStringLiteral("Código")},
            {nar::cdsSetEPC::Campo::EPCDESCRICAO, QStringLiteral("EPC")}});
    grdSetEPC = l.grade;
    // The button names end in "EPC", although the grid and the set are called SetEPC.
    Botoes(l, form, "EPC", 4001003, this, &TSetorEPC::btnIncEPCClick, &TSetorEPC::btnAltEPCClick,
        &TSetorEPC::btnExcEPCClick);
}

void TSetorEPC::btnIncEPCClick()
{
    if (!form_->ValidaSetor())
        return;
    dmSetor()->cdsSetEPC->Append();
    TfrmAnaliseRiscoEPC(form_->Dono()).ShowModal();
}

void TSetorEPC::btnAltEPCClick()
{
    const nar::cdsSetEPC e(dmSetor()->cdsSetEPC);
    if (!Existe(e, QStringLiteral("Não existe Registro para Editar!")) || !form_->ValidaSetor())
        return;
    e->Edit();
    TfrmAnaliseRiscoEPC dialogo(form_->Dono());
    // The description is copied into the box by hand from the current row, after Edit and before
    // the dialog is shown.
    dialogo.edtEPCDescricao->setText(e.EPCDESCRICAO()->AsString());
    dialogo.ShowModal();
}

void TSetorEPC::btnExcEPCClick()
{
    TClientDataSet* e = dmSetor()->cdsSetEPC;
    if (!qv::data::TemLinhas(e) || !Confirma(QStringLiteral("Deseja Excluir o EPC?")))
        return;
    e->Delete();
    // Applied through cdsSetor, like the sector's characteristics.
    Aplica(e, dmSetor()->cdsSetor);
}

TSetorCronograma::TSetorCronograma(TContextoAnalise* form, TTabSheet* tsSetCronograma)
    : QObject(form->Dono()), form_(form)
{
    // The priority is the one grid column; the two long texts appear in read-only boxes below,
    // following the current row.
    TAbaLista l = Lista(this, tsSetCronograma, "grdSetCronograma", dmSetor()->cdsSetCronograma,
        {{nar::cdsSetCronograma::Campo::CROPRIORIDADE, QStringLiteral("Prioridade")}},
        {QStringLiteral("CRORECOMENDACAO|Medidas Propostas"),
            QStringLiteral("CROESTRATEGIA|Estratégia e Metodologia")});
    grdSetCronograma = l.grade;
    Botoes(l, form, "SetCronograma", 4001009, this, &TSetorCronograma::btnIncSetCronogramaClick,
        &TSetorCronograma::btnAltSetCronogramaClick, &TSetorCronograma::btnExcSetCronogramaClick);
}

void TSetorCronograma::btnIncSetCronogramaClick()
{
    if (!form_->ValidaGHE())
        return;
    const nar::cdsSetCronograma c(dmSetor()->cdsSetCronograma);
    c->Append();
    Poe({{c.CROCODIGO(), 0}, {c.SETCODIGO(), codigoSetor()}});
    TfrmAnaliseRiscoSetCronograma(form_->Dono()).ShowModal();
}

// The empty-list test is the only gate here; no sector check follows it, unlike in the EPC and
// comfort lists.
void TSetorCronograma::btnAltSetCronogramaClick()
{
    TClientDataSet* c = dmSetor()->cdsSetCronograma;
    if (!Existe(c, QStringLiteral("Não existe Registro para Editar!")))
        return;
    c->Edit();
    TfrmAnaliseRiscoSetCronograma(form_->Dono()).ShowModal();
}

void TSetorCronograma::btnExcSetCronogramaClick()
{
    TClientDataSet* c = dmSetor()->cdsSetCronograma;
    if (!qv::data::TemLinhas(c) || !Confirma(QStringLiteral("Confirma a Exclusão do Cronograma?")))
        return;
    c->Delete();
    Aplica(c, dmSetor()->cdsSetor);
}

TSetorConforto::TSetorConforto(TContextoAnalise* form, TTabSheet* tsSetMedidaConforto)
    : QObject(form->Dono()), form_(form)
{
    TAbaLista l = Lista(this, tsSetMedidaConforto, "grdSetCondConforto", dmSetor()->cdsSetCondConforto,
        {{nar::cdsSetCondConforto::Campo::CONDESCRICAO, QStringLiteral("Descrição")},
            {nar::cdsSetCondConforto::Campo::CONVALOR, QStringLiteral("Valor")}});
    grdSetCondConforto = l.grade;
    Botoes(l, form, "SetCondConforto", 4001005, this, &TSetorConforto::btnIncSetCondConfortoClick,
        &TSetorConforto::btnAltSetCondConfortoClick, &TSetorConforto::btnExcSetCondConfortoClick);
}

void TSetorConforto::btnIncSetCondConfortoClick()
{
    if (!form_->ValidaSetor())
        return;
    const nar::cdsSetCondConforto c(dmSetor()->cdsSetCondConforto);
    // With rows present, one more is appended, keyed to the sector and opened in the single-row
    // dialog. With none, TfrmAnaliseRiscoMedidaConfortoInc opens and this handler appends nothing,
    // so no row is left behind by it.
    if (qv::data::TemLinhas(c)) {
        c->Append();
        Poe({{c.SETCODIGO(), codigoSetor()}});
        TfrmAnaliseRiscoMedConforto(form_->Dono()).ShowModal();
    } else {
        TfrmAnaliseRiscoMedidaConfortoInc(form_->Dono()).ShowModal();
    }
}

void TSetorConforto::btnAltSetCondConfortoClick()
{
    TClientDataSet* c = dmSetor()->cdsSetCondConforto;
    if (!Existe(c, QStringLiteral("Não existe Registro para Editar")) || !form_->ValidaSetor())
        return;
    // Editing works on the current row in the single-row dialog, where the characteristics list
    // reopens its first-entry dialog instead.
    c->Edit();
    TfrmAnaliseRiscoMedConforto(form_->Dono()).ShowModal();
}

void TSetorConforto::btnExcSetCondConfortoClick()
{
    TClientDataSet* c = dmSetor()->cdsSetCondConforto;
    if (!qv::data::TemLinhas(c) || !Confirma(QStringLiteral("Confirma a Exclusão do Setor?")))
        return;
    c->Delete();
    // The deleted row goes to the server with cdsSetor, the set that carries it.
    Aplica(c, dmSetor()->cdsSetor);
}
