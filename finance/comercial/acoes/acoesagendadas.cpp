/*
 * Drives a two-page window over a seller's scheduled sales actions: a search lists them, and a
 * second page shows the action history of the selected quote. Both pages display datasets owned by
 * the shared data module, so each handler works on whatever row is current there and tests for
 * rows before reading one. A search prepares the query from the filter and opens the dataset;
 * editing and closing an action end by running it again so the grid shows the stored state.
 * Closing an action can also file the quote, once it has been read back and found closed with
 * success.
 */
#include "finance/comercial/acoes/acoesagendadas.h"

#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/acoes/editahistorico.h"
#include "finance/comercial/acoes/encerraracoes.h"
#include "finance/comercial/acoes/fechamento.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/decimal.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ncm = catalogo::ArqComercial;
using CposAgenda = ncm::cdsAcoesAgendadas::Campo;
using CposHistAgenda = ncm::cdsAcoesOrcamento::Campo;
using qv::data::TClientDataSet;

namespace {

TClientDataSet* agendaVendedores()
{
    return dmArqComercial->cdsAcoesAgendadas;
}

TClientDataSet* historicoAgenda()
{
    return dmArqComercial->cdsAcoesOrcamento;
}

// The colour enters the style sheet as "#rrggbb" text, the form QColor::name() returns, so any
// transparency in it is lost. The label belongs to its parent widget.
QLabel* legendaAgenda(const QString& texto, const QColor& cor, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(cor.name()));
    return l;
}

} // namespace

// Builds the widgets and binds the grids and the memo to the data module's sources, but runs no
// query. The seller list and the default date are filled in FormShow, so they are renewed at each
// showing.
TfrmAcoesAgendadas::TfrmAcoesAgendadas(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAcoesAgendadas"));
    SetCaption(QStringLiteral("Agenda dos Vendedores"));
    resize(1100, 620);
    SetTag(1);
    auto* lay = new QVBoxLayout(this);

    // The filter.
    auto* filtro = PainelPadrao(this, "pnlFiltro");
    auto* lf = new QHBoxLayout(filtro);
    lf->setContentsMargins(0, 0, 0, 0);
    cbxVendedor = new qv::ui::TComboBox(filtro);
    cbxVendedor->setObjectName(QStringLiteral("cbxVendedor"));
    cbxVendedor->SetStyleList(true);
    cbxVendedor->setMinimumWidth(280);
    dteAteData = new qv::ui::TDateEdit(filtro);
    dteAteData->setObjectName(QStringLiteral("dteAteData"));
    btnPesquisar
        = Botao(filtro, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmAcoesAgendadas::btnPesquisarClick);
    lf->addWidget(new QLabel(QStringLiteral("Vendedor"), filtro));
    lf->addWidget(cbxVendedor);
    lf->addSpacing(12);
    lf->addWidget(new QLabel(QStringLiteral("Até a Data:"), filtro));
    lf->addWidget(dteAteData);
    lf->addWidget(btnPesquisar);
    lf->addStretch(1);
    lay->addWidget(filtro);

    // Two pages without visible tabs.
    pcAgenda = new qv::ui::TPageControl(this);
    pcAgenda->setObjectName(QStringLiteral("pcAgenda"));
    tsAcoes = new qv::ui::TcxTabSheet(pcAgenda, QStringLiteral("Ações"));
    tsAcoes->setObjectName(QStringLiteral("tsAcoes"));
    tsHistorico = new qv::ui::TcxTabSheet(pcAgenda, QStringLiteral("Histórico"));
    tsHistorico->setObjectName(QStringLiteral("tsHistorico"));
    // With the tab bar hidden the user cannot switch pages directly. The history page is reached
    // through btnVerHistoricoClick, which loads the data first, so it does not appear with another
    // quote's rows.
    pcAgenda->TabBar()->hide();
    lay->addWidget(pcAgenda, 1);

    auto* la = new QVBoxLayout(tsAcoes);
    grdAcoes = new qv::ui::TDBGrid(tsAcoes);
    grdAcoes->setObjectName(QStringLiteral("grdAcoes"));
    grdAcoes->SetDataSource(dmArqComercial->dsAcoesAgendadas);
    grdAcoes->AddColumns({{CposAgenda::CDONUMERO, QStringLiteral("Nº Orçamento"), 95},
        {CposAgenda::CDOREVISAO, QStringLiteral("Revisão"), 65},
        {CposAgenda::CEPRAZAOSOCIAL, QStringLiteral("Razão Social"), 230},
        {CposAgenda::CEADESCRICAO, QStringLiteral("Ação"), 170},
        {CposAgenda::COHDTAGENDAMENTO, QStringLiteral("Data de Agendamento"), 140},
        {CposAgenda::CEAPCFECHAMENTO, QStringLiteral("% de Fechamento"), 110},
        {CposAgenda::USUNOME, QStringLiteral("Vendedor"), 170},
        {CposAgenda::CEPREPRESENTANTEJURIDICO, QStringLiteral("Representante Jurídico"), 170},
        {CposAgenda::CEPEMAIL, QStringLiteral("E-Mail"), 190},
        {CposAgenda::CEPTELEFONE, QStringLiteral("Telefone"), 90}});
    la->addWidget(grdAcoes, 1);
    auto* ba = new QHBoxLayout;
    btnLancarAcao = Botao(tsAcoes, "btnLancarAcao", QStringLiteral("Lançar Nova Ação"), 1,
        &TfrmAcoesAgendadas::btnLancarAcaoClick, CorBotaoNovo());
    btnAltAcao = Botao(tsAcoes, "btnAltAcao", QStringLiteral("Editar"), 3001001, &TfrmAcoesAgendadas::btnAltAcaoClick,
        CorBotaoEditar());
    btnVerHistorico = Botao(
        tsAcoes, "btnVerHistorico", QStringLiteral("Ver Histórico"), 1, &TfrmAcoesAgendadas::btnVerHistoricoClick);
    ba->addWidget(btnLancarAcao);
    ba->addWidget(btnAltAcao);
    ba->addWidget(btnVerHistorico);
    ba->addStretch(1);
    la->addLayout(ba);

    auto* lh = new QVBoxLayout(tsHistorico);
    grdHistorico = new qv::ui::TDBGrid(tsHistorico);
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    grdHistorico->SetDataSource(dmArqComercial->dsAcoesOrcamento);
    grdHistorico->AddColumns({{CposHistAgenda::CEADESCRICAO, QStringLiteral("Descrição"), 220},
        {CposHistAgenda::CEAPCFECHAMENTO, QStringLiteral("% de Fechamento"), 110},
        {CposHistAgenda::USUNOME, QStringLiteral("Usuário de Inclusão"), 180},
        {CposHistAgenda::COHDTINCLUSAO, QStringLiteral("Data de Inclusão "), 120},
        {CposHistAgenda::COHDTAGENDAMENTO, QStringLiteral("Data de Agendamento"), 140},
        {CposHistAgenda::COHDTREALIZACAO, QStringLiteral("Data de Realização"), 140},
        {CposHistAgenda::COHHORAREALIZACAO, QStringLiteral("Hora de Realização"), 120}});
    // Realised actions in green, pending ones in orange.
    grdHistorico->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int linha, int, QColor&, QColor& texto) {
        // The colour depends on the row alone, so every cell of a row gets the same one. A missing
        // value counts as pending, whether the variant is null or invalid.
        const QVariant realizada = g->Valor(linha, CposHistAgenda::COHDTREALIZACAO);
        texto = realizada.isNull() || !realizada.isValid() ? CorPendente() : CorRealizada();
    };
    lh->addWidget(grdHistorico, 2);
    lh->addWidget(new QLabel(QStringLiteral("Observações"), tsHistorico));
    mmoObservacoes = new qv::ui::TDBMemo(tsHistorico);
    mmoObservacoes->setObjectName(QStringLiteral("mmoObservacoes"));
    mmoObservacoes->SetDataSource(dmArqComercial->dsAcoesOrcamento);
    // The memo shares the history grid's data source, so it shows the note of the row selected
    // there.
    mmoObservacoes->SetDataField(CposHistAgenda::COHOBSERVACAO);
    mmoObservacoes->SetReadOnly(true);
    lh->addWidget(mmoObservacoes, 1);
    auto* bh = new QHBoxLayout;
    bh->addWidget(legendaAgenda(QStringLiteral("Ações Pendentes"), CorPendente(), tsHistorico));
    bh->addSpacing(16);
    bh->addWidget(legendaAgenda(QStringLiteral("Ações Realizadas"), CorRealizada(), tsHistorico));
    bh->addStretch(1);
    btnLancarAcaoHist = Botao(tsHistorico, "btnLancarAcaoHist", QStringLiteral("Lançar Nova Ação"), 1,
        &TfrmAcoesAgendadas::btnLancarAcaoHistClick, CorBotaoNovo());
    btnVoltar = Botao(tsHistorico, "btnVoltar", QStringLiteral("Voltar"), 1, &TfrmAcoesAgendadas::btnVoltarClick);
    bh->addWidget(btnLancarAcaoHist);
    bh->addWidget(btnVoltar);
    lh->addLayout(bh);
    pcAgenda->SetActivePage(tsAcoes);
}

TfrmAcoesAgendadas::~TfrmAcoesAgendadas() = default;

// Turns the position in the combo into a user code through vendedores_, which must keep the same
// order as the combo's items. Gives 0 when nothing is chosen or the position is outside the list;
// callers treat 0 as no seller.
int TfrmAcoesAgendadas::VendedorEscolhido() const
{
    const int i = cbxVendedor->ItemIndex();
    return i >= 0 && i < vendedores_.size() ? vendedores_[i] : 0;
}

void TfrmAcoesAgendadas::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    pcAgenda->SetActivePage(tsAcoes);
    dteAteData->SetDate(qv::sys::Clock::today());
    // The sellers of the núcleo, the session user chosen when he is one.
    TClientDataSet* v = dmArqComercial->cdsPesqVendedor;
    v->Close();
    v->Open();
    const ncm::cdsPesqVendedor pv(v);
    QStringList nomes;
    // The form can be shown more than once. Without this, old codes would stay in front of the new
    // ones and positions would no longer match the names.
    vendedores_.clear();
    for (v->First(); !v->Eof(); v->Next()) {
        nomes << pv.USUNOME()->AsString();
        vendedores_ << pv.USUCODIGO()->AsInteger();
    }
    v->First();
    cbxVendedor->SetItems(nomes);
    // indexOf gives -1 when the session user is not among the sellers. VendedorEscolhido then
    // returns 0, and btnPesquisarClick asks for a choice instead of searching.
    cbxVendedor->SetItemIndex(int(vendedores_.indexOf(Sessao.UsuCodigo)));
}

// Reads the filter as it stands now, not as it was at the previous search, so a refresh after an
// edit follows a seller or date changed in the meantime. It does not check the seller itself;
// btnPesquisarClick does that.
void TfrmAcoesAgendadas::pesquisa()
{
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    // "Até a Data:" takes in the whole day; blank: up to now.
    const QDate ate = dteAteData->Date();
    // For 10 March the limit is 10 March 23:59:59.999. A plain date would mean midnight at its
    // start and leave out actions scheduled later that day.
    const QDateTime maximo = ate.isValid() ? QDateTime(ate, QTime(23, 59, 59, 999)) : qv::sys::Clock::now();
    dmArqComercial->MontaSQLAcoesAgendadas(maximo, VendedorEscolhido(), Sessao.NucCodigo);
    agendaVendedores()->Open();
}

void TfrmAcoesAgendadas::btnPesquisarClick()
{
    if (VendedorEscolhido() <= 0) {
        MsgInformacao(QStringLiteral("Selecione um vendedor para pesquisar as Ações!"));
        qv::finance::Foca(cbxVendedor);
        return;
    }
    pesquisa();
}

// Loads the history of the quote on the current agenda row, so callers must first make sure the
// agenda has rows. The year is held as text and converted to a number: "07" becomes 7, and text
// that is not a number becomes 0.
void TfrmAcoesAgendadas::carregaHistorico()
{
    const ncm::cdsAcoesAgendadas a(agendaVendedores());
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    dmArqComercial->MontaSQLOrcamentoHistorico(
        a.CDONUMERO()->AsInteger(), Sessao.NucCodigo, a.CDOANO()->AsString().toInt());
    historicoAgenda()->Open();
}

void TfrmAcoesAgendadas::btnVerHistoricoClick()
{
    if (!qv::data::TemLinhas(agendaVendedores()))
        return;
    carregaHistorico();
    pcAgenda->SetActivePage(tsHistorico);
}

void TfrmAcoesAgendadas::btnVoltarClick()
{
    pcAgenda->SetActivePage(tsAcoes);
}

// Checks the action twice: first on the agenda row already in memory, then on the history just
// read, since the row may have been realised after the search. The agenda is refreshed after the
// edit whether or not it succeeded.
void TfrmAcoesAgendadas::btnAltAcaoClick()
{
    if (!qv::data::TemLinhas(agendaVendedores())) {
        MsgInformacao(QStringLiteral("Não existem Ações para Editar!"));
        return;
    }
    const ncm::cdsAcoesAgendadas a(agendaVendedores());
    if (!a.COHDTREALIZACAO()->IsNull()) {
        MsgInformacao(QStringLiteral("Não é possível editar Ações Realizadas!"));
        return;
    }
    carregaHistorico();
    // The newest row is the pending one, unless it was realised since the agenda was read.
    const ncm::cdsAcoesOrcamento h(historicoAgenda());
    // The test below reads the current row, so the cursor has to be on the first one.
    historicoAgenda()->First();
    if (historicoAgenda()->IsEmpty() || !h.COHDTREALIZACAO()->IsNull()) {
        MsgInformacao(QStringLiteral("Não é possível editar Ações Realizadas!"));
        pesquisa();
        return;
    }
    QString retorno;
    if (!TfrmEditaHistoricoModal::EditarHistorico(retorno, this))
        MsgInformacao(retorno);
    pesquisa();
}

// Closes the current agenda row's action in steps: work out the quote's remaining value, open the
// closing dialog, read the quote back, file it if it closed with success, and refresh the agenda.
// Both launch buttons use it and check for rows beforehand. If the value cannot be calculated it
// stops there, without dialog or refresh.
void TfrmAcoesAgendadas::EncerrarAcaoAgendada()
{
    const ncm::cdsAcoesAgendadas a(agendaVendedores());
    // The quote's key and seller are copied now because they are needed again after the dialog,
    // when the shared dataset may no longer stand on this row.
    const int numero = a.CDONUMERO()->AsInteger();
    const int ano = a.CDOANO()->AsString().toInt();
    const int revisao = a.CDOREVISAO()->AsInteger();
    const int vendedor = a.USUVENDCODIGO()->AsInteger();
    // The row's own núcleo, used to read the quote back and to file it. The calculation and the
    // dialog take the session's núcleo instead.
    const int nucleoLinha = a.NUCCODIGO()->AsInteger();
    qv::data::Decimal restante;
    QString retorno;
    bool calculou = false;
    {
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        calculou
            = dmArqComercial->CalcularValorRestanteServicos(numero, ano, revisao, Sessao.NucCodigo, restante, retorno);
    }
    if (!calculou) {
        MensagemErro(retorno, QStringLiteral("Atenção"));
        return;
    }
    QString nucleos;
    // Emptied so that text left by the calculation cannot be shown as the dialog's error.
    retorno.clear();
    bool gravada = false;
    // Two results come back: ok tells whether it ended without error, gravada whether something
    // was stored. With ok true and gravada false there is no message and no filing, just the
    // refresh.
    const bool ok = TfrmEncerrarAcoes::IncluirEncerrarAcoes(a.COHCODIGO()->AsInteger(), numero, ano, Sessao.NucCodigo,
        a.CEPCODIGO()->AsInteger(), false, a.CEPRAZAOSOCIAL()->AsString(), restante.toDouble(), nucleos, retorno,
        &gravada, this);
    if (!ok) {
        MensagemErro(retorno, QStringLiteral("Atenção"));
    } else if (gravada) {
        // The quote as the server left it: filed and its seller attached when it closed with success.
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        dmArqComercial->MontaSQLOrcamento(numero, nucleoLinha, ano, revisao, QString(), QString(), QString());
        dmArqComercial->cdsOrcamento->Open();
        const ncm::cdsOrcamento o(dmArqComercial->cdsOrcamento);
        // All three conditions are needed. A quote at 100 with nucleos filled is filed; one at 90,
        // or at 100 with nucleos empty, is not. Testing for an empty dataset first avoids reading
        // the percentage without a row.
        const bool sucesso = !o->IsEmpty() && o.CDOPCFECHAMENTO()->AsInteger() >= 100 && !nucleos.isEmpty();
        if (sucesso)
            qv::finance::ArquivaOrcamentoFechado(numero, nucleoLinha, revisao, ano, vendedor, nucleos);
    }
    pesquisa();
}

void TfrmAcoesAgendadas::btnLancarAcaoClick()
{
    if (!qv::data::TemLinhas(agendaVendedores())) {
        MsgInformacao(QStringLiteral("Não existem Ações pendentes para lançar novas Ações!"));
        return;
    }
    EncerrarAcaoAgendada();
}

// Same closing as btnLancarAcaoClick, started from the history page. It then reloads the history
// and returns to the agenda page, whatever the outcome of the closing.
void TfrmAcoesAgendadas::btnLancarAcaoHistClick()
{
    if (!qv::data::TemLinhas(agendaVendedores())) {
        MsgInformacao(QStringLiteral("Não existem Ações pendentes para lançar novas Ações!"));
        return;
    }
    const ncm::cdsAcoesAgendadas a(agendaVendedores());
    // Number and year are kept because EncerrarAcaoAgendada may search the agenda again. The
    // current row could then be another quote, or none, so carregaHistorico, which reads that row,
    // would not do for the reload below.
    const int numero = a.CDONUMERO()->AsInteger();
    const int ano = a.CDOANO()->AsString().toInt();
    EncerrarAcaoAgendada();
    dmArqComercial->MontaSQLOrcamentoHistorico(numero, Sessao.NucCodigo, ano);
    historicoAgenda()->Open();
    pcAgenda->SetActivePage(tsAcoes);
}

#include "moc_acoesagendadas.cpp"
