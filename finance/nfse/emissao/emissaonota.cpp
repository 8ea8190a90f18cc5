/*
 * Lists a period's RPS in a grid coloured by state and sends, queries, cancels or prints their
 * NFS-e through a TExportaACBr driver. The list, the loaded RPS and the núcleo's record live in
 * datasets shared through the data modules, so the methods depend on each other's current row,
 * filter and pending changes. Sending runs on a worker thread, which reaches datasets and widgets
 * through blocking steps on the form's thread; querying, cancelling and printing run on the form's
 * thread itself. The flag enviando_ keeps these operations from overlapping a send, and passoFinal
 * has to follow each start step to release the screen.
 */
#include "finance/nfse/emissao/emissaonota.h"

#include "core/catalog/ArqPesquisa.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/nfse/emissao/motivocancelamento.h"
#include "finance/nfse/linhas.h"
#include "finance/nfse/nfse.h"
#include "finance/rps/emissaorpsmanut.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/vcl.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace nf = catalogo::ArqFinanceiro;
namespace npesq = catalogo::ArqPesquisa;
using CNota = nf::cdsEmissaoNota::Campo;
using PNota = nf::cdsEmissaoNota::Param;
using PRps = nf::cdsEmissaoRPS::Param;
using qv::finance::nfse::TDadosNucleoFiscal;
using qv::finance::nfse::TExportaACBr;
using qv::finance::nfse::TNFSe;

// A marked row's values copied out of the list before the worker starts, so that the worker can
// decide what to skip without touching the dataset. temNota is true when the row already held a
// note number at that moment.
struct TfrmEmissaoNota::Item {
    qint64 numero = 0;
    QString serie;
    QString tipoDoc;
    bool temNota = false;
};

namespace {

const QString kAtencaoNota = QStringLiteral("Atenção");

// Wraps the data module's own dataset rather than a copy: moving the row, filtering or editing
// through one wrapper shows in the others. The code counts on this, for instance when achaNaLista
// moves the row and the caller then edits it through its own wrapper.
nf::cdsEmissaoNota listaNotas()
{
    return nf::cdsEmissaoNota(dmArqFinanceiro->cdsEmissaoNota);
}

nf::cdsEmissaoRPS rpsDaLista()
{
    return nf::cdsEmissaoRPS(dmArqFinanceiro->cdsEmissaoRPS);
}

npesq::cdsNucCertificado registroFiscal()
{
    return npesq::cdsNucCertificado(dmArqPesquisa->cdsNucCertificado);
}

// Field names joined by a semicolon for Locate on two fields. The values passed with it must keep
// the same order, number first and then series.
QString chaveRps()
{
    return QString(CNota::RPSNUMERO) + QLatin1Char(';') + QString(CNota::RPSSERIE);
}

QString filtroMarcadas()
{
    return QString(CNota::SELECIONADO) + QStringLiteral(" = 'S'");
}

// The platform's own error carries its text as a QString; other exceptions give bytes, which are
// read as UTF-8.
QString mensagemDe(const std::exception& e)
{
    const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
    return erro ? erro->message() : QString::fromUtf8(e.what());
}

// A number the service returned, whole; false when the text is no number.
// Protocols and note numbers are kept in 18 digits (the protocol of a batch
// is its date and a sequence: more than 32 bits).
constexpr qint64 kMaiorNumeroGravado = 999999999999999999LL;
// numero tells whether the text parsed at all, cabe whether the value may also be stored. An empty
// text gives false for both; "-5" parses but does not fit; "1000000000000000000", with 19 digits,
// parses within 64 bits and still does not fit.
struct NumeroDevolvido {
    qint64 valor = 0;
    bool numero = false;
    bool cabe = false;
};
NumeroDevolvido leNumeroDevolvido(const QString& texto)
{
    NumeroDevolvido n;
    // toLongLong yields 0 both for the text "0" and for a failed or overflowing parse, so valor
    // means something only together with the flag set here, which the next line tests first.
    n.valor = texto.trimmed().toLongLong(&n.numero);
    n.cabe = n.numero && n.valor >= 0 && n.valor <= kMaiorNumeroGravado;
    return n;
}

// The RPS of the list's current row into cdsEmissaoRPS; false when the server has none.
bool carregaRps(qint64 numero, const QString& serie)
{
    const nf::cdsEmissaoRPS r = rpsDaLista();
    // There is one RPS dataset for the form, so each load replaces the previous RPS. Whatever is
    // needed from it must be read before the next call.
    qv::data::Reabre(r, {{PRps::NUCCODIGO, Sessao.NucCodigo}, {PRps::RPSNUMERO, numero}, {PRps::RPSSERIE, serie}});
    return !r->IsEmpty();
}

// The list's row of that RPS made current, looked for row by row (the list
// is small and its marks change while it is filtered).
bool achaNaLista(qint64 numero, const QString& serie)
{
    // Success leaves the list standing on the row found, ready for Edit; failure leaves it at the
    // end. A filter in force would hide rows from this walk, so the callers remove the marked-rows
    // filter before they search.
    const nf::cdsEmissaoNota l = listaNotas();
    if (!l->Active())
        return false;
    for (l->First(); !l->Eof(); l->Next())
        if (l.RPSNUMERO()->AsLargeInt() == numero && l.RPSSERIE()->AsString() == serie)
            return true;
    return false;
}

QLabel* painelLegenda(QWidget* pai, const char* nome, const QString& texto, const QColor& cor)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(96);
    // Without this the label would not paint its own background and the legend colour set in the
    // palette below would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, cor);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setFrameShape(QFrame::Box);
    return l;
}

} // namespace

TfrmEmissaoNota::TfrmEmissaoNota(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmEmissaoNota"));
    setWindowTitle(QStringLiteral("Emissão de Nota Fiscal"));
    resize(1180, 620);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    auto* topo = new QHBoxLayout;
    dtpInicial = new qv::ui::TDateEdit(this);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpFinal = new qv::ui::TDateEdit(this);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    topo->addWidget(new QLabel(QStringLiteral("Período"), this));
    topo->addWidget(dtpInicial);
    topo->addWidget(new QLabel(QStringLiteral("até"), this));
    topo->addWidget(dtpFinal);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmEmissaoNota::btnPesquisarClick,
        QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    topo->addWidget(btnPesquisar);
    topo->addSpacing(16);
    topo->addWidget(new QLabel(QStringLiteral("Empresa"), this));
    edtFiltroEmpresa = new qv::ui::TEdit(this);
    edtFiltroEmpresa->setObjectName(QStringLiteral("edtFiltroEmpresa"));
    edtFiltroEmpresa->setPlaceholderText(QStringLiteral("Filtrar pela empresa"));
    qv::ui::SetTag(edtFiltroEmpresa, 1);
    topo->addWidget(edtFiltroEmpresa, 1);
    dxActivityIndicator1 = new QProgressBar(this);
    dxActivityIndicator1->setObjectName(QStringLiteral("dxActivityIndicator1"));
    // Equal minimum and maximum put the bar in Qt's busy mode, with movement but no percentage,
    // since the length of a send is not known beforehand.
    dxActivityIndicator1->setRange(0, 0);
    dxActivityIndicator1->setTextVisible(false);
    dxActivityIndicator1->setFixedWidth(90);
    dxActivityIndicator1->setVisible(false);
    topo->addWidget(dxActivityIndicator1);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStatus->setMinimumWidth(260);
    topo->addWidget(lblStatus);
    raiz->addLayout(topo);

    chkSelecionarTodos = new qv::ui::TCheckBox(QStringLiteral("Selecionar Todos"), this);
    chkSelecionarTodos->setObjectName(QStringLiteral("chkSelecionarTodos"));
    LigaBotao(chkSelecionarTodos, this, &TfrmEmissaoNota::chkSelecionarTodosClick);
    raiz->addWidget(chkSelecionarTodos);

    // Money and dates as the notes show them.
    const nf::cdsEmissaoNota l = listaNotas();
    for (qv::data::TField* f : {l.RPSVALORSERVICO(), l.RPSVALORLIQUIDONFSE()})
        f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    for (qv::data::TField* f : {l.RPSEMISSAO(), l.RPSEMISSAONOTA()})
        f->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    grdNotas = new qv::ui::TDBGrid(this);
    grdNotas->setObjectName(QStringLiteral("grdNotas"));
    grdNotas->AddCheckColumn(QString(CNota::SELECIONADO), QStringLiteral(" "));
    grdNotas->AddColumns({{QString(CNota::RPSNUMERO), QStringLiteral("RPS"), 80},
        {QString(CNota::RPSSERIE), QStringLiteral("Série"), 60},
        {QString(CNota::EMPRAZAOSOCIAL), QStringLiteral("Empresa"), 250},
        {QString(CNota::RPSVALORSERVICO), QStringLiteral("Valor dos Serviços"), 110},
        {QString(CNota::RPSVALORLIQUIDONFSE), QStringLiteral("Valor Liquido"), 100},
        {QString(CNota::RPSPROTOCOLO), QStringLiteral("Protocolo"), 140},
        {QString(CNota::RPSNOTA), QStringLiteral("Nota"), 70},
        {QString(CNota::RPSEMISSAO), QStringLiteral("Emissão"), 90},
        {QString(CNota::RPSEMISSAONOTA), QStringLiteral("Emissão Nota"), 90}});
    // The status is added as an invisible column because the colouring below reads it from the
    // grid's row by field name.
    qv::ui::TGridColumn status;
    status.FieldName = QString(CNota::RPSSTATUS);
    status.Visible = false;
    grdNotas->AddColumn(status);
    // The order of the tests sets the precedence. A row with status 3 and note 120 is painted as
    // cancelled, not as issued; a row with a protocol but no note is pending; one with none of
    // these is waiting.
    grdNotas->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        texto = Qt::black;
        if (g->Texto(row, QString(CNota::RPSSTATUS)).trimmed() == QLatin1String("3"))
            fundo = CorCancelada();
        else if (!g->Texto(row, QString(CNota::RPSNOTA)).trimmed().isEmpty())
            fundo = CorEmitida();
        else if (!g->Texto(row, QString(CNota::RPSPROTOCOLO)).trimmed().isEmpty())
            fundo = CorPendente();
        else
            fundo = CorAguardando();
    };
    raiz->addWidget(grdNotas, 1);
    // The grid's own filtering holds across searches and row fetches.
    connect(edtFiltroEmpresa, &QLineEdit::textChanged, this, [this] { aplicaFiltroGrade(); });
    // Queued, here and in the two connections below, so that the rows are hidden after the grid
    // has finished its own handling of the model's signal, which could otherwise undo or disturb
    // the hiding.
    connect(
        grdNotas->model(), &QAbstractItemModel::modelReset, this, [this] { aplicaFiltroGrade(); },
        Qt::QueuedConnection);
    connect(
        grdNotas->model(), &QAbstractItemModel::layoutChanged, this, [this] { aplicaFiltroGrade(); },
        Qt::QueuedConnection);
    connect(
        grdNotas->model(), &QAbstractItemModel::rowsInserted, this, [this] { aplicaFiltroGrade(); },
        Qt::QueuedConnection);

    auto* rodape = new QHBoxLayout;
    pnlCancelada = painelLegenda(this, "pnlCancelada", QStringLiteral("Cancelada"), CorCancelada());
    pnlPendente = painelLegenda(this, "pnlPendente", QStringLiteral("Pendente"), CorPendente());
    pnlEmitida = painelLegenda(this, "pnlEmitida", QStringLiteral("Emitida"), CorEmitida());
    pnlAguardando = painelLegenda(this, "pnlAguardando", QStringLiteral("Aguardando"), CorAguardando());
    for (QLabel* l : {pnlCancelada, pnlPendente, pnlEmitida, pnlAguardando})
        rodape->addWidget(l);
    rodape->addStretch();
    btnAltRPS = Botao(this, "btnAltRPS", QStringLiteral("Editar RPS"), 7001001, &TfrmEmissaoNota::btnAltRPSClick);
    btnAltRPS->setIcon(imgPadrao16(2));
    btnEmitirNota
        = BotaoPadrao(this, "btnEmitirNota", QStringLiteral("Emitir Nota"), 7001001, QColor(0x00, 0x60, 0x00));
    menuEmitir_ = new QMenu(btnEmitirNota);
    menuEmitir_->setObjectName(QStringLiteral("mnuEmitirNota"));
    actEmitirNFSe = menuEmitir_->addAction(QStringLiteral("Emitir NFSe"));
    actCancelarNFSe = menuEmitir_->addAction(QStringLiteral("Cancelar NFSe"));
    actConsultarNFSe = menuEmitir_->addAction(QStringLiteral("Consultar NFSe"));
    actImprimirNFSe = menuEmitir_->addAction(QStringLiteral("Imprimir NFSe"));
    actEmitirNFSe->setObjectName(QStringLiteral("actEmitirNFSe"));
    actCancelarNFSe->setObjectName(QStringLiteral("actCancelarNFSe"));
    actConsultarNFSe->setObjectName(QStringLiteral("actConsultarNFSe"));
    actImprimirNFSe->setObjectName(QStringLiteral("actImprimirNFSe"));
    LigaAcao(actEmitirNFSe, this, &TfrmEmissaoNota::actEmitirNFSeClick);
    LigaAcao(actCancelarNFSe, this, &TfrmEmissaoNota::actCancelarNFSeClick);
    LigaAcao(actConsultarNFSe, this, &TfrmEmissaoNota::actConsultarNFSeClick);
    LigaAcao(actImprimirNFSe, this, &TfrmEmissaoNota::actImprimirNFSeClick);
    btnEmitirNota->SetDropDownMenu(menuEmitir_);
    btnSair
        = Botao(this, "btnSair", QStringLiteral("Sair"), 1, &TfrmEmissaoNota::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    rodape->addWidget(btnAltRPS);
    rodape->addWidget(btnEmitirNota);
    rodape->addWidget(btnSair);
    raiz->addLayout(rodape);

    // Progress callback handed to the driver, which may call it from either thread. On the form's
    // thread it pumps events so the label repaints during a blocking call, leaving user input out
    // so no click starts another action. From the worker it only queues the text, captured by
    // value because it is shown later, and does not wait.
    procAtualizaTela = [this](const QString& texto) {
        if (QThread::currentThread() == thread()) {
            lblStatus->setText(texto);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else
            QMetaObject::invokeMethod(
                this, [this, texto] { mostraStatus(texto); }, Qt::QueuedConnection);
    };
}

TfrmEmissaoNota::~TfrmEmissaoNota()
{
    // The worker calls back into this form until it ends; its steps run here.
    while (envio_ && !envio_->isFinished()) {
        // A plain wait on the thread would deadlock: the worker may be blocked in sincroniza until
        // this thread runs its step. Pumping events also delivers the finished signal, whose
        // handler clears envio_, so the loop reads the member again on each pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Texts queued by the worker can arrive after passoFinal has cleared the label. By then enviando_
// is false and they are dropped, so no stale progress stays on the screen.
void TfrmEmissaoNota::mostraStatus(const QString& texto)
{
    if (enviando_)
        lblStatus->setText(texto);
}

void TfrmEmissaoNota::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    QString ambiente;
    {
        // The inner block ends before the messages below, so the wait cursor is gone by the time
        // the user has to answer them.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const QDate hoje = qv::sys::Clock::today();
        // The default period spans sixteen calendar days: opened on the 20th, it runs from the 5th
        // to the 20th.
        dtpInicial->SetDate(hoje.addDays(-15));
        dtpFinal->SetDate(hoje);
        // Rows left from an earlier use of the shared dataset are not shown; the grid stays empty
        // until the user searches.
        listaNotas()->Close();
        grdNotas->SetDataSource(dmArqFinanceiro->dsEmissaoNota);
        const npesq::cdsNucCertificado n = registroFiscal();
        qv::data::Reabre(n, {{npesq::cdsNucCertificado::Param::NUCCODIGO, Sessao.NucCodigo}});
        ambiente = n.NUCAMBIENTENOTA()->AsString().trimmed();
        // The record carries the certificate's password: not kept open.
        n->Close();
        lblStatus->clear();
    }
    // Only the exact value "P" counts as production. Any other content, an empty field included,
    // brings the test environment warning.
    if (ambiente == QLatin1String("P"))
        MsgAlerta(QStringLiteral("Você está em Ambiente de PRODUÇÃO!!!"));
    else
        MensagemErro(
            QStringLiteral("Você está em Ambiente de Teste\rAs notas emitidas não tem valor jurídico!"), kAtencaoNota);
}

bool TfrmEmissaoNota::CanCloseByUser()
{
    // During a send the form refuses to close without consulting the base class, because the
    // worker still calls back into it.
    return !enviando_ && TfrmPadrao::CanCloseByUser();
}

void TfrmEmissaoNota::FormKeyPress(QObject* sender, QChar& key)
{
    // Escape is consumed during a send: the key is cleared and the base class does not see it.
    if (enviando_ && key == QChar(27)) {
        key = QChar();
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

void TfrmEmissaoNota::btnPesquisarClick()
{
    if (!enviando_)
        pesquisa();
}

// Also called by passoFinal and CancelarNota to bring the list back from the server. Reopening
// replaces the rows, so marks and unapplied edits are lost, and the current row has to be located
// again by whoever needs it.
void TfrmEmissaoNota::pesquisa()
{
    const QDate ini = dtpInicial->Date(), fim = dtpFinal->Date();
    // A period of a single day, with both dates equal, is accepted; a missing date or an end
    // before the start is not.
    if (!ini.isValid() || !fim.isValid() || fim < ini) {
        MensagemErro(QStringLiteral("Período inválido!"), kAtencaoNota);
        dtpInicial->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    qv::data::Reabre(listaNotas(),
        {{PNota::NUCCODIGO, Sessao.NucCodigo}, {PNota::TP1, 2}, {PNota::TP2, 2},
            {PNota::TP3, nf::dspEmissaoNota::TP3::PERIODO}, {PNota::TP4, 2},
            {PNota::RPSEMISSAOINI, QDateTime(ini, QTime(0, 0))}, {PNota::RPSEMISSAOFIM, QDateTime(fim, QTime(0, 0))}});
    chkSelecionarTodos->setChecked(false);
    aplicaFiltroGrade();
}

// Hides rows in the grid only; the dataset keeps them and their marks. A row marked first and
// hidden later by the company filter is therefore still taken by the operations that work on
// marked rows.
void TfrmEmissaoNota::aplicaFiltroGrade()
{
    const QString texto = edtFiltroEmpresa->text().trimmed();
    const int linhas = grdNotas->model()->rowCount();
    // Each row is set explicitly either way, so clearing the text shows again the rows hidden
    // before. The comparison ignores case and finds the text anywhere in the company name.
    for (int r = 0; r < linhas; ++r)
        grdNotas->setRowHidden(r,
            !texto.isEmpty()
                && !grdNotas->Texto(r, QString(CNota::EMPRAZAOSOCIAL)).contains(texto, Qt::CaseInsensitive));
}

// Detached, the grid does not follow the dataset while code walks, filters or edits it. Each call
// needs a matching religaGrade, on error paths as well, which is why several callers put that one
// in a scope guard.
void TfrmEmissaoNota::desligaGrade()
{
    grdNotas->SetDataSource(nullptr);
}

// Attaching the source again rebuilds the grid's rows, so the company filter has to be applied
// anew.
void TfrmEmissaoNota::religaGrade()
{
    grdNotas->SetDataSource(dmArqFinanceiro->dsEmissaoNota);
    aplicaFiltroGrade();
}

void TfrmEmissaoNota::chkSelecionarTodosClick()
{
    const nf::cdsEmissaoNota l = listaNotas();
    if (!qv::data::TemLinhas(l)) {
        chkSelecionarTodos->setChecked(false);
        MensagemErro(QStringLiteral("Não existe RPS para Selecionar"), kAtencaoNota);
        return;
    }
    // The rows the grid shows, in its order, after its own filtering.
    QList<QPair<qint64, QString>> mostradas;
    for (int r = 0; r < grdNotas->model()->rowCount(); ++r) {
        if (grdNotas->isRowHidden(r))
            continue;
        bool ok = false;
        const qint64 numero = grdNotas->Texto(r, QString(CNota::RPSNUMERO)).trimmed().toLongLong(&ok);
        mostradas.append({ok ? numero : 0, grdNotas->Texto(r, QString(CNota::RPSSERIE))});
    }
    // The visible rows had to be collected before this point, since the grid has no texts to read
    // once it is detached.
    desligaGrade();
    const auto religa = qScopeGuard([this] { religaGrade(); });
    // All rows lose their mark first, including those the company filter hides. With 10 rows of
    // which 3 are shown, checking the box ends with exactly those 3 marked; unchecking it ends
    // with none.
    for (l->First(); !l->Eof(); l->Next()) {
        l->Edit();
        l.SELECIONADO()->SetAsString(QStringLiteral("N"));
        l->Post();
    }
    if (chkSelecionarTodos->isChecked())
        for (const auto& [numero, serie] : mostradas)
            if (l->Locate(chaveRps(), QVariantList{numero, serie})) {
                l->Edit();
                l.SELECIONADO()->SetAsString(QStringLiteral("S"));
                l->Post();
            }
    l->First();
}

void TfrmEmissaoNota::btnAltRPSClick()
{
    const nf::cdsEmissaoNota l = listaNotas();
    // An RPS whose row already holds a note number can no longer be edited; the same message
    // covers an empty list.
    if (!qv::data::TemLinhas(l) || !l.RPSNOTA()->IsNull()) {
        MensagemErro(QStringLiteral("Não é possível alterar o RPS!"), kAtencaoNota);
        return;
    }
    const nf::cdsEmissaoRPS r = rpsDaLista();
    qv::data::Reabre(r,
        {{PRps::NUCCODIGO, l.NUCCODIGO()->AsInteger()}, {PRps::RPSNUMERO, l.RPSNUMERO()->AsLargeInt()},
            {PRps::RPSSERIE, l.RPSSERIE()->AsString()}});
    if (r->IsEmpty()) {
        MsgInformacao(QStringLiteral("Problemas para Carregar o RPS!"));
        return;
    }
    // The RPS is loaded and put in edit state before the editor is created; the editor is handed
    // only the customer's company code.
    r->Edit();
    TfrmEmissaoRPSManut editor(this);
    editor.CarregaTomadorRPS(r.EMPCODIGO()->AsInteger());
    editor.Executa();
}

// For cancelling and printing, which need the driver configured but build no note, so the núcleo's
// data returned by configura is dropped.
void TfrmEmissaoNota::ConfigurarExportacao(TExportaACBr& e)
{
    configura(e);
}

// Fills the driver from the núcleo's record and returns the núcleo's data for building notes. It
// uses the shared record and therefore must run on the form's thread; the worker calls it inside a
// sincroniza step. It throws when the record or the municipality's code is missing.
TDadosNucleoFiscal TfrmEmissaoNota::configura(TExportaACBr& e)
{
    const npesq::cdsNucCertificado n = registroFiscal();
    qv::data::Reabre(n, {{npesq::cdsNucCertificado::Param::NUCCODIGO, Sessao.NucCodigo}});
    // Closes the record on the throws below too. On the normal path the returned value is built
    // before the guard runs, so the record is still open while it is read.
    const auto fecha = qScopeGuard([&n] { n->Close(); });
    if (n->IsEmpty())
        throw qv::sys::Error(QStringLiteral("Núcleo de Serviços %1 não encontrado.").arg(Sessao.NucCodigo));
    e.CNPJ = n.NUCCNPJ()->AsString();
    e.InscricaoMunicipal = n.NUCINSCMUNICIPAL()->AsString();
    e.RazaoSocial = n.NUCRAZAOSOCIAL()->AsString();
    e.cerSenha = n.NUCSENHACERTIFICADO()->AsString();
    e.cerArquivoPFX = n.NUCNUMSERIECERTIFICADO()->AsString();
    e.arqPathNFSe = n.NUCDIRXMLNOTA()->AsString();
    e.arqPathRPS = n.NUCDIRXMLRPS()->AsString();
    e.arqPathSalvar = n.NUCDIRXML()->AsString();
    e.arqPathSchemas = n.NUCDIRXMLSCHEMA()->AsString();
    // City and provider settings are both looked for in the folder ArqINI under the schemas
    // folder: with schemas in "dados/Schemas" the path is "dados/Schemas/ArqINI".
    const QString ini = QDir(e.arqPathSchemas).filePath(QStringLiteral("ArqINI"));
    e.configPathIniCidades = ini;
    e.configPathIniProvedor = ini;
    e.configAmbiente = n.NUCAMBIENTENOTA()->AsString();
    // The municipality of the núcleo's address, by its IBGE code.
    e.configCodigoMunicipio = n.NUCCODMUNICIPIO()->AsString().trimmed();
    if (e.configCodigoMunicipio.isEmpty())
        throw qv::sys::Error(QStringLiteral("O município do núcleo (%1) não tem código IBGE. Verifique o cadastro do "
                                            "núcleo!")
                                 .arg(n.NUCCIDADE()->AsString()),
            qv::sys::ErrorCategory::Validation);
    e.visDanfse = true;
    e.tempoLimiteMs = TempoLimiteMs;
    return qv::finance::nfse::DadosNucleoDe(n);
}

// Locking stores each control's enabled state so that unlocking gives back what was there, such as
// a button that was already disabled. Locking twice in a row would store the disabled state and
// the controls would stay off, so the calls must alternate.
void TfrmEmissaoNota::bloqueia(bool sim)
{
    if (sim) {
        bloqueados_.clear();
        for (QWidget* w : std::initializer_list<QWidget*>{dtpInicial, dtpFinal, btnPesquisar, edtFiltroEmpresa,
                 chkSelecionarTodos, grdNotas, btnAltRPS, btnEmitirNota, btnSair}) {
            bloqueados_.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
        return;
    }
    for (const auto& [w, estava] : bloqueados_)
        w->setEnabled(estava);
    bloqueados_.clear();
}

// Runs a step on the form's thread and returns when it is done, so steps may capture the caller's
// locals by reference. A call already on that thread runs directly, because a blocking queued call
// to one's own thread would deadlock.
void TfrmEmissaoNota::sincroniza(const std::function<void()>& passo)
{
    if (QThread::currentThread() == thread()) {
        passo();
        return;
    }
    std::exception_ptr erro;
    QMetaObject::invokeMethod(
        this,
        [&] {
            // An exception must not escape into Qt's event delivery. It is caught on the form's
            // thread, kept, and thrown again in the calling thread once the step has ended.
            try {
                passo();
            } catch (...) {
                erro = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (erro)
        std::rethrow_exception(erro);
}

// Starts the work and returns at once; the outcome arrives later through the worker's steps. With
// pEnviar false each marked RPS is only loaded, those that fail are reported, and the service is
// not called.
void TfrmEmissaoNota::EnviaRPS(bool pEnviar)
{
    if (enviando_)
        return;
    // Start step: the screen's actions off, the grid detached, the busy signs on.
    enviando_ = true;
    relatorio_.clear();
    bloqueia(true);
    desligaGrade();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dxActivityIndicator1->setVisible(true);
    QList<Item> itens;
    try {
        const nf::cdsEmissaoNota l = listaNotas();
        if (l->Active()) {
            l->SetFilter(filtroMarcadas());
            l->SetFiltered(true);
            for (l->First(); !l->Eof(); l->Next())
                itens.append({l.RPSNUMERO()->AsLargeInt(), l.RPSSERIE()->AsString(),
                    l.SERTIPODOC()->AsString().trimmed(), !l.RPSNOTA()->IsNull()});
            // The worker has its rows; the results go to the whole list. A
            // mark is a stamped change of its row: dropped, so that each apply
            // sends only the row of its RPS.
            l->SetFiltered(false);
            l->SetFilter(QString());
            l->CancelUpdates();
        }
    } catch (...) {
        // The start step has already locked the screen and detached the grid, so both early exits,
        // this one and the empty selection below, undo it before leaving.
        passoFinal();
        throw;
    }
    if (itens.isEmpty()) {
        MensagemErro(QStringLiteral("Não existe nota selecionada para emitir!"), kAtencaoNota);
        passoFinal();
        return;
    }
    // The list is captured by value, since this method returns while the worker is still going
    // through it.
    envio_ = QThread::create([this, itens, pEnviar] { trabalho(itens, pEnviar); });
    envio_->setObjectName(QStringLiteral("EnviaRPS"));
    QThread* t = envio_;
    // passoFinal clears enviando_ before the thread has really ended, so a new send may already
    // have put its own thread in envio_. The comparison keeps the old thread's handler from
    // clearing the new pointer.
    connect(t, &QThread::finished, this, [this, t] {
        if (envio_ == t)
            envio_ = nullptr;
        t->deleteLater();
    });
    t->start();
}

// Body of the worker thread. Each dataset or widget access goes through sincroniza, while the
// service call and the waits between tries stay outside it so the window keeps responding.
void TfrmEmissaoNota::trabalho(const QList<Item>& itens, bool enviar)
{
    QStringList relatorio;
    try {
        for (const Item& item : itens) {
            // Rows of another document type are passed over without a line in the report.
            if (item.tipoDoc != QLatin1String("NFSe"))
                continue;
            const QString numero = QString::number(item.numero);
            // An RPS that holds a note number is not sent again: that would
            // ask the service for a second NFS-e of one service.
            if (item.temNota) {
                relatorio << QStringLiteral("RPS ") + numero + QStringLiteral(" foi enviado e já tem número de Nota");
                continue;
            }
            // A new driver for each RPS, so that the protocol, number or date returned for one
            // cannot be taken for the next one's.
            auto driver = std::make_unique<TExportaACBr>();
            QList<TNFSe> notas;
            bool carregado = false;
            // Loading, configuring and building the notes form a single step, so nothing else can
            // reload the shared RPS dataset in between. When the step ends the notes are in a
            // local list and the dataset is no longer needed.
            sincroniza([&] {
                carregado = carregaRps(item.numero, item.serie);
                if (!carregado || !enviar)
                    return;
                const TDadosNucleoFiscal nucleo = configura(*driver);
                const nf::cdsEmissaoRPS r = rpsDaLista();
                for (r->First(); !r->Eof(); r->Next())
                    notas << qv::finance::nfse::MontaNotaEnvio(qv::finance::nfse::DadosRpsDe(r), nucleo);
            });
            if (!carregado) {
                relatorio << QStringLiteral("RPS ") + numero + QStringLiteral(" Problemas para Carregar o RPS!");
                continue;
            }
            if (!enviar)
                continue;
            QString erro;
            if (!driver->EnviarNFSe(notas, procAtualizaTela, erro)) {
                relatorio << QStringLiteral("Problemas para emitir o RPS ") + numero + QStringLiteral("\r\n") + erro;
                continue;
            }
            // The note is issued: its number is kept whatever happens next.
            const NumeroDevolvido protocolo = leNumeroDevolvido(driver->visProtocolo);
            const NumeroDevolvido nota = leNumeroDevolvido(driver->visNumeroNFse);
            const QDateTime emissao = driver->retDataEmissao;
            const QString consulte = QStringLiteral(" Use \"Consultar NFSe\" para recuperá-la.");
            // An empty protocol is let through in silence; only one that has text but cannot be
            // stored is reported. The note number below is stricter: an empty one is reported too.
            if (!driver->visProtocolo.trimmed().isEmpty() && !protocolo.cabe)
                relatorio << QStringLiteral("RPS %1: o protocolo \"%2\" devolvido pelo serviço não pôde ser gravado.")
                                 .arg(numero, driver->visProtocolo);
            if (!nota.cabe)
                relatorio << QStringLiteral("RPS %1: NFS-e emitida com o número \"%2\", que não pôde ser gravado.")
                                 .arg(numero, driver->visNumeroNFse)
                        + consulte;
            QString falha;
            // Up to three tries at recording the note, with 250 ms of pause after the first
            // failure and 500 ms after the second. Only the recording is repeated, never the send,
            // which would issue a second note.
            for (int tentativa = 1; tentativa <= 3; ++tentativa) {
                falha.clear();
                sincroniza([&] {
                    try {
                        const nf::cdsEmissaoNota l = listaNotas();
                        // The row is searched by its key in each try, because the list may stand
                        // elsewhere since the previous step.
                        if (!achaNaLista(item.numero, item.serie)) {
                            falha = QStringLiteral("o RPS não está mais na lista.");
                            return;
                        }
                        l->Edit();
                        if (emissao.isValid())
                            l.RPSEMISSAONOTA()->SetAsDateTime(QDateTime(emissao.date(), QTime(0, 0)));
                        if (protocolo.cabe)
                            l.RPSPROTOCOLO()->SetAsDecimal(qv::data::Decimal(protocolo.valor, 0));
                        if (nota.cabe)
                            l.RPSNOTA()->SetAsDecimal(qv::data::Decimal(nota.valor, 0));
                        l->Post();
                        // ApplyUpdates gives the number of rows the server refused, with none
                        // tolerated, so anything above zero is a failure.
                        if (l->ApplyUpdates(0) > 0)
                            falha = QStringLiteral("o servidor recusou a gravação.");
                    } catch (const std::exception& e) {
                        // Caught inside the step so that it counts as a failed try. Left to
                        // escape, it would reach the outer handler and end the batch for the
                        // remaining RPS.
                        falha = mensagemDe(e);
                    }
                    // The unsaved edit is dropped so the next try starts from a clean row and the
                    // next RPS's apply does not carry this change along.
                    if (!falha.isEmpty())
                        listaNotas()->CancelUpdates();
                });
                if (falha.isEmpty())
                    break;
                if (tentativa < 3)
                    QThread::msleep(250 * tentativa);
            }
            if (!falha.isEmpty())
                relatorio << QStringLiteral("RPS %1: NFS-e %2 emitida (protocolo %3), mas não gravada no servidor: %4")
                                 .arg(numero, driver->visNumeroNFse, driver->visProtocolo, falha)
                        + consulte;
        }
        // The message is shown inside a blocking step, so the worker waits for the user to close
        // it and the screen is released only in the step after it.
        sincroniza([&] {
            relatorio_ = relatorio;
            if (relatorio.isEmpty())
                MsgInformacao(QStringLiteral("Envios de notas finalizados, verifique os status das notas fiscais"));
            else
                MensagemErro(relatorio.join(QStringLiteral("\r\n")), kAtencaoNota);
        });
        sincroniza([this] { passoFinal(); });
    } catch (const std::exception& e) {
        // Errors raised by a step, such as configura finding no municipality code, end the whole
        // batch and leave the remaining RPS unsent. The screen is released before the message is
        // shown.
        const QString texto = mensagemDe(e);
        try {
            sincroniza([this, texto] {
                passoFinal();
                MensagemErro(texto, kAtencaoNota);
            });
        } catch (...) {
            // The finish step reports its own failures.
        }
    }
}

// Reverses the start step of EnviaRPS and must run on the form's thread. enviando_ goes false only
// after the list is reloaded, the grid attached and the controls restored, so no other operation
// starts on a half-restored screen.
void TfrmEmissaoNota::passoFinal()
{
    lblStatus->clear();
    dxActivityIndicator1->setVisible(false);
    const nf::cdsEmissaoNota l = listaNotas();
    l->SetFiltered(false);
    l->SetFilter(QString());
    QString erro;
    // The marks and whatever was not applied are dropped: the list as the server has it.
    try {
        if (l->Active()) {
            l->CancelUpdates();
            pesquisa();
        }
    } catch (const std::exception& e) {
        // A failed reload must not leave the screen locked: its text is kept and shown after
        // everything has been released.
        erro = mensagemDe(e);
    }
    religaGrade();
    QApplication::restoreOverrideCursor();
    bloqueia(false);
    enviando_ = false;
    if (!erro.isEmpty())
        MensagemErro(erro, kAtencaoNota);
}

// Asks the service for the note of each marked RPS and writes the answer into the list. It runs on
// the form's thread, so the progress callback sets the label directly and pumps events between
// messages.
void TfrmEmissaoNota::ConsultarRPS()
{
    if (enviando_)
        return;
    const nf::cdsEmissaoNota l = listaNotas();
    if (!l->Active())
        return;
    desligaGrade();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Filter, grid, status and cursor are put back on each way out, the early returns and
    // exceptions included.
    const auto fim = qScopeGuard([this, l] {
        l->SetFiltered(false);
        l->SetFilter(QString());
        religaGrade();
        lblStatus->clear();
        QApplication::restoreOverrideCursor();
    });
    l->SetFilter(filtroMarcadas());
    l->SetFiltered(true);
    // The keys are copied first because the filter and the marks that select these rows are
    // removed before the loop that works on them.
    QList<QPair<qint64, QString>> marcadas;
    for (l->First(); !l->Eof(); l->Next())
        marcadas.append({l.RPSNUMERO()->AsLargeInt(), l.RPSSERIE()->AsString()});
    if (marcadas.isEmpty())
        return;
    // The marks are stamped changes of their rows: dropped, so that each
    // apply sends only the row consulted.
    l->SetFiltered(false);
    l->SetFilter(QString());
    l->CancelUpdates();
    QStringList falhas;
    for (const auto& [numero, serie] : marcadas) {
        // Both are needed: the list's row receives the answer and the loaded RPS supplies the
        // query. If either is missing the run stops here, whereas a note the service does not find
        // only adds a line and lets the next RPS go on.
        if (!achaNaLista(numero, serie) || !carregaRps(numero, serie)) {
            MsgInformacao(QStringLiteral("Problemas para Carregar o RPS!"));
            return;
        }
        TExportaACBr e;
        const TDadosNucleoFiscal nucleo = configura(e);
        const TNFSe nota = qv::finance::nfse::MontaNotaConsulta(qv::finance::nfse::DadosRpsDe(rpsDaLista()), nucleo);
        if (!e.ConsultarNFSe({nota}, procAtualizaTela)) {
            falhas << QStringLiteral("RPS %1: %2")
                          .arg(numero)
                          .arg(e.ultimasMensagens.trimmed().isEmpty()
                                  ? QStringLiteral("o serviço não encontrou a NFS-e.")
                                  : e.ultimasMensagens.trimmed());
            continue;
        }
        const NumeroDevolvido numeroNota = leNumeroDevolvido(e.visNumeroNFse);
        const NumeroDevolvido protocolo = leNumeroDevolvido(e.visProtocolo);
        l->Edit();
        if (e.retDataEmissao.isValid())
            l.RPSEMISSAONOTA()->SetAsDateTime(e.retDataEmissao);
        if (numeroNota.cabe)
            l.RPSNOTA()->SetAsDecimal(qv::data::Decimal(numeroNota.valor, 0));
        else
            falhas << QStringLiteral("RPS %1: o número da NFS-e \"%2\" devolvido pelo serviço não pôde ser gravado.")
                          .arg(numero)
                          .arg(e.visNumeroNFse);
        // A note whose send was not recorded gets its protocol back too.
        if (l.RPSPROTOCOLO()->IsNull() && protocolo.cabe)
            l.RPSPROTOCOLO()->SetAsDecimal(qv::data::Decimal(protocolo.valor, 0));
        // Status 3 is the value the grid paints as cancelled. A note that is not reported as
        // cancelled keeps the status it had.
        if (e.cancelada)
            l.RPSSTATUS()->SetAsInteger(3);
        l->Post();
        l->ApplyUpdates(0);
    }
    if (!falhas.isEmpty())
        MensagemErro(QStringLiteral("Não foi possível consultar:\r") + falhas.join(QStringLiteral("\r")), kAtencaoNota);
}

// Works on the list's current row, not on the marked ones. Without a note number only the RPS is
// changed on the server; with one, the service must accept the cancellation first and the RPS is
// changed after that.
void TfrmEmissaoNota::CancelarNota()
{
    if (enviando_)
        return;
    const nf::cdsEmissaoNota l = listaNotas();
    if (!qv::data::TemLinhas(l))
        return;
    // The key is copied now because the search at the end reopens the list, and these values are
    // what finds the row again.
    const qint64 numero = l.RPSNUMERO()->AsLargeInt();
    const QString serie = l.RPSSERIE()->AsString();
    const nf::cdsEmissaoRPS r = rpsDaLista();
    if (l.RPSNOTA()->IsNull()) {
        if (!MsgConfirma(QStringLiteral("Deseja cancelar o RPS?")))
            return;
        if (!carregaRps(numero, serie)) {
            MsgInformacao(QStringLiteral("Problemas para Carregar o RPS!"));
            return;
        }
        r->Edit();
        r.RPSSTATUS()->SetAsInteger(3);
        r->Post();
        r->ApplyUpdates(0);
    } else {
        if (!MsgConfirma(QStringLiteral("Deseja cancelar a Nota Fiscal e o RPS?")))
            return;
        if (!carregaRps(numero, serie)) {
            MsgInformacao(QStringLiteral("Problemas para Carregar o RPS!"));
            return;
        }
        // Note number and series joined without a separator: note 57 of series A gives "57A".
        const QString arquivo = l.RPSNOTA()->AsString() + serie;
        const QDateTime emissao = l.RPSEMISSAONOTA()->AsDateTime();
        TExportaACBr e;
        // Configured before the reason is asked for, so a missing núcleo or municipality code
        // stops the operation before the user has typed anything.
        ConfigurarExportacao(e);
        TfrmMotivoCancelamento motivo(this);
        motivo.ShowModal();
        // Leaving the dialog without confirming, or confirming with an empty justification,
        // changes nothing in the service or on the server.
        if (motivo.ModalResult() != qv::ui::mrOk || motivo.Justificativa().isEmpty())
            return;
        bool ok = false;
        try {
            ok = e.CancelarNFSe(motivo.Codigo(), motivo.Justificativa(), arquivo, emissao);
        } catch (const std::exception& x) {
            // An exception and a refusal are told apart: here the exception's own text is shown,
            // below the messages the driver collected. Both leave the RPS as it was.
            MensagemErro(QStringLiteral("Não foi possivel Cancelar a Nota Fiscal\r\n") + mensagemDe(x), kAtencaoNota);
            return;
        }
        if (!ok) {
            // The service's own reason, which the refusal carries.
            const QString porque = e.ultimasMensagens.trimmed();
            MensagemErro(QStringLiteral("Não foi possivel Cancelar a Nota Fiscal\r\n")
                    + (porque.isEmpty() ? QStringLiteral("O serviço de NFS-e recusou o cancelamento sem dar o motivo.")
                                        : porque),
                kAtencaoNota);
            return;
        }
        // Reached only once the service has accepted. The reason and code it returned are stored,
        // with those chosen in the dialog filling in for whichever came back empty.
        r->Edit();
        r.RPSSTATUS()->SetAsInteger(e.cancelStatus.toInt());
        if (e.cancelData.isValid())
            r.RPSDATACANCELAMENTO()->SetAsDateTime(e.cancelData);
        r.RPSMOTIVOCANCELAMENTO()->SetAsString(e.cancelMotivo.isEmpty() ? motivo.Justificativa() : e.cancelMotivo);
        r.RPSCODIGOCANCELAMENTO()->SetAsString(e.cancelCodigo.isEmpty() ? motivo.Codigo() : e.cancelCodigo);
        r->Post();
        r->ApplyUpdates(0);
    }
    // The row shown as the server now has it.
    pesquisa();
    l->Locate(chaveRps(), QVariantList{numero, serie});
}

// Prints the first marked note of the list; further marks are not printed. The grid stays detached
// and the marked-rows filter on until the guard restores both.
void TfrmEmissaoNota::ImprimirNota()
{
    if (enviando_)
        return;
    const nf::cdsEmissaoNota l = listaNotas();
    desligaGrade();
    const auto fim = qScopeGuard([this, l] {
        l->SetFiltered(false);
        l->SetFilter(QString());
        religaGrade();
    });
    if (l->Active()) {
        l->SetFilter(filtroMarcadas());
        l->SetFiltered(true);
    }
    // Covers a list that was never opened as well as one without marks, since the filter leaves no
    // rows in the second case.
    if (!qv::data::TemLinhas(l)) {
        MsgInformacao(QStringLiteral("Selecione uma Nota Fiscal de Serviços para ser impressa."));
        return;
    }
    l->First();
    TExportaACBr e;
    ConfigurarExportacao(e);
    e.arquivoPdfDanfse = ArquivoPdfDanfse;
    QString modelo;
    // Fills modelo with the report template for this núcleo, which the print call below receives,
    // so it has to come first.
    CarregaRelatorio(QStringLiteral("DANFSE.fr3"), Sessao.NucCodigo, modelo);
    if (!e.ImprimirNFSe(l.RPSNOTA()->AsString(), l.RPSSERIE()->AsString(), QStringLiteral("1"), modelo,
            l.RPSEMISSAONOTA()->AsDateTime()))
        MsgInformacao(QStringLiteral("Ocorreu um erro ao realizar a impressão da NFSe. Verifique."));
}
