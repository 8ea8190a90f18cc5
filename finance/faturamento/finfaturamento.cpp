/*
 * Runs the screen that searches billings, marks them and has the server generate RPS, titles and
 * boletos for the marked ones; it also deletes, prints and opens stored files. Everything works on
 * one dataset of the finance module, reached through lista(), which stays closed until the first
 * search. The generating buttons share one path: copy the marked rows into plain values, call the
 * server billing by billing while collecting refusals, then let aposGerar drop the marks and
 * search again. The messages come after that refresh. Filters and detached controls are held by
 * scope objects, so they are undone on every way out.
 */
#include "finance/faturamento/finfaturamento.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/cnab/listas.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/pesquisas/empresapesquisa.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <exception>

namespace nf = catalogo::ArqFinanceiro;
namespace nm = catalogo::ArqMain;
using qv::data::TClientDataSet;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// Has to match the "S" that chkSelecionarTodosClick writes; rows with "N" or no mark stay out.
const QString kMarcados = QStringLiteral("SELECIONADO = 'S'");

// Looked up at each call instead of kept in the form, because the dataset belongs to the module
// and other code can reach it too.
TClientDataSet* lista()
{
    return dmArqFinanceiro->cdsFaturamento;
}

// The list's marked rows only, while it lasts; the filter off again at its end.
class SoMarcados {
public:
    SoMarcados()
    {
        // The expression goes in before filtering is switched on, so the list is never filtered by
        // the previous one in between.
        lista()->SetFilter(kMarcados);
        lista()->SetFiltered(true);
    }
    ~SoMarcados()
    {
        lista()->SetFiltered(false);
        lista()->SetFilter(QString());
    }
    // The destructor of a copy would lift the filter while the original still relies on it.
    // Desligada forbids copies for the same kind of reason.
    SoMarcados(const SoMarcados&) = delete;
    SoMarcados& operator=(const SoMarcados&) = delete;
};

// The list detached from the grid (no after-scroll refresh of the items and
// files either) while it lasts.
class Desligada {
public:
    Desligada() { lista()->DisableControls(); }
    ~Desligada() { lista()->EnableControls(); }
    Desligada(const Desligada&) = delete;
    Desligada& operator=(const Desligada&) = delete;
};

// One marked billing as the generation needs it.
struct Marcada {
    // Plain copies of the field values, so they stay usable after the filter is lifted and the
    // list is closed or searched again.
    int fatura = 0, profissional = 0;
    // An origem of "P" marks an account payable, for which btnGerarBoletoClick refuses to go on.
    QString documento, empresa, origem;
    // True when the billing already has its NFS-e: btnGerarNFsClick skips it, and
    // btnGerarBoletoClick asks for confirmation when it is false.
    bool nota = false;
};

// The marked rows, walked once with the list detached.
QList<Marcada> marcadas()
{
    // Does not filter by itself: it takes every row the list shows, so the caller must hold a
    // SoMarcados, and a Desligada to keep the grid still. The cursor ends past the last row, which
    // is why callers go back to the first.
    QList<Marcada> l;
    TClientDataSet* ds = lista();
    if (!ds->Active())
        return l;
    const nf::cdsFaturamento f(ds);
    // The values are matched to Marcada by position. Two members of the same type swapped there
    // would still compile and put the wrong code or text in each.
    for (ds->First(); !ds->Eof(); ds->Next())
        l.append({f.FATCODIGO()->AsInteger(), f.PROCODIGO()->AsInteger(), f.FATDOCUMENTO()->AsString(),
            f.SACADONOME()->AsString(), f.FATORIGEM()->AsString(), f.FATNOTAFISCAL()->AsInteger() == 1});
    return l;
}

QString sim(bool v)
{
    return v ? QStringLiteral("Sim") : QStringLiteral("Não");
}

} // namespace

// Builds the status part of the search. Issued notes, titles not generated and all boletos give
// "(FATNOTAFISCAL=1) AND (FATFINANCEIRO=0)"; with all three groups on "all" the result is empty,
// which the search takes as no filter.
QString TfrmFinFaturamento::FiltroSituacao(int notas, int titulos, int boletos)
{
    using C = nf::cdsFaturamento::Campo;
    QStringList partes;
    const std::pair<int, QLatin1String> grupos[]
        = {{notas, C::FATNOTAFISCAL}, {titulos, C::FATFINANCEIRO}, {boletos, C::FATBOLETO}};
    // A group on any other choice adds no condition, so its flag may have either value.
    for (const auto& [escolha, campo] : grupos)
        if (escolha == Emitidas || escolha == NaoEmitidas)
            partes << QStringLiteral("(%1=%2)").arg(campo).arg(escolha == Emitidas ? 1 : 0);
    return partes.join(QStringLiteral(" AND "));
}

QString TfrmFinFaturamento::PastaArquivos()
{
    // An unset variable reads as empty text, so both cases fall back to Qt's temporary folder.
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

TfrmFinFaturamento::TfrmFinFaturamento(QWidget* parent) : TfrmPadrao(parent)
{
    using C = nf::cdsFaturamento::Campo;
    setObjectName(QStringLiteral("frmFinFaturamento"));
    SetCaption(QStringLiteral("Faturamento e Emissão de RPS"));
    resize(1180, 640);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    // The company, the period and the three status groups.
    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Empresa"), this), 0, 0);
    auto* linhaEmpresa = new QHBoxLayout;
    btnPesqEmpresa = TfrmDlgRelatorio::BotaoPesquisa(this, "btnPesqEmpresa", QStringLiteral("Pesquisar empresa"));
    LigaBotao(ComoBotao(btnPesqEmpresa), this, &TfrmFinFaturamento::btnPesqEmpresaClick);
    // Only displays the company. The code the search uses is kept in the tag of this edit.
    edtEmpresa = TfrmDlgRelatorio::EditEscolha(this, "edtEmpresa");
    btnLimpaEmpresa = Botao(this, "btnLimpaEmpresa", QStringLiteral("Limpar"), 1,
        &TfrmFinFaturamento::btnLimpaEmpresaClick, QColor(0x80, 0x00, 0x00), false);
    linhaEmpresa->addWidget(btnPesqEmpresa);
    linhaEmpresa->addWidget(edtEmpresa, 1);
    linhaEmpresa->addWidget(btnLimpaEmpresa);
    filtros->addLayout(linhaEmpresa, 0, 1, 1, 3);
    edtDataInicial = new qv::ui::TDateEdit(this);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataFinal = new qv::ui::TDateEdit(this);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    filtros->addWidget(new QLabel(QStringLiteral("Período"), this), 1, 0);
    filtros->addWidget(edtDataInicial, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("a"), this), 1, 2);
    filtros->addWidget(edtDataFinal, 1, 3);
    // Each group starts on "all", so a first search is not narrowed by status.
    const auto grupo = [this](const char* nome, const QString& titulo, const QStringList& itens) {
        auto* g = new qv::ui::TRadioGroup(titulo, this);
        g->setObjectName(QString::fromLatin1(nome));
        g->SetItems(itens);
        g->SetColumns(1);
        g->SetItemIndex(Todas);
        return g;
    };
    // The item index goes straight to FiltroSituacao, so the captions of the three groups must
    // keep the order of Emitidas, NaoEmitidas and Todas.
    rgNotas = grupo("rgNotas", QStringLiteral("Notas"),
        {QStringLiteral("Emitidas"), QStringLiteral("Não Emitidas"), QStringLiteral("Todas")});
    rgTitulos = grupo("rgTitulos", QStringLiteral("Títulos"),
        {QStringLiteral("Gerados"), QStringLiteral("Não Gerados"), QStringLiteral("Todos")});
    rgBoletos = grupo("rgBoletos", QStringLiteral("Boletos"),
        {QStringLiteral("Gerados"), QStringLiteral("Não Gerados"), QStringLiteral("Todos")});
    filtros->addWidget(rgNotas, 0, 4, 3, 1);
    filtros->addWidget(rgTitulos, 0, 5, 3, 1);
    filtros->addWidget(rgBoletos, 0, 6, 3, 1);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmFinFaturamento::btnPesquisarClick,
        QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(btnPesquisar, 2, 7);
    chkSelecionarTodos = new qv::ui::TCheckBox(QStringLiteral("Selecionar Todos"), this);
    chkSelecionarTodos->setObjectName(QStringLiteral("chkSelecionarTodos"));
    LigaBotao(chkSelecionarTodos, this, &TfrmFinFaturamento::chkSelecionarTodosClick);
    filtros->addWidget(chkSelecionarTodos, 2, 1);
    filtros->setColumnStretch(3, 1);
    raiz->addLayout(filtros);

    // The billings and their stored files.
    pcFaturamento = new qv::ui::TPageControl(this);
    pcFaturamento->setObjectName(QStringLiteral("pcFaturamento"));
    tsFaturamento = new qv::ui::TTabSheet(pcFaturamento, QStringLiteral("Faturamento"));
    tsFaturamento->setObjectName(QStringLiteral("tsFaturamento"));
    tsArquivos = new qv::ui::TTabSheet(pcFaturamento, QStringLiteral("Arquivos"));
    tsArquivos->setObjectName(QStringLiteral("tsArquivos"));
    auto* lf = new QVBoxLayout(tsFaturamento);
    grdFaturamento = new qv::ui::TDBGrid(tsFaturamento);
    grdFaturamento->setObjectName(QStringLiteral("grdFaturamento"));
    // Bound to the same field SoMarcados filters on, so a row ticked here is a row the generating
    // buttons pick up.
    grdFaturamento->AddCheckColumn(QString(C::SELECIONADO), QStringLiteral(" "));
    grdFaturamento->AddColumns({{QString(C::FATDOCUMENTO), QStringLiteral("Fatura"), 105},
        {QString(C::DescOrigem), QStringLiteral("Tipo"), 65}, {QString(C::SACADONOME), QStringLiteral("Empresa"), 200},
        {QString(C::FATDATA), QStringLiteral("Data"), 80}, {QString(C::FATBRUTO), QStringLiteral("$ Bruto"), 85},
        {QString(C::FATLIQUIDO), QStringLiteral("$ Liquido"), 85},
        {QString(C::CCODESCRICAO), QStringLiteral("Conta Corrente"), 145},
        {QString(C::CP_DESCRICAO), QStringLiteral("Condição de Pagamento"), 140}});
    // The three status flags are numbers shown as check boxes, so each column states which value
    // is ticked. They are the same 1 and 0 that FiltroSituacao compares.
    for (const auto& [campo, titulo] :
        {std::pair{C::FATNOTAFISCAL, QStringLiteral("NFSe")}, std::pair{C::FATFINANCEIRO, QStringLiteral("Titulo")},
            std::pair{C::FATBOLETO, QStringLiteral("Boleto")}}) {
        qv::ui::TGridColumn c;
        c.FieldName = QString(campo);
        c.Caption = titulo;
        c.Width = 52;
        c.CheckBox = true;
        c.ValueChecked = QStringLiteral("1");
        c.ValueUnchecked = QStringLiteral("0");
        grdFaturamento->AddColumn(c);
    }
    grdFaturamento->SetDataSource(dmArqFinanceiro->dsFaturamento);
    lf->addWidget(grdFaturamento);
    auto* la = new QVBoxLayout(tsArquivos);
    grdArquivos = new qv::ui::TDBGrid(tsArquivos);
    grdArquivos->setObjectName(QStringLiteral("grdArquivos"));
    grdArquivos->AddColumns({{QString(nm::cdsNucArquivos::Campo::ARQDESCRICAO), QStringLiteral("Arquivo"), 500}});
    // This data source is created with the form as parent, while the dataset behind it stays in
    // the main module.
    grdArquivos->SetDataSource(new qv::data::TDataSource(dmArqMain->cdsNucArquivos, this));
    connect(grdArquivos, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { grdArquivosDblClick(); }); });
    la->addWidget(grdArquivos);
    raiz->addWidget(pcFaturamento, 1);

    auto* botoes = new QHBoxLayout;
    btnGerarNFs = Botao(this, "btnGerarNFs", QStringLiteral("Emitir RPS"), 7001001,
        &TfrmFinFaturamento::btnGerarNFsClick, QColor(0x00, 0x60, 0x00));
    btnGerarTitulo = Botao(this, "btnGerarTitulo", QStringLiteral("Gerar Título"), 1,
        &TfrmFinFaturamento::btnGerarTituloClick, QColor(0x00, 0x60, 0x00));
    btnGerarBoleto = Botao(this, "btnGerarBoleto", QStringLiteral("Emitir Boleto"), 1,
        &TfrmFinFaturamento::btnGerarBoletoClick, QColor(0x00, 0x60, 0x00));
    btnExcluir = Botao(this, "btnExcluir", QStringLiteral("Excluir Faturamento"), 7001001,
        &TfrmFinFaturamento::btnExcluirClick, QColor(0x80, 0x00, 0x00));
    btnExcluir->setIcon(imgPadrao16(3));
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmFinFaturamento::btnImprimirClick,
        QColor(0x00, 0x00, 0x80));
    btnSair = Botao(
        this, "btnSair", QStringLiteral("Sair"), 1, &TfrmFinFaturamento::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    for (QWidget* b : {static_cast<QWidget*>(btnGerarNFs), static_cast<QWidget*>(btnGerarTitulo),
             static_cast<QWidget*>(btnGerarBoleto), static_cast<QWidget*>(btnExcluir)})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
}

TfrmFinFaturamento::~TfrmFinFaturamento()
{
    // The module's list outlives the screen: nothing of the screen stays on it.
    if (dmArqFinanceiro && lista()) {
        lista()->SetFiltered(false);
        lista()->SetFilter(QString());
    }
}

void TfrmFinFaturamento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const QDate hoje = qv::sys::Clock::today();
    edtDataInicial->SetDate(hoje.addDays(-1));
    edtDataFinal->SetDate(hoje);
    // The screen opens without rows, whatever was listed before. Until a search is made, the
    // buttons that need the list return at once.
    lista()->Close();
    // The server sets the status flags as it generates: the checks only show them.
    const nf::cdsFaturamento f(lista());
    for (qv::data::TField* campo : {f.FATNOTAFISCAL(), f.FATFINANCEIRO(), f.FATBOLETO()})
        campo->SetReadOnly(true);
}

void TfrmFinFaturamento::btnPesqEmpresaClick()
{
    int codigo = 0;
    QString razao;
    // A cancelled search or a code that is not positive keeps the company chosen before.
    if (!PesquisaEmpresa(codigo, razao) || codigo <= 0)
        return;
    edtEmpresa->setText(QString::number(codigo) + QStringLiteral(" - ") + razao);
    // Text and tag have to change together: the user sees the text, but btnPesquisarClick reads
    // the tag.
    qv::ui::SetTag(edtEmpresa, codigo);
    edtDataInicial->setFocus();
}

void TfrmFinFaturamento::btnLimpaEmpresaClick()
{
    edtEmpresa->clear();
    // With tag 0 the next search covers all companies again.
    qv::ui::SetTag(edtEmpresa, 0);
}

void TfrmFinFaturamento::btnPesquisarClick()
{
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    TClientDataSet* ds = lista();
    // Closed before the parameters change; the Open below fetches the rows with the new values.
    ds->Close();
    // A chosen company narrows the list on the server (TP2 1 with its code).
    const int empresa = qv::ui::Tag(edtEmpresa);
    const nf::cdsFaturamento f(ds);
    f.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    // TP 2 goes with a cleared FATCODIGO, just as TP2 2 goes with a cleared EMPCODIGO below.
    // Clearing matters because the dataset keeps its parameters from one search to the next.
    f.Params().TP().SetAsInteger(2);
    f.Params().FATCODIGO().Clear();
    f.Params().TP1().SetAsInteger(1);
    f.Params().DATAINICIAL().SetAsDateTime(QDateTime(edtDataInicial->Date(), QTime(0, 0)));
    f.Params().DATAFINAL().SetAsDateTime(QDateTime(edtDataFinal->Date(), QTime(0, 0)));
    f.Params().TP2().SetAsInteger(empresa > 0 ? 1 : 2);
    if (empresa > 0)
        f.Params().EMPCODIGO().SetAsInteger(empresa);
    else
        f.Params().EMPCODIGO().Clear();
    // Company and period are parameters of the query, whereas the status choice is a filter on the
    // dataset over the rows that come back.
    const QString filtro = FiltroSituacao(rgNotas->ItemIndex(), rgTitulos->ItemIndex(), rgBoletos->ItemIndex());
    ds->SetFilter(filtro);
    ds->SetFiltered(!filtro.isEmpty());
    ds->Open();
    qv::finance::FormatoValor(ds, {nf::cdsFaturamento::Campo::FATBRUTO, nf::cdsFaturamento::Campo::FATLIQUIDO});
    // The new rows have nothing to do with an earlier "select all", so the box must not go on
    // showing it.
    chkSelecionarTodos->setChecked(false);
}

void TfrmFinFaturamento::chkSelecionarTodosClick()
{
    TClientDataSet* ds = lista();
    if (!qv::data::TemLinhas(ds))
        return;
    const nf::cdsFaturamento f(ds);
    const QString marca = chkSelecionarTodos->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    Desligada desligada;
    // Declared after desligada and therefore run before it ends: the cursor returns to the first
    // row while the grid is still detached.
    const auto primeira = qScopeGuard([ds] { ds->First(); });
    // The status filter is still on, so only the rows the user sees are marked. The filter does
    // not test SELECIONADO, so posting a mark does not take the row out of the walk.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The mark is posted to the local dataset and not applied to the server here. It remains a
        // pending change until aposGerar cancels it or the list is closed.
        ds->Edit();
        f.SELECIONADO()->SetAsString(marca);
        ds->Post();
    }
}

void TfrmFinFaturamento::aposGerar()
{
    TClientDataSet* ds = lista();
    if (!ds->Active())
        return;
    // The marks are pending edits of the list; they are dropped rather than sent to the server.
    ds->CancelUpdates();
    // The search again, with the screen's filters: the marks go with the refresh.
    btnPesquisarClick();
    ds->First();
}

void TfrmFinFaturamento::btnGerarNFsClick()
{
    if (!lista()->Active())
        return;
    QList<Marcada> escolhidas;
    {
        // Both objects end with this block, in reverse order: the filter goes off first, then the
        // grid is attached again. The server calls below work on the copies only.
        Desligada desligada;
        SoMarcados marcados;
        escolhidas = marcadas();
        lista()->First();
    }
    if (escolhidas.isEmpty()) {
        MensagemErro(QStringLiteral("Não existem documentos para gerar o RPS!"), kAtencao);
        return;
    }
    QStringList relatorio;
    {
        // Declared first in the block, so it runs last, after the proxy and the busy cursor are
        // gone. It also runs when a call throws, so billings generated up to then show their new
        // flags.
        const auto fim = qScopeGuard([this] { aposGerar(); });
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Billings that already have their NFS-e are skipped.
        for (const Marcada& m : escolhidas) {
            // Of five marked billings with two already issued, three calls are made.
            if (m.nota)
                continue;
            QString retorno;
            // A refusal is noted with the company's name and the loop goes on, so one bad billing
            // does not hold back the others.
            if (!proxy.GerarRPS(Sessao.NucCodigo, m.fatura, retorno))
                relatorio << QStringLiteral("RPS da empresa ") + m.empresa + QStringLiteral(" ocorreu um problema. ")
                        + retorno;
            // Lets the window repaint between calls. User input is held back, otherwise a second
            // click could start another run or change the list in the middle of this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (!relatorio.isEmpty())
        MensagemErro(
            QStringLiteral("Não foi possível emitir RPS para todas as faturas\r\n") + relatorio.join(u'\n'), kAtencao);
    else
        MsgInformacao(QStringLiteral("RPS emitidos com sucesso."));
}

void TfrmFinFaturamento::btnGerarTituloClick()
{
    if (!lista()->Active())
        return;
    QList<Marcada> escolhidas;
    {
        // Same pattern as in btnGerarNFsClick: copy under the filter, then release the list before
        // the question and the server calls.
        Desligada desligada;
        SoMarcados marcados;
        escolhidas = marcadas();
        lista()->First();
    }
    if (escolhidas.isEmpty()) {
        MsgInformacao(QStringLiteral("Selecione pelo menos um item. Verifique"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Este processo irá gerar os Titulos Financeiros dos itens selecionados. Confirma "
                                    "essa operação ?")))
        return;
    QStringList relatorio;
    {
        // Created only after the confirmation, so answering no starts no new search and keeps the
        // marks.
        const auto fim = qScopeGuard([this] { aposGerar(); });
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        for (const Marcada& m : escolhidas) {
            QString retorno;
            // Receives the title number from the call; only btnGerarBoletoClick makes further use
            // of it.
            int titulo = 0;
            if (!proxy.GerarTituloPorFaturamento(m.profissional, Sessao.CliCodigo, Sessao.NucCodigo, m.fatura,
                    GeraAssinatura(QString()), retorno, titulo))
                relatorio << QStringLiteral("Não foi possível gerar a fatura ") + m.documento + QStringLiteral("\r\n")
                        + retorno;
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // The guard has already run here, so the list behind the message shows the refreshed flags.
    if (relatorio.isEmpty())
        MsgInformacao(QStringLiteral("Fatura gerada com sucesso"));
    else
        MensagemErro(relatorio.join(QStringLiteral("\r\n")), kAtencao);
}

void TfrmFinFaturamento::btnGerarBoletoClick()
{
    if (!lista()->Active())
        return;
    QList<Marcada> escolhidas;
    {
        Desligada desligada;
        SoMarcados marcados;
        escolhidas = marcadas();
        lista()->First();
    }
    if (escolhidas.isEmpty())
        return;
    bool pagar = false, semNota = false;
    // One pass gathers both conditions. A single account payable stops the whole run, while any
    // number of billings without NFS-e leads to just one question.
    for (const Marcada& m : escolhidas) {
        pagar = pagar || m.origem == QLatin1String("P");
        semNota = semNota || !m.nota;
    }
    // Tested before the question below, so the user is not asked about a run that cannot go ahead.
    if (pagar) {
        MensagemErro(QStringLiteral("Atenção, nos faturamento selecionados, existe ao menos um contas a pagar, "
                                    "portanto não é possível gerar o boleto."),
            kAtencao);
        return;
    }
    if (semNota
        && !MsgConfirma(
            QStringLiteral("Existem faturas que não foi emitda a nota fiscal. Após a emissão do boleto, não "
                           "será possível emitir a nota. Deseja continuar o processo?")))
        return;
    QStringList relatorio;
    QString impressao;
    // Starts as true so that a run without a single boleto, which prints nothing, reports no
    // printing problem.
    bool impresso = true;
    {
        // Covers the printing as well: the list is searched again only after the print call has
        // returned.
        const auto fim = qScopeGuard([this] { aposGerar(); });
        qv::finance::CursorPesquisa cursor(Qt::WaitCursor);
        // Holds only titles whose boleto was generated, so a refused one is left out of the print.
        QList<int> titulos;
        {
            // The inner block ends the proxy before the printing starts.
            TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            for (const Marcada& m : escolhidas) {
                QString retorno;
                int titulo = 0;
                const bool gerado = proxy.GerarTituloPorFaturamento(m.profissional, Sessao.CliCodigo, Sessao.NucCodigo,
                    m.fatura, GeraAssinatura(QString()), retorno, titulo);
                // A call that returns false but gives a title number still goes on to the boleto
                // with that title. Only when there is no title either is the billing reported as
                // failed.
                if (gerado || titulo > 0) {
                    QString texto;
                    if (proxy.GerarBoleto(Sessao.CliCodigo, Sessao.NucCodigo, titulo, m.fatura, texto))
                        titulos << titulo;
                    else
                        relatorio << QStringLiteral("Não foi possível gerar o boleto ") + m.documento
                                + QStringLiteral("\r\n") + texto;
                } else {
                    relatorio << QStringLiteral("Não foi possível gerar a fatura ") + m.documento
                            + QStringLiteral("\r\n") + retorno;
                }
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
        // The boletos of the billings of every account in one print, each with
        // its own account's settings.
        if (!titulos.isEmpty())
            impresso = dmArqFinanceiro->GerarCobrancaBancaria(titulos, false, false, QString(), true, impressao);
    }
    // Printing and generation are reported separately. With two boletos generated, one refused and
    // the print failing, both messages appear.
    if (!impresso)
        MensagemErro(QStringLiteral("Problemas na impressão\r\n") + impressao, kAtencao);
    if (!relatorio.isEmpty())
        MensagemErro(relatorio.join(QStringLiteral("\r\n")), kAtencao);
}

void TfrmFinFaturamento::btnExcluirClick()
{
    // Deletes the current row of the list; the marks play no part here.
    TClientDataSet* ds = lista();
    if (!qv::data::TemLinhas(ds))
        return;
    const nf::cdsFaturamento f(ds);
    // A billing with its RPS, title or boleto keeps what hangs on it: the server
    // refuses it too.
    if (f.FATNOTAFISCAL()->AsInteger() == 1 || f.FATFINANCEIRO()->AsInteger() == 1 || f.FATBOLETO()->AsInteger() == 1) {
        MensagemErro(QStringLiteral("A fatura %1 já tem RPS, título ou boleto gerado e não pode ser excluída.")
                         .arg(f.FATDOCUMENTO()->AsString()),
            kAtencao);
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja Apagar a Prévia de Faturamento?")))
        return;
    // Refused by the server, the billing stays listed and the refusal is shown.
    QString recusa;
    // The module's own handler is kept because the one set below refers to a local variable. The
    // guard puts the old one back on every exit, so the list never calls a handler whose variable
    // is gone.
    const auto anterior = ds->OnReconcileError;
    ds->OnReconcileError = [&recusa](TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind,
                               qv::data::ReconcileAction& acao) {
        recusa = e.message();
        // Cancelling the change keeps the refused deletion from staying pending; the message is
        // shown after the apply.
        acao = qv::data::ReconcileAction::Cancel;
    };
    const auto volta = qScopeGuard([ds, anterior] { ds->OnReconcileError = anterior; });
    // Only local until ApplyUpdates sends it. With 0 no error is tolerated, and either an error
    // count above 0 or a captured message counts as a refusal.
    ds->Delete();
    if (ds->ApplyUpdates(0) > 0 || !recusa.isEmpty()) {
        // Brings the deleted row back into the list.
        ds->CancelUpdates();
        MensagemErro(recusa.isEmpty() ? QStringLiteral("A fatura não foi excluída.") : recusa, kAtencao);
    }
}

void TfrmFinFaturamento::btnImprimirClick()
{
    TClientDataSet* ds = lista();
    if (!ds->Active())
        return;
    const QString ordem = ds->IndexFieldNames();
    // Puts the user's order back after the preview, also when it throws. The order is captured by
    // value, and a list closed in the meantime is left alone.
    const auto volta = qScopeGuard([ds, ordem] {
        if (ds->Active())
            ds->SetIndexFieldNames(ordem);
    });
    // The report follows the order of the list: by date, and by company within a date.
    ds->SetIndexFieldNames(
        QStringLiteral("%1;%2").arg(nf::cdsFaturamento::Campo::FATDATA, nf::cdsFaturamento::Campo::SACADONOME));
    // Each printed row shows its own flags (the template reads them per row);
    // the variables of the current row stay for templates that name them.
    const nf::cdsFaturamento f(ds);
    // Without rows there is no current record to read, so the three flags print as "Não" and the
    // report still opens.
    const bool linha = qv::data::TemLinhas(ds);
    const TfrmDlgRelatorio::Modelo modelo{QStringLiteral("RelFaturamento.fr3"),
        {{QStringLiteral("Periodo"),
             TfrmDlgRelatorio::Data(edtDataInicial->Date()) + QStringLiteral(" a ")
                 + TfrmDlgRelatorio::Data(edtDataFinal->Date())},
            {QStringLiteral("Usuario"), Sessao.UsuNome},
            {QStringLiteral("Titulo"), sim(linha && f.FATFINANCEIRO()->AsInteger() == 1)},
            {QStringLiteral("Boleto"), sim(linha && f.FATBOLETO()->AsInteger() == 1)},
            {QStringLiteral("Nota"), sim(linha && f.FATNOTAFISCAL()->AsInteger() == 1)}},
        {}};
    TfrmDlgRelatorio::Visualiza(modelo);
}

void TfrmFinFaturamento::grdArquivosDblClick()
{
    const nm::cdsNucArquivos a(dmArqMain->cdsNucArquivos);
    // A double click on an empty list of files does nothing.
    if (!qv::data::TemLinhas(a.get()))
        return;
    // The description comes from the server: the file keeps only its name part,
    // inside the temporary folder.
    const QString descricao = a.ARQDESCRICAO()->AsString();
    // Backslashes become slashes first, so both kinds of path are cut alike: "docs\2020\nota.pdf"
    // gives "nota.pdf".
    QString nome = NomeArquivoSeguro(QString(descricao).replace(QLatin1Char('\\'), QLatin1Char('/')).section(u'/', -1));
    // A description with no usable name, such as one ending in a slash, must still give the
    // download a file name.
    if (nome.isEmpty())
        nome = QStringLiteral("arquivo");
    // The GUID selects the stored file; the name only decides what the local copy is called.
    if (!BaixarArquivoAWS(a.ARQGUID()->AsString(), PastaArquivos(), nome, QString(), true))
        MensagemErro(QStringLiteral("Ocorreu um erro ao visualizar o arquivo!"), kAtencao);
}

#include "moc_finfaturamento.cpp"
