/*
 * Shows the actions recorded for the current quote and lets the user edit the pending one or
 * launch the next. The quote's keys, its edit mode and the enabling of controls come from the
 * TContextoOrcamento passed in, while the rows live in the shared cdsAcoesOrcamento, whose current
 * record drives the memo and the buttons. Launching runs in a fixed order: the quote is checked
 * and if need be saved, its remaining value calculated, the dialog run, the quote refreshed and
 * possibly filed, and last the history read again and the screen told.
 */
#include "finance/comercial/orcamento/acoesorcamento.h"

#include "core/forms/padrao.h"
#include "core/forms/padraocadastro.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/acoes/acoesagendadas.h"
#include "finance/comercial/acoes/editahistorico.h"
#include "finance/comercial/acoes/encerraracoes.h"
#include "finance/comercial/acoes/fechamento.h"
#include "finance/comercial/orcamento/contexto.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ncm = catalogo::ArqComercial;
using CposHistOrc = ncm::cdsAcoesOrcamento::Campo;
using qv::data::TClientDataSet;

namespace {

TClientDataSet* historicoOrcamento()
{
    return dmArqComercial->cdsAcoesOrcamento;
}

// A date counts as set when it is a real day (an empty date does not).
bool dataAcaoPreenchida(const QVariant& v)
{
    // 30 December 1899 is day zero of Delphi-style dates, so a stored 0 counts as not set; 31
    // December 1899 is the first day that passes.
    return !v.isNull() && v.isValid() && v.toDateTime().isValid() && v.toDateTime().date() > QDate(1899, 12, 30);
}

// Looks at the current history row only. With no rows it answers false, which lets the first
// action of a quote through in btnLancarAcaoClick().
bool acaoRealizada()
{
    return qv::data::TemLinhas(historicoOrcamento())
        && dataAcaoPreenchida(qv::data::ValorAtual(historicoOrcamento(), CposHistOrc::COHDTREALIZACAO));
}

QLabel* legendaAcoesOrcamento(const QString& texto, const QColor& cor, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(cor.name()));
    return l;
}

} // namespace

TOrcamentoAcoes::TOrcamentoAcoes(TContextoOrcamento* form, qv::ui::TTabSheet* tsAcoes)
    : QObject(form->Dono()), form_(form)
{
    auto* lay = new QVBoxLayout(tsAcoes);
    lay->addWidget(new QLabel(QStringLiteral("Histórico de Ações"), tsAcoes));
    grdAcoes = new qv::ui::TDBGrid(tsAcoes);
    grdAcoes->setObjectName(QStringLiteral("grdAcoes"));
    grdAcoes->SetDataSource(dmArqComercial->dsAcoesOrcamento);
    grdAcoes->AddColumns({{CposHistOrc::CEADESCRICAO, QStringLiteral("Descrição da Ação"), 230},
        {CposHistOrc::CEAPCFECHAMENTO, QStringLiteral("% de Fechamento"), 110},
        {CposHistOrc::USUNOME, QStringLiteral("Usuário de Inclusão"), 170},
        {CposHistOrc::COHDTINCLUSAO, QStringLiteral("Data de Inclusão"), 140},
        {CposHistOrc::COHDTAGENDAMENTO, QStringLiteral("Data de Agendamento"), 140},
        {CposHistOrc::COHDTREALIZACAO, QStringLiteral("Data de Realização"), 130},
        {CposHistOrc::COHHORAREALIZACAO, QStringLiteral("Hora de Realização"), 125}});
    // Realised actions in green, pending ones in orange, the focused cell in black.
    grdAcoes->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int linha, int coluna, QColor&, QColor& texto) {
        const QModelIndex atual = g->currentIndex();
        if (g->hasFocus() && atual.isValid() && atual.row() == linha && atual.column() == coluna) {
            texto = QColor(Qt::black);
            return;
        }
        // The date is taken from the row being drawn, not from the dataset's current record, so
        // each row gets its own colour.
        texto = dataAcaoPreenchida(g->Valor(linha, CposHistOrc::COHDTREALIZACAO)) ? TfrmAcoesAgendadas::CorRealizada()
                                                                                  : TfrmAcoesAgendadas::CorPendente();
    };
    TfrmPadrao::LigaSinal(grdAcoes, &qv::ui::TDBGrid::OnCellClick, this, &TOrcamentoAcoes::grdAcoesCellClick);
    lay->addWidget(grdAcoes, 2);
    lay->addWidget(new QLabel(QStringLiteral("Observações"), tsAcoes));
    mmoObservacaoAcao = new qv::ui::TDBMemo(tsAcoes);
    mmoObservacaoAcao->setObjectName(QStringLiteral("mmoObservacaoAcao"));
    mmoObservacaoAcao->SetDataSource(dmArqComercial->dsAcoesOrcamento);
    mmoObservacaoAcao->SetDataField(CposHistOrc::COHOBSERVACAO);
    mmoObservacaoAcao->SetReadOnly(true);
    lay->addWidget(mmoObservacaoAcao, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(
        legendaAcoesOrcamento(QStringLiteral("Ações Pendentes"), TfrmAcoesAgendadas::CorPendente(), tsAcoes));
    botoes->addSpacing(16);
    botoes->addWidget(
        legendaAcoesOrcamento(QStringLiteral("Ações Realizadas"), TfrmAcoesAgendadas::CorRealizada(), tsAcoes));
    botoes->addStretch(1);
    btnLancarAcao = TfrmPadrao::BotaoPadrao(
        tsAcoes, "btnLancarAcao", QStringLiteral("Lançar Nova Ação"), 3001001, CorBotaoNovo());
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnLancarAcao), this, &TOrcamentoAcoes::btnLancarAcaoClick);
    btnAltAcao = TfrmPadrao::BotaoPadrao(tsAcoes, "btnAltAcao", QStringLiteral("Editar"), 3001001, CorBotaoEditar());
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnAltAcao), this, &TOrcamentoAcoes::btnAltAcaoClick);
    botoes->addWidget(btnLancarAcao);
    botoes->addWidget(btnAltAcao);
    lay->addLayout(botoes);

    // Registered last because AoLiberar() calls liga() at once, when the memo and both buttons
    // must exist. It also runs liga() whenever the tab is shown, which sets the buttons by the
    // edit mode again after a cell click has changed them.
    form_->AoMostrar(tsAcoes, [this] { Reabre(); });
    form_->AoLiberar(tsAcoes, [this](bool liberada) { liga(liberada); });
}

TOrcamentoAcoes::~TOrcamentoAcoes() = default;

void TOrcamentoAcoes::liga(bool liberada)
{
    form_->Liga(mmoObservacaoAcao, liberada);
    form_->Liga(btnLancarAcao, liberada);
    form_->Liga(btnAltAcao, liberada);
}

// The history is keyed by number, núcleo and year; the revision is not passed, unlike in the
// calculation of the remaining value.
void TOrcamentoAcoes::Reabre()
{
    if (!form_->TemOrcamento())
        return;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    dmArqComercial->MontaSQLOrcamentoHistorico(form_->Numero(), form_->NucCodigo(), form_->Ano());
    historicoOrcamento()->Open();
}

// Narrows the buttons to the row clicked. While the quote is only viewed it returns early, since
// enabling them for a pending row would undo the lock.
void TOrcamentoAcoes::grdAcoesCellClick()
{
    if (form_->Visualizando())
        return;
    // A realised action is history: nothing to launch from it nor to edit.
    const bool pendente = !acaoRealizada();
    form_->Liga(btnLancarAcao, pendente);
    form_->Liga(btnAltAcao, pendente);
}

void TOrcamentoAcoes::btnAltAcaoClick()
{
    if (!qv::data::TemLinhas(historicoOrcamento())) {
        MsgInformacao(QStringLiteral("Não existem Ações para Editar!"));
        return;
    }
    // Tested here as well because the buttons are adjusted on a cell click, and the current row
    // can be a realised one without such a click.
    if (acaoRealizada()) {
        MsgInformacao(QStringLiteral("Não é possível editar Ações Realizadas!"));
        return;
    }
    QString retorno;
    if (!TfrmEditaHistoricoModal::EditarHistorico(retorno, form_->Dono()))
        MsgInformacao(retorno);
}

void TOrcamentoAcoes::btnLancarAcaoClick()
{
    if (!form_->ConfereInclusao({QStringLiteral("É necessário informar um vendedor para Lançar uma Ação!"),
            QStringLiteral("É necessário informar um Cliente para Lançar uma Ação!"),
            QStringLiteral("Para incluir a Ação é necessário Gravar o Orçamento! Deseja gravar?")}))
        return;
    // acaoRealizada() and the test for a first action both read these rows, so the history has to
    // be open by now.
    if (!historicoOrcamento()->Active())
        Reabre();
    if (acaoRealizada()) {
        MsgInformacao(QStringLiteral("Não existem Ações pendentes para lançar novas Ações!"));
        return;
    }
    // Copied before the dialog runs: the refresh afterwards cancels the quote's edit and reads its
    // record again, while the filing must use the keys and the seller of the launch.
    const int numero = form_->Numero();
    const int ano = form_->Ano();
    const int revisao = form_->Revisao();
    const int nucleo = form_->NucCodigo();
    const int vendedor = form_->Vendedor();
    qv::data::Decimal restante;
    QString retorno;
    bool calculou = false;
    {
        // The block ends the busy cursor before a message or the dialog appears.
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        calculou = dmArqComercial->CalcularValorRestanteServicos(numero, ano, revisao, nucleo, restante, retorno);
    }
    if (!calculou) {
        form_->dValorRestante = qv::data::Decimal(0, 2);
        MensagemErro(retorno, QStringLiteral("Atenção"));
        return;
    }
    form_->dValorRestante = restante;
    const bool primeira = !qv::data::TemLinhas(historicoOrcamento());
    // An empty history passes code 0 and primeira true; otherwise the current row's COHCODIGO
    // names the pending action being closed.
    const int pendente = primeira ? 0 : ncm::cdsAcoesOrcamento(historicoOrcamento()).COHCODIGO()->AsInteger();
    QString nucleos;
    retorno.clear();
    bool gravada = false;
    const bool ok = TfrmEncerrarAcoes::IncluirEncerrarAcoes(pendente, numero, ano, nucleo, form_->CepCodigo(), primeira,
        form_->RazaoSocial(), restante.toDouble(), nucleos, retorno, &gravada, form_->Dono());
    if (!ok) {
        MensagemErro(retorno, QStringLiteral("Atenção"));
    } else if (gravada) {
        // The closing percentage is the server's, so the quote is refreshed before it is compared:
        // at 90 nothing is filed, at 100 the quote goes to the núcleos returned by the dialog.
        // When the dialog succeeds with gravada still false, both branches are skipped.
        form_->RefrescaOrcamento();
        const ncm::cdsOrcamento o(dmArqComercial->cdsOrcamento);
        if (o.CDOPCFECHAMENTO()->AsInteger() >= 100)
            qv::finance::ArquivaOrcamentoFechado(numero, nucleo, revisao, ano, vendedor, nucleos);
    }
    // The history comes first because Reabre() takes its keys from the current quote, and
    // DepoisDaAcao() may leave this tab and run the search again.
    Reabre();
    form_->DepoisDaAcao();
}

#include "moc_acoesorcamento.cpp"
