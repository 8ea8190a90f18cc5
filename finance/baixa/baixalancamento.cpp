/*
 * Lets the user settle financial titles by hand. A search by bearer, account and period fills one
 * client dataset on the shared finance data module, and the grid shows that same dataset with a
 * tick column. Settling collects the codes of the ticked rows first, then takes the titles one by
 * one through the movement dialog and the server call, and runs the search again at the end so the
 * paid amounts on screen are current. Opening the form closes that dataset, so a search has to run
 * before there is anything to settle.
 */
#include "finance/baixa/baixalancamento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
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
#include "finance/pesquisas/empresaprofissionalpesquisa.h"
#include "finance/titulos/cadfinmovimento.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace nf = catalogo::ArqFinanceiro;
namespace nc = catalogo::ArqConsulta;
using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// The search parameters and the movement dialog take a QDateTime while the form works with whole
// days, so each day is passed as its 00:00.
QDateTime meiaNoiteBaixa(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

// The comparison is exact: an empty type or a lowercase "p" falls into the green branch.
QColor TfrmFinBaixaLancamento::CorValor(const QString& tipo)
{
    return tipo == QLatin1String("P") ? QColor(Qt::red) : QColor(0x00, 0x80, 0x00);
}

TfrmFinBaixaLancamento::TfrmFinBaixaLancamento(QWidget* parent) : TfrmPadrao(parent)
{
    using C = nf::cdsFinBaixaLancamento::Campo;
    setObjectName(QStringLiteral("frmFinBaixaLancamento"));
    SetCaption(QStringLiteral("Financeiro - Baixa de Títulos"));
    SetTag(7004001);
    resize(1000, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    auto* filtros = new QGridLayout;
    auto* conta = new qv::ui::TComboBox(this);
    conta->setObjectName(QStringLiteral("lcbContaCorrente"));
    conta->SetStyleList(true);
    // Kept through the plain QComboBox pointer of the header; SetStyleList is called before this,
    // while the concrete type is still at hand.
    lcbContaCorrente = conta;
    edtPortador = TfrmDlgRelatorio::EditEscolha(this, "edtPortador");
    // btnPesquisarClick reads the bearer from this tag and not from the text, so 0 makes the first
    // search cover all bearers.
    qv::ui::SetTag(edtPortador, 0);
    btnPesqPortador = TfrmDlgRelatorio::BotaoPesquisa(this, "btnPesqPortador", QStringLiteral("Pesquisar portador"));
    LigaBotao(ComoBotao(btnPesqPortador), this, &TfrmFinBaixaLancamento::btnPesqPortadorClick);
    dtpInicial = new qv::ui::TDateEdit(this);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpFinal = new qv::ui::TDateEdit(this);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1,
        &TfrmFinBaixaLancamento::btnPesquisarClick, QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(new QLabel(QStringLiteral("Conta Corrente"), this), 0, 0);
    filtros->addWidget(lcbContaCorrente, 0, 1, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Portador"), this), 1, 0);
    auto* linhaPortador = new QHBoxLayout;
    linhaPortador->addWidget(btnPesqPortador);
    linhaPortador->addWidget(edtPortador, 1);
    filtros->addLayout(linhaPortador, 1, 1, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Periodo"), this), 2, 0);
    filtros->addWidget(dtpInicial, 2, 1);
    filtros->addWidget(new QLabel(QStringLiteral("a"), this), 2, 2);
    filtros->addWidget(dtpFinal, 2, 3);
    filtros->addWidget(btnPesquisar, 2, 4);
    filtros->setColumnStretch(3, 1);
    raiz->addLayout(filtros);

    grdBaixa = new qv::ui::TDBGrid(this);
    grdBaixa->setObjectName(QStringLiteral("grdBaixa"));
    grdBaixa->AddCheckColumn(QString(C::SELECIONADO), QStringLiteral(" "));
    grdBaixa->AddColumns({{QString(C::LANDATADESPESA), QStringLiteral("Data"), 90},
        {QString(C::CCODESCRICAO), QStringLiteral("Conta Corrente"), 170},
        {QString(C::LANNUMERO), QStringLiteral("Número"), 110},
        {QString(C::EMPRAZAOSOCIAL), QStringLiteral("Razão Social"), 300},
        {QString(C::LANVALOR), QStringLiteral("Valor"), 100},
        {QString(C::LANVALORPAGO), QStringLiteral("Valor Pago"), 100}});
    // Column numbers count the tick column as 0: Data is 1, Conta Corrente 2, Número 3, Razão
    // Social 4 and Valor 5. Adding or moving a column before Valor means changing this number, or
    // the colour lands on another column.
    colunaValor_ = 5;
    // LANTIPO is read from the row being painted and needs no column of its own. Only the text
    // colour is changed; the background parameter is left as it came.
    grdBaixa->OnCustomDrawCell = [this](qv::ui::TDBGrid* g, int row, int coluna, QColor&, QColor& texto) {
        if (coluna == colunaValor_)
            texto = CorValor(g->Valor(row, QString(nf::cdsFinBaixaLancamento::Campo::LANTIPO)).toString());
    };
    raiz->addWidget(grdBaixa, 1);

    auto* botoes = new QHBoxLayout;
    btnBaixarLancamentos = Botao(this, "btnBaixarLancamentos", QStringLiteral("Baixar Lançamentos"), 1,
        &TfrmFinBaixaLancamento::btnBaixarLancamentosClick, QColor(0x00, 0x60, 0x00));
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmFinBaixaLancamento::btnImprimirClick,
        QColor(0x00, 0x00, 0x80));
    btnSair = Botao(
        this, "btnSair", QStringLiteral("Sair"), 1, &TfrmFinBaixaLancamento::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    botoes->addWidget(btnBaixarLancamentos);
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
}

TfrmFinBaixaLancamento::~TfrmFinBaixaLancamento() = default;

// The order matters in two places: the title list is closed before the grid is attached, so rows
// of an earlier use don't show up, and the account list is reopened for the session's client
// before the combo is filled from it.
void TfrmFinBaixaLancamento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const QDate hoje = qv::sys::Clock::today();
    dtpInicial->SetDate(hoje.addDays(-7));
    dtpFinal->SetDate(hoje);
    dmArqFinanceiro->cdsFinBaixaLancamento->Close();
    qv::data::Reabre(
        dmArqFinanceiro->cdsListaContaCorrente, {{nf::cdsListaContaCorrente::Param::CLICODIGO, Sessao.CliCodigo}});
    qv::finance::PreencheLista(lcbContaCorrente, dmArqFinanceiro->cdsListaContaCorrente,
        nf::cdsListaContaCorrente::Campo::CCOCODIGO, nf::cdsListaContaCorrente::Campo::CCODESCRICAO);
    grdBaixa->SetDataSource(dmArqFinanceiro->dsFinBaixaLancamento);
}

void TfrmFinBaixaLancamento::btnPesqPortadorClick()
{
    // The dialog has to outlive exec(), because the chosen row is read from its dataset
    // afterwards. Cancelling, or accepting without rows, leaves the previous bearer in place.
    auto pesquisa = std::make_unique<TfrmEmpresaProfissionalPesquisa>(this);
    if (pesquisa->exec() != QDialog::Accepted)
        return;
    TClientDataSet* ds = pesquisa->cdsEmpresaProfissional;
    if (!ds || !qv::data::TemLinhas(ds))
        return;
    const nc::cdsEmpresaProfissional p(ds);
    edtPortador->setText(p.EMPRAZAOSOCIAL()->AsString());
    // Text and tag change together: the text is for display and the tag is what the search sends.
    qv::ui::SetTag(edtPortador, p.EMPCODIGO()->AsInteger());
}

void TfrmFinBaixaLancamento::btnPesquisarClick()
{
    using P = nf::cdsFinBaixaLancamento::Param;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    const int portador = qv::ui::Tag(edtPortador);
    const int conta = qv::finance::CodigoEscolhido(lcbContaCorrente);
    // TP1 and TP2 tell the query whether the code beside them counts: 1 with a chosen code, 2
    // without one. Bearer 37 and no account, for example, send TP1 = 1 with 37 and TP2 = 2.
    qv::data::Reabre(dmArqFinanceiro->cdsFinBaixaLancamento,
        {{P::TP1, portador >= 1 ? 1 : 2}, {P::EMPCODIGO, portador}, {P::TP2, conta > 0 ? 1 : 2}, {P::CCOCODIGO, conta},
            {P::DATAINICIAL, meiaNoiteBaixa(dtpInicial->Date())}, {P::DATAFINAL, meiaNoiteBaixa(dtpFinal->Date())}});
    // Applied after every reopening, to the two amount fields of the dataset just loaded.
    qv::finance::FormatoValor(dmArqFinanceiro->cdsFinBaixaLancamento,
        {nf::cdsFinBaixaLancamento::Campo::LANVALOR, nf::cdsFinBaixaLancamento::Campo::LANVALORPAGO});
}

void TfrmFinBaixaLancamento::btnBaixarLancamentosClick()
{
    TClientDataSet* ds = dmArqFinanceiro->cdsFinBaixaLancamento;
    if (!ds->Active())
        return;
    const nf::cdsFinBaixaLancamento t(ds);
    // Only codes are kept, so the loop further down doesn't depend on the filter or on the cursor
    // position left by this pass.
    QList<int> selecionados;
    {
        ds->DisableControls();
        // Runs when the block ends, also through an exception. The filter must be gone before the
        // Locate calls below, and controls left disabled would freeze the grid.
        const auto fim = qScopeGuard([ds] {
            ds->SetFiltered(false);
            ds->SetFilter(QString());
            ds->EnableControls();
        });
        ds->SetFilter(QStringLiteral("SELECIONADO = 'S'"));
        ds->SetFiltered(true);
        for (ds->First(); !ds->Eof(); ds->Next())
            selecionados.append(t.LANCODIGO()->AsInteger());
    }
    if (selecionados.isEmpty())
        return;
    // The list is read again however the run ends.
    const auto pesquisa = qScopeGuard([this] { btnPesquisarClick(); });
    QStringList falhas;
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    const QDate hoje = qv::sys::Clock::today();
    for (int codigo : selecionados) {
        // The field object t reads the current record, so every value below depends on this Locate
        // having succeeded; a code no longer in the list is skipped.
        if (!ds->Locate(QString(nf::cdsFinBaixaLancamento::Campo::LANCODIGO), codigo))
            continue;
        // These are the dialog's starting values, and what stands in them after it returns goes to
        // the server. The type starts at 0 so that a type left unset can be told apart.
        int tipo = 0;
        int conta = t.CCOCODIGO()->AsInteger();
        int categoria = t.CATCODIGO()->AsInteger();
        QDateTime dataBaixa = meiaNoiteBaixa(hoje), dataMovimento = meiaNoiteBaixa(hoje);
        // The open amount: a title of 500,00 with 120,00 already paid is offered at 380,00.
        Decimal valor = t.LANVALOR()->AsDecimal() - t.LANVALORPAGO()->AsDecimal();
        bool liquidar = true;
        QString observacao;
        const QString numero = t.LANNUMERO()->AsString();
        // A false result skips this title only; the loop goes on with the next one.
        if (!TfrmFinMovimento::LancarMovimento(
                tipo, conta, categoria, dataBaixa, dataMovimento, valor, liquidar, observacao))
            continue;
        // Unlike a skipped title, a missing type ends the whole run. Settlements already posted
        // for earlier titles stay, and the guard above still reloads the list.
        if (tipo == 0) {
            MsgInformacao(QStringLiteral("Tipo do movimento de baixa não foi definido"));
            return;
        }
        QString retorno;
        // The movement date goes before the settlement date here, the reverse of the
        // LancarMovimento call. Both are QDateTime, so the compiler won't notice a swap. On
        // failure, retorno holds the text shown for this title.
        if (proxy.MovimentoFinanceiro(retorno, Sessao.CliCodigo, codigo, tipo, conta, categoria,
                GeraAssinatura(QString()), observacao, valor.toDouble(), dataMovimento, dataBaixa, liquidar)) {
            // Logged only after the posting succeeded, with the amount that left the dialog and
            // not the open amount offered to it.
            proxy.GerarLogTitulo(codigo,
                QStringLiteral("Baixa manual do título - Valor: ")
                    + valor.rescaled(2).toText(QLatin1Char(','), QChar(), false, false) + QStringLiteral(" - ")
                    + Sessao.UsuLogin,
                GeraAssinatura(QString()));
        } else {
            falhas << QStringLiteral("Título: ") + numero + QStringLiteral(" | ") + retorno;
        }
    }
    // Shown before the list is reloaded, since the guard fires only when the method returns.
    if (!falhas.isEmpty())
        MsgInformacao(QStringLiteral("Não foi possível realizar todas as baixas\n") + falhas.join(QLatin1Char('\n')));
}

void TfrmFinBaixaLancamento::btnImprimirClick()
{
    // Built from the date fields as they stand at the moment of the click, start and end joined by
    // " a ".
    const QString periodo
        = TfrmDlgRelatorio::Data(dtpInicial->Date()) + QStringLiteral(" a ") + TfrmDlgRelatorio::Data(dtpFinal->Date());
    TfrmDlgRelatorio::Visualiza({QStringLiteral("ExtratoFinanceiro.fr3"),
        {{QStringLiteral("Periodo"), periodo}, {QStringLiteral("Usuario"), Sessao.UsuNome}}, {}});
}
