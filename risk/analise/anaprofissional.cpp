/*
 * Three dialogs over the risk analysis datasets: one links professionals to an analysis, one ticks
 * professionals from a company's list, one registers the coordinating physician. The link dialog
 * gathers its choices in objLista, from typed codes, the search screen or the tick list, and shows
 * them in a provisional row of the link dataset. On saving, that row is dropped and each entry of
 * objLista becomes a link row of its own, so what is stored follows the list and not the displayed
 * text. The dialogs share the data modules' datasets, so cursor, filter and edit state outlive a
 * dialog. Each check runs in Valida, and the last changes to the rows are made in AntesDeAplicar.
 */
#include "risk/analise/anaprofissional.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/profissional/pesquisas.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <exception>

using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace nar = catalogo::ArqAnaliseRisco;
namespace npc = catalogo::ArqPCMSO;

namespace {

TClientDataSet* linksPro()
{
    return dmArqAnaliseRisco->cdsAnaProfissional;
}

QVariant zeroSeVazioPro(qv::data::TField* f)
{
    // A null flag becomes 0 and any other value passes unchanged: null gives 0, 1 stays 1. It lets
    // a row written for one use hold a definite value in the flags of the others.
    return f->IsNull() ? QVariant(0) : f->Value();
}

} // namespace

// --- TfrmAnaProfissional -------------------------------------------------------------------

TfrmAnaProfissional::TfrmAnaProfissional(QWidget* parent) : TfrmPadraoFilho(parent, linksPro())
{
    setObjectName(QStringLiteral("frmAnaProfissional"));
    SetCaption(QStringLiteral("Cadastro de Profissional"));
    resize(620, 200);
    // The base's source for the row being edited under a second name; the name box and both check
    // boxes bind to it, so they follow the same link row.
    dsAnaProfissional = dsLinha;
    auto* g = new QGridLayout(Panel2);
    g->addWidget(new QLabel(QStringLiteral("Código do Profissional"), Panel2), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Nome"), Panel2), 0, 2);
    edtProCodigo = new qv::ui::TEdit(Panel2);
    edtProCodigo->setObjectName(QStringLiteral("edtProCodigo"));
    // Routes the box's key presses through eventFilter, where Enter starts the lookup of the typed
    // codes.
    edtProCodigo->installEventFilter(this);
    btnPesquisar = qv::risk::BotaoPesquisa(Panel2, "btnPesquisar", QStringLiteral("Pesquisar Profissionais"));
    LigaBotao(ComoBotao(btnPesquisar), this, &TfrmAnaProfissional::btnPesquisarClick);
    edtProNome
        = qv::risk::CampoMostrado(Panel2, "edtProNome", dsAnaProfissional, nar::cdsAnaProfissional::Campo::PRONOME);
    g->addWidget(edtProCodigo, 1, 0);
    g->addWidget(btnPesquisar, 1, 1);
    g->addWidget(edtProNome, 1, 2);
    g->setColumnStretch(2, 1);
    auto marca = [&](const char* nome, QLatin1String campoNome, const QString& texto) {
        auto* c = new qv::ui::TDBCheckBox(texto, Panel2);
        c->setObjectName(QLatin1String(nome));
        // The flags are stored as 1 and 0, matching the integers AntesDeAplicar writes to
        // APRPCMSO.
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        c->SetDataSource(dsAnaProfissional);
        c->SetDataField(campoNome);
        return c;
    };
    chkPPRA = marca("chkPPRA", nar::cdsAnaProfissional::Campo::APRPPRA, QStringLiteral("PPRA"));
    chkLaudo = marca("chkLaudo", nar::cdsAnaProfissional::Campo::APRLAUDO, QStringLiteral("Laudo Ambiental"));
    auto* linha = new QHBoxLayout;
    linha->addWidget(chkPPRA);
    linha->addWidget(chkLaudo);
    linha->addStretch(1);
    g->addLayout(linha, 2, 0, 1, 3);
    g->setRowStretch(3, 1);

    // "Opções", hidden unless the caller shows it.
    btnOpcoes = BotaoPadrao(Panel1, "btnOpcoes", QStringLiteral("Opções"), 1);
    auto* menu = new QMenu(btnOpcoes);
    menu->setObjectName(QStringLiteral("pmOpcoes"));
    actRelacionarProfissionais = menu->addAction(QStringLiteral("Relacionar Profissionais utilizados pela empresa"));
    LigaAcao(actRelacionarProfissionais, this, &TfrmAnaProfissional::RelacionarProfissionaisClick);
    btnOpcoes->setMenu(menu);
    // Puts the button first in the row. The cast is unchecked, so it holds only while the base
    // lays Panel1 out in a QHBoxLayout.
    static_cast<QHBoxLayout*>(Panel1->layout())->insertWidget(0, btnOpcoes);
    btnOpcoes->hide();
}

bool TfrmAnaProfissional::eventFilter(QObject* o, QEvent* e)
{
    // Both the main Enter key and the keypad one count. The lookup can throw, and Qt does not
    // support exceptions leaving an event handler, hence the Protegido wrapper. The event is not
    // consumed here: the base filter still gets it and decides.
    if (o == edtProCodigo && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            Protegido([&] { edtProCodigoEnter(); });
    }
    return TfrmPadraoFilho::eventFilter(o, e);
}

void TfrmAnaProfissional::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // An existing link keeps its professional, so the code is shown but can be neither retyped nor
    // searched for. On an insert the box stays empty and open for several codes.
    if (linksPro()->State() == qv::data::DataSetState::Edit) {
        edtProCodigo->setText(nar::cdsAnaProfissional(linksPro()).PROCODIGO()->AsString());
        edtProCodigo->setEnabled(false);
        btnPesquisar->setEnabled(false);
    }
}

// Shows objLista in the two boxes. Codes 12 and 30 give "12, 30", the same comma format
// edtProCodigoEnter splits, so the text can be extended by hand and looked up again.
void TfrmAnaProfissional::mostraLista()
{
    QStringList codigos, nomes;
    for (const TProfissional& p : std::as_const(objLista)) {
        codigos << QString::number(p.ProCodigo());
        nomes << p.ProNome();
    }
    edtProCodigo->setText(codigos.join(QStringLiteral(", ")));
    // A field can be set only while the dataset is editing. A pending insert is left as it is,
    // which matters because AntesDeAplicar expands the list only in the Insert state.
    if (!qv::data::Editando(linksPro()))
        linksPro()->Edit();
    nar::cdsAnaProfissional(linksPro()).PRONOME()->SetAsString(nomes.join(QStringLiteral(", ")));
}

// Rebuilds objLista from the typed codes, one lookup per comma-separated item. With "12, x, 30",
// 12 and 30 are looked up as they are and "x" as 0; items that find nobody are skipped. If none is
// found the name ends up empty, and Valida then refuses the row.
void TfrmAnaProfissional::edtProCodigoEnter()
{
    objLista.clear();
    const QStringList itens = edtProCodigo->text().split(QLatin1Char(','));
    // Tested before the loop because every item costs a query: 200 items pass, 201 are refused
    // before the first one runs.
    if (itens.size() > 200)
        throw qv::sys::Error(QStringLiteral("Informe no máximo 200 códigos de profissional."));
    const auto pesq = catalogo::ArqCadastroGeral::cdsProfissionalPesq::De(dmArqCadastroGeral);
    using PPesq = catalogo::ArqCadastroGeral::cdsProfissionalPesq::Param;
    QString nomes;
    for (const QString& item : itens) {
        bool ok = false;
        const int codigo = item.trimmed().toInt(&ok);
        qv::data::Reabre(pesq.get(),
            {{PPesq::NUCCODIGO, Sessao.NucCodigo}, {PPesq::TIPOPARAMETRO, 1}, {PPesq::PROCODIGO, ok ? codigo : 0}});
        if (pesq->IsEmpty())
            continue;
        objLista << TProfissional(pesq.PROCODIGO()->AsInteger(), pesq.PRONOME()->AsString(),
            pesq.TPPCODIGO()->AsInteger(), pesq.TPPDESCRICAO()->AsString());
        nomes += pesq.PRONOME()->AsString() + QStringLiteral(", ");
    }
    if (!qv::data::Editando(linksPro()))
        linksPro()->Edit();
    nar::cdsAnaProfissional(linksPro()).PRONOME()->SetAsString(nomes);
}

void TfrmAnaProfissional::btnPesquisarClick()
{
    objLista.clear();
    if (TfrmTecnicoPesquisa::SelecionarProfissional(objLista, true))
        mostraLista();
}

void TfrmAnaProfissional::RelacionarProfissionaisClick()
{
    objLista.clear();
    // The list offered is that of the open analysis's company; an empty code turns into 0 in
    // toInt.
    const int empresa
        = qv::data::ValorAtual(dmArqAnaliseRisco->cdsAnaliseRisco, nar::cdsAnaliseRisco::Campo::EMPCODIGO).toInt();
    if (TfrmAnaliseRiscoPCMSOProfUtilizado::SelecionarProfissional(objLista, empresa))
        mostraLista();
}

bool TfrmAnaProfissional::Valida()
{
    // The name is checked as well as the code because it is filled from the lookup: a typed code
    // that matched nobody leaves it blank and is refused here.
    const nar::cdsAnaProfissional ds(linksPro());
    return Confere({{edtProCodigo->text().trimmed().isEmpty() || ds.PRONOME()->AsString().trimmed().isEmpty(),
        QStringLiteral("Profissional inválido!"), edtProCodigo}});
}

// For an insert, replaces the provisional row with one row per professional in objLista; for an
// edit, leaves the row as it is. A professional already linked has the existing row updated. A
// code typed twice is therefore harmless to the row count: the second pass finds the row the first
// one posted and edits it.
bool TfrmAnaProfissional::AntesDeAplicar()
{
    const nar::cdsAnaProfissional ds(linksPro());
    if (ds->State() == qv::data::DataSetState::Insert) {
        // The flags and the analysis code must be read before Cancel, which discards the
        // provisional row holding them.
        const QVariant ppra = ds.APRPPRA()->Value();
        const QVariant laudo = ds.APRLAUDO()->Value();
        const QVariant analise = ds.ANACODIGO()->Value();
        ds->Cancel();
        // Locate would miss links hidden by the filter, and a second row would be appended for the
        // same professional. The guard puts the filter back after the last Post, and also when a
        // Post throws.
        const bool filtrado = ds->Filtered();
        ds->SetFiltered(false);
        const auto refiltra = qScopeGuard([ds, filtrado] { ds->SetFiltered(filtrado); });
        for (const TProfissional& p : std::as_const(objLista)) {
            if (ds->Locate(nar::cdsAnaProfissional::Campo::PROCODIGO, p.ProCodigo())) {
                ds->Edit();
            } else {
                ds->Append();
                // Only a new row needs the analysis code; a located one already carries its own.
                ds.ANACODIGO()->SetValue(analise);
            }
            // One row carries the PCMSO, PPRA and laudo flags together, so each use sets its own
            // and keeps the others. In PCMSO use, a located row with PPRA 1 and a null laudo ends
            // with PCMSO 1, PPRA 1 and laudo 0.
            if (PCMSO) {
                ds.APRPCMSO()->SetAsInteger(1);
                ds.APRPPRA()->SetValue(zeroSeVazioPro(ds.APRPPRA()));
                ds.APRLAUDO()->SetValue(zeroSeVazioPro(ds.APRLAUDO()));
            } else {
                ds.APRPPRA()->SetValue(ppra);
                ds.APRLAUDO()->SetValue(laudo);
                ds.APRPCMSO()->SetValue(zeroSeVazioPro(ds.APRPCMSO()));
            }
            ds.PROCODIGO()->SetAsInteger(p.ProCodigo());
            ds.PRONOME()->SetAsString(p.ProNome());
            ds.TPPCODIGO()->SetAsInteger(p.TppCodigo());
            ds.TPPDESCRICAO()->SetAsString(p.TppDescricao());
            ds->Post();
        }
    }
    // The base posts an edited link and sends them; a refusal keeps them to be
    // corrected or cancelled.
    return true;
}

// --- TfrmAnaliseRiscoPCMSOProfUtilizado ----------------------------------------------------

TfrmAnaliseRiscoPCMSOProfUtilizado::TfrmAnaliseRiscoPCMSOProfUtilizado(QWidget* parent) : TfrmPadraoEscolha(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPCMSOProfUtilizado"));
    SetCaption(QStringLiteral("Profissionais utilizados no último ano"));
    resize(560, 380);
    // The grid works straight on the module's dataset, so the ticks are still there for
    // SelecionarProfissional to read once the dialog closes. The source belongs to the dialog and
    // goes with it.
    dsProfUtilizado = new TDataSource(dmArqPCMSO->cdsProfUtilizado, this);
    auto* lay = new QVBoxLayout(Panel2);
    grdProfissional = new qv::ui::TDBGrid(Panel2);
    grdProfissional->setObjectName(QStringLiteral("grdProfissional"));
    grdProfissional->SetDataSource(dsProfUtilizado);
    // A tick column without a title, as the other pick lists (not the field name cut short).
    grdProfissional->setColumnWidth(
        grdProfissional->AddCheckColumn(npc::cdsProfUtilizado::Campo::SELECIONADO, QStringLiteral(" ")), 30);
    grdProfissional->AddColumn(npc::cdsProfUtilizado::Campo::PROCODIGO, QStringLiteral("Código"), 70);
    grdProfissional->AddColumn(npc::cdsProfUtilizado::Campo::PRONOME, QStringLiteral("Nome"));
    lay->addWidget(grdProfissional, 1);
    chkSelecionarTodos = new QCheckBox(QStringLiteral("Selecionar Todos"), Panel2);
    chkSelecionarTodos->setObjectName(QStringLiteral("chkSelecionarTodos"));
    LigaBotao(chkSelecionarTodos, this, &TfrmAnaliseRiscoPCMSOProfUtilizado::chkSelecionarTodosClick);
    lay->addWidget(chkSelecionarTodos);
}

void TfrmAnaliseRiscoPCMSOProfUtilizado::chkSelecionarTodosClick()
{
    const npc::cdsProfUtilizado ds(dmArqPCMSO->cdsProfUtilizado);
    const QString valor = chkSelecionarTodos->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    // Keeps the grid from following the cursor through every row of the loop.
    ds->DisableControls();
    // Runs on every way out, exceptions included. The cursor returns to the first row before the
    // controls are enabled, so the grid does not show the move.
    const auto volta = qScopeGuard([ds] {
        ds->First();
        ds->EnableControls();
    });
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        ds.SELECIONADO()->SetAsString(valor);
        ds->Post();
    }
}

// Reopens the list for the company, shows it and appends the ticked rows to objLista. It does not
// clear objLista, so the caller must do that first. The result is false for an empty list, a
// cancelled dialog, or an OK with nothing ticked.
bool TfrmAnaliseRiscoPCMSOProfUtilizado::SelecionarProfissional(QList<TProfissional>& objLista, int pEmpCodigo)
{
    const npc::cdsProfUtilizado ds(dmArqPCMSO->cdsProfUtilizado);
    qv::data::Reabre(ds, {{npc::cdsProfUtilizado::Param::EMPCODIGO, pEmpCodigo}});
    if (ds->IsEmpty()) {
        MensagemErro(QStringLiteral("Não existe profissionais para relacionar!"), QStringLiteral("Atenção"));
        return false;
    }
    TfrmAnaliseRiscoPCMSOProfUtilizado dialogo(nullptr);
    if (dialogo.ShowModal() != qv::ui::mrOk)
        return false;
    bool algum = false;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (ds.SELECIONADO()->AsString() != QLatin1String("S"))
            continue;
        objLista << TProfissional(ds.PROCODIGO()->AsInteger(), ds.PRONOME()->AsString(), ds.TPPCODIGO()->AsInteger(),
            ds.TPPDESCRICAO()->AsString());
        algum = true;
    }
    ds->First();
    return algum;
}

// --- TfrmCadMedPCMSO -----------------------------------------------------------------------

TfrmCadMedPCMSO::TfrmCadMedPCMSO(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsCadMedPCMSO, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmCadMedPCMSO"));
    SetCaption(QStringLiteral("Cadastro de Médico Coordenador - PCMSO"));
    resize(560, 160);
    auto* g = new QGridLayout(Panel2);
    g->addWidget(new QLabel(QStringLiteral("Documento"), Panel2), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Nome do profissional"), Panel2), 0, 1);
    // Both boxes are plain edits, not bound to the dataset: what is typed reaches the row only in
    // AntesDeAplicar.
    edtDocumento = new qv::ui::TEdit(Panel2);
    edtDocumento->setObjectName(QStringLiteral("edtDocumento"));
    edtDocumento->setMaxLength(15);
    edtNome = new qv::ui::TEdit(Panel2);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setMaxLength(60);
    g->addWidget(edtDocumento, 1, 0);
    g->addWidget(edtNome, 1, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    // Refused (the module showed why): the row goes back into edit.
    ReeditaNaRecusa(true);
}

bool TfrmCadMedPCMSO::Valida()
{
    // Shows the warning, then moves the focus to the box at fault, and returns false so that a
    // check can return its result directly. The document is tested first, so with both boxes blank
    // only that warning appears.
    auto aviso = [](const QString& texto, QWidget* w) {
        qv::MessageRequest r;
        r.icon = qv::MessageIcon::Warning;
        r.caption = QStringLiteral("Atenção!");
        r.text = texto;
        qv::showMessage(r);
        w->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (edtDocumento->text().trimmed().isEmpty())
        return aviso(QStringLiteral("Preencha o CRM do médico"), edtDocumento);
    if (edtNome->text().trimmed().isEmpty())
        return aviso(QStringLiteral("Preencha o nome do médico"), edtNome);
    return true;
}

bool TfrmCadMedPCMSO::AntesDeAplicar()
{
    const nar::cdsCadMedPCMSO ds(dmArqAnaliseRisco->cdsCadMedPCMSO);
    // After a refused save the row may already be back in edit, so Edit is called only when
    // needed.
    if (!qv::data::Editando(ds))
        ds->Edit();
    ds.PRRNUMERO()->SetAsString(edtDocumento->text().trimmed());
    ds.PRONOME()->SetAsString(edtNome->text().trimmed());
    // The description and the PCMSO flag are fixed here, since the dialog registers a single kind
    // of professional and offers no box for either.
    ds.TPPDESCRICAO()->SetAsString(QStringLiteral("Médico(a) do Trabalho"));
    ds.APRPCMSO()->SetAsInteger(1);
    return true;
}

// Turns a failure of the base's save into a message instead of letting it leave the click handler.
// The module's own error type carries its text as a QString; for other exceptions what() is read
// as UTF-8.
void TfrmCadMedPCMSO::btnGravarClick(QObject* sender)
{
    try {
        TfrmPadraoFilho::btnGravarClick(sender);
    } catch (const std::exception& e) {
        const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
        MsgInformacao(QStringLiteral("Erro ao cadastrar ") + (erro ? erro->message() : QString::fromUtf8(e.what())));
    }
}

#include "moc_anaprofissional.cpp"
