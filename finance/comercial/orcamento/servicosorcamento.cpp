/*
 * Edits the service lines of a quote revision and the instalments of its one-off services, each in
 * a read-only grid with insert, edit and delete buttons. An insert or edit first copies the loaded
 * rows to a clone dataset, then puts the row into insert or edit and lets a modal dialog finish
 * it. Afterwards the amounts are asked again from dmArqComercial and not added up here. The
 * remaining value is kept in the form's dValorRestante, which the instalment buttons read as their
 * limit, so it has to be refreshed after each change.
 */
#include "finance/comercial/orcamento/servicosorcamento.h"

#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/padraocadastro.h"
#include "core/remote/proxies/TsmComercialClient.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/orcamento/contexto.h"
#include "finance/comercial/orcamento/linhasorcamento.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/formatting.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace ncm = catalogo::ArqComercial;
using CposServOrc = ncm::cdsOrcamentoServico::Campo;
using CposParcOrc = ncm::cdsParcelaOrcamentoServico::Campo;
using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// The mask shared by the amount boxes; its zeros keep one integer digit and two decimals, so an
// amount of zero still shows as a number.
const QString kMoedaOrcamento = QStringLiteral("R$ ###,##0.00");

TClientDataSet* servicosOrcamento()
{
    return dmArqComercial->cdsOrcamentoServico;
}

TClientDataSet* parcelasOrcamento()
{
    return dmArqComercial->cdsParcelaOrcamentoServico;
}

// Builds an amount box that is for display: it cannot be typed in, and ClickFocus leaves it out of
// the Tab order while its text can still be selected and copied. It shows zero until the first
// recalculation writes to it.
qv::ui::TEdit* caixaValorOrcamento(QWidget* pai, const char* nome)
{
    auto* e = new qv::ui::TEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(130);
    e->setText(qv::data::FormatDecimal(kMoedaOrcamento, Decimal(0, 2)));
    return e;
}

} // namespace

// Stacks the services grid, the totals and the instalments from top to bottom. The stretch factors
// 3 and 2 share the spare height between the two grids, and the totals row between them gets none.
TOrcamentoServicos::TOrcamentoServicos(TContextoOrcamento* form, qv::ui::TTabSheet* tsServico)
    : QObject(form->Dono()), form_(form)
{
    TdmArqComercial* com = dmArqComercial;
    auto* lay = new QVBoxLayout(tsServico);

    auto* pgServicos = new QWidget(tsServico);
    pgServicos->setObjectName(QStringLiteral("pgServicos"));
    TAbaLista ls(pgServicos, com->dsOrcamentoServico, "grdServicos", {.somenteLeitura = true, .margem = 0});
    grdServicos = ls.grade;
    grdServicos->AddColumns({{CposServOrc::SERNOMEINTERNO, QStringLiteral("Nome Interno"), 260},
        {CposServOrc::COSQUANTIDADE, QStringLiteral("Quantidade"), 85},
        {CposServOrc::COSVALOR, QStringLiteral("Valor"), 100},
        {CposServOrc::COSDESCONTO, QStringLiteral("Desconto"), 75}, {CposServOrc::Total, QStringLiteral("Total"), 105},
        {CposServOrc::tipoFaturamento, QStringLiteral("Tipo de Cobrança"), 125},
        {CposServOrc::COSDESCCOBRANCA, QStringLiteral("Descrição Cobrança"), 170}});
    btnIncServico = ls.Botao("btnIncServico", QStringLiteral("Novo"), 3001001, this,
        &TOrcamentoServicos::btnIncServicoClick, CorBotaoNovo());
    btnAltServico = ls.Botao("btnAltServico", QStringLiteral("Editar"), 3001001, this,
        &TOrcamentoServicos::btnAltServicoClick, CorBotaoEditar());
    btnExcServico = ls.Botao("btnExcServico", QStringLiteral("Excluir"), 3001001, this,
        &TOrcamentoServicos::btnExcServicoClick, CorBotaoExcluir());
    lay->addWidget(pgServicos, 3);

    // The totals of the lines by billing kind.
    auto* totais = new QWidget(tsServico);
    totais->setObjectName(QStringLiteral("pnlTotais"));
    auto* lt = new QGridLayout(totais);
    lt->setContentsMargins(0, 0, 0, 0);
    edtTotalPerCapta = caixaValorOrcamento(totais, "edtTotalPerCapta");
    edtTotalMensal = caixaValorOrcamento(totais, "edtTotalMensal");
    edtTotalUnica = caixaValorOrcamento(totais, "edtTotalUnica");
    const struct {
        const char* rotulo;
        qv::ui::TEdit* caixa;
    } caixas[] = {{"Valor Total Percapta", edtTotalPerCapta}, {"Valor Total Mensal", edtTotalMensal},
        {"Valor Total Única", edtTotalUnica}};
    // The label goes to row 0 and its box to row 1 of the same column; the counter moves on after
    // the box. After three pairs it is 3, an empty column that takes the spare width and keeps the
    // boxes together on the left.
    int coluna = 0;
    for (const auto& c : caixas) {
        lt->addWidget(new QLabel(QString::fromUtf8(c.rotulo), totais), 0, coluna);
        lt->addWidget(c.caixa, 1, coluna++);
    }
    lt->setColumnStretch(coluna, 1);
    lay->addWidget(totais);

    // The instalments of the one-off services.
    auto* gb = new QGroupBox(QStringLiteral("Parcelas dos Serviços de Parcela Única"), tsServico);
    gb->setObjectName(QStringLiteral("gbParcelas"));
    TAbaLista lp(gb, com->dsParcelaOrcamentoServico, "grdParcelas", {.somenteLeitura = true});
    grdParcelas = lp.grade;
    grdParcelas->AddColumns({{CposParcOrc::OCPPARCELA, QStringLiteral("Parcela"), 80},
        {CposParcOrc::OCPVALOR, QStringLiteral("Valor"), 120},
        {CposParcOrc::OCPFORMAPAGAMENTO, QStringLiteral("Data de Pagamento"), 140}});
    btnIncParcela = lp.Botao("btnIncParcela", QStringLiteral("Novo"), 3001001, this,
        &TOrcamentoServicos::btnIncParcelaClick, CorBotaoNovo());
    btnAltParcela = lp.Botao("btnAltParcela", QStringLiteral("Editar"), 3001001, this,
        &TOrcamentoServicos::btnAltParcelaClick, CorBotaoEditar());
    btnExcParcela = lp.Botao("btnExcParcela", QStringLiteral("Excluir"), 3001001, this,
        &TOrcamentoServicos::btnExcParcelaClick, CorBotaoExcluir());
    edtValorRestante = caixaValorOrcamento(lp.pnlBotoes, "edtValorRestante");
    // Positions 0 and 1 put the label and the box ahead of whatever the button row already holds.
    lp.botoes->insertWidget(0, new QLabel(QStringLiteral("Valor Restante dos Serviços Parcela Única"), lp.pnlBotoes));
    lp.botoes->insertWidget(1, edtValorRestante);
    lay->addWidget(gb, 2);

    // The amounts are read each time the page is shown, and they need a saved quote to be asked
    // for.
    form_->AoMostrar(tsServico, [this] {
        if (form_->TemOrcamento())
            Recalcula();
    });
    // The form tells when the quote may be changed or no longer may, and the six buttons follow.
    form_->AoLiberar(tsServico, [this](bool liberada) { liga(liberada); });
}

TOrcamentoServicos::~TOrcamentoServicos() = default;

// Each button goes through the form's Liga instead of being enabled here, so the form has the last
// word on its state. The grids need no switching because they are read-only.
void TOrcamentoServicos::liga(bool liberada)
{
    for (qv::ui::TcxButton* b :
        {btnIncServico, btnAltServico, btnExcServico, btnIncParcela, btnAltParcela, btnExcParcela})
        form_->Liga(b, liberada);
}

// Builds the query for the current number, year, revision and núcleo before opening, so the rows
// belong to the revision on screen. Does nothing while there is no quote.
void TOrcamentoServicos::ReabreParcelas()
{
    if (!form_->TemOrcamento())
        return;
    dmArqComercial->MontaSQLParcelaOrcamentoServico(
        form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo());
    parcelasOrcamento()->Open();
}

// Asks for the part of the one-off services not yet covered by instalments, then stores it in the
// form and shows it. The stored and the shown value are set together, so the limit used by the
// instalment buttons is the one the user sees.
bool TOrcamentoServicos::RecalculaRestante()
{
    Decimal restante;
    QString retorno;
    bool ok = false;
    {
        // The block ends the busy cursor before an error message can open.
        qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
        ok = dmArqComercial->CalcularValorRestanteServicos(
            form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo(), restante, retorno);
    }
    if (!ok) {
        MensagemErro(retorno, QStringLiteral("Atenção"));
        // Zero is more than a display value here: it makes btnIncParcelaClick refuse new
        // instalments until a later reading succeeds.
        restante = Decimal(0, 2);
    }
    form_->dValorRestante = restante;
    edtValorRestante->setText(qv::data::FormatDecimal(kMoedaOrcamento, restante));
    return ok;
}

// Reads the remaining value first and stops if that fails, so the user gets one error message and
// not two. The three totals then keep the text they had.
void TOrcamentoServicos::Recalcula()
{
    if (!RecalculaRestante())
        return;
    Decimal perCapta(0, 2), mensal(0, 2), unica(0, 2);
    QString retorno;
    if (!dmArqComercial->CalcularTotalMensais(
            form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo(), perCapta, mensal, unica, retorno)) {
        MensagemErro(retorno, QStringLiteral("Atenção"));
        // A failed reading shows zeros, so that totals of an earlier state do not pass for current
        // ones.
        perCapta = mensal = unica = Decimal(0, 2);
    }
    edtTotalPerCapta->setText(qv::data::FormatDecimal(kMoedaOrcamento, perCapta));
    edtTotalMensal->setText(qv::data::FormatDecimal(kMoedaOrcamento, mensal));
    edtTotalUnica->setText(qv::data::FormatDecimal(kMoedaOrcamento, unica));
}

QString TOrcamentoServicos::tipoEmpresa()
{
    // The pre-client's company type as the server names it (administered, walk-in...).
    QString retorno, tipo;
    TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    proxy.RetornaTipoEmpresa(form_->CepCodigo(), form_->NucCodigo(), retorno, tipo);
    return tipo;
}

// --- services ---------------------------------------------------------------------------

void TOrcamentoServicos::btnIncServicoClick()
{
    // This check comes first because everything below is keyed by the quote's number and revision.
    // The texts are, in order, for a missing seller, a missing client and a quote that still has
    // to be saved.
    if (!form_->ConfereInclusao({QStringLiteral("É necessário informar um vendedor para Relacionar um Serviço!"),
            QStringLiteral("É necessário informar um Cliente para Relacionar um Serviço!"),
            QStringLiteral("Para incluir o Serviço é necessário Gravar o Orçamento! Deseja gravar?")}))
        return;
    // Asked before the Append, so that a remote call that raises leaves no half-inserted row
    // behind.
    const QString tipo = tipoEmpresa();
    TClientDataSet* s = servicosOrcamento();
    // The lines may not have been opened yet; the query is then built for this revision first.
    // Lines already open are used as they are.
    if (!s->Active()) {
        dmArqComercial->MontaSQLOrcamentoServico(form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo());
        s->Open();
    }
    // The copy has to come before the Append, so that the clone holds the existing lines without
    // the new blank one.
    TdmArqComercial::CopiaDados(s, dmArqComercial->cdsClone);
    s->Append();
    QString retorno;
    // The 0 is the instalment count, which only the edit passes from the loaded rows. The dialog
    // also returns true after a cancel, so the totals are read again in that case too.
    if (!TfrmOrcamentoServico::ModalServicoOrcamento(
            form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo(), 0, tipo, retorno, form_->Dono())) {
        MsgInformacao(QStringLiteral("Houve um problema ao gravar o Serviço: ") + retorno);
        return;
    }
    Recalcula();
}

void TOrcamentoServicos::btnAltServicoClick()
{
    TClientDataSet* s = servicosOrcamento();
    if (!TAbaLista::TemLinhas(s)) {
        MsgInformacao(QStringLiteral("Não existem registros para editar!"));
        return;
    }
    const QString tipo = tipoEmpresa();
    // Counts the instalments loaded on this page; a dataset that is not open counts as none.
    const int qtdParcelas = parcelasOrcamento()->Active() ? parcelasOrcamento()->RecordCount() : 0;
    TdmArqComercial::CopiaDados(s, dmArqComercial->cdsClone);
    s->Edit();
    QString retorno;
    if (!TfrmOrcamentoServico::ModalServicoOrcamento(form_->Numero(), form_->Ano(), form_->Revisao(),
            form_->NucCodigo(), qtdParcelas, tipo, retorno, form_->Dono())) {
        MsgInformacao(QStringLiteral("Houve um problema ao gravar o Serviço: ") + retorno);
        return;
    }
    Recalcula();
}

void TOrcamentoServicos::btnExcServicoClick()
{
    TAbaLista::ExcluiLinha(servicosOrcamento(), QStringLiteral("Não existem registros para excluir!"),
        QStringLiteral("Deseja excluir o registro?"), servicosOrcamento());
    // Whatever the answer, the totals as the server holds them.
    Recalcula();
}

// --- instalments -----------------------------------------------------------------------

void TOrcamentoServicos::btnIncParcelaClick()
{
    // Compares with the value of the last recalculation, without asking again. If services of
    // 300,00 are fully covered by instalments, 0,00 remains and the insert is refused; with 0,01
    // remaining it goes on.
    if (form_->dValorRestante <= Decimal(0, 2)) {
        MsgInformacao(QStringLiteral("Não é possível incluir parcelas, não existe valor restante para lançamento!"));
        return;
    }
    TClientDataSet* p = parcelasOrcamento();
    if (!p->Active())
        ReabreParcelas();
    // Instalments have a clone of their own, so the copy of the service lines in cdsClone is not
    // overwritten. As with the services, it is filled before the new row exists.
    TdmArqComercial::CopiaDados(p, dmArqComercial->cdsCloneParcelaServico);
    p->Append();
    QString retorno;
    if (!TfrmParcelaOrcamentoServico::ModalParcelaServico(form_->Numero(), form_->Ano(), form_->Revisao(),
            form_->NucCodigo(), form_->dValorRestante, retorno, form_->Dono())) {
        MsgInformacao(QStringLiteral("Houve um erro ao Lançar a Parcela: ") + retorno);
        return;
    }
    // An instalment changes what is left to spread but not the service lines, so the three totals
    // need no new reading.
    RecalculaRestante();
}

void TOrcamentoServicos::btnAltParcelaClick()
{
    TClientDataSet* p = parcelasOrcamento();
    if (!TAbaLista::TemLinhas(p)) {
        MsgInformacao(QStringLiteral("Não existem registros para Editar!"));
        return;
    }
    // The instalment's own value is free again for the dialog.
    const ncm::cdsParcelaOrcamentoServico linha(p);
    // With 100,00 remaining and an instalment of 250,00, the dialog gets 350,00 as its limit.
    // Without the addition, an instalment of a fully spread quote would be measured against zero
    // even if its value stayed the same. A null value adds nothing.
    const Decimal disponivel
        = form_->dValorRestante + (linha.OCPVALOR()->IsNull() ? Decimal(0, 2) : linha.OCPVALOR()->AsDecimal());
    TdmArqComercial::CopiaDados(p, dmArqComercial->cdsCloneParcelaServico);
    p->Edit();
    QString retorno;
    if (!TfrmParcelaOrcamentoServico::ModalParcelaServico(
            form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo(), disponivel, retorno, form_->Dono())) {
        MsgInformacao(QStringLiteral("Houve um erro ao Editar a Parcela: ") + retorno);
        return;
    }
    RecalculaRestante();
}

// Unlike the deletion of a service, a false result ends the method here, and the remaining value
// is left as it was.
void TOrcamentoServicos::btnExcParcelaClick()
{
    if (!TAbaLista::ExcluiLinha(parcelasOrcamento(), QStringLiteral("Não existem registros para Excluir!"),
            QStringLiteral("Deseja excluir o Registro?"), parcelasOrcamento()))
        return;
    RecalculaRestante();
}

#include "moc_servicosorcamento.cpp"
