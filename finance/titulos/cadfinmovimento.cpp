/*
 * Collects the data of one movement for a title in a modal dialog and hands it back to the caller,
 * posting nothing itself. LancarMovimento builds the dialog, loads its lists, fills it from its
 * reference arguments and writes them back only after OK. The OK handler checks the input and
 * decides whether the title is settled, comparing the amount typed with the one offered. The lists
 * and the movement rows are data sets of the shared dmArqFinanceiro, so what the dialog filters
 * there must be released when it closes.
 */
#include "finance/titulos/cadfinmovimento.h"

#include "core/forms/padraocadastro.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/cnab/listas.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nf = catalogo::ArqFinanceiro;
using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// Values of TMVACAOMOV, the action behind a movement type. The code branches on this action and
// not on the type's own code, so several types may share one action.
constexpr int kAcaoBaixa = 2;
constexpr int kAcaoEstorno = 3;

// The time is fixed at midnight, and an invalid date stays an invalid QDateTime.
QDateTime comoDataHora(const QDate& d)
{
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QComboBox* lista(QWidget* pai, const char* nome)
{
    auto* c = new qv::ui::TComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->SetStyleList(true);
    return c;
}

} // namespace

TfrmFinMovimento::TfrmFinMovimento(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFinMovimento"));
    SetCaption(QStringLiteral("Lançar Movimento "));
    resize(560, 430);
    auto* lay = new QVBoxLayout(this);
    QWidget* pnlDados = PainelPadrao(this, "pnlDados");
    lay->addWidget(pnlDados, 1);
    lcbTipoMovimento = lista(pnlDados, "lcbTipoMovimento");
    lcbCategoria = lista(pnlDados, "lcbCategoria");
    lcbContaCorrente = lista(pnlDados, "lcbContaCorrente");
    dteDataMovimento = new qv::ui::TDateEdit(pnlDados);
    dteDataMovimento->setObjectName(QStringLiteral("dteDataMovimento"));
    dteDataBaixa = new qv::ui::TDateEdit(pnlDados);
    dteDataBaixa->setObjectName(QStringLiteral("dteDataBaixa"));
    edtValorPago = new qv::ui::TCalcEdit(pnlDados);
    edtValorPago->setObjectName(QStringLiteral("edtValorPago"));
    // Negative amounts can be typed here; the sign is checked only on OK, because the rule depends
    // on the chosen movement's action.
    edtValorPago->setRange(-999999999999.99, 999999999999.99);
    mmoObservacao = new qv::ui::TMemo(pnlDados);
    mmoObservacao->setObjectName(QStringLiteral("mmoObservacao"));
    mmoObservacao->setMaximumHeight(90);
    chkLiquidarTitulo = new QCheckBox(QStringLiteral("Liquidar Título"), pnlDados);
    chkLiquidarTitulo->setObjectName(QStringLiteral("chkLiquidarTitulo"));
    chkLiquidarTitulo->setChecked(true);

    auto* campos = new TPainelCampos(pnlDados, nullptr, 2);
    campos->Linha(QStringLiteral("Tipo de Movimento"), lcbTipoMovimento, 2)
        .Linha(QStringLiteral("Categoria"), lcbCategoria, 2)
        .Linha(QStringLiteral("Conta Corrente"), lcbContaCorrente, 2)
        .Linha(QStringLiteral("Data Movimento"), dteDataMovimento)
        .Linha(QStringLiteral("Data Baixa"), dteDataBaixa)
        .Linha(QStringLiteral("Valor Pago"), edtValorPago)
        .Linha(QStringLiteral("Observação"), mmoObservacao, 2)
        .Linha(QString(), chkLiquidarTitulo, 2);

    QWidget* pnlBotoes = PainelPadrao(this, "pnlBotoes");
    auto* lb = new QHBoxLayout(pnlBotoes);
    lb->setContentsMargins(0, 4, 0, 0);
    lb->addStretch(1);
    btnOK = Botao(pnlBotoes, "btnOK", QStringLiteral("OK"), 1, &TfrmFinMovimento::btnOKClick, CorBotaoGravar());
    btnCancelar = Botao(pnlBotoes, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmFinMovimento::btnCancelarClick);
    lb->addWidget(btnOK);
    lb->addWidget(btnCancelar);
    lay->addWidget(pnlBotoes);

    connect(lcbTipoMovimento, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this] { TfrmPadrao::Protegido([this] { lcbTipoMovimentoChange(); }); });
}

TfrmFinMovimento::~TfrmFinMovimento() = default;

// Reopens the lists for the session's CliCodigo and then fills the combos from them. The parameter
// name comes from the category list but serves all four data sets, so each must keep that same
// parameter.
void TfrmFinMovimento::carregaListas()
{
    using P = nf::cdsListaCategoria::Param;
    for (TClientDataSet* l : {dmArqFinanceiro->cdsListaCategoria, dmArqFinanceiro->cdsListaCentroCusto,
             dmArqFinanceiro->cdsListaContaCorrente, dmArqFinanceiro->cdsListaTipoMov})
        qv::data::Reabre(l, {{P::CLICODIGO, Sessao.CliCodigo}});
    qv::finance::PreencheLista(lcbTipoMovimento, dmArqFinanceiro->cdsListaTipoMov,
        nf::cdsListaTipoMov::Campo::TMVCODIGO, nf::cdsListaTipoMov::Campo::TMVDESCRICAO);
    qv::finance::PreencheLista(lcbCategoria, dmArqFinanceiro->cdsListaCategoria,
        nf::cdsListaCategoria::Campo::CATCODIGO, nf::cdsListaCategoria::Campo::CAMINHO);
    qv::finance::PreencheLista(lcbContaCorrente, dmArqFinanceiro->cdsListaContaCorrente,
        nf::cdsListaContaCorrente::Campo::CCOCODIGO, nf::cdsListaContaCorrente::Campo::CCODESCRICAO);
}

void TfrmFinMovimento::FormShow(QObject* sender)
{
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    TfrmPadrao::FormShow(sender);
    // The lists as the caller's values need them: read before the values are shown.
    if (lcbTipoMovimento->count() == 0)
        carregaListas();
    // The title's settlements only, while the dialog is open.
    TClientDataSet* mov = dmArqFinanceiro->cdsLancamentoMov;
    // Gives a filter of the form TMVACAOMOV=2, so other movements are hidden from whatever shows
    // this data set while the dialog is open.
    mov->SetFilter(QStringLiteral("%1=%2").arg(nf::cdsLancamentoMov::Campo::TMVACAOMOV).arg(kAcaoBaixa));
    mov->SetFiltered(true);
    bLiquidar = false;
    // Called directly so that the check box matches the initial choice even if the combo never
    // signals a change.
    lcbTipoMovimentoChange();
}

// The movement data set outlives the dialog; left filtered, it would go on hiding rows of other
// actions from its next user.
void TfrmFinMovimento::FormClose(QObject* sender)
{
    TfrmPadrao::FormClose(sender);
    dmArqFinanceiro->cdsListaTipoMov->SetFiltered(false);
    dmArqFinanceiro->cdsLancamentoMov->SetFiltered(false);
}

int TfrmFinMovimento::TipoMovimento() const
{
    return qv::finance::CodigoEscolhido(lcbTipoMovimento);
}

// Looks up the action of the chosen type in the loaded list. With no type chosen or the list
// closed it gives 0, which matches neither constant: the check box is hidden, and OK still demands
// a positive amount.
int TfrmFinMovimento::AcaoMovimento() const
{
    const int tipo = TipoMovimento();
    TClientDataSet* l = dmArqFinanceiro->cdsListaTipoMov;
    if (tipo <= 0 || !l->Active())
        return 0;
    return l->Lookup(nf::cdsListaTipoMov::Campo::TMVCODIGO, tipo, nf::cdsListaTipoMov::Campo::TMVACAOMOV).toInt();
}

// Only visibility changes; the box keeps its tick while hidden. That does no harm because
// btnOKClick reads it only for a settlement.
void TfrmFinMovimento::lcbTipoMovimentoChange()
{
    if (dmArqFinanceiro->cdsListaTipoMov->Active())
        chkLiquidarTitulo->setVisible(AcaoMovimento() == kAcaoBaixa);
}

// Each failed check or refused question returns without setting a modal result, so the dialog
// stays open with what was typed.
void TfrmFinMovimento::btnOKClick()
{
    if (TipoMovimento() <= 0) {
        MsgInformacao(QStringLiteral("Informe o Movimento!"));
        qv::finance::Foca(lcbTipoMovimento);
        return;
    }
    if (!dteDataMovimento->Date().isValid()) {
        MsgInformacao(QStringLiteral("Informe a Data de Movimento!"));
        qv::finance::Foca(dteDataMovimento);
        return;
    }
    if (!dteDataBaixa->Date().isValid()) {
        MsgInformacao(QStringLiteral("Informe a Data de Baixa!"));
        qv::finance::Foca(dteDataBaixa);
        return;
    }
    const int acao = AcaoMovimento();
    const Decimal valor = qv::finance::ValorDe(edtValorPago);
    // A reversal (action 3) may go through with zero or a negative amount; every other action
    // needs more than zero.
    if (valor.signum() <= 0 && acao != kAcaoEstorno) {
        MsgInformacao(QStringLiteral("Informe Valor do Movimento!"));
        qv::finance::Foca(edtValorPago);
        return;
    }
    // Reset on every attempt, since an earlier OK may have set it to true before the user refused
    // the question.
    bLiquidar = false;
    if (acao == kAcaoBaixa) {
        bLiquidar = true;
        // With 100.00 offered, 120.00 asks and settles, 100.00 settles without asking, and 80.00
        // settles after a question if the box is ticked or leaves the title open if not. The
        // difference is only announced here: the caller receives the amount typed, 120.00 or
        // 80.00.
        if (valor > dValorPagar) {
            if (!MsgConfirma(QStringLiteral("O valor pago é maior que o valor do título. O Titulo será liquidado e a "
                                            "diferença será lançaca como juros. \rConfirma a operação?")))
                return;
        } else if (valor < dValorPagar) {
            if (!chkLiquidarTitulo->isChecked())
                bLiquidar = false; // a partial payment: the title stays open
            else if (!MsgConfirma(QStringLiteral("O valor pago é menor que o valor do título. O Titulo será liquidado "
                                                 "e a diferença será lançaca como desconto. \rConfirma a operação?")))
                return;
        }
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmFinMovimento::btnCancelarClick()
{
    SetModalResult(qv::ui::mrCancel);
}

// The reference arguments carry the initial values in and the answers out. After a cancel it
// returns false and leaves them all untouched.
bool TfrmFinMovimento::LancarMovimento(int& pTipoMovimento, int& pCCOCodigo, int& pCATCodigo, QDateTime& pDataBaixa,
    QDateTime& pDataMovimento, Decimal& pValorBaixa, bool& pLiquidarTitulo, QString& pObservacao)
{
    TfrmFinMovimento f(nullptr);
    // The lists must be filled before the codes are selected below. FormShow then finds the type
    // combo filled and does not reload, which would put these selections at risk.
    f.carregaListas();
    qv::finance::EscolheCodigo(f.lcbContaCorrente, pCCOCodigo);
    qv::finance::EscolheCodigo(f.lcbCategoria, pCATCodigo);
    f.dteDataBaixa->SetDate(pDataBaixa.isValid() ? pDataBaixa.date() : QDate());
    f.dteDataMovimento->SetDate(pDataMovimento.isValid() ? pDataMovimento.date() : QDate());
    f.edtValorPago->setValue(pValorBaixa.toDouble());
    // Keeps the exact decimal offered, as the editor above receives only a double; btnOKClick
    // measures the typed amount against this one.
    f.dValorPagar = pValorBaixa;
    if (f.ShowModal() != qv::ui::mrOk)
        return false;
    pTipoMovimento = f.TipoMovimento();
    pCCOCodigo = qv::finance::CodigoEscolhido(f.lcbContaCorrente);
    pCATCodigo = qv::finance::CodigoEscolhido(f.lcbCategoria);
    pDataBaixa = comoDataHora(f.dteDataBaixa->Date());
    pDataMovimento = comoDataHora(f.dteDataMovimento->Date());
    pValorBaixa = qv::finance::ValorDe(f.edtValorPago);
    // Takes the decision made on OK, not the check box, which may be hidden or still ticked for a
    // movement that settles nothing.
    pLiquidarTitulo = f.bLiquidar;
    pObservacao = f.mmoObservacao->toPlainText();
    return true;
}

#include "moc_cadfinmovimento.cpp"
