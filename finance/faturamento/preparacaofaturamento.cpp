/*
 * Previews what each company would be billed for a period, prints the marked companies or saves
 * them as PDF, and turns the marked ones into provisional finance entries. Two parallel families
 * of datasets in dmArqConsulta serve the two kinds of billing, and iTipoFaturamento picks the
 * family in each place, so it must be set before the form is shown, when the grid is bound. The
 * search fills the preview list. Printing a row reads the list's current record, while the batch
 * actions filter the list to its marked rows and walk them. The detail report and the generation
 * run their own queries from the filters as they stand on the form.
 */
#include "finance/faturamento/preparacaofaturamento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/contratos/documentos.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/previa.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/faturamento/relempfatfixo.h"
#include "finance/lancamento/faturamentoexporta.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/nucleo/parametronucleo.h"
#include "registry/pesquisas/empresapesquisa.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace nc = catalogo::ArqConsulta;
namespace ncf = catalogo::ArqFinanceiro;

using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// The fields both preview lists share, read by name from either kind's list.
using CPrevia = nc::cdsPreviaFatAdm::Campo;
using CGeracao = nc::cdsPreviaFatAdmGeracao::Campo;

// The remote call and the entry's setters are given date and time, while the date edits hold plain
// dates. The time is fixed at 00:00, so the last day of a period goes out as its first instant,
// not its last.
QDateTime meiaNoitePrevia(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// Reads by name rather than through a typed row, because the same call must work on the list of
// either kind.
int inteiroPrevia(TClientDataSet* ds, QLatin1String campo)
{
    return ds->FieldByName(campo)->AsInteger();
}

} // namespace

// Builds the widgets only: it opens no dataset and does not read iTipoFaturamento, so the caller
// can still set the kind between construction and showing.
TfrmPreparacaoFaturamento::TfrmPreparacaoFaturamento(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPreparacaoFaturamento"));
    setWindowTitle(QStringLiteral("Prévia de Faturamento"));
    resize(1000, 620);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Empresa"), this), 0, 0);
    auto* linhaEmpresa = new QHBoxLayout;
    btnPesqEmpresa = TfrmDlgRelatorio::BotaoPesquisa(this, "btnPesqEmpresa", QStringLiteral("Pesquisar empresa"));
    LigaBotao(ComoBotao(btnPesqEmpresa), this, &TfrmPreparacaoFaturamento::btnPesqEmpresaClick);
    beEmpresa = TfrmDlgRelatorio::EditEscolha(this, "beEmpresa");
    // The tag holds the company code that the queries use, and -1 means no company. The text
    // beside it is for display.
    qv::ui::SetTag(beEmpresa, -1);
    btnLimpaEmpresa = Botao(this, "btnLimpaEmpresa", QString(), 1, &TfrmPreparacaoFaturamento::btnLimpaEmpresaClick);
    btnLimpaEmpresa->setIcon(imgPadrao16(5));
    btnLimpaEmpresa->setToolTip(QStringLiteral("Todas as empresas"));
    btnLimpaEmpresa->setFixedSize(28, 26);
    linhaEmpresa->addWidget(btnPesqEmpresa);
    linhaEmpresa->addWidget(beEmpresa, 1);
    linhaEmpresa->addWidget(btnLimpaEmpresa);
    filtros->addLayout(linhaEmpresa, 0, 1, 1, 5);

    dtpInicial = new qv::ui::TDateEdit(this);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpFinal = new qv::ui::TDateEdit(this);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    comboCondicaoPagamento = new qv::ui::TComboBox(this);
    comboCondicaoPagamento->setObjectName(QStringLiteral("comboCondicaoPagamento"));
    comboCondicaoPagamento->SetStyleList(true);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 3001001,
        &TfrmPreparacaoFaturamento::btnPesquisarClick, QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 1, 0);
    filtros->addWidget(dtpInicial, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Data Final"), this), 1, 2);
    filtros->addWidget(dtpFinal, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Condições de Pagamento"), this), 1, 4);
    filtros->addWidget(comboCondicaoPagamento, 1, 5);
    filtros->addWidget(btnPesquisar, 1, 6);
    filtros->setColumnStretch(5, 1);
    raiz->addLayout(filtros);

    chkTodos = new qv::ui::TCheckBox(QStringLiteral("Selecionar Todos"), this);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    LigaBotao(chkTodos, this, &TfrmPreparacaoFaturamento::chkTodosClick);
    raiz->addWidget(chkTodos);

    grdPrevia = new qv::ui::TDBGrid(this);
    grdPrevia->setObjectName(QStringLiteral("grdPrevia"));
    // The columns are named from the administered list's catalog but also serve the other kind, so
    // a field added here must exist under the same name in both lists.
    grdPrevia->AddCheckColumn(QString(CPrevia::SELECIONADO), QStringLiteral(" "));
    grdPrevia->AddColumns({{QString(CPrevia::EMPRAZAOSOCIAL), QStringLiteral("Razão Social"), 240},
        {QString(CPrevia::EMPFANTASIA), QStringLiteral("Fantasia"), 160},
        {QString(CPrevia::CCUDESCRICAO), QStringLiteral("Centro de Custo"), 130},
        {QString(CPrevia::CCODESCRICAO), QStringLiteral("Conta Corrente"), 150},
        {QString(CPrevia::CP_DESCRICAO), QStringLiteral("Condição de Pgto."), 110},
        {QString(CPrevia::TOTAL), QStringLiteral("Total"), 90}});
    // This column has no field behind it: a delegate draws it as a button. Its index is taken from
    // AddColumn, so the click handler still finds it when columns are added before it.
    qv::ui::TGridColumn imprimir;
    imprimir.Caption = QStringLiteral("Imprimir");
    imprimir.Width = 80;
    const int colunaImprimir = grdPrevia->AddColumn(imprimir);
    grdPrevia->setItemDelegateForColumn(
        colunaImprimir, new qv::finance::TBotaoColuna(QStringLiteral("Imprimir"), grdPrevia));
    // A FATCODIGO above zero marks a row that already has a billing. It gets the colour explained
    // by the legend under the grid, with black text so that it stays readable on that fill.
    grdPrevia->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        if (g->Valor(row, QString(CPrevia::FATCODIGO)).toInt() > 0) {
            fundo = qv::finance::CorFaturado();
            texto = Qt::black;
        }
    };
    connect(grdPrevia, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { imprimeLinha(); }); });
    // The index is captured by value because the handler outlives the constructor's local
    // variable. Clicks on other columns do nothing here.
    connect(grdPrevia, &qv::ui::TDBGrid::OnCellClick, this, [this, colunaImprimir](int, int coluna) {
        if (coluna == colunaImprimir)
            Protegido([this] { imprimeLinha(); });
    });
    raiz->addWidget(grdPrevia, 1);

    auto* opcoes = new QHBoxLayout;
    chkRelExame = new qv::ui::TCheckBox(QStringLiteral("Imprimir relatório de exames realizados"), this);
    chkRelExame->setObjectName(QStringLiteral("chkRelExame"));
    chkInserir = new qv::ui::TCheckBox(QStringLiteral("Inserir documento na empresa"), this);
    chkInserir->setObjectName(QStringLiteral("chkInserir"));
    // Has effect only when iTipoFaturamento is not 2, where it switches off the detailed mode. The
    // other branch of EmitirRelatoriosEmpresa does not read it.
    chkRelFunc = new qv::ui::TCheckBox(QStringLiteral("Relatório por funcionário"), this);
    chkRelFunc->setObjectName(QStringLiteral("chkRelFunc"));
    QLabel* legenda = qv::finance::LegendaFaturado(this);
    opcoes->addWidget(chkRelExame);
    opcoes->addWidget(chkInserir);
    opcoes->addWidget(chkRelFunc);
    opcoes->addStretch();
    opcoes->addWidget(legenda);
    raiz->addLayout(opcoes);

    auto* botoes = new QHBoxLayout;
    btnImprimirTudo = BotaoPadrao(this, "btnImprimirTudo", QStringLiteral("Selecionados"), 3001001);
    menuSelecionados_ = new QMenu(btnImprimirTudo);
    menuSelecionados_->setObjectName(QStringLiteral("mnuSelecionados"));
    actImprimirSelecionados = menuSelecionados_->addAction(QStringLiteral("Imprimir"));
    actImprimirSelecionados->setObjectName(QStringLiteral("actImprimirSelecionados"));
    actGerarPDF = menuSelecionados_->addAction(QStringLiteral("Gerar PDF"));
    actGerarPDF->setObjectName(QStringLiteral("actGerarPDF"));
    LigaAcao(actImprimirSelecionados, this, &TfrmPreparacaoFaturamento::actImprimirSelecionadosClick);
    LigaAcao(actGerarPDF, this, &TfrmPreparacaoFaturamento::actGerarPDFClick);
    btnImprimirTudo->SetDropDownMenu(menuSelecionados_);
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir Prévia"), 3001001,
        &TfrmPreparacaoFaturamento::btnImprimirClick, QColor(0x00, 0x00, 0x80));
    btnOpeGerarFaturamento = Botao(this, "btnOpeGerarFaturamento", QStringLiteral("Gerar Faturamento"), 3003004,
        &TfrmPreparacaoFaturamento::btnOpeGerarFaturamentoClick, QColor(0x00, 0x60, 0x00));
    btnSair = Botao(
        this, "btnSair", QStringLiteral("Sair"), 1, &TfrmPreparacaoFaturamento::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    botoes->addWidget(btnImprimirTudo);
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnOpeGerarFaturamento);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
}

TfrmPreparacaoFaturamento::~TfrmPreparacaoFaturamento() = default;

// The list shown in the grid. Kind 2 selects the "Avulso" dataset and any other value the "Adm"
// one. The dataset belongs to the data module, so its filter, cursor and open state outlast this
// form.
TClientDataSet* TfrmPreparacaoFaturamento::Previa() const
{
    return dmArqConsulta->DataSet(iTipoFaturamento == 2 ? nc::cdsPreviaFatAvulso::Nome : nc::cdsPreviaFatAdm::Nome);
}

// The lines behind the printed preview. It must switch on the same value as Previa(), or the
// report would show the other kind's companies.
TClientDataSet* TfrmPreparacaoFaturamento::Detalhe() const
{
    return dmArqConsulta->DataSet(
        iTipoFaturamento == 2 ? nc::cdsPreviaFatAvulsoDet::Nome : nc::cdsPreviaFatAdmDet::Nome);
}

// The single items behind the totals, each with its source table and key. They are read only when
// the finance entries are generated.
TClientDataSet* TfrmPreparacaoFaturamento::Geracao() const
{
    return dmArqConsulta->DataSet(
        iTipoFaturamento == 2 ? nc::cdsPreviaFatAvulsoGeracao::Nome : nc::cdsPreviaFatAdmGeracao::Nome);
}

// The suffix keeps the two kinds apart: a razão social X gives X_FatAvulso.PDF for kind 2 and
// X_Faturamento.PDF otherwise.
QString TfrmPreparacaoFaturamento::NomeFatura(const QString& razao) const
{
    return LimpaNomeArquivo(razao)
        + (iTipoFaturamento == 2 ? QStringLiteral("_FatAvulso.PDF") : QStringLiteral("_Faturamento.PDF"));
}

// Gives -1 when no company is chosen, so callers test for a value above zero before treating it as
// a code.
int TfrmPreparacaoFaturamento::empresa() const
{
    return qv::ui::Tag(beEmpresa);
}

// With nothing chosen the item data is an invalid variant, the conversion fails and the result is
// 0. Callers check the combo's text first and send a null instead of that 0.
int TfrmPreparacaoFaturamento::condicao() const
{
    bool ok = false;
    const int v = comboCondicaoPagamento->currentData().toInt(&ok);
    return ok ? v : 0;
}

// Resets the form on every showing: default period, empty lists, fresh payment conditions, and
// last the grid's source for the current kind. Text and tag of the company are left as they were.
void TfrmPreparacaoFaturamento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, an exception from a query included. Without it the
    // whole application would keep the wait cursor.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QDate hoje = qv::sys::Clock::today();
    // The default period starts 30 days back: shown on 31 March, it runs from 1 March to 31 March.
    dtpInicial->SetDate(hoje.addDays(-30));
    dtpFinal->SetDate(hoje);
    // Both lists are closed, whatever the kind, because they live in the data module and could
    // still hold the rows of an earlier search.
    dmArqConsulta->DataSet(nc::cdsPreviaFatAdm::Nome)->Close();
    dmArqConsulta->DataSet(nc::cdsPreviaFatAvulso::Nome)->Close();
    if (dmArqFinanceiro) {
        qv::data::Reabre(
            dmArqFinanceiro->cdsListaCondPagamento, {{ncf::cdsListaCondPagamento::Param::CLICODIGO, Sessao.CliCodigo}});
        // The conditions are listed once per showing, their codes kept with them.
        comboCondicaoPagamento->clear();
        auto* cond = dmArqFinanceiro->cdsListaCondPagamento;
        for (cond->First(); !cond->Eof(); cond->Next())
            comboCondicaoPagamento->addItem(
                cond->FieldByName(QString(ncf::cdsListaCondPagamento::Campo::CP_DESCRICAO))->AsString(),
                cond->FieldByName(QString(ncf::cdsListaCondPagamento::Campo::CP_CODIGO))->AsInteger());
        cond->First();
        // Qt selects the first item added to an empty combo. Going back to -1 leaves the text
        // empty, which the queries read as "no condition chosen".
        comboCondicaoPagamento->setCurrentIndex(-1);
    }
    // The kind is read here for the grid, so changing iTipoFaturamento while the form is open
    // would leave the grid on one list and the actions on the other.
    dsPrevia_ = dmArqConsulta->DataSource(
        iTipoFaturamento == 2 ? QStringLiteral("dsPreviaFatAvulso") : QStringLiteral("dsPreviaFatAdm"));
    grdPrevia->SetDataSource(dsPrevia_);
}

void TfrmPreparacaoFaturamento::btnPesqEmpresaClick()
{
    auto pesquisa = std::make_unique<TfrmEmpresaPesquisa>(this);
    // The company search is narrowed to the kind being billed.
    pesquisa->pTipoEmpresa = iTipoFaturamento;
    if (pesquisa->exec() != QDialog::Accepted)
        return;
    TClientDataSet* lista = TfrmDlgRelatorio::LinhaConsulta(QString(nc::cdsEmpresa::Nome));
    // Without a chosen line the earlier company stays as it was, text and tag alike.
    if (!lista)
        return;
    const nc::cdsEmpresa emp(lista);
    beEmpresa->setText(emp.EMPCODIGO()->AsString() + QStringLiteral(" - ") + emp.EMPRAZAOSOCIAL()->AsString());
    qv::ui::SetTag(beEmpresa, emp.EMPCODIGO()->AsInteger());
    dtpInicial->setFocus();
}

// Text and tag must be cleared together: with the text alone, the queries would go on filtering by
// the old code.
void TfrmPreparacaoFaturamento::btnLimpaEmpresaClick()
{
    beEmpresa->clear();
    qv::ui::SetTag(beEmpresa, -1);
}

// Reopens the preview list with the form's filters. The parameter names come from the administered
// catalog and are used for both kinds, so both queries must keep the same names.
void TfrmPreparacaoFaturamento::btnPesquisarClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TClientDataSet* ds = Previa();
    using P = nc::cdsPreviaFatAdm::Param;
    const bool umaCondicao = !comboCondicaoPagamento->currentText().isEmpty();
    // In this query TP is 1 for one company and 2 for all, and TP3 is 1 with a payment condition
    // and 2 without. The detail query uses the opposite numbers, so the values cannot be copied
    // between them. Company 45 sends TP 1 and EMPCODIGO 45; no company sends TP 2 and EMPCODIGO
    // -1.
    qv::data::Reabre(ds,
        {{P::TP, empresa() > 0 ? 1 : 2}, {P::EMPCODIGO, empresa()}, {P::CLICODIGO, Sessao.CliCodigo},
            {P::NUCCODIGO, Sessao.NucCodigo}, {P::DATAINICIAL, dtpInicial->Date()}, {P::DATAFINAL, dtpFinal->Date()},
            {P::TP2, 2}, {P::TPEEMPRESA, iTipoFaturamento}, {P::TP3, umaCondicao ? 1 : 2},
            {P::CP_CODIGO, umaCondicao ? QVariant(condicao()) : QVariant()}});
    // The totals are shown as amounts of money, to the cent.
    if (qv::data::TField* total = ds->FindField(QString(CPrevia::TOTAL)))
        total->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

// The helper receives just the list and the mark field, not the state of the box. That state
// decides only the caption.
void TfrmPreparacaoFaturamento::chkTodosClick()
{
    qv::finance::InverteSelecao(Previa(), QString(CPrevia::SELECIONADO));
    chkTodos->setText(chkTodos->isChecked() ? QStringLiteral("Desmarcar Todos") : QStringLiteral("Selecionar Todos"));
}

// Prints the preview of the whole period from a query of its own, so it needs no earlier search
// and ignores the marks in the grid.
void TfrmPreparacaoFaturamento::btnImprimirClick()
{
    TClientDataSet* det = Detalhe();
    using P = nc::cdsPreviaFatAdmDet::Param;
    const bool umaCondicao = !comboCondicaoPagamento->currentText().isEmpty();
    TfrmDlgRelatorio::Abre(det, [&] {
        // The numbers are the reverse of the search's: here TP is 2 for one company and 1 for all,
        // and TP3 below is 2 with a payment condition and 1 without.
        det->Params().ParamByName(P::TP).SetValue(empresa() > 0 ? 2 : 1);
        det->Params().ParamByName(P::EMPCODIGO).SetValue(empresa());
        det->Params().ParamByName(P::NUCCODIGO).SetValue(Sessao.NucCodigo);
        det->Params().ParamByName(P::CLICODIGO).SetValue(Sessao.CliCodigo);
        det->Params().ParamByName(P::DATAINICIAL).SetValue(dtpInicial->Date());
        det->Params().ParamByName(P::DATAFINAL).SetValue(dtpFinal->Date());
        det->Params().ParamByName(P::TP3).SetValue(umaCondicao ? 2 : 1);
        det->Params().ParamByName(P::CP_CODIGO).SetValue(umaCondicao ? QVariant(condicao()) : QVariant());
    });
    if (iTipoFaturamento == 2) {
        det->SetIndexFieldNames(QStringLiteral("EMPRAZAOSOCIAL;ORDEM;FATTIPOSERVICO;FATDESCRICAO"));
        // Lines without a quantity are left off the report.
        det->SetFilter(QStringLiteral("FATQUANTIDADE > 0"));
    } else {
        // EMPCODIGO follows the name so that two companies with the same razão social are not
        // mixed together when the lines are sorted.
        det->SetIndexFieldNames(QStringLiteral("EMPRAZAOSOCIAL;EMPCODIGO;ORDEM;FATTIPOSERVICO;FATDESCRICAO"));
        // A line of FATTIPO 5 prints even with quantity 0, while a line of another type with
        // quantity 0 is dropped.
        det->SetFilter(QStringLiteral("FATQUANTIDADE > 0 OR FATTIPO = 5"));
    }
    det->SetFiltered(true);
    const TfrmDlgRelatorio::Modelo modelo{iTipoFaturamento == 2 ? QStringLiteral("PreviaFaturamentoAvulso.fr3")
                                                                : QStringLiteral("PreviaFaturamentoAdm.fr3"),
        {{QStringLiteral("TipoRelatorio"),
             iTipoFaturamento == 2 ? QStringLiteral("Empresas Avulsas") : QStringLiteral("Empresas Administradas")},
            {QStringLiteral("Periodo"),
                TfrmDlgRelatorio::Data(dtpInicial->Date()) + QStringLiteral(" a ")
                    + TfrmDlgRelatorio::Data(dtpFinal->Date())},
            {QStringLiteral("Usuario"), Sessao.UsuNome}},
        {}};
    TfrmDlgRelatorio::Visualiza(modelo);
}

// Serves both the double click and the "Imprimir" column. The check matters because
// EmitirRelatoriosEmpresa reads the current record without testing that there is one.
void TfrmPreparacaoFaturamento::imprimeLinha()
{
    if (qv::data::TemLinhas(Previa()))
        EmitirRelatoriosEmpresa(false, QString(), QString());
}

// Issues the documents of the company on the preview's current record, so the caller must place
// the cursor first. Kind 2 goes out through a contract call, the others through the billing report
// form; either may be followed by the report of exams. Folder and file name count only when
// pGerarPDF is set.
void TfrmPreparacaoFaturamento::EmitirRelatoriosEmpresa(
    bool pGerarPDF, const QString& caminhoArquivo, const QString& nomeArquivo)
{
    bChecar = chkRelExame->isChecked();
    TClientDataSet* ds = Previa();
    const int codigo = inteiroPrevia(ds, CPrevia::EMPCODIGO);
    const QString razao = ds->FieldByName(CPrevia::EMPRAZAOSOCIAL)->AsString();
    const QString cnpj = ds->FieldByName(CPrevia::EMPCNPJ)->AsString();
    const QDate inicio = dtpInicial->Date(), fim = dtpFinal->Date();
    if (iTipoFaturamento == 2) {
        // The request carries all its data in the structure and is dispatched by Chama, so this
        // unit does not depend on the form that answers it.
        qv::contratos::documentos::Impressao fatura;
        fatura.EMPCODIGO = codigo;
        fatura.EMPRAZAOSOCIAL = razao;
        fatura.EMPCNPJ = cnpj;
        fatura.DATAINICIAL = inicio;
        fatura.DATAFINAL = fim;
        fatura.bInserirDoc = chkInserir->isChecked();
        fatura.pGerarPDF = pGerarPDF;
        fatura.caminhoArquivo = caminhoArquivo;
        fatura.nomeArquivo = nomeArquivo;
        qv::contratos::Chama(fatura);
    } else {
        // The detail mode of this company and period, unless the user asked for
        // the report by employee.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        const bool detalhado = proxy.ValidaTipoFaturamento(codigo, meiaNoitePrevia(fim), meiaNoitePrevia(inicio));
        // The form is shown and hidden at once so that it goes through its showing step. The
        // fields are filled only afterwards, so nothing set during that step can replace these
        // values. The form has no parent, and the unique_ptr destroys it at the end of this block.
        auto form = std::make_unique<TfrmRelEmpFatFixo>();
        form->show();
        form->hide();
        form->empresa->edtEmpresa->setText(QString::number(codigo) + QStringLiteral(" - ") + razao);
        qv::ui::SetTag(form->empresa->edtEmpresa, codigo);
        form->EMPCNPJ = cnpj;
        form->edtDataInicial->SetDate(inicio);
        form->edtDataFinal->SetDate(fim);
        form->bInserirDoc = chkInserir->isChecked();
        // Both conditions are needed: if the server answers true but the report by employee is
        // ticked, the result is false.
        form->bFatEmpDetalhado = detalhado && !chkRelFunc->isChecked();
        form->Impressao(pGerarPDF, caminhoArquivo, nomeArquivo);
        form->close();
    }
    if (bChecar) {
        // Sent for either kind, with the same company and period as the invoice. Its file name has
        // a suffix of its own, so in the same folder it does not overwrite the invoice's PDF.
        qv::contratos::documentos::ExaRealizado exames;
        exames.EMPCODIGO = codigo;
        exames.EMPRAZAOSOCIAL = razao;
        exames.DATAINICIAL = inicio;
        exames.DATAFINAL = fim;
        exames.bFaturamento = true;
        exames.pGerarPDF = pGerarPDF;
        if (pGerarPDF) {
            exames.caminhoArquivo = caminhoArquivo;
            // Cleaned as the invoice's name: a "/" of the razão social would
            // leave the folder.
            exames.nomeArquivo = LimpaNomeArquivo(razao) + QStringLiteral("_ExamesRealizados.PDF");
        }
        qv::contratos::Chama(exames);
    }
}

// Returns the full path of the chosen file, or an empty string when the dialog is cancelled, which
// the caller must treat as a stop.
QString TfrmPreparacaoFaturamento::PerguntaArquivo(QWidget* dono, const QString& proposto)
{
    QFileDialog dlgSave(dono, QStringLiteral("Salvar PDF"));
    dlgSave.setObjectName(QStringLiteral("dlgSave"));
    dlgSave.setOption(QFileDialog::DontUseNativeDialog);
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setNameFilter(QStringLiteral("Arquivos PDF (*.pdf)"));
    dlgSave.selectFile(proposto);
    if (dlgSave.exec() != QDialog::Accepted || dlgSave.selectedFiles().isEmpty())
        return {};
    return dlgSave.selectedFiles().constFirst();
}

// Issues the documents of every marked company, on paper or as PDF. The folder is asked for once,
// before the loop. With no open list or no marked row it ends silently.
void TfrmPreparacaoFaturamento::SalvarPDFSelecionados(bool pGerarPDF)
{
    TClientDataSet* ds = Previa();
    if (!ds->Active())
        return;
    // Declared before the filter, so it is destroyed after it, on the early returns too: the list
    // is still held when the filter goes.
    qv::finance::CongelaLista congela(ds);
    qv::finance::FiltroLista filtro(ds, QStringLiteral("SELECIONADO = 'S'"));
    ds->First();
    if (ds->Eof())
        return;
    QString pasta;
    if (pGerarPDF) {
        // The first marked company only provides the proposed name. Of the answer just the folder
        // is kept: choosing /tmp/a/x.pdf writes into /tmp/a, and each company's file takes its
        // name from NomeFatura.
        const QString arquivo = PerguntaArquivo(this, NomeFatura(ds->FieldByName(CPrevia::EMPRAZAOSOCIAL)->AsString()));
        // Cancelled: nothing is written (not even under bare names in the
        // working folder).
        if (arquivo.isEmpty())
            return;
        pasta = QFileInfo(arquivo).absolutePath();
    }
    // The filter depends on SELECIONADO, so nothing in this loop may change that field: the row
    // would leave the list under the cursor and the walk would skip another.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (pGerarPDF)
            EmitirRelatoriosEmpresa(true, pasta, NomeFatura(ds->FieldByName(CPrevia::EMPRAZAOSOCIAL)->AsString()));
        else
            EmitirRelatoriosEmpresa(false, QString(), QString());
    }
}

// Makes one provisional entry per marked company, with the billed items inside it, and hands them
// all over in one batch. It needs an open preview, since the totals and the company's own codes
// come from there.
void TfrmPreparacaoFaturamento::btnOpeGerarFaturamentoClick()
{
    // The núcleo's defaults for a company without its own codes.
    const int contaPadrao = ParametroNucleo::Codigo(QLatin1String(ParametroNucleo::CCOPADRAO));
    const int centroPadrao = ParametroNucleo::Codigo(QLatin1String(ParametroNucleo::CCUPADRAO));
    const int categoriaPadrao = ParametroNucleo::Codigo(QLatin1String(ParametroNucleo::CATPADRAO));
    const int condicaoPadrao = ParametroNucleo::Codigo(QLatin1String(ParametroNucleo::CPAPADRAO));

    TClientDataSet* ds = Previa();
    if (!ds->Active()) {
        MsgInformacao(QStringLiteral("Você não selecionou nenhum item para geração de faturamento. Verifique"));
        return;
    }
    qv::finance::CongelaLista congela(ds);
    // A marked company with total 0 gets no entry. If only such rows are marked, the user sees the
    // same message as with no mark at all.
    qv::finance::FiltroLista filtro(ds, QStringLiteral("TOTAL > 0 AND SELECIONADO = 'S'"));
    ds->First();
    if (ds->Eof()) {
        MsgInformacao(QStringLiteral("Você não selecionou nenhum item para geração de faturamento. Verifique"));
        return;
    }
    // Asked before the items are queried and before any entry is built, so a refusal changes
    // nothing in finance.
    if (!MsgConfirma(QStringLiteral("Este processo irá gerar os Documentos Provisórios dos itens selecionados no "
                                    "módulo Financeiro. Confirma essa operação?")))
        return;

    TClientDataSet* itens = Geracao();
    using PG = nc::cdsPreviaFatAdmGeracao::Param;
    // One query brings the items of all companies in the filter, and the loop below picks each
    // company's share. TP follows the detail query's numbering, 2 for one company and 1 for all.
    // Period and company are read from the form now, so they should still be those of the search
    // that gave the totals.
    qv::data::Reabre(itens,
        {{PG::TP, empresa() > 0 ? 2 : 1}, {PG::EMPCODIGO, empresa()}, {PG::NUCCODIGO, Sessao.NucCodigo},
            {PG::CLICODIGO, Sessao.CliCodigo}, {PG::DATAINICIAL, dtpInicial->Date()},
            {PG::DATAFINAL, dtpFinal->Date()}});
    // Taken once, so all entries of the batch carry the same date and number suffix even if
    // midnight passes during the loop.
    const QDate hoje = qv::sys::Clock::today();
    // A code of zero or less counts as missing. With a núcleo default of 12, a company holding 0
    // gets 12 and a company holding 7 keeps 7.
    auto ouPadrao = [&](QLatin1String campo, int padraoNucleo) {
        const int v = inteiroPrevia(ds, campo);
        return v > 0 ? v : padraoNucleo;
    };
    qv::finance::LancamentosProvisorios lancamentos;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int codigo = inteiroPrevia(ds, CPrevia::EMPCODIGO);
        auto l = std::make_unique<qv::finance::TFaturamentoExporta>();
        l->SetLanTipo(QStringLiteral("R"));
        l->SetCatCodigo(ouPadrao(CPrevia::CATCODIGO, categoriaPadrao));
        l->SetCcuCodigo(ouPadrao(CPrevia::CCUCODIGO, centroPadrao));
        l->SetCcoCodigo(ouPadrao(CPrevia::CCOCODIGO, contaPadrao));
        l->SetCpCodigo(ouPadrao(CPrevia::CP_CODIGO, condicaoPadrao));
        l->SetEmpCodigo(codigo);
        // Company code plus the current month and year, not those of the billed period: company 45
        // generated in March 2024 gives EF45032024. A second run in the same month builds the same
        // number again.
        l->SetLanNumero(QStringLiteral("EF") + QString::number(codigo) + hoje.toString(QStringLiteral("MMyyyy")));
        l->SetLanOrigem(2);
        // Entry, due and settlement dates all start as today; the period billed is stored apart,
        // in SetDataInicioFat and SetDataFimFat.
        l->SetDataLancamento(meiaNoitePrevia(hoje));
        l->SetDataVencimento(meiaNoitePrevia(hoje));
        l->SetDataLiquidacao(meiaNoitePrevia(hoje));
        // Brought to two decimal places, the same precision the grid shows.
        l->SetValor(ds->FieldByName(CPrevia::TOTAL)->AsDecimal().rescaled(2));
        l->SetObservacao(QStringLiteral("Título gerado em ") + hoje.toString(QStringLiteral("dd/MM/yyyy"))
            + QStringLiteral(" através do processo de faturamento"));
        l->SetCliCodigo(Sessao.CliCodigo);
        l->SetAssina(GeraAssinatura(QString()));
        l->SetDataInicioFat(meiaNoitePrevia(dtpInicial->Date()));
        l->SetDataFimFat(meiaNoitePrevia(dtpFinal->Date()));
        qv::finance::TFaturamentoExporta::Itens faturados;
        {
            // The inner block limits this filter to one company, so it ends before the next
            // company sets its own. It works on the items' dataset and leaves the cursor of the
            // outer loop alone.
            qv::finance::FiltroLista daEmpresa(
                itens, QString(CGeracao::EMPCODIGO) + QStringLiteral(" = ") + QString::number(codigo));
            for (itens->First(); !itens->Eof(); itens->Next()) {
                auto it = std::make_unique<qv::finance::TFaturamentoItem>();
                // Table name and key together point back to the record that was billed, since
                // items of one company can come from different tables.
                it->SetLaiOrigem(itens->FieldByName(CGeracao::TABELA)->AsString());
                it->SetLaiChave1(itens->FieldByName(CGeracao::CHAVE1)->AsInteger());
                it->SetLaiValor(itens->FieldByName(CGeracao::VALOR)->AsDecimal().rescaled(2));
                it->SetAssina(GeraAssinatura(QString()));
                faturados.push_back(std::move(it));
            }
        }
        // The list is handed over even when empty: a company with a total but no items still gets
        // its entry. Ownership moves with it, and faturados must not be used afterwards.
        l->SetItens(std::move(faturados));
        lancamentos.push_back(std::move(l));
    }
    // Called once, after every entry is complete, so an exception while building one of them means
    // that none is sent.
    qv::finance::GeraLancamentosProvisorios(lancamentos);
}
