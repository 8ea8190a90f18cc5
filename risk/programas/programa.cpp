/*
 * Keeps a client's programmes and attaches them to an analysis. The registration screen maintains
 * the client's programmes, the search screen lists them with tick boxes, and the last dialog turns
 * a typed code or the ticked rows into programme rows of the analysis. Those rows stay local until
 * its save button sends them; closing without a successful save takes them back. The search and
 * the typed-code lookup share one query dataset, so its filter and position must not leak from one
 * to the other.
 */
#include "risk/programas/programa.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqPCMSO.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
namespace npc = catalogo::ArqPCMSO;
namespace ncg = catalogo::ArqCadastroGeral;
namespace ncs = catalogo::ArqConsulta;

namespace {

// Marks both the registration's buttons and the search's insert button, so a change here reaches
// both.
constexpr int kTelaProgramas = 1001022;

TClientDataSet* programasConsulta()
{
    return catalogo::ArqConsulta::cdsPrograma::De(dmArqConsulta).get();
}

// The analysis's programmes (the PCMSO module's).
TClientDataSet* programasAnalise()
{
    return dmArqPCMSO->cdsPrograma;
}

} // namespace

// --- TfrmProgramaCadastro ---------------------------------------------------------------

TfrmProgramaCadastro::TfrmProgramaCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmProgramaCadastro"));
    SetCaption(QStringLiteral("Cadastro - Programas e Palestras"));
    // All three buttons carry the same screen number as the search's insert button.
    qv::risk::MarcaTela({btnIncluir, btnAlterar, btnExcluir}, kTelaProgramas);
    cdsPrograma = catalogo::ArqCadastroGeral::cdsPrograma::De(dmArqCadastroGeral).get();
    dsDados->SetDataSet(cdsPrograma);
    pnlPesquisa->hide();
    cxGridDados->AddColumn(ncg::cdsPrograma::Campo::PRONOME, QStringLiteral("Descrição"), 560);
    CamposManutencao(1).Campo({ncg::cdsPrograma::Campo::PRONOME, QStringLiteral("Descrição"), 80});
    CamposManutencao().Monta();
    qv::data::Reabre(cdsPrograma, {{ncg::cdsPrograma::Param::CLICODIGO, Sessao.CliCodigo}});
}

void TfrmProgramaCadastro::btnIncluirClick(QObject* sender)
{
    // The base goes first because it starts the new row; the two values below are written into
    // that row. The client comes from the session, as the form has no field for it.
    TfrmPadraoCadastro::btnIncluirClick(sender);
    const auto p = catalogo::ArqCadastroGeral::cdsPrograma(cdsPrograma);
    p.PROCODIGO()->SetAsInteger(0);
    p.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
}

void TfrmProgramaCadastro::btnGravarClick(QObject* sender)
{
    // With no row in insert or edit there is nothing to check, and the base handles the click
    // alone.
    if (qv::data::Editando(cdsPrograma)) {
        NormalizaEdits();
        // Brings the text still in the controls into the row, so that the check below reads what
        // was typed and not the old value.
        dsDados->updateData();
        // Trimming makes a description of spaces only count as blank. The click then ends before
        // the base saves, and the row stays open for correction.
        if (cdsPrograma->FieldByName(catalogo::ArqConsulta::cdsPrograma::Campo::PRONOME)
                ->AsString()
                .trimmed()
                .isEmpty()) {
            MsgInformacao(QStringLiteral("Descrição inválida. Verifique!"));
            if (QWidget* w = CamposManutencao().Controle(ncg::cdsPrograma::Campo::PRONOME))
                w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

bool TfrmProgramaCadastro::CriarPrograma(int& pProCodigo)
{
    // Set before the screen opens, so a code left in the caller's variable is not mistaken for a
    // new one.
    pProCodigo = -1;
    TfrmProgramaCadastro tela(nullptr);
    return qv::risk::CriaUmRegistro(tela, tela.cdsPrograma, ncg::cdsPrograma::Campo::PROCODIGO, pProCodigo);
}

// --- TfrmPesqPrograma -------------------------------------------------------------------

TfrmPesqPrograma::TfrmPesqPrograma(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmPesqPrograma"));
    SetCaption(QStringLiteral("Pesquisa - Programas"));
    pnlTop->hide();
    cdsPrograma = programasConsulta();
    dsDados->SetDataSet(cdsPrograma);
    // The ticks are held in SELECIONADO, the field by which the analysis dialog filters the chosen
    // rows after OK.
    grdDados->setColumnWidth(grdDados->AddCheckColumn(ncs::cdsPrograma::Campo::SELECIONADO, QStringLiteral(" ")), 30);
    grdDados->AddColumn(ncs::cdsPrograma::Campo::PRONOME, QStringLiteral("Programa"), 480);
    qv::ui::SetTag(btnIncluir, kTelaProgramas);
    btnIncluir->show();
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmPesqPrograma::btnIncluirClick);
}

void TfrmPesqPrograma::reabre()
{
    // Also needed after an inclusion: the registration works on another data module's dataset, so
    // its new row shows up here only once the query is run again.
    qv::data::Reabre(cdsPrograma, {{ncs::cdsPrograma::Param::CLICODIGO, Sessao.CliCodigo}});
}

void TfrmPesqPrograma::FormShow(QObject* sender)
{
    TfrmPadraoPesquisa::FormShow(sender);
    reabre();
}

void TfrmPesqPrograma::btnIncluirClick()
{
    int codigo = -1;
    if (!TfrmProgramaCadastro::CriarPrograma(codigo))
        return;
    reabre();
    // Reopening loses the position, so the new programme is found again by its code. This only
    // moves to the row; it does not tick it.
    cdsPrograma->Locate(catalogo::ArqConsulta::cdsPrograma::Campo::PROCODIGO, codigo);
}

// --- TfrmAnaliseRiscoProgramaCadastro ---------------------------------------------------

TfrmAnaliseRiscoProgramaCadastro::TfrmAnaliseRiscoProgramaCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoProgramaCadastro"));
    SetCaption(QStringLiteral("Cadastro de Programas"));
    resize(560, 150);
    auto* lay = new QVBoxLayout(this);
    auto* campos = PainelPadrao(this, "Panel2");
    auto* g = new QGridLayout(campos);
    g->addWidget(new QLabel(QStringLiteral("Código"), campos), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Programa"), campos), 0, 2);
    edtProCodigo = new qv::ui::TDBEdit(campos);
    edtProCodigo->setObjectName(QStringLiteral("edtProCodigo"));
    // Code and name are bound to the same row of the analysis, so a lookup that writes the row
    // updates both controls.
    edtProCodigo->SetDataSource(dmArqPCMSO->dsPrograma);
    edtProCodigo->SetDataField(npc::cdsPrograma::Campo::PROCODIGO);
    edtProCodigo->setMaxLength(9);
    edtProCodigo->setMaximumWidth(90);
    edtProCodigo->installEventFilter(this);
    btnPesquisar = qv::risk::BotaoPesquisa(campos, "btnPesquisar", QStringLiteral("Pesquisar Programas"));
    LigaBotao(btnPesquisar, this, &TfrmAnaliseRiscoProgramaCadastro::btnPesquisarClick);
    edtProNome
        = qv::risk::CampoMostrado(campos, "edtProNome", dmArqPCMSO->dsPrograma, npc::cdsPrograma::Campo::PRONOME);
    g->addWidget(edtProCodigo, 1, 0);
    g->addWidget(btnPesquisar, 1, 1);
    g->addWidget(edtProNome, 1, 2);
    g->setColumnStretch(2, 1);
    lay->addWidget(campos, 1);
    auto* botoes = PainelPadrao(this, "Panel1");
    auto* lb = new QHBoxLayout(botoes);
    lb->setContentsMargins(0, 4, 0, 0);
    lb->addStretch(1);
    btnGravar = Botao(botoes, "btnGravar", QStringLiteral("Gravar"), 1,
        &TfrmAnaliseRiscoProgramaCadastro::btnGravarClick, CorBotaoGravar());
    btnGravar->setIcon(imgPadrao16(4));
    btnCancelar = Botao(
        botoes, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAnaliseRiscoProgramaCadastro::btnCancelarClick);
    btnCancelar->setIcon(imgPadrao16(5));
    lb->addWidget(btnGravar);
    lb->addWidget(btnCancelar);
    lay->addWidget(botoes);
}

bool TfrmAnaliseRiscoProgramaCadastro::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtProCodigo && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The main and the keypad Enter both become character 13, the one key the handler accepts.
        // The event is not consumed here and still goes on to the base filter.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            QChar key(13);
            Protegido([&] { edtProCodigoKeyPress(o, key); });
        }
    }
    return TfrmPadrao::eventFilter(o, e);
}

void TfrmAnaliseRiscoProgramaCadastro::edtProCodigoKeyPress(QObject*, QChar& key)
{
    if (key != QChar(13))
        return;
    TClientDataSet* lista = programasConsulta();
    // A list already open is used as it stands; it is queried only when closed.
    if (!lista->Active())
        qv::data::Reabre(lista, {{ncs::cdsPrograma::Param::CLICODIGO, Sessao.CliCodigo}});
    bool ok = false;
    const int codigo = edtProCodigo->text().trimmed().toInt(&ok);
    const auto programa = npc::cdsPrograma(programasAnalise());
    if (!qv::data::Editando(programa))
        programa->Edit();
    // Text that is not a number is stored and looked up as 0: "12" gives 12, while "12a" fails the
    // conversion and gives 0.
    programa.PROCODIGO()->SetAsInteger(ok ? codigo : 0);
    if (lista->Locate(catalogo::ArqConsulta::cdsPrograma::Campo::PROCODIGO, ok ? codigo : 0)) {
        programa.PRONOME()->SetValue(lista->FieldByName(catalogo::ArqConsulta::cdsPrograma::Campo::PRONOME)->Value());
        return;
    }
    // No name of another programme is left beside a code that is not one.
    programa.PRONOME()->Clear();
    MensagemErro(QStringLiteral("Código de Programa inválido!"), QStringLiteral("Atenção"));
}

void TfrmAnaliseRiscoProgramaCadastro::btnPesquisarClick()
{
    auto pesquisa = std::make_unique<TfrmPesqPrograma>(this);
    if (pesquisa->ShowModal() != qv::ui::mrOk)
        return;
    TClientDataSet* lista = pesquisa->cdsPrograma;
    const auto programa = npc::cdsPrograma(programasAnalise());
    // Read before the Cancel below, which may drop the very row that holds the analysis code.
    // Without such a row the code comes from the parameter the dataset was opened with.
    const QVariant analise = qv::data::Editando(programa) && !programa.ANACODIGO()->IsNull()
        ? programa.ANACODIGO()->Value()
        : programa->Params().ParamByName(npc::cdsPrograma::Param::ANACODIGO).Value;
    lista->SetFilter(QStringLiteral("SELECIONADO = 'S'"));
    lista->SetFiltered(true);
    // Lifts the filter on every way out, since the typed-code lookup searches this same dataset
    // and must see unticked programmes too.
    const auto semFiltro = qScopeGuard([lista] { lista->SetFiltered(false); });
    // Drops the row being typed, so that the ticked programmes take its place and do not join it.
    programa->Cancel();
    for (lista->First(); !lista->Eof(); lista->Next()) {
        const QVariant codigo = lista->FieldByName(catalogo::ArqConsulta::cdsPrograma::Campo::PROCODIGO)->Value();
        // Prevents duplicates: if the analysis has 3 and 5, and 5 and 8 are ticked, only 8 is
        // inserted.
        if (programa->Locate(npc::cdsPrograma::Campo::PROCODIGO, codigo))
            continue; // the analysis has it already
        programa->Insert();
        programa.ANACODIGO()->SetValue(analise);
        programa.PROCODIGO()->SetValue(codigo);
        programa.PRONOME()->SetValue(lista->FieldByName(catalogo::ArqConsulta::cdsPrograma::Campo::PRONOME)->Value());
        // An empty time beside a valid date means midnight, so the row carries today's date
        // without an hour.
        programa.PRODATA()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime()));
        programa->Post();
        // Remembered so that DescartaAoSair can find and revert this row, which is posted locally
        // but not yet sent.
        escolhidos_ << codigo.toInt();
    }
}

void TfrmAnaliseRiscoProgramaCadastro::btnGravarClick()
{
    // Stores a code still being typed in the row before it is checked.
    edtProCodigo->DataLink().UpdateRecord();
    const auto programa = npc::cdsPrograma(programasAnalise());
    // Looks at the current row only. A failed lookup clears the name, so a code it rejected is
    // also stopped here.
    const bool vazio = !programa->Active() || programa->IsEmpty()
        || programa.PROCODIGO()->AsString().trimmed().isEmpty() || programa.PRONOME()->AsString().trimmed().isEmpty();
    if (vazio) {
        MsgInformacao(QStringLiteral("Programa selecionado inválido. Verifique!"));
        edtProCodigo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (qv::data::Editando(programa))
        programa->Post();
    // Zero tolerated errors. On a refusal escolhidos_ is kept, so cancelling afterwards can still
    // take the picked rows back.
    if (programa->ApplyUpdates(0) > 0)
        return; // refused: the reason was shown, the rows stay to be corrected
    // The rows are now saved, so a later discard must not look for them.
    escolhidos_.clear();
    SetModalResult(qv::ui::mrOk);
}

void TfrmAnaliseRiscoProgramaCadastro::DescartaAoSair()
{
    TClientDataSet* programa = programasAnalise();
    if (!programa->Active())
        return;
    // Ends the open insert or edit first; Cancel does not reach rows already posted, which the
    // loop reverts one by one.
    programa->Cancel();
    // The rows of a multi-pick go with the dialog's other changes.
    for (const int codigo : std::as_const(escolhidos_))
        if (programa->Locate(npc::cdsPrograma::Campo::PROCODIGO, codigo))
            programa->RevertRecord();
    // With the list empty, a second call reverts nothing more; the cancel button and FormClose can
    // both get here.
    escolhidos_.clear();
}

void TfrmAnaliseRiscoProgramaCadastro::FormClose(QObject* sender)
{
    // Covers closing the window without either button. After a successful save the result is mrOk
    // and the rows are kept.
    if (ModalResult() != qv::ui::mrOk)
        DescartaAoSair();
    TfrmPadrao::FormClose(sender);
}

void TfrmAnaliseRiscoProgramaCadastro::btnCancelarClick()
{
    DescartaAoSair();
    SetModalResult(qv::ui::mrCancel);
}

#include "moc_programa.cpp"
