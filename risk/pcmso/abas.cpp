/*
 * Builds three tabs of the PCMSO editor and runs their buttons over client datasets shared through
 * the data modules. The constructors lay out widgets, bind them to a dataset and wire the clicks.
 * A handler for a new or edited row puts the dataset in insert or edit state, fills in the keys
 * and flags, and opens a modal dialog that gets no row as an argument, so the right row must be
 * current before the dialog opens. The professionals' list only shows rows: changes go to one of
 * two other sets or to the server, and the list is read again afterwards.
 */
#include "risk/pcmso/abas.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/padrao.h"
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
#include "risk/catalog/ArqPCMSO.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/pcmso/comum.h"
#include "risk/pcmso/contexto.h"
#include "risk/programas/anacronograma.h"
#include "risk/programas/programa.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::ui::TcxButton;
using qv::ui::TTabSheet;
using namespace qv::risk::pcmso;
namespace nar = catalogo::ArqAnaliseRisco;
using CAna = nar::cdsAnaliseRisco::Campo;
using CProf = nar::cdsAnaProfissional::Campo;
using CAval = nar::cdsCadMedPCMSO::Campo;
using CInf = nar::cdsAnaProfInf::Campo;
using CCro = nar::cdsAnaCronograma::Campo;
using CProg = catalogo::ArqPCMSO::cdsPrograma::Campo;

namespace {

// Tags given to the tab buttons when they are created. The exam dialogs write 4001013 out as a
// literal for their own "Novo" and "Excluir", so a change here has to be repeated there.
constexpr int kTelaExamesAbas = 4001013;
constexpr int kTelaCronogramaAbas = 4001009;

} // namespace

// --- professionals ---------------------------------------------------------------------

TPCMSOProfissionais::TPCMSOProfissionais(TContextoPCMSO* form, TTabSheet* tsProfissional)
    : QObject(form->Dono()), form_(form)
{
    TDataSource* dsAnaliseRisco = dmArqAnaliseRisco->dsAnaliseRisco;
    auto* lay = new QVBoxLayout(tsProfissional);
    auto* linha = new QHBoxLayout;
    btnIncProfissional
        = TfrmPadrao::BotaoPadrao(tsProfissional, "btnIncProfissional", QStringLiteral("Novo"), kTelaExamesAbas);
    btnIncProfissional->setIcon(TfrmPadrao::imgPadrao16(0));
    // "Novo" has no click handler of its own: it opens this menu, whose two actions append to
    // different sets, cdsAnaProfissional for a professional and cdsCadMedPCMSO for an evaluator.
    auto* menu = new QMenu(btnIncProfissional);
    menu->setObjectName(QStringLiteral("pmNovoProfissional"));
    actNovoProfissional = menu->addAction(QStringLiteral("Profissionais"));
    actNovoAvaliador = menu->addAction(QStringLiteral("Cadastrar profissional avaliador do PCMSO"));
    TfrmPadrao::LigaAcao(actNovoProfissional, this, &TPCMSOProfissionais::NovoProfissionalClick);
    TfrmPadrao::LigaAcao(actNovoAvaliador, this, &TPCMSOProfissionais::NovoAvaliadorClick);
    btnIncProfissional->setMenu(menu);
    btnAltProfissional = BotaoAba(tsProfissional, "btnAltProfissional", QStringLiteral("Editar"), kTelaExamesAbas, this,
        &TPCMSOProfissionais::btnAltProfissionalClick);
    btnAltProfissional->setIcon(TfrmPadrao::imgPadrao16(2));
    btnExcProfissional = BotaoAba(tsProfissional, "btnExcProfissional", QStringLiteral("Excluir"), kTelaExamesAbas,
        this, &TPCMSOProfissionais::btnExcProfissionalClick);
    btnExcProfissional->setIcon(TfrmPadrao::imgPadrao16(3));
    for (TcxButton* b : {btnIncProfissional, btnAltProfissional, btnExcProfissional})
        linha->addWidget(b);
    linha->addSpacing(20);
    // Filtros creates the radio buttons and stores them in the three members passed by reference,
    // so they are valid only from here on; tsProfissionalShow needs rbProfMedicina.
    Filtros(tsProfissional, linha, dmArqAnaliseRisco->cdsAnaProfInf, "Prof", QLatin1String(kProfSeguranca),
        QLatin1String(kProfMedicina), rbProfTodos, rbProfSeguranca, rbProfMedicina);
    linha->addStretch(1);
    lay->addLayout(linha);
    // The data source is a child of this object, so it lives as long as the tab's handlers do and
    // is freed with them.
    grdProfissional = Grade(tsProfissional, new TDataSource(dmArqAnaliseRisco->cdsAnaProfInf, this), "grdProfissional",
        {{CInf::PRONOME, QStringLiteral("Profissional")}, {CInf::TPPDESCRICAO, QStringLiteral("Descrição")},
            {CInf::PRRNUMERO, QStringLiteral("Registro")}});
    grdProfissional->Column(0).Width = 320;
    grdProfissional->Column(1).Width = 240;
    grdProfissional->UpdateColumns();
    lay->addWidget(grdProfissional, 1);
    auto* grp = new QGroupBox(QStringLiteral("Médico Coordenador do PCMSO"), tsProfissional);
    grp->setObjectName(QStringLiteral("grpMedCoordenador"));
    auto* lm = new QHBoxLayout(grp);
    edtMedCoordenadorCodigo = new qv::ui::TDBEdit(grp);
    edtMedCoordenadorCodigo->setObjectName(QStringLiteral("edtMedCoordenadorCodigo"));
    // Bound to the analysis's own row and not to the professionals' list, so reading the list
    // again leaves a physician typed here alone.
    edtMedCoordenadorCodigo->SetDataSource(dsAnaliseRisco);
    edtMedCoordenadorCodigo->SetDataField(CAna::PROCODIGOMEDCOORDENADOR);
    edtMedCoordenadorCodigo->setMaximumWidth(90);
    // The Enter key is caught in eventFilter, which starts the lookup of the typed code.
    edtMedCoordenadorCodigo->installEventFilter(this);
    btnPesqMedCoordenador
        = qv::risk::BotaoPesquisa(grp, "btnPesqMedCoordenador", QStringLiteral("Pesquisar Médico Coordenador"));
    TfrmPadrao::LigaBotao(
        TfrmPadrao::ComoBotao(btnPesqMedCoordenador), this, &TPCMSOProfissionais::btnPesqMedCoordenadorClick);
    edtMedCoordenadorNome
        = qv::risk::CampoMostrado(grp, "edtMedCoordenadorNome", dsAnaliseRisco, CAna::PRONOMEMEDCOORDENADOR);
    lm->addWidget(new QLabel(QStringLiteral("Código"), grp));
    lm->addWidget(edtMedCoordenadorCodigo);
    lm->addWidget(btnPesqMedCoordenador);
    lm->addWidget(edtMedCoordenadorNome, 1);
    lay->addWidget(grp);
    // Only registers the callback: the filter is applied when the sheet is shown, not while it is
    // being built.
    form->AoMostrar(tsProfissional, [this] { tsProfissionalShow(); });
}

// Watches the physician's code box for Enter and runs the lookup. The event is then passed to the
// base filter and not swallowed, so the box still handles the key itself.
bool TPCMSOProfissionais::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtMedCoordenadorCodigo && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter; both
        // have to start the lookup.
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            TfrmPadrao::Protegido([&] { edtMedCoordenadorCodigoEnter(); });
    }
    return QObject::eventFilter(o, e);
}

void TPCMSOProfissionais::tsProfissionalShow()
{
    // A radio button that is already checked emits no toggled signal when checked again, so the
    // filter has to be set directly in that case. Otherwise checking the button is enough, because
    // the connection made in Filtros sets the filter.
    if (rbProfMedicina->isChecked())
        Filtra(dmArqAnaliseRisco->cdsAnaProfInf, QLatin1String(kProfMedicina));
    else
        rbProfMedicina->setChecked(true);
}

// Appends a professional's link to the analysis and lets the dialog complete it. The three flags
// start as 0, 0 and 1, the combination that kProfMedicina selects and kProfSeguranca leaves out.
void TPCMSOProfissionais::NovoProfissionalClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaProfissional;
    ds->Append();
    // The appended row does not take the analysis's code by itself; without it the professional
    // would belong to no analysis.
    ds->FieldByName(CProf::ANACODIGO)->SetValue(qv::data::ValorAtual(form_->Analise(), CAna::ANACODIGO));
    ds->FieldByName(CProf::APRPPRA)->SetAsInteger(0);
    ds->FieldByName(CProf::APRLAUDO)->SetAsInteger(0);
    ds->FieldByName(CProf::APRPCMSO)->SetAsInteger(1);
    TfrmAnaProfissional dialogo(form_->Dono());
    // The flags of the other two programmes were set above and are not offered for change here.
    dialogo.chkLaudo->hide();
    dialogo.chkPPRA->hide();
    dialogo.btnOpcoes->show();
    dialogo.PCMSO = true;
    dialogo.ShowModal();
    // The dialog worked on cdsAnaProfissional while the grid shows cdsAnaProfInf, so the list has
    // to be read again to show the result.
    Refresca(dmArqAnaliseRisco->cdsAnaProfInf);
}

// Registers an evaluator. The set is reopened for the current analysis first, which also leaves it
// open, as btnAltProfissionalClick requires before it can locate an evaluator in it.
void TPCMSOProfissionais::NovoAvaliadorClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsCadMedPCMSO;
    // Read once and used twice: as the parameter that selects the analysis's evaluators and as the
    // key of the new row.
    const QVariant codigo = qv::data::ValorAtual(form_->Analise(), CAna::ANACODIGO);
    qv::data::Reabre(ds, {{nar::cdsCadMedPCMSO::Param::ANACODIGO, codigo}});
    ds->Append();
    ds->FieldByName(CAval::PROCODIGO)->SetAsInteger(0);
    ds->FieldByName(CAval::ANACODIGO)->SetValue(codigo);
    TfrmCadMedPCMSO(form_->Dono()).ShowModal();
    Refresca(dmArqAnaliseRisco->cdsAnaProfInf);
}

// Edits the selected professional in the set the row came from. ORIGEM decides: a row with "P" and
// PROCODIGO 57 is located as 57 in cdsAnaProfissional, one with "A" in cdsCadMedPCMSO, and another
// origin is refused. The grid's own set is never put in edit state.
void TPCMSOProfissionais::btnAltProfissionalClick()
{
    TClientDataSet* inf = dmArqAnaliseRisco->cdsAnaProfInf;
    // Trimmed so that a value padded with blanks still equals "P" or "A" in the comparisons below.
    const QString origem = qv::data::ValorAtual(inf, CInf::ORIGEM).toString().trimmed();
    const QVariant codigo = qv::data::ValorAtual(inf, CInf::PROCODIGO);
    auto naoEdita
        = [] { MensagemErro(QStringLiteral("Não é possível editar o Profissional"), QStringLiteral("Atenção")); };
    // Checked before the values read above are used, because an empty list has no row to edit.
    if (!qv::data::TemLinhas(inf))
        return naoEdita();
    if (origem == QLatin1String("P")) {
        TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaProfissional;
        // Edit works on the current row, so a failed Locate has to stop here; otherwise the dialog
        // would open on whichever row happened to be current.
        if (!ds->Active() || !ds->Locate(CProf::PROCODIGO, codigo))
            return naoEdita();
        ds->Edit();
        ds->FieldByName(CProf::APRPCMSO)->SetAsInteger(1);
        TfrmAnaProfissional dialogo(form_->Dono());
        dialogo.chkLaudo->hide();
        dialogo.chkPPRA->hide();
        dialogo.ShowModal();
    } else if (origem == QLatin1String("A")) {
        TClientDataSet* ds = dmArqAnaliseRisco->cdsCadMedPCMSO;
        if (!ds->Active() || !ds->Locate(CAval::PROCODIGO, codigo))
            return naoEdita();
        ds->Edit();
        ds->FieldByName(CAval::ANACODIGO)->SetValue(qv::data::ValorAtual(form_->Analise(), CAna::ANACODIGO));
        TfrmCadMedPCMSO dialogo(form_->Dono());
        // These two boxes are filled from the list's row and not from the evaluator's set, so the
        // list must still be on the selected professional at this point.
        dialogo.edtDocumento->setText(qv::data::ValorAtual(inf, CInf::PRRNUMERO).toString());
        dialogo.edtNome->setText(qv::data::ValorAtual(inf, CInf::PRONOME).toString());
        dialogo.ShowModal();
    } else {
        return naoEdita();
    }
    // Reached only after one of the dialogs has closed; the refusals above return earlier and
    // leave the list as it was.
    Refresca(inf);
}

// Removes the selected professional through a server call instead of deleting a dataset row, then
// reads the three sets involved again.
void TPCMSOProfissionais::btnExcProfissionalClick()
{
    TClientDataSet* inf = dmArqAnaliseRisco->cdsAnaProfInf;
    // Only rows that belong to the PCMSO can be removed here. One listed under "Segurança" with
    // APRPCMSO=0 gets the message and stays.
    if (!qv::data::TemLinhas(inf) || qv::data::ValorAtual(inf, CInf::APRPCMSO).toInt() != 1) {
        MensagemErro(QStringLiteral("Não foi possível excluir o profissional"), QStringLiteral("Atenção!"));
        return;
    }
    const QString origem = qv::data::ValorAtual(inf, CInf::ORIGEM).toString().trimmed();
    const int codigo = qv::data::ValorAtual(inf, CInf::PROCODIGO).toInt();
    QString retorno;
    bool ok = false;
    {
        // The inner block ends the proxy's life before the message is shown and the sets are read
        // again.
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // An evaluator is removed by code alone; a linked professional also needs the analysis's
        // code, since the link is made per analysis.
        if (origem == QLatin1String("A"))
            ok = proxy.excluirProfPCMSO(codigo, retorno);
        else
            ok = proxy.excluirAnaProfPCMSO(
                codigo, qv::data::ValorAtual(form_->Analise(), CAna::ANACODIGO).toInt(), retorno);
    }
    // A refusal only shows the server's text. The sets below are read again in both cases, so the
    // list follows what the server holds.
    if (!ok)
        MensagemErro(retorno, QStringLiteral("Atenção"));
    // The links and the evaluators are read again with the list, so no later
    // change works on a row the server removed.
    Refresca(dmArqAnaliseRisco->cdsAnaProfissional);
    Refresca(dmArqAnaliseRisco->cdsCadMedPCMSO);
    Refresca(inf);
}

// Takes the physician from the search dialog and writes code, name and registration into the
// analysis's row. Nothing is posted here; the row stays in edit state.
void TPCMSOProfissionais::btnPesqMedCoordenadorClick()
{
    int codigo = 0;
    QString nome;
    if (!PesquisaPrestador(codigo, nome))
        return;
    // The search returns only code and name. The registration comes from the current row of
    // cdsProfissional, so this relies on the search leaving that set on the chosen professional.
    const auto pro = catalogo::ArqConsulta::cdsProfissional::De(dmArqConsulta);
    TClientDataSet* a = form_->Analise();
    // Edit is called only when the row is not already being inserted or edited, so changes in
    // progress carry on.
    if (!qv::data::Editando(a))
        a->Edit();
    a->FieldByName(CAna::PROCODIGOMEDCOORDENADOR)->SetAsInteger(codigo);
    a->FieldByName(CAna::PRONOMEMEDCOORDENADOR)->SetAsString(nome);
    a->FieldByName(CAna::PRRORGAO)->SetValue(pro.PRRORGAO()->Value());
    a->FieldByName(CAna::PRRNUMERO)->SetValue(pro.PRRNUMERO()->Value());
    a->FieldByName(CAna::PRRESTADO)->SetValue(pro.PRRESTADO()->Value());
}

// Looks up the typed code and fills in the physician's name and registration. It writes the same
// five fields of the analysis as the search button, the code through the bound box and the others
// from cdsProfissionalPesq.
void TPCMSOProfissionais::edtMedCoordenadorCodigoEnter()
{
    if (form_->Visualizacao())
        return; // view mode: nothing is written
    TClientDataSet* a = form_->Analise();
    // Enter arrives while the box still has the focus, so the typed text is pushed into the field
    // first; the line below would otherwise read the previous code.
    edtMedCoordenadorCodigo->DataLink().UpdateRecord();
    const QString texto = a->FieldByName(CAna::PROCODIGOMEDCOORDENADOR)->AsString().trimmed();
    if (texto.isEmpty())
        return;
    const auto pesq = catalogo::ArqCadastroGeral::cdsProfissionalPesq::De(dmArqCadastroGeral);
    using PPesq = catalogo::ArqCadastroGeral::cdsProfissionalPesq::Param;
    // toInt gives 0 for text that is not a whole number, so such a text is searched as code 0.
    qv::data::Reabre(pesq.get(),
        {{PPesq::NUCCODIGO, Sessao.NucCodigo}, {PPesq::TIPOPARAMETRO, 1}, {PPesq::PROCODIGO, texto.toInt()}});
    if (pesq->IsEmpty())
        return;
    // The lookup may find the row still in browse state, and the fields below can only be set
    // while it is being edited.
    if (!qv::data::Editando(a))
        a->Edit();
    a->FieldByName(CAna::PRONOMEMEDCOORDENADOR)->SetValue(pesq.PRONOME()->Value());
    // The registration printed with the physician's name follows it.
    a->FieldByName(CAna::PRRORGAO)->SetValue(pesq.PRRORGAO()->Value());
    a->FieldByName(CAna::PRRNUMERO)->SetValue(pesq.PRRNUMERO()->Value());
    a->FieldByName(CAna::PRRESTADO)->SetValue(pesq.PRRESTADO()->Value());
}

// --- programmes ------------------------------------------------------------------------

TPCMSOProgramas::TPCMSOProgramas(TContextoPCMSO* form, TTabSheet* tsPrograma) : QObject(form->Dono()), form_(form)
{
    // Builds the sheet's layout, buttons and grid. This tab has no filter and registers no
    // callback for its showing, unlike the other two.
    auto* lay = new QVBoxLayout(tsPrograma);
    auto* linha = new QHBoxLayout;
    btnIncPrograma = BotaoAba(tsPrograma, "btnIncPrograma", QStringLiteral("Novo"), kTelaExamesAbas, this,
        &TPCMSOProgramas::btnIncProgramaClick);
    btnAltPrograma = BotaoAba(tsPrograma, "btnAltPrograma", QStringLiteral("Editar"), kTelaExamesAbas, this,
        &TPCMSOProgramas::btnAltProgramaClick);
    btnExcPrograma = BotaoAba(tsPrograma, "btnExcPrograma", QStringLiteral("Excluir"), kTelaExamesAbas, this,
        &TPCMSOProgramas::btnExcProgramaClick);
    int img = 0;
    for (TcxButton* b : {btnIncPrograma, btnAltPrograma, btnExcPrograma}) {
        // The counter skips image 1: buttons 0, 1 and 2 get images 0, 2 and 3, the same ones the
        // professionals' tab sets one by one.
        b->setIcon(TfrmPadrao::imgPadrao16(img == 0 ? 0 : img + 1));
        ++img;
        linha->addWidget(b);
    }
    linha->addStretch(1);
    lay->addLayout(linha);
    // Uses the data module's own data source, so the grid follows the same current row that the
    // handlers below edit and delete.
    grdPrograma = Grade(tsPrograma, dmArqPCMSO->dsPrograma, "grdPrograma",
        {{CProg::PROCODIGO, QStringLiteral("Código")}, {CProg::PRONOME, QStringLiteral("Nome")},
            {CProg::PROMES, QStringLiteral("Mês")}});
    grdPrograma->Column(1).Width = 460;
    grdPrograma->UpdateColumns();
    lay->addWidget(grdPrograma, 1);
}

// Appends a programme already tied to the analysis; the dialog finds it as the current row of
// cdsPrograma.
void TPCMSOProgramas::btnIncProgramaClick()
{
    TClientDataSet* ds = dmArqPCMSO->cdsPrograma;
    ds->Append();
    ds->FieldByName(CProg::ANACODIGO)->SetValue(qv::data::ValorAtual(form_->Analise(), CAna::ANACODIGO));
    TfrmAnaliseRiscoProgramaCadastro(form_->Dono()).ShowModal();
}

// Without a row the click does nothing, since calling Edit on an empty set would not edit an
// existing programme.
void TPCMSOProgramas::btnAltProgramaClick()
{
    TClientDataSet* ds = dmArqPCMSO->cdsPrograma;
    if (!qv::data::TemLinhas(ds))
        return;
    ds->Edit();
    TfrmAnaliseRiscoProgramaCadastro(form_->Dono()).ShowModal();
}

// The question and the removal are left to TAbaLista; the test for rows keeps the user from being
// asked about an empty list.
void TPCMSOProgramas::btnExcProgramaClick()
{
    TClientDataSet* ds = dmArqPCMSO->cdsPrograma;
    if (qv::data::TemLinhas(ds))
        TAbaLista::ExcluiLinha(ds, {}, QStringLiteral("Confirma a exclusão do registro?"), ds);
}

// --- recommendations -------------------------------------------------------------------

TPCMSORecomendacoes::TPCMSORecomendacoes(TContextoPCMSO* form, TTabSheet* tsRecomendacao)
    : QObject(form->Dono()), form_(form)
{
    // One data source serves the grid and both memos, so the memos show the full texts of the row
    // selected in the grid.
    auto* dsAnaCronograma = new TDataSource(dmArqAnaliseRisco->cdsAnaCronograma, this);
    auto* lay = new QVBoxLayout(tsRecomendacao);
    auto* linha = new QHBoxLayout;
    btnIncCronograma = BotaoAba(tsRecomendacao, "btnIncCronograma", QStringLiteral("Novo"), kTelaCronogramaAbas, this,
        &TPCMSORecomendacoes::btnIncCronogramaClick);
    btnAltCronograma = BotaoAba(tsRecomendacao, "btnAltCronograma", QStringLiteral("Editar"), kTelaCronogramaAbas, this,
        &TPCMSORecomendacoes::btnAltCronogramaClick);
    btnExcCronograma = BotaoAba(tsRecomendacao, "btnExcCronograma", QStringLiteral("Excluir"), kTelaCronogramaAbas,
        this, &TPCMSORecomendacoes::btnExcCronogramaClick);
    int img = 0;
    for (TcxButton* b : {btnIncCronograma, btnAltCronograma, btnExcCronograma}) {
        b->setIcon(TfrmPadrao::imgPadrao16(img == 0 ? 0 : img + 1));
        ++img;
        linha->addWidget(b);
    }
    linha->addSpacing(20);
    // Same arrangement as the professionals' filters, but over the schedule and with the CROPPRA
    // and CROPCMSO flags.
    Filtros(tsRecomendacao, linha, dmArqAnaliseRisco->cdsAnaCronograma, "Cro", QLatin1String(kCroSeguranca),
        QLatin1String(kCroMedicina), rbCroTodos, rbCroSeguranca, rbCroMedicina);
    linha->addStretch(1);
    lay->addLayout(linha);
    grdCronograma = Grade(tsRecomendacao, dsAnaCronograma, "grdCronograma",
        {{CCro::CROPRIORIDADE, QStringLiteral("Prioridade")},
            {CCro::CRORECOMENDACAO, QStringLiteral("Medidas Propostas")}});
    lay->addWidget(grdCronograma, 1);
    // Adds a label and a memo to the end of the layout. The memos are read-only because changes go
    // through the dialog, which puts the row in edit state itself.
    auto memo = [&](const char* nome, QLatin1String campoNome, const QString& rotulo) {
        lay->addWidget(new QLabel(rotulo, tsRecomendacao));
        auto* m = new qv::ui::TDBMemo(tsRecomendacao);
        m->setObjectName(QLatin1String(nome));
        m->SetDataSource(dsAnaCronograma);
        m->SetDataField(campoNome);
        m->setReadOnly(true);
        m->setMaximumHeight(80);
        lay->addWidget(m);
        return m;
    };
    mmoCroRecomendacao = memo("mmoCroRecomendacao", CCro::CRORECOMENDACAO, QStringLiteral("Medidas Propostas"));
    mmoCroEstrategia = memo("mmoCroEstrategia", CCro::CROESTRATEGIA, QStringLiteral("Motivo"));
    form->AoMostrar(tsRecomendacao, [this] { tsRecomendacaoShow(); });
}

void TPCMSORecomendacoes::tsRecomendacaoShow()
{
    // Works like tsProfissionalShow: set directly when the button is already checked, through its
    // toggled signal when it is not.
    if (rbCroMedicina->isChecked())
        Filtra(dmArqAnaliseRisco->cdsAnaCronograma, QLatin1String(kCroMedicina));
    else
        rbCroMedicina->setChecked(true);
}

// The new item starts with CROPPRA 0 and CROPCMSO 1, so it passes the "Medicina" filter and not
// the "Segurança" one.
void TPCMSORecomendacoes::btnIncCronogramaClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaCronograma;
    ds->Append();
    ds->FieldByName(CCro::CROCODIGO)->SetAsInteger(0);
    ds->FieldByName(CCro::CROPPRA)->SetAsInteger(0);
    ds->FieldByName(CCro::CROPCMSO)->SetAsInteger(1);
    ds->FieldByName(CCro::ANACODIGO)->SetValue(qv::data::ValorAtual(form_->Analise(), CAna::ANACODIGO));
    TfrmAnaliseRiscoAnaCronograma(form_->Dono()).ShowModal();
}

void TPCMSORecomendacoes::btnAltCronogramaClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaCronograma;
    if (!qv::data::TemLinhas(ds))
        return;
    ds->Edit();
    ds->FieldByName(CCro::CROPCMSO)->SetAsInteger(1);
    TfrmAnaliseRiscoAnaCronograma dialogo(form_->Dono());
    // Gives the dialog's field the label that this tab uses for CROESTRATEGIA.
    dialogo.lblEstrategia->setText(QStringLiteral("Motivo"));
    dialogo.ShowModal();
}

void TPCMSORecomendacoes::btnExcCronogramaClick()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsAnaCronograma;
    // The row test comes first, so the question is not asked when the list is empty.
    if (!qv::data::TemLinhas(ds) || !MsgConfirma(QStringLiteral("Confirma a Exclusão do Cronograma?")))
        return;
    // An item of the safety programme too only leaves the PCMSO.
    if (ds->FieldByName(CCro::CROPPRA)->AsInteger() != 0) {
        // With CROPPRA=1 and CROPCMSO=1 the row is kept and ends as 1 and 0: it drops out of
        // "Medicina" and still shows under "Segurança".
        ds->Edit();
        ds->FieldByName(CCro::CROPCMSO)->SetAsInteger(0);
        // When the change is not accepted it is discarded, so the row does not stay locally marked
        // as out of the PCMSO.
        if (!TAbaLista::Aplica(ds))
            TAbaLista::Descarta(ds);
        return;
    }
    // Reached only by items that are not in the safety programme, for which the row itself is
    // deleted.
    TAbaLista::AplicaExclusao(ds);
}
