/*
 * Drives two registration forms on one base: each constructor binds the base's search grid and
 * maintenance panel to a dataset of dmArqFinanceiro, and opening the form runs a search at once.
 * Searches reopen the dataset for the session's customer, and saving first moves the typed text
 * into the row so the description can be checked before the base stores it. The payment-condition
 * form also keeps two values mutually exclusive: tsManutencaoShow picks the mode from the row and
 * rbModoClick enables one box and zeroes the other value while the row is being edited. The
 * datasets belong to the data module.
 */
#include "finance/cadastros/simples.h"

#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QRadioButton>

namespace nf = catalogo::ArqFinanceiro;
using qv::data::TClientDataSet;

// --- TfrmCadFinCondPagamento ------------------------------------------------------------

TfrmCadFinCondPagamento::TfrmCadFinCondPagamento(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = nf::cdsCondPagamento::Campo;
    setObjectName(QStringLiteral("frmCadFinCondPagamento"));
    SetCaption(QStringLiteral("Cadastro - Condição de Pagamento"));
    qv::finance::MarcaBotoesCadastro(this, 0);
    cdsCondPagamento = dmArqFinanceiro->cdsCondPagamento;
    dsDados->SetDataSet(cdsCondPagamento);
    cbxTipoPesquisa->SetItems({QStringLiteral("Descrição")});
    cbxTipoPesquisa->SetItemIndex(0);
    cxGridDados->AddColumns({{C::CP_DESCRICAO, QStringLiteral("Descrição"), 320},
        {C::CP_QTDADE, QStringLiteral("Qtd de Dias"), 110}, {C::CP_TODODIA, QStringLiteral("Dia Fixo"), 110}});

    auto& campos = CamposManutencao(2);
    // Both buttons are created on the same parent, where Qt's autoExclusive keeps one checked at a
    // time. Checking one is therefore enough to uncheck the other, and rbModoClick can decide from
    // rbQtdDias alone.
    rbQtdDias = new QRadioButton(QStringLiteral("Qtd de Dias p/ Pagamento"), pnlManutencao);
    rbQtdDias->setObjectName(QStringLiteral("rbQtdDias"));
    rbDiaFixo = new QRadioButton(QStringLiteral("Dia Fixo"), pnlManutencao);
    rbDiaFixo->setObjectName(QStringLiteral("rbDiaFixo"));
    // Ticked before LigaBotao connects the buttons below, so the initial choice cannot run
    // rbModoClick from the constructor.
    rbQtdDias->setChecked(true);
    edtQtdDias = campos.Liga<qv::ui::TDBEdit>("edtCP_QTDADE", C::CP_QTDADE.data());
    edtDiaFixo = campos.Liga<qv::ui::TDBEdit>("edtCP_TODODIA", C::CP_TODODIA.data());
    campos.Campo({C::CP_DESCRICAO, QStringLiteral("Descrição"), 30}, 2)
        .Quebra()
        .Widget(QString(), rbQtdDias)
        .Widget(QString(), edtQtdDias)
        .Quebra()
        .Widget(QString(), rbDiaFixo)
        .Widget(QString(), edtDiaFixo)
        .Quebra()
        .Campo({C::CP_OBSERVACAO, QStringLiteral("Observação"), 0, {}, TipoCampo::Memo}, 2);
    campos.Monta();
    TfrmPadrao::LigaBotao(rbQtdDias, this, &TfrmCadFinCondPagamento::rbModoClick);
    TfrmPadrao::LigaBotao(rbDiaFixo, this, &TfrmCadFinCondPagamento::rbModoClick);
    // The grid may have moved to another row since the tab last showed, so the mode is worked out
    // again on each switch to it.
    connect(pcDadosGerais, &qv::ui::TPageControl::OnChange, this, [this] {
        if (pcDadosGerais->ActivePage() == tsManutencao)
            tsManutencaoShow();
    });
}

void TfrmCadFinCondPagamento::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    btnPesquisarClick(btnPesquisar);
}

void TfrmCadFinCondPagamento::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    using P = nf::cdsCondPagamento::Param;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    // The typed text becomes a prefix pattern: "30" is sent as "30%", and an empty box as "%"
    // alone.
    qv::data::Reabre(cdsCondPagamento,
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::CP_DESCRICAO, edtPesquisa->text() + QLatin1Char('%')}});
}

// The base goes first because the fields can be written only once the row is being inserted. The
// row gets the same customer code that btnPesquisarClick searches by, so a later search can find
// it.
void TfrmCadFinCondPagamento::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    const nf::cdsCondPagamento cp(cdsCondPagamento);
    cp.CP_CODIGO()->SetAsInteger(-1);
    cp.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    tsManutencaoShow();
}

void TfrmCadFinCondPagamento::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    // The tab showed before the edit began: the other value is cleared now.
    tsManutencaoShow();
}

// Picks the mode from the row's values, days first. With CP_QTDADE 30 and CP_TODODIA 0 it is days;
// with 0 and 10 it is the fixed day; with both above 0 days win. When neither is above 0 the
// current choice stays. rbModoClick runs in every case, because the boxes must follow the choice
// even when it did not change.
void TfrmCadFinCondPagamento::tsManutencaoShow()
{
    const nf::cdsCondPagamento cp(cdsCondPagamento);
    if (cdsCondPagamento->Active() && !cdsCondPagamento->IsEmpty()) {
        if (cp.CP_QTDADE()->AsInteger() > 0)
            rbQtdDias->setChecked(true);
        else if (cp.CP_TODODIA()->AsInteger() > 0)
            rbDiaFixo->setChecked(true);
    }
    rbModoClick();
}

void TfrmCadFinCondPagamento::rbModoClick()
{
    const bool dias = rbQtdDias->isChecked();
    edtQtdDias->setEnabled(dias);
    edtDiaFixo->setEnabled(!dias);
    // Outside an edit only the boxes change: looking at a row must not write to it.
    if (!qv::data::Editando(cdsCondPagamento))
        return;
    const nf::cdsCondPagamento cp(cdsCondPagamento);
    qv::data::TField* outro = dias ? cp.CP_TODODIA() : cp.CP_QTDADE();
    if (outro->AsInteger() != 0)
        outro->SetAsInteger(0);
}

// While a row is being edited, the text still in the controls is pushed into the fields first;
// otherwise the check would read the value from before the last typing. An empty or blank
// description returns before the base is called, so the row stays in edit with the focus on the
// field to fill.
void TfrmCadFinCondPagamento::btnGravarClick(QObject* sender)
{
    if (qv::data::Editando(cdsCondPagamento)) {
        NormalizaEdits();
        dsDados->updateData();
        if (nf::cdsCondPagamento(cdsCondPagamento).CP_DESCRICAO()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Informe a Descrição do Pagamento!"));
            qv::finance::Foca(CamposManutencao().Controle(nf::cdsCondPagamento::Campo::CP_DESCRICAO));
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// --- TfrmCadFinTipoMovimento ------------------------------------------------------------

TfrmCadFinTipoMovimento::TfrmCadFinTipoMovimento(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = nf::cdsTipoMovimento::Campo;
    setObjectName(QStringLiteral("frmCadFinTipoMovimento"));
    SetCaption(QStringLiteral("Tipo de Movimento"));
    qv::finance::MarcaBotoesCadastro(this, 0);
    cdsTipoMovimento = dmArqFinanceiro->cdsTipoMovimento;
    dsDados->SetDataSet(cdsTipoMovimento);
    cbxTipoPesquisa->SetItems({QStringLiteral("Descrição")});
    cbxTipoPesquisa->SetItemIndex(0);
    cxGridDados->AddColumns({{C::TMVDESCRICAO, QStringLiteral("Descrição"), 360},
        {C::TMVSINAL, QStringLiteral("Sinal"), 70}, {C::TMVACAOMOV, QStringLiteral("Ação"), 70}});

    auto& campos = CamposManutencao(1);
    // Labels and stored values pair up by position: the first option stores "1", the second "-1".
    rgSinal = campos.Opcoes("rgSinal", QStringLiteral("Sinal"),
        {QStringLiteral("Movimento (+)"), QStringLiteral("Movimento (-)")}, {QStringLiteral("1"), QStringLiteral("-1")},
        C::TMVSINAL.data());
    QStringList acoes, valores;
    // Builds the two lists in step, so that position and code agree: a = 3 puts its label and the
    // value "3" both at index 2.
    for (int a = 1; a <= 7; ++a) {
        acoes << TdmArqFinanceiro::DescricaoAcaoMovimento(a);
        valores << QString::number(a);
    }
    rgAcao = campos.Opcoes("rgAcao", QStringLiteral("Ação"), acoes, valores, C::TMVACAOMOV.data());
    rgAcao->SetColumns(4);
    campos.Campo({C::TMVDESCRICAO, QStringLiteral("Descrição"), 60})
        .Widget(QString(), rgSinal)
        .Widget(QString(), rgAcao)
        .Campo({C::TMVMOVIMENTACAIXA, QStringLiteral("Movimenta Caixa"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    campos.Monta();
}

void TfrmCadFinTipoMovimento::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    btnPesquisarClick(btnPesquisar);
}

void TfrmCadFinTipoMovimento::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    using P = nf::cdsTipoMovimento::Param;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    qv::data::Reabre(cdsTipoMovimento,
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::TMVDESCRICAO, edtPesquisa->text() + QLatin1Char('%')}});
}

// Same order as in the payment-condition form: the controls' text reaches the row before the blank
// check, and a failed check leaves the row in edit.
void TfrmCadFinTipoMovimento::btnGravarClick(QObject* sender)
{
    if (qv::data::Editando(cdsTipoMovimento)) {
        NormalizaEdits();
        dsDados->updateData();
        if (nf::cdsTipoMovimento(cdsTipoMovimento).TMVDESCRICAO()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Informe a Descrição do Movimento!"));
            qv::finance::Foca(CamposManutencao().Controle(nf::cdsTipoMovimento::Campo::TMVDESCRICAO));
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

#include "moc_simples.cpp"
