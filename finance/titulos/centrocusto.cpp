/*
 * Splits the current title among cost centres by percentage and edits each share in a second
 * dialog. Both windows work on the same dataset of dmArqFinanceiro, so no row is passed between
 * them: the list puts a row in insert or edit, the row dialog fills that current row, and Rele
 * then reads the split again and refreshes the total. The percentage is what the user's entries
 * end up as; the amount in money is derived from it and the title's LANVALOR. The title must be
 * current and its split already open before LancarCentroCusto, since the list opens only the
 * catalogue of centres.
 */
#include "finance/titulos/centrocusto.h"

#include "core/forms/padraocadastro.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/datamodules/rateio.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace nf = catalogo::ArqFinanceiro;
using Lcc = nf::cdsLancamentoCentroCusto::Campo;
using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// Builds a typed wrapper over the shared dataset at each call, so both dialogs see the same
// current row and the same edit state.
nf::cdsLancamentoCentroCusto rateio()
{
    return nf::cdsLancamentoCentroCusto(dmArqFinanceiro->cdsLancamentoCentroCusto);
}

// The title is whichever row is current in cdsLancamentoTitulo at the moment of the call; its
// LANCODIGO keys the split and its LANVALOR is the 100 % base.
nf::cdsLancamentoTitulo tituloRateado()
{
    return nf::cdsLancamentoTitulo(dmArqFinanceiro->cdsLancamentoTitulo);
}

const Decimal kCem(100, 0);

} // namespace

// --- the split ---------------------------------------------------------------------

TfrmCadFinLancamentoCentroCusto::TfrmCadFinLancamentoCentroCusto(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmCadFinLancamentoCentroCusto"));
    SetCaption(QStringLiteral("Centro de Custo"));
    resize(620, 380);
    auto* lay = new QVBoxLayout(this);
    grdCentroCusto = new qv::ui::TDBGrid(this);
    grdCentroCusto->setObjectName(QStringLiteral("grdCentroCusto"));
    grdCentroCusto->SetDataSource(dmArqFinanceiro->dsLancamentoCentroCusto);
    grdCentroCusto->AddColumns({{Lcc::CCUDESCRICAO, QStringLiteral("Centro de Custo"), 300},
        {Lcc::LCCPERCENTUAL, QStringLiteral("Percentual"), 100}, {Lcc::CalcValor, QStringLiteral("Valor"), 120}});
    lay->addWidget(grdCentroCusto, 1);
    QWidget* pnlBotoes = PainelPadrao(this, "pnlBotoes");
    auto* lb = new QHBoxLayout(pnlBotoes);
    lb->setContentsMargins(0, 4, 0, 0);
    btnNovo = Botao(pnlBotoes, "btnNovo", QStringLiteral("Novo"), 1, &TfrmCadFinLancamentoCentroCusto::btnNovoClick,
        CorBotaoNovo());
    btnEditar = Botao(pnlBotoes, "btnEditar", QStringLiteral("Editar"), 1,
        &TfrmCadFinLancamentoCentroCusto::btnEditarClick, CorBotaoEditar());
    btnExcluir = Botao(pnlBotoes, "btnExcluir", QStringLiteral("Excluir"), 1,
        &TfrmCadFinLancamentoCentroCusto::btnExcluirClick, CorBotaoExcluir());
    auto* rotulo = new QLabel(QStringLiteral("Percentual preenchido:"), pnlBotoes);
    lblTotalPercentual = new QLabel(pnlBotoes);
    lblTotalPercentual->setObjectName(QStringLiteral("lblTotalPercentual"));
    btnSair = Botao(pnlBotoes, "btnSair", QStringLiteral("Sair"), 1, &TfrmCadFinLancamentoCentroCusto::btnSairClick);
    for (QWidget* w :
        {static_cast<QWidget*>(btnNovo), static_cast<QWidget*>(btnEditar), static_cast<QWidget*>(btnExcluir)})
        lb->addWidget(w);
    lb->addStretch(1);
    lb->addWidget(rotulo);
    lb->addWidget(lblTotalPercentual);
    lb->addSpacing(12);
    lb->addWidget(btnSair);
    lay->addWidget(pnlBotoes);
    // A scrolling view gets its mouse events on the viewport, so the double click is watched there
    // and not on the grid itself.
    AoDuploClique(grdCentroCusto->viewport(), [this] { btnEditarClick(); });
}

void TfrmCadFinLancamentoCentroCusto::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    TClientDataSet* centros = dmArqFinanceiro->cdsListaCentroCusto;
    // The centres are read only when the list is closed; an open one is used as it stands, without
    // a new trip to the server.
    if (!centros->Active())
        qv::data::Reabre(centros, {{nf::cdsListaCentroCusto::Param::CLICODIGO, Sessao.CliCodigo}});
    AtualizaTotal();
}

// Sums over a cloned cursor, which has its own position, so the loop does not move the row
// selected in the grid. The total keeps four decimals, the precision podeFechar compares with.
Decimal TfrmCadFinLancamentoCentroCusto::TotalPercentual() const
{
    const auto r = rateio();
    Decimal total(0, 4);
    if (!r->Active())
        return total;
    TClientDataSet outras;
    outras.CloneCursor(r, true);
    const nf::cdsLancamentoCentroCusto o(&outras);
    for (outras.First(); !outras.Eof(); outras.Next())
        total += o.LCCPERCENTUAL()->AsDecimal();
    return total;
}

void TfrmCadFinLancamentoCentroCusto::AtualizaTotal()
{
    lblTotalPercentual->setText(
        TotalPercentual().rescaled(2).toText(QLatin1Char(','), QLatin1Char('.'), false, true) + QStringLiteral(" %"));
}

// The split read again after a row is stored (its key and its centre's name come
// from the server), on the row that was edited.
void TfrmCadFinLancamentoCentroCusto::Rele()
{
    const auto r = rateio();
    // A row still in insert or edit blocks the reopening, which would throw away what was typed;
    // only the total is refreshed then.
    if (r->Active() && !qv::data::Editando(r)) {
        // The centre is noted before the reopening loses the current row. It serves as the search
        // key because a new row still carries LCCCODIGO 0 here, which would match nothing after
        // the reading. An empty split gives 0 and skips the search.
        const int centro = r->IsEmpty() ? 0 : r.CCUCODIGO()->AsInteger();
        qv::data::Reabre(
            r, {{nf::cdsLancamentoCentroCusto::Param::LANCODIGO, tituloRateado().LANCODIGO()->AsInteger()}});
        if (centro > 0)
            r->Locate(Lcc::CCUCODIGO, centro);
    }
    AtualizaTotal();
}

void TfrmCadFinLancamentoCentroCusto::btnNovoClick()
{
    const auto r = rateio();
    if (!r->Active())
        return;
    // Asked before Insert, while the dataset holds only the rows that were already there.
    const bool primeira = r->IsEmpty();
    r->Insert();
    r.LANCODIGO()->SetAsInteger(tituloRateado().LANCODIGO()->AsInteger());
    r.LCCCODIGO()->SetAsInteger(0);
    // Decimal takes the digits and then the scale: 1000000 at scale 4 is 100.0000. Later rows get
    // no percentage here, and Valida refuses them until one above 0 is entered.
    if (primeira)
        r.LCCPERCENTUAL()->SetAsDecimal(Decimal(1000000, 4));
    TfrmCadFinLancamentoCentroCustoManut(this).Executa();
    // Runs whatever way the dialog ended, so the grid and the total also match after a cancelled
    // row.
    Rele();
}

void TfrmCadFinLancamentoCentroCusto::btnEditarClick()
{
    const auto r = rateio();
    if (!qv::data::TemLinhas(r))
        return;
    // The row must be in edit before the dialog opens: its handlers for leaving a box do nothing
    // otherwise.
    r->Edit();
    TfrmCadFinLancamentoCentroCustoManut(this).Executa();
    Rele();
}

void TfrmCadFinLancamentoCentroCusto::btnExcluirClick()
{
    const auto r = rateio();
    if (!qv::data::TemLinhas(r))
        return;
    if (!MsgConfirma(QStringLiteral("Deseja excluir o registro?")))
        return;
    r->Delete();
    // ApplyUpdates(0) tolerates no error and returns how many occurred. If the server refuses the
    // deletion, CancelUpdates drops the pending change and the row comes back to the grid.
    if (r->ApplyUpdates(0) > 0)
        r->CancelUpdates();
    AtualizaTotal();
}

// Closes without asking when the split is closed, empty or sums exactly 100. The comparison is
// exact: three rows of 33.3333 give 99.9999 and bring up the question, while 33.3333, 33.3333 and
// 33.3334 do not.
bool TfrmCadFinLancamentoCentroCusto::podeFechar()
{
    if (TotalPercentual() == kCem || !rateio()->Active() || rateio()->IsEmpty())
        return true;
    return MsgConfirma(QStringLiteral("Os valores lançados não somam 100% do valor do título. É recomendado acertar "
                                      "esses valores antes de fechar a tela, deseja fechar a tela assim mesmo?"));
}

void TfrmCadFinLancamentoCentroCusto::btnSairClick()
{
    if (podeFechar())
        SetModalResult(qv::ui::mrOk);
}

bool TfrmCadFinLancamentoCentroCusto::CanCloseByUser()
{
    return podeFechar() && TfrmPadrao::CanCloseByUser();
}

void TfrmCadFinLancamentoCentroCusto::LancarCentroCusto()
{
    TfrmCadFinLancamentoCentroCusto f(nullptr);
    f.ShowModal();
}

// --- the row -----------------------------------------------------------------------

TfrmCadFinLancamentoCentroCustoManut::TfrmCadFinLancamentoCentroCustoManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqFinanceiro->dsLancamentoCentroCusto, nullptr, Aviso::Erro)
{
    setObjectName(QStringLiteral("frmCadFinLancamentoCentroCustoManut"));
    SetCaption(QStringLiteral("Centro de Custo"));
    resize(520, 200);
    lcbCentroCusto = Campos().Liga<qv::ui::TDBLookupComboBox>("lcbCentroCusto", Lcc::CCUCODIGO.data());
    lcbCentroCusto->SetListSource(dmArqFinanceiro->dsListaCentroCusto);
    lcbCentroCusto->SetKeyField(nf::cdsListaCentroCusto::Campo::CCUCODIGO);
    // Two list fields, the code and the path; index 1 picks the path as the one shown, while
    // CCUCODIGO is what goes into the row.
    lcbCentroCusto->SetListField(QStringLiteral("%1;%2").arg(
        nf::cdsListaCentroCusto::Campo::CCUCODIGO, nf::cdsListaCentroCusto::Campo::CAMINHO));
    lcbCentroCusto->SetListFieldIndex(1);
    // Unlike the percentage, this box is not bound to a field, so FormShow and the two exit
    // handlers below have to fill it.
    edtValor = new qv::ui::TCalcEdit(Panel2);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setRange(0, 999999999999.99);
    edtPercentual = Campos().Liga<qv::ui::TDBCalcEdit>("edtPercentual", Lcc::LCCPERCENTUAL.data());
    edtPercentual->setDecimals(4);
    edtPercentual->setRange(0, 100);
    Campos()
        .Linha(QStringLiteral("Centro de Custo"), lcbCentroCusto, 2)
        .Linha(QStringLiteral("Valor"), edtValor)
        .Linha(QStringLiteral("Percentual"), edtPercentual);
    connect(edtValor, &qv::ui::TCalcEdit::OnExit, this, [this] { Protegido([this] { edtValorExit(); }); });
    // The reverse of edtValorExit: a percentage typed by hand refreshes the amount beside it.
    connect(edtPercentual, &qv::ui::TCalcEdit::OnExit, this, [this] {
        Protegido([this] {
            const auto r = rateio();
            if (qv::data::Editando(r))
                edtValor->setValue(qv::finance::ValorDoRateio(r, tituloRateado().LANVALOR()->AsDecimal()).toDouble());
        });
    });
    EnterGrava(edtPercentual);
}

void TfrmCadFinLancamentoCentroCustoManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    const auto r = rateio();
    edtValor->setValue(r.CalcValor()->AsDecimal().toDouble());
}

// Turns the amount into a percentage, then shows the amount that the rounded percentage yields.
// With a title of 300.00 and 100.00 typed, 100 times 100 over 300 gives 33.3333. If the amount or
// the title's value is not above 0, the percentage stays as it was and the box returns to the
// amount it stands for, undoing a typed 0.
void TfrmCadFinLancamentoCentroCustoManut::edtValorExit()
{
    const auto r = rateio();
    if (!qv::data::Editando(r))
        return;
    const Decimal valor = qv::finance::ValorDe(edtValor);
    const Decimal total = tituloRateado().LANVALOR()->AsDecimal();
    if (valor.signum() > 0 && total.signum() > 0) {
        // Multiplying first, at six decimals, leaves the rounding to four decimals to the
        // division; dividing first would lose digits of the share.
        r.LCCPERCENTUAL()->SetAsDecimal(valor.multiply(kCem, 6, qv::data::RoundingMode::HalfAwayFromZero)
                                            .divide(total, 4, qv::data::RoundingMode::HalfAwayFromZero));
    }
    edtValor->setValue(qv::finance::ValorDoRateio(r, total).toDouble());
}

// Tests the percentage and not the amount, because the percentage is the row's field. A tiny share
// can round away: 0.01 of a title of 100000.00 is 0.00001 %, which becomes 0.0000 and is refused.
bool TfrmCadFinLancamentoCentroCustoManut::Valida()
{
    const auto r = rateio();
    if (lcbCentroCusto->currentText().trimmed().isEmpty() || r.CCUCODIGO()->AsInteger() <= 0)
        return Falha(QStringLiteral("Centro de custo inválido!"), lcbCentroCusto);
    if (r.LCCPERCENTUAL()->AsDecimal().signum() <= 0)
        return Falha(QStringLiteral("Valor inválido!"), edtValor);
    return true;
}

#include "moc_centrocusto.cpp"
