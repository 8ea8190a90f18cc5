/*
 * Backs the screen where financial titles are searched, created, edited and acted on. The title
 * rows live in a dataset of the shared data module, and the form reads and writes its current row
 * through a typed view, so position and edit state are shared as well. A search opens that
 * dataset; starting an edit then loads the movements, attachments and log by the title's code.
 * Movements, undone settlements and boletos are made by server calls, after which the title is
 * read again. Cost centres, movements and attachments need a title that is already saved, so those
 * commands test for that first.
 */
#include "finance/titulos/cadfinlancamento.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/cadastros.h"
#include "finance/comum/extenso.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/pesquisas/empresaprofissionalpesquisa.h"
#include "finance/titulos/cadfinmovimento.h"
#include "finance/titulos/centrocusto.h"
#include "finance/titulos/motivodescricao.h"
#include "finance/titulos/pesquisaavancada.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace nf = catalogo::ArqFinanceiro;
using Lan = nf::cdsLancamentoTitulo::Campo;
using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// Tags the form, the standard buttons and the movements menu action, which ties them to the same
// screen number.
constexpr int kTelaTitulos = 7001006;
// The stored files of a title are filed under its table's name.
const QString kTabelaArquivos = QStringLiteral("FINLANCAMENTO");

// The view is built anew on each call and holds no row of its own: it reads whichever row is
// current in the shared dataset at that moment.
nf::cdsLancamentoTitulo titulo()
{
    return nf::cdsLancamentoTitulo(dmArqFinanceiro->cdsLancamentoTitulo);
}

// The kinds of file an attachment is opened as: documents and pictures. Any
// other stored file is kept in the temporary folder, not run.
bool abrivel(const QString& arquivo)
{
    // Entries must be in lower case, because the suffix is lowered before the lookup. "Recibo.PDF"
    // gives "pdf" and is found; "dados.tar.gz" gives "gz" and is not; a name without an extension
    // gives an empty suffix, also not found.
    static const QSet<QString> tipos{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("webp"), QStringLiteral("txt"), QStringLiteral("csv"),
        QStringLiteral("rtf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("odt"), QStringLiteral("ods"), QStringLiteral("xml")};
    return tipos.contains(QFileInfo(arquivo).suffix().toLower());
}

// Puts several controls side by side in one cell of the form. The first takes the spare width and
// the others keep their own size, so with the company name and its search button it is the name
// that grows.
QWidget* lado(QWidget* pai, std::initializer_list<QWidget*> ws)
{
    auto* w = new QWidget(pai);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    bool primeiro = true;
    // Adding a control to this layout makes the new container its parent, even though the callers
    // created it on the maintenance panel.
    for (QWidget* x : ws) {
        l->addWidget(x, primeiro ? 1 : 0);
        primeiro = false;
    }
    return w;
}

} // namespace

// Returns a reference to one function object shared by the whole process, so assigning to it
// replaces the file chooser for every instance of the form. An empty result means that no file was
// chosen.
std::function<QString(QWidget*)>& TfrmCadFinLancamento::EscolheArquivo()
{
    static std::function<QString(QWidget*)> escolhe
        = [](QWidget* dono) { return QFileDialog::getOpenFileName(dono, QStringLiteral("Comprovante")); };
    return escolhe;
}

// Builds the whole screen in code: list, options menu, maintenance fields, then the detail tabs.
// The order matters where a later step looks up a control or layout that an earlier one made.
TfrmCadFinLancamento::TfrmCadFinLancamento(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmCadFinLancamento"));
    SetCaption(QStringLiteral("Cadastro - Movimentação de Títulos"));
    SetTag(kTelaTitulos);
    qv::finance::MarcaBotoesCadastro(this, kTelaTitulos);
    // Titles are not deleted here: the button is not offered (no access level
    // enables tag 0).
    qv::ui::SetTag(btnExcluir, 0);
    btnExcluir->hide();
    resize(1000, 720);
    // The form keeps just a pointer to the data module's dataset. Moving, editing or closing it
    // here affects other users of the same dataset.
    cdsLancamentoTitulo = dmArqFinanceiro->cdsLancamentoTitulo;
    dsDados->SetDataSet(cdsLancamentoTitulo);

    // The list.
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição do Título")});
    // The constants used as indexes must follow the order of the items above, since
    // btnPesquisarClick compares the combo's index with Codigo to choose the kind of search.
    cbxTipoPesquisa->SetItemIndex(DescricaoTitulo);
    auto* menuPesquisa = new QMenu(btnPesquisar);
    menuPesquisa->setObjectName(QStringLiteral("pmPesquisa"));
    mnuPesquisaAvancada = menuPesquisa->addAction(QStringLiteral("Pesquisa Avançada"));
    mnuPesquisaAvancada->setObjectName(QStringLiteral("mnuPesquisaAvancada"));
    LigaAcao(mnuPesquisaAvancada, this, &TfrmCadFinLancamento::AbrirPesquisaAvancada);
    btnPesquisar->SetDropDownMenu(menuPesquisa);
    cxGridDados->AddColumns({{Lan::LANTIPODESC, QStringLiteral("Tipo"), 100},
        {Lan::LANNUMERO, QStringLiteral("Número"), 140}, {Lan::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 260},
        {Lan::LANDATADESPESA, QStringLiteral("Emissão"), 90},
        {Lan::LANDATAVENCIMENTO, QStringLiteral("Vencimento"), 90},
        {Lan::LANDATALIQUIDACAO, QStringLiteral("Liquidação"), 90}, {Lan::LANVALOR, QStringLiteral("Valor"), 100}});
    for (const QLatin1String& oculto : {Lan::LANVALORPAGO, Lan::LANVALORDESCONTO, Lan::LANVALORMULTA,
             Lan::LANVALORJUROS, Lan::CATDESCRICAO, Lan::CCODESCRICAO, Lan::CP_DESCRICAO}) {
        qv::ui::TGridColumn c;
        c.FieldName = oculto;
        c.Visible = false;
        cxGridDados->AddColumn(c);
    }
    btnOpcoes = BotaoPadrao(pnlBotoes, "btnOpcoes", QStringLiteral("Opções"), 1);
    auto* menuOpcoes = new QMenu(btnOpcoes);
    menuOpcoes->setObjectName(QStringLiteral("pmOpcoes"));
    mnuGerarBoleto = menuOpcoes->addAction(QStringLiteral("Gerar/Imprimir Boleto"));
    mnuGerarBoleto->setObjectName(QStringLiteral("mnuGerarBoleto"));
    mnuDesfazerLiquidacao = menuOpcoes->addAction(QStringLiteral("Desfazer Liquidação"));
    mnuDesfazerLiquidacao->setObjectName(QStringLiteral("mnuDesfazerLiquidacao"));
    mnuImprimirRecibo = menuOpcoes->addAction(QStringLiteral("Imprimir Recibo"));
    mnuImprimirRecibo->setObjectName(QStringLiteral("mnuImprimirRecibo"));
    LigaAcao(mnuGerarBoleto, this, &TfrmCadFinLancamento::mnuGerarBoletoClick);
    LigaAcao(mnuDesfazerLiquidacao, this, &TfrmCadFinLancamento::mnuDesfazerLiquidacaoClick);
    LigaAcao(mnuImprimirRecibo, this, &TfrmCadFinLancamento::mnuImprimirReciboClick);
    btnOpcoes->SetDropDownMenu(menuOpcoes);
    // A click on the button itself opens the menu too, so the user need not hit the drop-down
    // arrow.
    connect(btnOpcoes, &QPushButton::clicked, this, [this] { qv::ui::AbreMenuBotao(btnOpcoes); });
    // Places the options button just after btnAlterar. If btnAlterar were not in this layout,
    // indexOf would give -1 and the button would go to position 0, the first.
    if (auto* lb = qobject_cast<QHBoxLayout*>(pnlBotoes->layout()))
        lb->insertWidget(lb->indexOf(btnAlterar) + 1, btnOpcoes);

    // The maintenance tab.
    auto& campos = CamposManutencao(4);
    lcbCategoria = campos.Liga<qv::ui::TDBLookupComboBox>("lcbCategoria", Lan::CATCODIGO.data());
    lcbCategoria->SetListSource(dmArqFinanceiro->dsListaCategoria);
    lcbCategoria->SetKeyField(nf::cdsListaCategoria::Campo::CATCODIGO);
    lcbCategoria->SetListField(
        QStringLiteral("%1;%2").arg(nf::cdsListaCategoria::Campo::CATCODIGO, nf::cdsListaCategoria::Campo::CAMINHO));
    // The list carries the code and the path; index 1, counted from 0, picks the path as the text
    // displayed while the code stays the key.
    lcbCategoria->SetListFieldIndex(1);
    lcbContaCorrente = campos.Liga<qv::ui::TDBLookupComboBox>("lcbContaCorrente", Lan::CCOCODIGO.data());
    lcbContaCorrente->SetListSource(dmArqFinanceiro->dsListaContaCorrente);
    lcbContaCorrente->SetKeyField(nf::cdsListaContaCorrente::Campo::CCOCODIGO);
    lcbContaCorrente->SetListField(QStringLiteral("%1;%2").arg(
        nf::cdsListaContaCorrente::Campo::CCOCODIGO, nf::cdsListaContaCorrente::Campo::CCODESCRICAO));
    lcbContaCorrente->SetListFieldIndex(1);
    edtEmpresa = campos.Liga<qv::ui::TDBEdit>("edtEmpresa", Lan::EMPRAZAOSOCIAL.data());
    // The name cannot be typed. It changes through btnPesquisarEmpresaClick, which writes the
    // company's code with it, so the two keep describing the same company.
    edtEmpresa->setReadOnly(true);
    btnPesquisarEmpresa = Botao(pnlManutencao, "btnPesquisarEmpresa", QStringLiteral("Pesquisar Empresa"), 1,
        &TfrmCadFinLancamento::btnPesquisarEmpresaClick);
    // Captions and stored values pair up by position: the first caption stores "P" and the second
    // "R" in LANTIPO. mnuGerarBoletoClick tests for "R", so a change to these values must be made
    // there too.
    rgTipoLancamento = campos.Opcoes("rgTipoLancamento", QStringLiteral(" Tipo do Lançamento "),
        {QStringLiteral("Pagamento (-)"), QStringLiteral("Recebimento (+)")},
        {QStringLiteral("P"), QStringLiteral("R")}, Lan::LANTIPO.data());
    rgTipoLancamento->SetColumns(2);
    // A plain edit, not bound to a field, because its text is joined from several cost centre
    // rows. AtualizaManutencao fills it.
    edtCentroCusto = new qv::ui::TEdit(pnlManutencao);
    edtCentroCusto->setObjectName(QStringLiteral("edtCentroCusto"));
    edtCentroCusto->setReadOnly(true);
    btnCentroCusto
        = Botao(pnlManutencao, "btnCentroCusto", QStringLiteral("..."), 1, &TfrmCadFinLancamento::btnCentroCustoClick);
    btnAssinatura = Botao(
        pnlManutencao, "btnAssinatura", QStringLiteral("Assinatura"), 1, &TfrmCadFinLancamento::btnAssinaturaClick);
    btnImprimirRecibo = Botao(pnlManutencao, "btnImprimirRecibo", QStringLiteral("Imprimir Recibo"), 1,
        &TfrmCadFinLancamento::ImprimirReciboPagamento);

    campos.Campo({Lan::LANCODIGO, QStringLiteral("Código"), 10})
        .Campo({Lan::LANNUMERO, QStringLiteral("Número"), 30}, 2)
        .Widget(QString(), rgTipoLancamento)
        .Quebra()
        .Widget(QStringLiteral("Categoria"), lcbCategoria, 2)
        .Widget(QStringLiteral("Conta Corrente"), lcbContaCorrente, 2)
        .Quebra()
        .Widget(QStringLiteral("Empresa"), lado(pnlManutencao, {edtEmpresa, btnPesquisarEmpresa}), 2)
        .Widget(QStringLiteral("Centro de Custo"), lado(pnlManutencao, {edtCentroCusto, btnCentroCusto}), 2)
        .Quebra()
        .Campo({Lan::LANDATADESPESA, QStringLiteral("Data de Emissão"), 12, {}, TipoCampo::Data})
        .Campo({Lan::LANDATAVENCIMENTO, QStringLiteral("Data de Vencimento"), 12, {}, TipoCampo::Data})
        .Campo({Lan::LANDATALIQUIDACAO, QStringLiteral("Data de Liquidação"), 12, {}, TipoCampo::Data})
        .Campo({Lan::LANDATAINCLUSAO, QStringLiteral("Data de Inclusão"), 12, {}, TipoCampo::Data})
        .Quebra()
        .Campo({Lan::LANVALOR, QStringLiteral("Valor Título"), 14, {}, TipoCampo::Valor})
        .Campo({Lan::LANVALORDESCONTO, QStringLiteral("Valor Desconto"), 14, {}, TipoCampo::Valor})
        .Campo({Lan::LANVALORACRESCIMO, QStringLiteral("Valor Acréscimo"), 14, {}, TipoCampo::Valor})
        .Campo({Lan::LANNUMEROBOLETO, QStringLiteral("Número Boleto"), 12})
        .Quebra()
        .Campo({Lan::LANVALORPAGO, QStringLiteral("Valor Pago"), 14, {}, TipoCampo::Valor})
        .Campo({Lan::LANVALORJUROS, QStringLiteral("Valor Juros"), 14, {}, TipoCampo::Valor})
        .Campo({Lan::LANVALORMULTA, QStringLiteral("Valor Multa"), 14, {}, TipoCampo::Valor})
        .Widget(QString(), lado(pnlManutencao, {btnAssinatura, btnImprimirRecibo}))
        .Quebra()
        .Campo({Lan::LANOBS, QStringLiteral("Observação"), 0, {}, TipoCampo::Memo}, 4);
    // The fields above, the movements, attachments and log below them.
    if (!pnlManutencao->layout()) {
        // A widget holds a single layout, so one is created only when the panel has none. The
        // detail tabs are added to this same layout further down.
        auto* caixa = new QVBoxLayout(pnlManutencao);
        caixa->setContentsMargins(0, 0, 0, 0);
    }
    campos.Monta();
    // Kept in a member because ValidaTitulo returns the focus to it when the number is blank.
    edtLanNumero = campos.Controle<qv::ui::TDBEdit>(Lan::LANNUMERO);
    edtLanNumero->SetCharCase(qv::ui::TEditCharCase::ecUpperCase);
    // What only the server writes, and the key.
    for (const QLatin1String& f : {Lan::LANCODIGO, Lan::LANDATALIQUIDACAO, Lan::LANDATAINCLUSAO, Lan::LANNUMEROBOLETO,
             Lan::LANVALORPAGO, Lan::LANVALORJUROS, Lan::LANVALORMULTA})
        if (QWidget* w = campos.Controle(f))
            w->setEnabled(false);

    // The title's movements, attachments and log.
    pcDetalhes = new qv::ui::TPageControl(pnlManutencao);
    pcDetalhes->setObjectName(QStringLiteral("pcDetalhes"));
    tsLancamentos = new qv::ui::TTabSheet(pcDetalhes, QStringLiteral("Lançamentos"));
    tsLancamentos->setObjectName(QStringLiteral("tsLancamentos"));
    tsComprovantes = new qv::ui::TTabSheet(pcDetalhes, QStringLiteral("Comprovantes"));
    tsComprovantes->setObjectName(QStringLiteral("tsComprovantes"));
    tsLog = new qv::ui::TTabSheet(pcDetalhes, QStringLiteral("Log"));
    tsLog->setObjectName(QStringLiteral("tsLog"));
    // The stretch of 1 gives the tabs the height that the fields leave over. They are added only
    // if the panel's layout is a box layout.
    if (auto* lm = qobject_cast<QBoxLayout*>(pnlManutencao->layout()))
        lm->addWidget(pcDetalhes, 1);

    using Mov = nf::cdsLancamentoMov::Campo;
    auto* lLanc = new QVBoxLayout(tsLancamentos);
    grdMovimentos = new qv::ui::TDBGrid(tsLancamentos);
    grdMovimentos->setObjectName(QStringLiteral("grdMovimentos"));
    grdMovimentos->SetDataSource(dmArqFinanceiro->dsLancamentoMov);
    grdMovimentos->AddColumns({{Mov::MVTDATACREDITO, QStringLiteral("Data da Inclusão"), 110},
        {Mov::TMVTIPODESC, QStringLiteral("Tipo de Movimento"), 130},
        {Mov::MVTDATAMOVIMENTO, QStringLiteral("Data do Movimento"), 110},
        {Mov::MVTVALOR, QStringLiteral("Valor"), 100}, {Mov::TMVDESCRICAO, QStringLiteral("Descrição"), 240}});
    mnuLancarMovimentos = new QAction(QStringLiteral("Lançar Movimentos"), grdMovimentos);
    mnuLancarMovimentos->setObjectName(QStringLiteral("mnuLancarMovimentos"));
    qv::ui::SetTag(mnuLancarMovimentos, kTelaTitulos);
    // With this policy Qt builds the right-click menu from the grid's own actions, so adding the
    // action to the grid is enough and no QMenu is needed.
    grdMovimentos->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdMovimentos->addAction(mnuLancarMovimentos);
    LigaAcao(mnuLancarMovimentos, this, &TfrmCadFinLancamento::LancarMovimentoTitulo);
    lLanc->addWidget(grdMovimentos, 1);
    // Bound to LANVALOR, the face value of the title. It is not a sum of the movements listed
    // above it, so it does not change when a movement is added.
    auto* valorTotal = campos.Liga<qv::ui::TDBCalcEdit>("edtValorTotal", Lan::LANVALOR.data(), tsLancamentos);
    valorTotal->setDecimals(2);
    valorTotal->setRange(0, 999999999999.99);
    valorTotal->setReadOnly(true);
    btnNovoMovimento = Botao(tsLancamentos, "btnNovoMovimento", QStringLiteral("Novo Movimento"), 1,
        &TfrmCadFinLancamento::LancarMovimentoTitulo, CorBotaoNovo());
    auto* rodapeLanc = new QHBoxLayout;
    rodapeLanc->addWidget(btnNovoMovimento);
    rodapeLanc->addStretch(1);
    rodapeLanc->addWidget(new QLabel(QStringLiteral("Valor Total:"), tsLancamentos));
    rodapeLanc->addWidget(valorTotal);
    lLanc->addLayout(rodapeLanc);

    auto* lComp = new QVBoxLayout(tsComprovantes);
    grdComprovantes = new qv::ui::TDBGrid(tsComprovantes);
    grdComprovantes->setObjectName(QStringLiteral("grdComprovantes"));
    grdComprovantes->SetDataSource(dmArqFinanceiro->dsLancamentoComp);
    grdComprovantes->AddColumns({{nf::cdsLancamentoComp::Campo::LCPDESCRICAO, QStringLiteral("Descrição"), 400}});
    // A double click on an attachment does the same as the view button.
    connect(grdComprovantes, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { btnVisualizarArquivoClick(); }); });
    lComp->addWidget(grdComprovantes, 1);
    btnNovoComprovante = Botao(tsComprovantes, "btnNovoComprovante", QStringLiteral("Novo Comprovante"), 1,
        &TfrmCadFinLancamento::btnNovoComprovanteClick, CorBotaoNovo());
    btnVisualizarArquivo = Botao(tsComprovantes, "btnVisualizarArquivo", QStringLiteral("Visualizar Arquivo"), 1,
        &TfrmCadFinLancamento::btnVisualizarArquivoClick);
    auto* rodapeComp = new QHBoxLayout;
    rodapeComp->addWidget(btnNovoComprovante);
    rodapeComp->addWidget(btnVisualizarArquivo);
    rodapeComp->addStretch(1);
    lComp->addLayout(rodapeComp);

    auto* lLog = new QVBoxLayout(tsLog);
    grdLog = new qv::ui::TDBGrid(tsLog);
    grdLog->setObjectName(QStringLiteral("grdLog"));
    grdLog->SetDataSource(dmArqFinanceiro->dsTituloLog);
    grdLog->AddColumns({{nf::cdsTituloLog::Campo::LLGDESCRICAOLOG, QStringLiteral("Descrição"), 560},
        {nf::cdsTituloLog::Campo::LLGDATAHORA, QStringLiteral("Data/Hora"), 150}});
    lLog->addWidget(grdLog, 1);

    // A new title has no attachments yet: entering their tab says so.
    connect(pcDetalhes, &qv::ui::TPageControl::OnChange, this, [this] {
        // The disabled grid serves as the mark of a new title: btnIncluirClick disables it and
        // CarregarDadosTitulo enables it again. Enabling it elsewhere would silence this message.
        Protegido([this] {
            if (pcDetalhes->ActivePage() == tsComprovantes && !grdComprovantes->isEnabled())
                MsgInformacao(QStringLiteral("Antes de incluir o comprovante, finalize o cadastro do Título !"));
        });
    });
}

TfrmCadFinLancamento::~TfrmCadFinLancamento() = default;

// True when there is no saved title to act on: the dataset is closed, a row is being inserted, or
// the code is not positive. The closed test comes first, so no field is read from a closed
// dataset. A title with code 15 under edit counts as saved.
bool TfrmCadFinLancamento::tituloNovo() const
{
    const auto t = titulo();
    return !t->Active() || t->State() == qv::data::DataSetState::Insert || t.LANCODIGO()->AsInteger() <= 0;
}

// Face value plus fine, interest and surcharge, less discount and amount paid. With 100.00, a fine
// of 2.00, interest of 1.00, a discount of 5.00 and 40.00 paid, 58.00 is open. The result goes
// below zero when more was paid than was due.
Decimal TfrmCadFinLancamento::ValorEmAberto() const
{
    const auto t = titulo();
    return t.LANVALOR()->AsDecimal() + t.LANVALORMULTA()->AsDecimal() + t.LANVALORJUROS()->AsDecimal()
        + t.LANVALORACRESCIMO()->AsDecimal() - t.LANVALORDESCONTO()->AsDecimal() - t.LANVALORPAGO()->AsDecimal();
}

void TfrmCadFinLancamento::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    qv::finance::CursorPesquisa cursor(Qt::WaitCursor);
    using P = nf::cdsListaCategoria::Param;
    // The lookup lists are reopened on each showing with the session's client code, so the combos
    // offer current rows for that client.
    for (TClientDataSet* l : {dmArqFinanceiro->cdsListaCategoria, dmArqFinanceiro->cdsListaCentroCusto,
             dmArqFinanceiro->cdsListaContaCorrente, dmArqFinanceiro->cdsListaCondPagamento})
        qv::data::Reabre(l, {{P::CLICODIGO, Sessao.CliCodigo}});
    if (qv::data::TemLinhas(cdsLancamentoTitulo)) {
        // The dataset outlives this form and may still hold an unfinished edit. Cancel drops the
        // open edit and CancelUpdates the changes not yet sent, so Refresh below starts with
        // nothing pending; that unsent work is discarded.
        if (cdsLancamentoTitulo->ChangeCount() > 0 || qv::data::Editando(cdsLancamentoTitulo)) {
            cdsLancamentoTitulo->Cancel();
            cdsLancamentoTitulo->CancelUpdates();
        }
        cdsLancamentoTitulo->Refresh();
    }
    pcDadosGerais->SetActivePage(tsCadastro);
}

// Runs the simple search by setting the query's parameters and opening the dataset again. The
// search labelled as a description filters through LANNUMERO.
void TfrmCadFinLancamento::btnPesquisarClick(QObject*)
{
    qv::finance::CursorPesquisa cursor(Qt::WaitCursor);
    const auto t = titulo();
    // Closed before the parameters change, so that Open below runs the query again with the new
    // values.
    t->Close();
    auto p = t.Params();
    const QString texto = edtPesquisa->text().trimmed();
    const bool codigo = cbxTipoPesquisa->currentIndex() == Codigo;
    p.NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    // TP1 goes with LANCODIGO and TP3 with LANNUMERO, and they swap values. Text "150" searched by
    // code sends TP1 = 1, TP3 = 2 and an empty LANNUMERO; searched by description it sends TP1 =
    // 2, LANCODIGO = 0, TP3 = 1 and LANNUMERO = "150".
    p.TP1().SetAsInteger(codigo ? 1 : 2);
    p.LANCODIGO().SetAsInteger(codigo ? TextoComoCodigo(texto) : 0);
    p.TP3().SetAsInteger(codigo ? 2 : 1);
    p.LANNUMERO().SetAsString(codigo ? QString() : texto);
    // Parameters keep their values on the dataset between openings. Writing the fixed ones on each
    // search too stops a value left by another search from taking effect.
    p.TP2().SetAsInteger(2);
    p.TP4().SetAsInteger(2);
    p.TP5().SetAsInteger(nf::dspLancamentoTitulo::TP5::SEMPERIODO);
    p.TP6().SetAsInteger(2);
    p.TP7().SetAsInteger(2);
    p.TP8().SetAsInteger(nf::dspLancamentoTitulo::TP8::AMBOS);
    p.TP9().SetAsInteger(2);
    t->Open();
    pcDadosGerais->SetActivePage(tsCadastro);
}

void TfrmCadFinLancamento::AbrirPesquisaAvancada()
{
    TfrmCadFinLancamentoPesquisaAvancada f(this);
    // The result of the dialog is not looked at: the form goes to the list tab whichever way it
    // was closed.
    f.ShowModal();
    pcDadosGerais->SetActivePage(tsCadastro);
}

// Loads the attachments and the log of one title. The movements are left to AtualizarMovimentos,
// because they are also reread by themselves after a server call.
void TfrmCadFinLancamento::abreDetalhes(int lanCodigo)
{
    using P = nf::cdsLancamentoComp::Param;
    qv::data::Reabre(dmArqFinanceiro->cdsLancamentoComp, {{P::LANCODIGO, lanCodigo}});
    qv::data::Reabre(dmArqFinanceiro->cdsTituloLog, {{nf::cdsTituloLog::Param::LANCODIGO, lanCodigo}});
}

// Clears what belongs to the last title before the base class starts the insert, so the detail
// tabs do not show another title's rows beside the new one.
void TfrmCadFinLancamento::btnIncluirClick(QObject* sender)
{
    {
        qv::finance::CursorPesquisa cursor(Qt::WaitCursor);
        // The code -1 stands for a title not yet saved, in keeping with tituloNovo, which treats
        // any code of 0 or less that way.
        abreDetalhes(-1);
        dmArqFinanceiro->cdsLancamentoMov->Close();
        dmArqFinanceiro->cdsLancamentoCentroCusto->Close();
        grdComprovantes->setEnabled(false);
    }
    TfrmPadraoCadastro::btnIncluirClick(sender);
    // Must follow the base call: it reads the dataset's state, and the fields open for typing only
    // once that state is Insert.
    AtualizaManutencao();
    rgTipoLancamento->setFocus(Qt::OtherFocusReason);
}

void TfrmCadFinLancamento::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    // The base class may return without starting an edit, so the details are loaded only when the
    // dataset is really in edit.
    if (qv::data::Editando(cdsLancamentoTitulo))
        CarregarDadosTitulo();
}

// Brings the detail tabs in line with the current title and undoes the disabled state that
// btnIncluirClick left on the attachments grid.
void TfrmCadFinLancamento::CarregarDadosTitulo()
{
    const int codigo = titulo().LANCODIGO()->AsInteger();
    abreDetalhes(codigo);
    AtualizarMovimentos();
    grdComprovantes->setEnabled(true);
    grdMovimentos->setEnabled(true);
    AtualizaManutencao();
}

void TfrmCadFinLancamento::AtualizarMovimentos()
{
    qv::data::Reabre(dmArqFinanceiro->cdsLancamentoMov,
        {{nf::cdsLancamentoMov::Param::LANCODIGO, titulo().LANCODIGO()->AsInteger()}});
}

// Sets what can be typed from the dataset's state. Type, issue date, value, discount and surcharge
// are open while a title is being inserted and locked afterwards. The cost centre text is rebuilt
// at the same time.
void TfrmCadFinLancamento::AtualizaManutencao()
{
    const bool inserindo = cdsLancamentoTitulo->State() == qv::data::DataSetState::Insert;
    for (const QLatin1String& f : {Lan::LANDATADESPESA, Lan::LANVALOR, Lan::LANVALORDESCONTO, Lan::LANVALORACRESCIMO})
        if (QWidget* w = CamposManutencao().Controle(f))
            w->setEnabled(inserindo);
    rgTipoLancamento->setEnabled(inserindo);
    QStringList centros;
    const nf::cdsLancamentoCentroCusto r(dmArqFinanceiro->cdsLancamentoCentroCusto);
    if (!inserindo && r->Active()) {
        // The loop walks a clone, which has its own position over the same rows, so the shared
        // dataset's current row does not move. Two rows "Obra" and "Sede" give "Obra, Sede"; on an
        // insert, or with the dataset closed, the text is emptied.
        TClientDataSet outras;
        outras.CloneCursor(r, true);
        const nf::cdsLancamentoCentroCusto o(&outras);
        for (outras.First(); !outras.Eof(); outras.Next())
            centros << o.CCUDESCRICAO()->AsString();
    }
    edtCentroCusto->setText(centros.join(QStringLiteral(", ")));
}

// Checks the required fields in a fixed order and stops at the first that fails, so the user sees
// one message at a time with the focus on the control to fix.
bool TfrmCadFinLancamento::ValidaTitulo()
{
    const auto t = titulo();
    // Returns false itself, which lets each check below show its message, move the focus and leave
    // in a single statement.
    auto falha = [](const QString& texto, QWidget* foco) {
        MsgInformacao(texto);
        qv::finance::Foca(foco);
        return false;
    };
    if (t.LANNUMERO()->AsString().trimmed().isEmpty())
        return falha(QStringLiteral("Informe o Número do Título !"), edtLanNumero);
    if (t.LANTIPO()->AsString().trimmed().isEmpty())
        return falha(QStringLiteral("Informe o Tipo do Lançamento !"), rgTipoLancamento);
    if (t.CATCODIGO()->AsInteger() <= 0)
        return falha(QStringLiteral("Informe a Categoria !"), lcbCategoria);
    if (t.CCOCODIGO()->AsInteger() <= 0)
        return falha(QStringLiteral("Informe a Conta Corrente !"), lcbContaCorrente);
    // The focus goes to the search button, because the company's name box is read-only.
    if (t.EMPCODIGO()->AsInteger() <= 0)
        return falha(QStringLiteral("Informe a Empresa !"), btnPesquisarEmpresa);
    // A null value is refused, and so are zero and negative ones: 0.00 fails and 0.01 passes.
    if (t.LANVALOR()->IsNull() || t.LANVALOR()->AsDecimal().signum() <= 0)
        return falha(QStringLiteral("Informe o Valor do Título !"), CamposManutencao().Controle(Lan::LANVALOR));
    return true;
}

void TfrmCadFinLancamento::btnGravarClick(QObject* sender)
{
    NormalizaEdits();
    // Leaving here skips the base class's save, so the row stays in edit with what was typed.
    if (!ValidaTitulo())
        return;
    TfrmPadraoCadastro::btnGravarClick(sender);
}

void TfrmCadFinLancamento::btnPesquisarEmpresaClick()
{
    // The chosen company is written into the title's current row, which needs an insert or edit
    // already under way.
    if (!qv::data::Editando(cdsLancamentoTitulo))
        return;
    TfrmEmpresaProfissionalPesquisa f(this);
    if (f.ShowModal() != qv::ui::mrOk)
        return;
    // The chosen row belongs to the search form's own dataset, so it must be copied before f goes
    // out of scope at the end of this method.
    const catalogo::ArqConsulta::cdsEmpresaProfissional p(f.cdsEmpresaProfissional);
    if (!qv::data::TemLinhas(p))
        return;
    const auto t = titulo();
    // Code, name and origin are written together from the same row; changing one without the
    // others would leave the title describing two companies.
    t.EMPCODIGO()->SetAsInteger(p.EMPCODIGO()->AsInteger());
    t.EMPRAZAOSOCIAL()->SetAsString(p.EMPRAZAOSOCIAL()->AsString());
    t.LANORIGEMCADASTRO()->SetAsInteger(TfrmEmpresaProfissionalPesquisa::Origem(p.TPEEMPRESA()->AsInteger()));
}

void TfrmCadFinLancamento::btnCentroCustoClick()
{
    if (tituloNovo()) {
        MsgInformacao(QStringLiteral("Atenção, conclua o lançamento do título para em seguida ratear o valor nos "
                                     "centros de custo !"));
        return;
    }
    TfrmCadFinLancamentoCentroCusto::LancarCentroCusto();
    // Rebuilds the joined cost centre text, which is not bound to the dataset and would otherwise
    // keep the old names.
    AtualizaManutencao();
}

void TfrmCadFinLancamento::btnAssinaturaClick()
{
    if (qv::data::TemLinhas(cdsLancamentoTitulo))
        MostraAssinatura(titulo().ASSINA()->AsString());
}

// The title's row read again from the server: its paid value, settlement date and
// boleto number change only there.
void TfrmCadFinLancamento::releTitulo()
{
    if (!qv::data::TemLinhas(cdsLancamentoTitulo))
        return;
    // The row can be read again only when no change is pending, so an open edit is posted and sent
    // first, including what the user has typed so far. The edit is reopened at the end, which lets
    // the user carry on.
    const bool editando = qv::data::Editando(cdsLancamentoTitulo);
    if (editando)
        cdsLancamentoTitulo->Post();
    if (cdsLancamentoTitulo->ChangeCount() > 0)
        cdsLancamentoTitulo->ApplyUpdates(0);
    // If the server refused the update, changes are still pending. The reread and the return to
    // edit are then both skipped, and the user's values remain in the dataset.
    if (cdsLancamentoTitulo->ChangeCount() == 0)
        cdsLancamentoTitulo->RefreshRecord();
    if (editando && cdsLancamentoTitulo->ChangeCount() == 0)
        cdsLancamentoTitulo->Edit();
    qv::data::Reabre(
        dmArqFinanceiro->cdsTituloLog, {{nf::cdsTituloLog::Param::LANCODIGO, titulo().LANCODIGO()->AsInteger()}});
}

// Records a movement on the saved title: the dialog proposes values, the server makes the entry,
// and the movements and title are read back. Nothing is written to the local datasets directly.
void TfrmCadFinLancamento::LancarMovimentoTitulo()
{
    if (tituloNovo()) {
        MsgInformacao(QStringLiteral("Atenção, conclua o lançamento do título para em seguida realizar lançamentos !"));
        return;
    }
    const auto t = titulo();
    int tipo = 0;
    int conta = t.CCOCODIGO()->AsInteger();
    int categoria = t.CATCODIGO()->AsInteger();
    const QDateTime hoje(qv::sys::Clock::today(), QTime(0, 0));
    QDateTime baixa = hoje, movimento = hoje;
    // What is still open, not the face value: a partly paid title is settled by
    // its remainder.
    Decimal valor = ValorEmAberto();
    // An overpaid title has a negative open amount, and the dialog is offered zero instead. With
    // 100.00 due and 110.00 paid, -10.00 becomes 0.
    if (valor.signum() < 0)
        valor = Decimal(0, 2);
    bool liquidar = false;
    QString observacao;
    // The variables go in as the proposed values and come back as the user left them, which are
    // the ones sent below. A false result means nothing is sent.
    if (!TfrmFinMovimento::LancarMovimento(tipo, conta, categoria, baixa, movimento, valor, liquidar, observacao))
        return;
    QString retorno;
    bool ok = false;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The dates go in the opposite order here: movimento before baixa, while the dialog takes
        // baixa first. Both are QDateTime, so the compiler would not notice a swap. On failure,
        // retorno holds the text shown to the user.
        ok = proxy.MovimentoFinanceiro(retorno, Sessao.CliCodigo, t.LANCODIGO()->AsInteger(), tipo, conta, categoria,
            GeraAssinatura(QString()), observacao, valor.toDouble(), movimento, baixa, liquidar);
    }
    if (!ok) {
        MsgInformacao(retorno);
        return;
    }
    // Movements first, then the title, whose paid amount and settlement date may have changed with
    // the entry.
    AtualizarMovimentos();
    releTitulo();
}

// Attaches a file in two steps: the file is sent to storage, then a row pointing to it is added to
// the title's attachments. The GUID made for the stored file joins the two.
void TfrmCadFinLancamento::btnNovoComprovanteClick()
{
    if (tituloNovo()) {
        MsgInformacao(QStringLiteral("Atenção, conclua o lançamento do título para em seguida lançar o comprovante !"));
        return;
    }
    const QString caminho = EscolheArquivo()(this);
    if (caminho.isEmpty())
        return;
    qv::finance::CursorPesquisa cursor(Qt::WaitCursor);
    const int codigo = titulo().LANCODIGO()->AsInteger();
    const QString nome = QFileInfo(caminho).fileName();
    TArquivo arquivo;
    arquivo.SetCliCodigo(Sessao.CliCodigo);
    arquivo.SetNucCodigo(Sessao.NucCodigo);
    arquivo.SetTabela(kTabelaArquivos);
    arquivo.SetChave1(codigo);
    arquivo.SetArqDescricao(nome);
    arquivo.SetArqNome(nome);
    arquivo.SetArqDir(caminho);
    arquivo.SetArqWeb(QStringLiteral("N"));
    // Without a stored file no row is added, so a failed upload leaves no attachment entry behind.
    if (!arquivo.Enviar(true, true, QString()))
        return;
    // The storage dataset may be absent or closed, and then there is nothing to bring up to date.
    // Otherwise its pending changes are sent before the refresh.
    if (TClientDataSet* arquivos = ContextoArmazenamentoArquivos(); arquivos && arquivos->Active()) {
        if (arquivos->ChangeCount() > 0)
            arquivos->ApplyUpdates(0);
        arquivos->Refresh();
    }
    const nf::cdsLancamentoComp c(dmArqFinanceiro->cdsLancamentoComp);
    if (!c->Active())
        abreDetalhes(codigo);
    c->Append();
    c.LANCODIGO()->SetAsInteger(codigo);
    c.LCPGUID()->SetAsString(arquivo.Guid());
    // The name is cut to 100 characters here and to 255 for the description, while the file was
    // sent under its full name.
    c.LCPNOMEARQUIVO()->SetAsString(nome.left(100));
    c.LCPDESCRICAO()->SetAsString(nome.left(255));
    const QString extensao = QFileInfo(nome).suffix();
    // The extension is stored with its dot, and the dot counts towards the 10 characters.
    // "nota.pdf" gives ".pdf", "dados.tar.gz" gives ".gz", and a name without an extension gives
    // an empty string.
    c.LCPEXTENCAO()->SetAsString(extensao.isEmpty() ? QString() : (QLatin1Char('.') + extensao).left(10));
    c->Post();
    // ApplyUpdates returns the number of errors. If the row was refused, it is taken out of the
    // grid again, so the list does not show an attachment the server does not have.
    if (c->ApplyUpdates(0) > 0)
        c->CancelUpdates();
    else
        c->Refresh();
}

// Downloads the selected attachment into a temporary folder and opens it with the desktop's
// program for that type, if abrivel accepts the type.
void TfrmCadFinLancamento::btnVisualizarArquivoClick()
{
    const nf::cdsLancamentoComp c(dmArqFinanceiro->cdsLancamentoComp);
    if (!qv::data::TemLinhas(c))
        return;
    const QString guid = c.LCPGUID()->AsString();
    // The name comes from the server: only its last part, without the characters
    // no file name may hold, and each view in a folder of its own.
    QString nome = LimpaNomeArquivo(
        QFileInfo(c.LCPNOMEARQUIVO()->AsString().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName())
                       .trimmed();
    // A name ending in a slash leaves nothing after the last part is taken, and "." and ".." name
    // folders, not files. These cases get a fixed name so that the download has a file to write
    // to.
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        nome = QStringLiteral("comprovante");
    // The braces are removed only for the folder's name. The download below still receives the
    // GUID as it was stored.
    QString chave = guid;
    chave.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const QString pasta
        = QDir(QDir::tempPath()).filePath(QStringLiteral("quilvane-comprovantes/") + LimpaNomeArquivo(chave));
    auto erro
        = [] { MensagemErro(QStringLiteral("Ocorreu um erro ao visualizar o arquivo!"), QStringLiteral("Atenção")); };
    // Copies from an earlier view are deleted first. Otherwise the checks below could find an old
    // file and take it for the one just downloaded.
    QDir(pasta).removeRecursively();
    if (chave.isEmpty() || !BaixarArquivoAWS(guid, pasta, nome, QString(), false, true)) {
        erro();
        return;
    }
    QString destino = QDir(pasta).filePath(nome);
    // The download may have been saved under another name. As the folder was emptied beforehand, a
    // single file in it must be the new one; with none, or more than one, there is no telling
    // which to open, and the error is shown.
    if (!QFileInfo::exists(destino)) {
        const QFileInfoList achados = QDir(pasta).entryInfoList(QDir::Files);
        if (achados.size() != 1) {
            erro();
            return;
        }
        destino = achados.first().filePath();
    }
    // Tested on the file actually found, not on the name in the row, since the two may differ
    // after the search above.
    if (!abrivel(destino)) {
        MsgInformacao(QStringLiteral("O arquivo \"%1\" foi salvo em \"%2\" e não foi aberto: só documentos e imagens "
                                     "são abertos.")
                          .arg(QFileInfo(destino).fileName(), QDir::toNativeSeparators(pasta)));
        return;
    }
    if (!qv::sys::desktop().openDocument(destino))
        erro();
}

// Prints the boleto of a receivable title, creating it on the server first if it has none. Running
// it again on the same title just prints.
void TfrmCadFinLancamento::mnuGerarBoletoClick()
{
    if (!qv::data::TemLinhas(cdsLancamentoTitulo) || tituloNovo()) {
        MensagemErro(QStringLiteral("Não existe título para gerar"), QStringLiteral("Atenção"));
        return;
    }
    const auto t = titulo();
    if (t.LANTIPO()->AsString() != QLatin1String("R")) {
        MensagemErro(
            QStringLiteral("Só é possível gerar boleto para título de recebimento."), QStringLiteral("Atenção"));
        return;
    }
    const int codigo = t.LANCODIGO()->AsInteger();
    // Zero means that no boleto has been generated yet. Any other number skips the server call and
    // goes straight to printing.
    if (t.LANNUMEROBOLETO()->AsInteger() == 0) {
        QString retorno;
        bool ok = false;
        {
            TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            ok = proxy.GerarBoleto(Sessao.CliCodigo, Sessao.NucCodigo, codigo, 0, retorno);
        }
        if (!ok) {
            MensagemErro(QStringLiteral("Não foi possível gerar o boleto\r") + retorno, QStringLiteral("Atenção"));
            return;
        }
        // Brings the new boleto number into the local row, so that the next call finds it and does
        // not generate another.
        releTitulo();
    }
    QString retorno;
    if (!dmArqFinanceiro->GerarCobrancaBancaria(codigo, false, false, QString(), true, retorno))
        MensagemErro(QStringLiteral("Problemas na impressão\r") + retorno, QStringLiteral("Atenção"));
}

// Undoes the settlement of the current title on the server. It asks for a reason first, and giving
// up on that dialog leaves the title as it is.
void TfrmCadFinLancamento::mnuDesfazerLiquidacaoClick()
{
    if (!qv::data::TemLinhas(cdsLancamentoTitulo) || tituloNovo()) {
        MensagemErro(QStringLiteral("Não existe título para desfazer a liquidação."), QStringLiteral("Atenção"));
        return;
    }
    const auto t = titulo();
    // The title counts as settled only if the date is present and valid; a value that is not null
    // but holds no valid date is treated as not settled.
    if (t.LANDATALIQUIDACAO()->IsNull() || !t.LANDATALIQUIDACAO()->AsDateTime().isValid()) {
        MensagemErro(QStringLiteral("Titulo selecionado não está liquidado"), QStringLiteral("Atenção"));
        return;
    }
    QString motivo;
    if (!TfrmMotivoDescricao::Motivo(motivo))
        return;
    QString retorno;
    bool ok = false;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.DesfazerBaixa(
            Sessao.CliCodigo, t.LANCODIGO()->AsInteger(), motivo, Sessao.UsuLogin, GeraAssinatura(QString()), retorno);
    }
    if (!ok) {
        MensagemErro(QStringLiteral("Não foi possível desfazer a liquidação\r") + retorno, QStringLiteral("Atenção"));
        return;
    }
    releTitulo();
    // The command is also reached from the list, where the movements may never have been opened.
    // They are reread only if they are already open.
    if (dmArqFinanceiro->cdsLancamentoMov->Active())
        AtualizarMovimentos();
    MsgInformacao(QStringLiteral("Liquidaçao removida com sucesso!"));
}

void TfrmCadFinLancamento::mnuImprimirReciboClick()
{
    // This check gives the menu a message of its own for an empty list. ImprimirReciboPagamento,
    // which the maintenance tab's button calls directly, repeats the test along with the one for a
    // new title.
    if (!qv::data::TemLinhas(cdsLancamentoTitulo)) {
        MensagemErro(QStringLiteral("Não existe recibo para imprimir"), QStringLiteral("Atenção"));
        return;
    }
    ImprimirReciboPagamento();
}

void TfrmCadFinLancamento::ImprimirReciboPagamento()
{
    if (!qv::data::TemLinhas(cdsLancamentoTitulo) || tituloNovo()) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Exibidos"));
        return;
    }
    // The report module exists only for this call, and the global dmArqRelatorioFast points to it
    // meanwhile.
    auto modulo = std::make_unique<TdmArqRelatorioFast>(this);
    dmArqRelatorioFast = modulo.get();
    // Runs on every way out, including the early return when no report is found, so the global
    // pointer never outlives the module. It is declared after modulo and therefore runs before
    // modulo's own destructor.
    const auto limpa = qScopeGuard([&] {
        modulo.reset();
        dmArqRelatorioFast = nullptr;
    });
    const QString caminho = CarregaRelatorio(QStringLiteral("ReciboPagamento.fr3"), Sessao.NucCodigo);
    if (caminho.isEmpty())
        return;
    modulo->frxReport->loadFromFile(caminho);
    const auto t = titulo();
    // The separators are fixed text, so a blank field leaves its separator in place: without a
    // number, the comma is followed directly by the dash.
    const QString endereco = t.EMPENDTIPO()->AsString() + QLatin1Char(' ') + t.EMPENDERECO()->AsString()
        + QStringLiteral(", ") + t.EMPENDNUMERO()->AsString() + QStringLiteral(" - ") + t.EMPBAIRRO()->AsString()
        + QStringLiteral(" - ") + t.EMPCIDADE()->AsString() + QLatin1Char('/') + t.EMPESTADO()->AsString();
    using qv::report::Report;
    // Report variables are taken as expressions, so each text is quoted to be read as a literal
    // and not evaluated.
    modulo->frxReport->setVariable(QStringLiteral("Usuario"), Report::quoted(Sessao.UsuNome));
    modulo->frxReport->setVariable(QStringLiteral("Endereco"), Report::quoted(endereco));
    // The amount in words comes from the paid value, not the face value: a title of 100.00 with
    // 40.00 paid gives a receipt for forty.
    modulo->frxReport->setVariable(
        QStringLiteral("ValorPorExtenso"), Report::quoted(qv::finance::ValorPorExtenso(t.LANVALORPAGO()->AsDecimal())));
    modulo->ExecutaRelatorio(QStringLiteral("V"));
}

#include "moc_cadfinlancamento.cpp"
