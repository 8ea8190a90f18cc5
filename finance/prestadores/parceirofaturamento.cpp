/*
 * Lists what a partner is owed per company over a period, shows a summary of it and turns the
 * current row into a payable. The partner list depends on the contract type; a search remembers
 * its partner in parceiroPesquisado_ and loads the list through atualizaLista. PrepararRelatorio
 * feeds both the preview and the report attached to a payable. GerarLancamentos reads the items
 * again, compares their sum with the row's total and only then sends. The datasets belong to the
 * query module, so their open state and current row are shared by all these methods.
 */
#include "finance/prestadores/parceirofaturamento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "finance/comum/previa.h"
#include "finance/lancamento/faturamentoexporta.h"
#include "finance/prestadores/anexo.h"
#include "finance/prestadores/preparacaoprestador.h"
#include "finance/prestadores/relproffaturamento.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/formatting.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace nc = catalogo::ArqConsulta;

using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

using CLista = nc::cdsParceiroFaturamento::Campo;

const QString kAtencaoParceiro = QStringLiteral("Atenção");

// Gives 0 for a missing field, a field without an open dataset or a value that is no number, such
// as a null sum, so a report without rows still gets a total.
double agregadoParceiro(qv::data::TField* f)
{
    if (!f || !f->DataSet() || !f->DataSet()->Active())
        return 0;
    bool ok = false;
    const double v = f->Value().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

TfrmParceiroFaturamento::TfrmParceiroFaturamento(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmParceiroFaturamento"));
    setWindowTitle(QStringLiteral("Faturamento - Parceiros"));
    resize(960, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    auto* filtros = new QGridLayout;
    rgTipoContrato = new qv::ui::TRadioGroup(QStringLiteral("Tipo"), this);
    rgTipoContrato->setObjectName(QStringLiteral("rgTipoContrato"));
    rgTipoContrato->SetItems({QStringLiteral("Contratada"), QStringLiteral("Contratante")});
    rgTipoContrato->SetColumns(2);
    // The choice is made before OnClick is connected, so rgTipoContratoClick cannot run from here
    // while cbxParceiro has yet to be created.
    rgTipoContrato->SetItemIndex(0);
    connect(
        rgTipoContrato, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([this] { rgTipoContratoClick(); }); });
    filtros->addWidget(rgTipoContrato, 0, 0, 2, 1);
    cbxParceiro = new qv::ui::TDBLookupComboBox(this);
    cbxParceiro->setObjectName(QStringLiteral("cbxParceiro"));
    // The same key field serves both partner lists: rgTipoContratoClick switches the source and
    // the listed fields but leaves the key alone.
    cbxParceiro->SetKeyField(QString(nc::cdsParceiro::Campo::PROCODIGO));
    connect(cbxParceiro, &qv::ui::TDBLookupComboBox::OnChange, this,
        [this] { Protegido([this] { cbxParceiroChange(); }); });
    filtros->addWidget(new QLabel(QStringLiteral("Parceiro"), this), 0, 1);
    filtros->addWidget(cbxParceiro, 0, 2, 1, 4);
    dtpInicial = new qv::ui::TDateEdit(this);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpFinal = new qv::ui::TDateEdit(this);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    filtros->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 1, 1);
    filtros->addWidget(dtpInicial, 1, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Data Final"), this), 1, 3);
    filtros->addWidget(dtpFinal, 1, 4);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 3001001,
        &TfrmParceiroFaturamento::btnPesquisarClick, QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(btnPesquisar, 1, 5);
    filtros->setColumnStretch(4, 1);
    raiz->addLayout(filtros);
    chkAprovado = new qv::ui::TCheckBox(QStringLiteral("Exibir apenas exames Aprovados"), this);
    chkAprovado->setObjectName(QStringLiteral("chkAprovado"));
    raiz->addWidget(chkAprovado);

    grdParceiro = new qv::ui::TDBGrid(this);
    grdParceiro->setObjectName(QStringLiteral("grdParceiro"));
    grdParceiro->AddColumns({{QString(CLista::EMPCNPJ), QStringLiteral("CNPJ"), 130},
        {QString(CLista::EMPRAZAOSOCIAL), QStringLiteral("Razão Social"), 300},
        {QString(CLista::EMPFANTASIA), QStringLiteral("Fantasia"), 200},
        {QString(CLista::TOTALEXAME), QStringLiteral("$ Total"), 100}});
    // The invoice code is not shown, but the draw handler below reads it to tell billed rows:
    // above 0 the row takes the billed colour, otherwise it keeps the grid's own.
    qv::ui::TGridColumn fatura;
    fatura.FieldName = QString(CLista::FATCODIGO);
    fatura.Visible = false;
    grdParceiro->AddColumn(fatura);
    grdParceiro->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        if (g->Valor(row, QString(CLista::FATCODIGO)).toInt() > 0) {
            fundo = qv::finance::CorFaturado();
            texto = Qt::black;
        }
    };
    raiz->addWidget(grdParceiro, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(qv::finance::LegendaFaturado(this));
    botoes->addStretch();
    btnVisResumo = Botao(this, "btnVisResumo", QStringLiteral("Visualizar Resumo"), 1,
        &TfrmParceiroFaturamento::btnVisResumoClick, QColor(0x00, 0x00, 0x80));
    btnOpeGerarFaturamento = BotaoPadrao(
        this, "btnOpeGerarFaturamento", QStringLiteral("Gerar Faturamento"), 3003005, QColor(0x00, 0x60, 0x00));
    menuGerar_ = new QMenu(btnOpeGerarFaturamento);
    menuGerar_->setObjectName(QStringLiteral("mnuGerarFaturamento"));
    actGerar = menuGerar_->addAction(QStringLiteral("Gerar"));
    actGerar->setObjectName(QStringLiteral("actGerar"));
    actGerarAnexos = menuGerar_->addAction(QStringLiteral("Gerar e Adicionar Anexos"));
    actGerarAnexos->setObjectName(QStringLiteral("actGerarAnexos"));
    LigaAcao(actGerar, this, &TfrmParceiroFaturamento::actGerarClick);
    LigaAcao(actGerarAnexos, this, &TfrmParceiroFaturamento::actGerarAnexosClick);
    btnOpeGerarFaturamento->SetDropDownMenu(menuGerar_);
    btnSair = Botao(
        this, "btnSair", QStringLiteral("Sair"), 1, &TfrmParceiroFaturamento::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    botoes->addWidget(btnVisResumo);
    botoes->addWidget(btnOpeGerarFaturamento);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
}

TfrmParceiroFaturamento::~TfrmParceiroFaturamento() = default;

TClientDataSet* TfrmParceiroFaturamento::Lista()
{
    return dmArqConsulta->DataSet(nc::cdsParceiroFaturamento::Nome);
}

TClientDataSet* TfrmParceiroFaturamento::Parceiros() const
{
    // Index 1 is "Contratante"; anything else falls to the "Contratada" list. rgTipoContratoClick
    // picks the combo's data source by the same test, and the two must stay in step or the combo
    // would show one list while the code positions the other.
    return dmArqConsulta->DataSet(rgTipoContrato->ItemIndex() == 1 ? nc::cdsProfParceiro::Nome : nc::cdsParceiro::Nome);
}

bool TfrmParceiroFaturamento::chkAprovadoMarcado() const
{
    return chkAprovado->isChecked();
}

void TfrmParceiroFaturamento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // The period starts thirty days back: on 31 March it runs from 1 March to 31 March.
    const QDate hoje = qv::sys::Clock::today();
    dtpInicial->SetDate(hoje.addDays(-30));
    dtpFinal->SetDate(hoje);
    // The dataset outlives this form and may still hold an earlier search, so it is closed before
    // the grid is attached and the form starts with an empty list.
    Lista()->Close();
    grdParceiro->SetDataSource(dmArqConsulta->DataSource(QStringLiteral("dsParceiroFaturamento")));
    // Loads the partners for the type preselected in the constructor, without waiting for a click.
    rgTipoContratoClick();
}

void TfrmParceiroFaturamento::rgTipoContratoClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard puts the cursor back on every way out, an exception from the query included.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const bool contratante = rgTipoContrato->ItemIndex() == 1;
    TClientDataSet* lista = Parceiros();
    if (contratante)
        qv::data::Reabre(lista, {{nc::cdsProfParceiro::Param::CLICODIGO, Sessao.CliCodigo}});
    else
        qv::data::Reabre(lista, {{nc::cdsParceiro::Param::CLICODIGO, Sessao.CliCodigo}});
    cbxParceiro->SetListSource(
        dmArqConsulta->DataSource(contratante ? QStringLiteral("dsProfParceiro") : QStringLiteral("dsParceiro")));
    // Both pairs put the CNPJ first and the name second, so the zero-based index 1 below selects
    // the name in either list.
    cbxParceiro->SetListField(contratante ? QStringLiteral("PROCNPJ;PRONOME") : QStringLiteral("CLICNPJ;CLIFANTASIA"));
    cbxParceiro->SetListFieldIndex(1);
    // The old key belongs to the other list or to rows just reloaded, so the user has to choose
    // again; until then parceiroEscolhido gives 0.
    cbxParceiro->SetKeyValue(QVariant());
}

void TfrmParceiroFaturamento::cbxParceiroChange()
{
    // The list kept on the chosen partner: its row gives the code.
    const QVariant chave = cbxParceiro->KeyValue();
    if (!chave.isNull())
        Parceiros()->Locate(QString(nc::cdsParceiro::Campo::PROCODIGO), chave);
}

// Gives 0 for no partner. Blank text counts as no choice even if the combo still holds a key.
int TfrmParceiroFaturamento::parceiroEscolhido() const
{
    const QVariant chave = cbxParceiro->KeyValue();
    if (cbxParceiro->Text().trimmed().isEmpty() || chave.isNull())
        return 0;
    return chave.toInt();
}

void TfrmParceiroFaturamento::btnPesquisarClick()
{
    const int parceiro = parceiroEscolhido();
    if (parceiro <= 0) {
        MsgInformacao(QStringLiteral("Selecione um parceiro antes de realizar a pesquisa."));
        cbxParceiro->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Puts the partner list back on the chosen row in case it has moved. nomeDoResumo takes the
    // name from that row when the search finds nothing.
    cbxParceiroChange();
    // Kept apart from the combo, so that the refresh after GerarLancamentos repeats the search for
    // the same partner even if another has been picked meanwhile.
    parceiroPesquisado_ = parceiro;
    atualizaLista(0);
}

void TfrmParceiroFaturamento::atualizaLista(int empresa)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    using P = nc::cdsParceiroFaturamento::Param;
    // The company is not a filter here: EMPCODIGO goes as 0, and empresa only serves to return to
    // its row afterwards. The dates and the status are read from the form on each call.
    TClientDataSet* ds = Lista();
    qv::data::Reabre(ds,
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::NUCCODIGO, Sessao.NucCodigo}, {P::PROCODIGO, parceiroPesquisado_},
            {P::DATAINICIAL, dtpInicial->Date()}, {P::DATAFINAL, dtpFinal->Date()}, {P::TIPOPARAMETRO, 1},
            {P::EMPCODIGO, 0}, {P::TIPOPARAMETRO1, 1}, {P::TIPOPARAMETRO2, 0}, {P::STATUS, status()}});
    if (qv::data::TField* total = ds->FindField(QString(CLista::TOTALEXAME)))
        total->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    // A new search passes 0 and skips this; the refresh after billing passes the company just
    // handled, so the user stays on it.
    if (empresa > 0)
        ds->Locate(QString(CLista::EMPCODIGO), empresa);
}

// The rows on screen come before the combo. If partner A was searched and B is then picked without
// a new search, the summary is still A's; with an empty list it is the combo's partner.
int TfrmParceiroFaturamento::parceiroDoResumo() const
{
    TClientDataSet* ds = Lista();
    if (qv::data::TemLinhas(ds))
        return nc::cdsParceiroFaturamento(ds).PROCODIGO()->AsInteger();
    return parceiroEscolhido();
}

// Follows the same precedence as parceiroDoResumo, so that the name printed belongs to the code
// queried. The fallback relies on the partner list standing on the chosen row, and gives an empty
// name if that list has no rows.
QString TfrmParceiroFaturamento::nomeDoResumo() const
{
    TClientDataSet* ds = Lista();
    if (qv::data::TemLinhas(ds))
        return nc::cdsParceiroFaturamento(ds).PRONOME()->AsString();
    TClientDataSet* lista = Parceiros();
    return qv::data::TemLinhas(lista) ? lista->FieldByName(QString(nc::cdsParceiro::Campo::PRONOME))->AsString()
                                      : QString();
}

// Reopens three datasets of the query module for one partner and period, and returns a model with
// the template's name and the text values to print. The list of the screen is read but not moved,
// which GerarLancamentos depends on when it calls this halfway through.
TfrmDlgRelatorio::Modelo TfrmParceiroFaturamento::PrepararRelatorio()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const int parceiro = parceiroDoResumo();
    const QDate inicio = dtpInicial->Date(), fim = dtpFinal->Date();
    TClientDataSet* res = dmArqConsulta->DataSet(nc::cdsParceiroFaturamentoRes::Nome);
    {
        using P = nc::cdsParceiroFaturamentoRes::Param;
        qv::data::Reabre(res,
            {{P::PROCODIGO, parceiro}, {P::TIPOPARAMETRO, 1}, {P::TIPOPARAMETRO1, 1}, {P::EMPCODIGO, 0},
                {P::STATUS, status()}, {P::DATAINICIAL, inicio}, {P::DATAFINAL, fim}});
        // Sorting by date and then name keeps the rows of one person on one day together. First
        // comes after it, to start at the top of the new order.
        res->SetIndexFieldNames(QStringLiteral("FEADATA;FUNNOME;EMPCODIGO;EXANOMECOMERCIAL"));
        res->First();
    }
    // The núcleo of the search (the list's), so that the summary covers what
    // the list shows.
    TClientDataSet* fun = dmArqConsulta->DataSet(nc::cdsParceiroFaturamentoFuncionario::Nome);
    {
        using P = nc::cdsParceiroFaturamentoFuncionario::Param;
        qv::data::Reabre(fun,
            {{P::NUCCODIGO, Sessao.NucCodigo}, {P::PROCODIGO, parceiro}, {P::DATAINICIAL, inicio},
                {P::DATAFINAL, fim}});
        fun->SetIndexFieldNames(QStringLiteral("EMPRAZAOSOCIAL;EMPCNPJ;FUNNOME"));
        fun->First();
    }
    TClientDataSet* det = dmArqConsulta->DataSet(nc::cdsParceiroFaturamentoDet::Nome);
    {
        using P = nc::cdsParceiroFaturamentoDet::Param;
        qv::data::Reabre(det,
            {{P::NUCCODIGO, Sessao.NucCodigo}, {P::CLICODIGO, Sessao.CliCodigo}, {P::TIPOPARAMETRO, 1},
                {P::TIPOPARAMETRO1, 1}, {P::TIPOPARAMETRO2, 0}, {P::TIPOPARAMETRO3, 2}, {P::EMPCODIGO, 0},
                {P::PROCODIGO, parceiro}, {P::DATAINICIAL, inicio}, {P::DATAFINAL, fim}, {P::STATUS, status()}});
    }
    // The partner's own total: its exams (the provider report's additionals,
    // another screen's dataset, are not the partner's).
    det->SetAggregatesActive(true);
    // TOTALGERAL is an aggregate field, so it can be read only after the aggregates are switched
    // on and the dataset is open; a null sum is printed as zero.
    const double total = agregadoParceiro(nc::cdsParceiroFaturamentoDet(det).TOTALGERAL());
    return {QStringLiteral("ParceiroFaturamento.fr3"),
        {{QStringLiteral("TotalDia"), QStringLiteral("0")},
            {QStringLiteral("TotalGeral"), qv::data::FormatFloat(QStringLiteral("R$ ###,###,##0.00"), total)},
            {QStringLiteral("Prestador"), nomeDoResumo()}, {QStringLiteral("Filtro"), QStringLiteral("Todos")},
            {QStringLiteral("Periodo"),
                TfrmDlgRelatorio::Data(inicio) + QStringLiteral(" a ") + TfrmDlgRelatorio::Data(fim)},
            {QStringLiteral("Usuario"), QStringLiteral("Sr(a). ") + Sessao.UsuNome},
            {QStringLiteral("TipoRel"), QStringLiteral("Data")}},
        {}};
}

void TfrmParceiroFaturamento::btnVisResumoClick()
{
    // Neither the list nor the combo gives a partner, so there is nothing to summarise.
    if (parceiroDoResumo() <= 0) {
        MsgInformacao(QStringLiteral("Selecione um parceiro antes de realizar a pesquisa."));
        cbxParceiro->setFocus(Qt::OtherFocusReason);
        return;
    }
    TfrmDlgRelatorio::Visualiza(PrepararRelatorio());
}

bool TfrmParceiroFaturamento::GerarRelatorio(QIODevice* pStream, QString& pRetorno)
{
    // Failure is reported by an exception, not by the result or by pRetorno: whenever the method
    // returns, it returns true. That is why GerarLancamentos can ignore the result; an exception
    // leaves it before anything is sent.
    Q_UNUSED(pRetorno);
    if (!TfrmProfFaturamento::EmiteEmStream(PrepararRelatorio(), pStream))
        throw qv::sys::Error(QStringLiteral("O resumo do parceiro não pôde ser gerado."));
    return true;
}

void TfrmParceiroFaturamento::GerarLancamentos(bool pAnexos)
{
    // Works on the current row of the list, one company per call, and does nothing when the list
    // is empty.
    TClientDataSet* ds = Lista();
    if (!qv::data::TemLinhas(ds))
        return;
    const nc::cdsParceiroFaturamento linha(ds);
    // A row that already has an invoice code is refused here, before the refresh guard exists, so
    // the list is left as it is.
    if (linha.FATCODIGO()->AsInteger() >= 1) {
        MsgInformacao(QStringLiteral("Faturamento já gerado na data selecionada"));
        return;
    }
    // Copied before the guard is set up: by the time the guard runs, the list is about to be
    // reopened and the row can no longer be asked for its company.
    const int empresa = linha.EMPCODIGO()->AsInteger();
    // On every path afterwards the list shows what the server holds.
    const auto atualiza = qScopeGuard([this, empresa] { atualizaLista(empresa); });
    // linha reads the list's current row and is used again when the payable is built, so nothing
    // in between may reopen the list or move it.
    const int parceiro = linha.PROCODIGO()->AsInteger();
    const QString nome = linha.PRONOME()->AsString();
    // The payable and its items cover the current row's company.
    const Decimal valor = linha.TOTALEXAME()->AsDecimal().rescaled(2);
    // The test sees the total already brought to two decimals, so 0.004 counts as 0.00 and is
    // refused, as is a negative total.
    if (valor <= Decimal()) {
        MsgInformacao(QStringLiteral("Não há valor a faturar para a empresa selecionada."));
        return;
    }
    TClientDataSet* itens = dmArqConsulta->DataSet(nc::cdsParceiroPreviaFatGeracao::Nome);
    {
        using P = nc::cdsParceiroPreviaFatGeracao::Param;
        // Unlike the list and the summary, this query receives the company's code, since only that
        // company is billed. The period comes from the editors as they are now; if it was changed
        // after the search, a different total is caught by the comparison further down.
        qv::data::Reabre(itens,
            {{P::CLICODIGO, Sessao.CliCodigo}, {P::NUCCODIGO, Sessao.NucCodigo}, {P::TIPOPARAMETRO, 1},
                {P::TIPOPARAMETRO1, 1}, {P::TIPOPARAMETRO2, 0}, {P::EMPCODIGO, empresa}, {P::STATUS, status()},
                {P::PROCODIGO, parceiro}, {P::DATAINICIAL, dtpInicial->Date()}, {P::DATAFINAL, dtpFinal->Date()}});
    }
    const QDate hoje = qv::sys::Clock::today();
    // Without the dialog the payable falls due fifteen days from today, so 1 March gives 16 March.
    // With it, the date chosen there replaces this one.
    QDateTime vencimento = qv::finance::MeiaNoite(hoje.addDays(15));
    qv::finance::TFaturamentoExporta::Anexos anexos;
    if (pAnexos) {
        bool anexarRelatorio = true;
        // Cancelling ends the whole operation, not just the attachments. The double is for display
        // only; the payable keeps the Decimal.
        if (!TfrmPrestadorPreparacaoFaturamentoAnexo::Anexar(
                nome, valor.toDouble(), vencimento, anexarRelatorio, anexos)) {
            MensagemErro(QStringLiteral("Operação cancelada!"), kAtencaoParceiro);
            return;
        }
        if (anexarRelatorio) {
            // The report is produced in memory and never touches the disk. It is added after the
            // user's files, which Anexar has already put in the list.
            QBuffer relatorio;
            relatorio.open(QIODevice::WriteOnly);
            QString retorno;
            GerarRelatorio(&relatorio, retorno);
            anexos.push_back(
                qv::finance::AnexoRelatorio(QStringLiteral("Rel. Faturamento Parceiro.pdf"), relatorio.data()));
        }
    }
    // Built only now because the due date may have come from the dialog.
    auto l = qv::finance::PagamentoPrestador(parceiro, linha.CCUCODIGO()->AsInteger(), linha.CCOCODIGO()->AsInteger(),
        linha.CP_CODIGO()->AsInteger(), valor, vencimento, dtpInicial->Date(), dtpFinal->Date());
    l->SetAnexos(std::move(anexos));
    qv::finance::TFaturamentoExporta::Itens faturados;
    Decimal soma;
    {
        using CG = nc::cdsParceiroPreviaFatGeracao::Campo;
        // The filter object has to live as long as the loop, hence the enclosing block. For
        // partner 42 the condition is the field's name followed by " = 42".
        qv::finance::FiltroLista doParceiro(
            itens, QString(CG::PROCODIGO) + QStringLiteral(" = ") + QString::number(parceiro));
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const nc::cdsParceiroPreviaFatGeracao item(itens);
            // Each record with its own value: together they are the payable.
            const Decimal v = item.TOTALEXAME()->AsDecimal().rescaled(2);
            // The rounded values are added, not the raw ones, so the sum equals what the items
            // will carry: 10.00 and 20.50 make 30.50.
            soma = soma + v;
            faturados.push_back(qv::finance::ItemPagamento(item.TABELA()->AsString(), item.CHAVE1()->AsInteger(), v));
        }
    }
    // The comparison is exact, without tolerance: a row of 100.00 with items of 60.00 and 39.99
    // stops here. An empty item list stops too, because its sum is 0 and the total is known to be
    // above 0.
    if (soma != valor) {
        MensagemErro(QStringLiteral("Os atendimentos do parceiro %1 mudaram desde a pesquisa. Pesquise novamente "
                                    "antes de gerar o faturamento. Nada foi enviado.")
                         .arg(nome),
            kAtencaoParceiro);
        return;
    }
    // The items are handed over only once their sum has matched; faturados must not be used after
    // the move.
    l->SetItens(std::move(faturados));
    qv::finance::LancamentosProvisorios lancamentos;
    lancamentos.push_back(std::move(l));
    // Checked with the payable complete, since the report may have joined the user's files. If it
    // does not hold, the method ends before the sending step.
    if (!qv::finance::AnexosCabemNoEnvio(lancamentos))
        return;
    // When this returns or throws, the guard reloads the list and goes back to the company, so the
    // row shows its state after the attempt.
    qv::finance::GeraLancamentosProvisorios(lancamentos);
}
