/*
 * Builds the screen that lists what is owed to service providers for a period and turns the ticked
 * rows into provisional payables sent to finance in one call. The search opens the preview dataset
 * with the chosen filters. Generation opens a second dataset with the same filters, groups its
 * records by provider, builds one payable per row and sends them after the sums and the attachment
 * size have passed. A few free functions in qv::finance fill the payables, items and attachments.
 * Both datasets belong to the shared data module, and a search must have run before anything can
 * be generated.
 */
#include "finance/prestadores/preparacaoprestador.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "finance/comum/previa.h"
#include "finance/prestadores/anexo.h"
#include "finance/prestadores/relproffaturamento.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/profissional/pesquisas.h"

#include <QAction>
#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace nc = catalogo::ArqConsulta;

using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// One record of a provider's payable, as the generation list gives it.
struct RegistroAPagar {
    // Together with chave this identifies the billed record; the pair becomes LaiOrigem and
    // LaiChave1 of the payable's item.
    QString tabela;
    int chave = 0;
    // Already rescaled to two decimals when the list is read, so the later sum compares cent by
    // cent with the row's total.
    Decimal valor;
};

using CPrevia = nc::cdsProfPreviaFaturamento::Campo;

const QString kAtencaoPrestador = QStringLiteral("Atenção");

} // namespace

namespace qv::finance {

// Adds up the Base64 size of the attachments of all payables, because the limit holds for the
// whole call and not for one provider. Base64 turns 3 bytes into 4 characters, so 40 MB (41943040)
// is reached by about 30 MB of files. A total exactly at the limit still passes.
bool AnexosCabemNoEnvio(const LancamentosProvisorios& lancamentos)
{
    qint64 total = 0;
    for (const auto& l : lancamentos)
        for (const auto& a : l->AnexosFatura())
            total += a->FileBase64().size();
    if (total <= kMaxAnexosEnvioBytes)
        return true;
    // The number shown is derived from the constant, 41943040 / 1048576 = 40, so the text follows
    // when the limit changes.
    MensagemErro(QStringLiteral("Os anexos deste faturamento somam mais de %1 MB e não podem ser enviados de uma "
                                "vez. Gere os faturamentos em partes. Nada foi enviado.")
                     .arg(kMaxAnexosEnvioBytes / (1024 * 1024)),
        QStringLiteral("Atenção"));
    return false;
}

// Fills the header of one payable and hands ownership to the caller, who still has to set items
// and attachments. The sum of the items is not checked here; GerarLancamentos compares it with
// valor before sending.
std::unique_ptr<TFaturamentoExporta> PagamentoPrestador(int prestador, int centroCusto, int conta, int condicao,
    const Decimal& valor, const QDateTime& vencimento, const QDate& inicio, const QDate& fim)
{
    // Read once, so that the number, the dates and the note agree even when midnight passes during
    // the run.
    const QDate hoje = qv::sys::Clock::today();
    auto l = std::make_unique<TFaturamentoExporta>();
    l->SetLanTipo(QStringLiteral("P"));
    l->SetCatCodigo(2);
    l->SetCcuCodigo(centroCusto);
    l->SetCcoCodigo(conta);
    l->SetEmpCodigo(prestador);
    l->SetCpCodigo(condicao);
    l->SetLanOrigem(1);
    // Built from the month and year of generation: a run on 5 March 2024 gives PFAT032024.
    // Payables generated in the same month share this number, so it does not identify a single
    // one.
    l->SetLanNumero(QStringLiteral("PFAT") + hoje.toString(QStringLiteral("MMyyyy")));
    l->SetDataLancamento(MeiaNoite(hoje));
    l->SetDataLiquidacao(MeiaNoite(hoje));
    // Taken exactly as the caller gives it, while the entry date above is always today.
    l->SetDataVencimento(vencimento);
    l->SetValor(valor);
    l->SetObservacao(QStringLiteral("Título gerado em ") + hoje.toString(QStringLiteral("dd/MM/yyyy"))
        + QStringLiteral(" através do processo de faturamento"));
    l->SetCliCodigo(Sessao.CliCodigo);
    l->SetNucCodigo(Sessao.NucCodigo);
    l->SetAssina(GeraAssinatura(QString()));
    // The period comes from the screen's date filters and tells which interval was billed,
    // independently of the day of generation.
    l->SetDataInicioFat(MeiaNoite(inicio));
    l->SetDataFimFat(MeiaNoite(fim));
    return l;
}

// Makes the link from a payable back to the record it pays. The value is the record's own share,
// so the items of one payable add up to its total.
std::unique_ptr<TFaturamentoItem> ItemPagamento(const QString& tabela, int chave, const Decimal& valor)
{
    auto it = std::make_unique<TFaturamentoItem>();
    it->SetLaiOrigem(tabela);
    it->SetLaiChave1(chave);
    it->SetLaiValor(valor);
    it->SetAssina(GeraAssinatura(QString()));
    return it;
}

std::unique_ptr<TFaturaAnexo> AnexoRelatorio(const QString& nome, const QByteArray& pdf)
{
    auto a = std::make_unique<TFaturaAnexo>();
    a->SetFileName(nome);
    a->SetConteudo(pdf);
    return a;
}

} // namespace qv::finance

TfrmPrestadorPreparacaoFaturamento::TfrmPrestadorPreparacaoFaturamento(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPrestadorPreparacaoFaturamento"));
    setWindowTitle(QStringLiteral("Prévia de Faturamento de Prestadores"));
    resize(1060, 620);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Prestador"), this), 0, 0);
    auto* linhaPrestador = new QHBoxLayout;
    btnPesqPrestador = TfrmDlgRelatorio::BotaoPesquisa(this, "btnPesqPrestador", QStringLiteral("Pesquisar prestador"));
    LigaBotao(ComoBotao(btnPesqPrestador), this, &TfrmPrestadorPreparacaoFaturamento::btnPesqPrestadorClick);
    bePrestador = TfrmDlgRelatorio::EditEscolha(this, "bePrestador");
    // The tag holds the chosen provider's code and the text is for display only. -1 stands for no
    // choice, which the queries take as all providers.
    qv::ui::SetTag(bePrestador, -1);
    btnLimpaPrestador
        = Botao(this, "btnLimpaPrestador", QString(), 1, &TfrmPrestadorPreparacaoFaturamento::btnLimpaPrestadorClick);
    btnLimpaPrestador->setIcon(imgPadrao16(5));
    btnLimpaPrestador->setToolTip(QStringLiteral("Todos os prestadores"));
    btnLimpaPrestador->setFixedSize(28, 26);
    linhaPrestador->addWidget(btnPesqPrestador);
    linhaPrestador->addWidget(bePrestador, 1);
    linhaPrestador->addWidget(btnLimpaPrestador);
    filtros->addLayout(linhaPrestador, 0, 1, 1, 3);

    dtpInicial = new qv::ui::TDateEdit(this);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpFinal = new qv::ui::TDateEdit(this);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    filtros->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 1, 0);
    filtros->addWidget(dtpInicial, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Data Final"), this), 1, 2);
    filtros->addWidget(dtpFinal, 1, 3);
    rgTipoData = new qv::ui::TRadioGroup(QStringLiteral("Data"), this);
    rgTipoData->setObjectName(QStringLiteral("rgTipoData"));
    // The order matters: the index plus 1 is sent as TIPODATA, so "Cadastro" goes as 1 and
    // "Realização" as 2. The report form gets the bare index.
    rgTipoData->SetItems({QStringLiteral("Cadastro"), QStringLiteral("Realização")});
    rgTipoData->SetColumns(2);
    rgTipoData->SetItemIndex(0);
    filtros->addWidget(rgTipoData, 0, 4, 2, 1);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 3001001,
        &TfrmPrestadorPreparacaoFaturamento::btnPesquisarClick, QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(btnPesquisar, 1, 5);
    filtros->setColumnStretch(3, 1);
    raiz->addLayout(filtros);

    auto* caixas = new QHBoxLayout;
    chkTodos = new qv::ui::TCheckBox(QStringLiteral("Selecionar Todos"), this);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    LigaBotao(chkTodos, this, &TfrmPrestadorPreparacaoFaturamento::chkTodosClick);
    chkAudiometriaSemGrafico = new qv::ui::TCheckBox(QStringLiteral("Somente anamneses preenchidas"), this);
    chkAudiometriaSemGrafico->setObjectName(QStringLiteral("chkAudiometriaSemGrafico"));
    chkExameAprovado = new qv::ui::TCheckBox(QStringLiteral("Somente com Exames Aprovados"), this);
    chkExameAprovado->setObjectName(QStringLiteral("chkExameAprovado"));
    caixas->addWidget(chkTodos);
    caixas->addSpacing(20);
    caixas->addWidget(chkAudiometriaSemGrafico);
    caixas->addWidget(chkExameAprovado);
    caixas->addStretch();
    raiz->addLayout(caixas);

    grdPrevia = new qv::ui::TDBGrid(this);
    grdPrevia->setObjectName(QStringLiteral("grdPrevia"));
    grdPrevia->AddCheckColumn(QString(CPrevia::SELECIONADO), QStringLiteral(" "));
    grdPrevia->AddColumns({{QString(CPrevia::PRONOME), QStringLiteral("Razão Social"), 230},
        {QString(CPrevia::PROFANTASIA), QStringLiteral("Fantasia"), 160},
        {QString(CPrevia::CCUDESCRICAO), QStringLiteral("Centro de Custo"), 130},
        {QString(CPrevia::CP_DESCRICAO), QStringLiteral("Condição de Pagamento"), 130},
        {QString(CPrevia::CCODESCRICAO), QStringLiteral("Conta Corrente"), 140},
        {QString(CPrevia::TOTALEXAME), QStringLiteral("Total"), 90}});
    qv::ui::TGridColumn relatorio;
    relatorio.Caption = QStringLiteral("Relatório");
    relatorio.Width = 80;
    // The returned index ties the button delegate and the click handler below to this column, so
    // columns can be added before it without touching either.
    const int colunaRelatorio = grdPrevia->AddColumn(relatorio);
    grdPrevia->setItemDelegateForColumn(
        colunaRelatorio, new qv::finance::TBotaoColuna(QStringLiteral("Relatório"), grdPrevia));
    // Hidden column that brings the invoice code into the grid, where the draw handler below reads
    // it by field name.
    qv::ui::TGridColumn fatura;
    fatura.FieldName = QString(CPrevia::FATCODIGO);
    fatura.Visible = false;
    grdPrevia->AddColumn(fatura);
    // Rows with an invoice code above 0 get the billed colour, the one the legend under the grid
    // explains, and black text to stay readable on it. Other rows keep the grid's own colours.
    grdPrevia->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        if (g->Valor(row, QString(CPrevia::FATCODIGO)).toInt() > 0) {
            fundo = qv::finance::CorFaturado();
            texto = Qt::black;
        }
    };
    connect(grdPrevia, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { RelatorioLinha(); }); });
    // A single click opens the report only from the report column; in the other columns it just
    // moves the selection, and a double click is needed.
    connect(grdPrevia, &qv::ui::TDBGrid::OnCellClick, this, [this, colunaRelatorio](int, int coluna) {
        if (coluna == colunaRelatorio)
            Protegido([this] { RelatorioLinha(); });
    });
    raiz->addWidget(grdPrevia, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(qv::finance::LegendaFaturado(this));
    botoes->addStretch();
    btnOpeGerarFaturamento = BotaoPadrao(
        this, "btnOpeGerarFaturamento", QStringLiteral("Gerar Faturamento"), 3003005, QColor(0x00, 0x60, 0x00));
    // The button is the menu's parent and Qt deletes the menu with it; menuGerar_ only points to
    // it.
    menuGerar_ = new QMenu(btnOpeGerarFaturamento);
    menuGerar_->setObjectName(QStringLiteral("mnuGerarFaturamento"));
    actGerar = menuGerar_->addAction(QStringLiteral("Gerar"));
    actGerar->setObjectName(QStringLiteral("actGerar"));
    actGerarAnexos = menuGerar_->addAction(QStringLiteral("Gerar e Adicionar Anexos"));
    actGerarAnexos->setObjectName(QStringLiteral("actGerarAnexos"));
    LigaAcao(actGerar, this, &TfrmPrestadorPreparacaoFaturamento::actGerarClick);
    LigaAcao(actGerarAnexos, this, &TfrmPrestadorPreparacaoFaturamento::actGerarAnexosClick);
    btnOpeGerarFaturamento->SetDropDownMenu(menuGerar_);
    btnSair = Botao(this, "btnSair", QStringLiteral("Sair"), 1, &TfrmPrestadorPreparacaoFaturamento::btnSairClick,
        QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    botoes->addWidget(btnOpeGerarFaturamento);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
}

TfrmPrestadorPreparacaoFaturamento::~TfrmPrestadorPreparacaoFaturamento() = default;

TClientDataSet* TfrmPrestadorPreparacaoFaturamento::Previa()
{
    // Looked up by name in the data module, so the form does not own it and its content outlives
    // the form unless it is closed, which FormClose does.
    return dmArqConsulta->DataSet(nc::cdsProfPreviaFaturamento::Nome);
}

TClientDataSet* TfrmPrestadorPreparacaoFaturamento::Geracao()
{
    return dmArqConsulta->DataSet(nc::cdsProfPreviaFatGeracao::Nome);
}

// Values of 0 or less mean all providers; both queries test it that way.
int TfrmPrestadorPreparacaoFaturamento::prestador() const
{
    return qv::ui::Tag(bePrestador);
}

// Puts the filters back to all providers and today's date at each showing, and binds the grid
// here. No search is run, so rows appear only after btnPesquisar.
void TfrmPrestadorPreparacaoFaturamento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    qv::ui::SetTag(bePrestador, -1);
    const QDate hoje = qv::sys::Clock::today();
    dtpInicial->SetDate(hoje);
    dtpFinal->SetDate(hoje);
    dsPrevia_ = dmArqConsulta->DataSource(QStringLiteral("dsProfPreviaFaturamento"));
    grdPrevia->SetDataSource(dsPrevia_);
}

void TfrmPrestadorPreparacaoFaturamento::FormClose(QObject* sender)
{
    // The data module may already be gone when the form closes, and Previa() would dereference it.
    if (dmArqConsulta)
        Previa()->Close();
    TfrmPadrao::FormClose(sender);
}

void TfrmPrestadorPreparacaoFaturamento::btnPesqPrestadorClick()
{
    // Cancelling, or accepting without a current row, leaves the earlier choice untouched.
    if (PesquisaProfissionais(false) != QDialog::Accepted)
        return;
    TClientDataSet* ds = TfrmDlgRelatorio::LinhaConsulta(QString(nc::cdsProfissionalPesq::Nome));
    if (!ds)
        return;
    const nc::cdsProfissionalPesq pro(ds);
    bePrestador->setText(pro.PRONOME()->AsString());
    // Text and tag are set as a pair, since the queries use the tag alone; changing one without
    // the other would show one provider and search another.
    qv::ui::SetTag(bePrestador, pro.PROCODIGO()->AsInteger());
    dtpInicial->setFocus(Qt::TabFocusReason);
}

void TfrmPrestadorPreparacaoFaturamento::btnLimpaPrestadorClick()
{
    bePrestador->clear();
    qv::ui::SetTag(bePrestador, -1);
}

void TfrmPrestadorPreparacaoFaturamento::btnPesquisarClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including an exception raised while the dataset opens.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    using P = nc::cdsProfPreviaFaturamento::Param;
    TClientDataSet* ds = Previa();
    // TIPOPARAMETRO3 tells the query whether to look at PROCODIGO: without a chosen provider it is
    // 1 and PROCODIGO carries -1, with provider 57 it is 2 and PROCODIGO is 57. abreGeracao()
    // repeats this list of parameters; a filter changed here must change there too, or the sum
    // check in GerarLancamentos will stop the run.
    qv::data::Reabre(ds,
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::NUCCODIGO, Sessao.NucCodigo},
            {P::TIPOPARAMETRO, chkAudiometriaSemGrafico->isChecked() ? 2 : 1}, {P::TIPOPARAMETRO1, 1},
            {P::TIPOPARAMETRO2, 0}, {P::TIPOPARAMETRO3, prestador() <= 0 ? 1 : 2}, {P::EMPCODIGO, 0},
            {P::PROCODIGO, prestador()}, {P::TIPODATA, rgTipoData->ItemIndex() + 1},
            {P::DATAINICIAL, dtpInicial->Date()}, {P::DATAFINAL, dtpFinal->Date()},
            {P::STATUS, chkExameAprovado->isChecked() ? 2 : 1}});
    if (qv::data::TField* total = ds->FindField(QString(CPrevia::TOTALEXAME)))
        total->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    // Box and caption return to their starting state together with the new list, because the
    // caption is otherwise changed only by a click.
    chkTodos->setChecked(false);
    chkTodos->setText(QStringLiteral("Selecionar Todos"));
}

void TfrmPrestadorPreparacaoFaturamento::chkTodosClick()
{
    // Works on SELECIONADO, the field shown in the grid's check column and tested for 'S' when the
    // payables are generated.
    qv::finance::InverteSelecao(Previa(), QString(CPrevia::SELECIONADO));
    chkTodos->setText(chkTodos->isChecked() ? QStringLiteral("Desmarcar Todos") : QStringLiteral("Selecionar Todos"));
}

void TfrmPrestadorPreparacaoFaturamento::RelatorioLinha()
{
    TClientDataSet* ds = Previa();
    if (!qv::data::TemLinhas(ds))
        return;
    const nc::cdsProfPreviaFaturamento linha(ds);
    // Held by a unique_ptr although it has a parent, so the form is destroyed as soon as the modal
    // run ends instead of piling up until this screen closes.
    auto form = std::make_unique<TfrmProfFaturamento>(this);
    form->Prepara(linha.PROCODIGO()->AsInteger(), linha.PRONOME()->AsString(), linha.PROFANTASIA()->AsString(),
        dtpInicial->Date(), dtpFinal->Date(), chkAudiometriaSemGrafico->isChecked(), chkExameAprovado->isChecked(),
        rgTipoData->ItemIndex());
    form->bRelDetalhado = true;
    form->exec();
}

// Opens the single records behind the preview's totals. It covers the searched providers whether
// ticked or not; the selection is applied later, by walking only the filtered preview rows.
void TfrmPrestadorPreparacaoFaturamento::abreGeracao()
{
    using P = nc::cdsProfPreviaFatGeracao::Param;
    qv::data::Reabre(Geracao(),
        {{P::CLICODIGO, Sessao.CliCodigo}, {P::NUCCODIGO, Sessao.NucCodigo},
            {P::TIPOPARAMETRO, chkAudiometriaSemGrafico->isChecked() ? 2 : 1}, {P::TIPOPARAMETRO1, 1},
            {P::TIPOPARAMETRO2, 0}, {P::TIPOPARAMETRO3, prestador() <= 0 ? 1 : 2}, {P::EMPCODIGO, 0},
            {P::PROCODIGO, prestador()}, {P::TIPODATA, rgTipoData->ItemIndex() + 1},
            {P::DATAINICIAL, dtpInicial->Date()}, {P::DATAFINAL, dtpFinal->Date()},
            // The approval choice of the search, so that the items are the
            // records the row's total counted.
            {P::STATUS, chkExameAprovado->isChecked() ? 2 : 1}});
}

void TfrmPrestadorPreparacaoFaturamento::GerarLancamentos(bool pAnexos)
{
    TClientDataSet* ds = Previa();
    if (!ds->Active())
        return;
    // Declared outside the block because the result is needed after the two guards in it are gone.
    bool enviado = false;
    {
        // Declared before the filter, so it is destroyed after it: the list stays frozen until the
        // filter has been released. The early returns below unwind in the same order.
        qv::finance::CongelaLista congela(ds);
        // Leaves the ticked rows with something to pay; a ticked provider with a total of 0.00 is
        // skipped. With no row left the run ends quietly, before the second query is opened.
        qv::finance::FiltroLista filtro(ds, QStringLiteral("TOTALEXAME > 0 AND SELECIONADO = 'S'"));
        ds->First();
        if (ds->Eof())
            return;
        abreGeracao();
        // The records to pay read once, by provider.
        QHash<int, QVector<RegistroAPagar>> porPrestador;
        {
            TClientDataSet* itens = Geracao();
            // One pass fills the lists for all providers, so the loop below need not scan the
            // dataset again for each row. Entries of providers that are not ticked are simply
            // never looked up.
            for (itens->First(); !itens->Eof(); itens->Next()) {
                const nc::cdsProfPreviaFatGeracao item(itens);
                porPrestador[item.PROCODIGO()->AsInteger()].append({item.TABELA()->AsString(),
                    item.CHAVE1()->AsInteger(), item.TOTALEXAME()->AsDecimal().rescaled(2)});
            }
        }
        const QDate hoje = qv::sys::Clock::today();
        const QDate inicio = dtpInicial->Date(), fim = dtpFinal->Date();
        qv::finance::LancamentosProvisorios lancamentos;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const nc::cdsProfPreviaFaturamento linha(ds);
            const int codigo = linha.PROCODIGO()->AsInteger();
            const Decimal valor = linha.TOTALEXAME()->AsDecimal().rescaled(2);
            // Due 15 days from today at midnight, so 20 March gives 4 April. Without attachments
            // this stands; otherwise it is handed to the dialog as the starting value.
            QDateTime vencimento = qv::finance::MeiaNoite(hoje.addDays(15));
            qv::finance::TFaturamentoExporta::Anexos anexos;
            if (pAnexos) {
                bool anexarRelatorio = true;
                if (!TfrmPrestadorPreparacaoFaturamentoAnexo::Anexar(
                        linha.PRONOME()->AsString(), valor.toDouble(), vencimento, anexarRelatorio, anexos)) {
                    MensagemErro(QStringLiteral("Operação cancelada!"), kAtencaoPrestador);
                    // Leaves the whole run, not just this provider. Payables already built for
                    // earlier rows are discarded with the list, since sending happens only after
                    // the loop.
                    return;
                }
                if (anexarRelatorio) {
                    QBuffer relatorio;
                    relatorio.open(QIODevice::WriteOnly);
                    QString retorno;
                    TfrmProfFaturamento::GerarRelatorio(codigo, linha.PRONOME()->AsString(),
                        linha.PROFANTASIA()->AsString(), inicio, fim, chkAudiometriaSemGrafico->isChecked(),
                        chkExameAprovado->isChecked(), rgTipoData->ItemIndex(), &relatorio, retorno);
                    // The report is placed after the files from the dialog and counts towards the
                    // size limit like them.
                    anexos.push_back(qv::finance::AnexoRelatorio(
                        QStringLiteral("Rel. Faturamento Prestador.pdf"), relatorio.data()));
                }
            }
            auto l = qv::finance::PagamentoPrestador(codigo, linha.CCUCODIGO()->AsInteger(),
                linha.CCOCODIGO()->AsInteger(), linha.CP_CODIGO()->AsInteger(), valor, vencimento, inicio, fim);
            l->SetAnexos(std::move(anexos));
            qv::finance::TFaturamentoExporta::Itens faturados;
            // For a total of 200.00, records of 120.00 and 80.00 pass; if one more of 30.00 has
            // appeared, the sum is 230.00 and the run stops. A provider missing from the hash
            // yields an empty list and no items.
            Decimal soma;
            for (const RegistroAPagar& r : porPrestador.value(codigo)) {
                soma = soma + r.valor;
                faturados.push_back(qv::finance::ItemPagamento(r.tabela, r.chave, r.valor));
            }
            // The payable is the sum of its records: rows that changed since
            // the search (an exam billed or added meanwhile) are not sent.
            if (soma != valor) {
                MensagemErro(QStringLiteral("Os atendimentos do prestador %1 mudaram desde a pesquisa. Pesquise "
                                            "novamente antes de gerar o faturamento. Nada foi enviado.")
                                 .arg(linha.PRONOME()->AsString()),
                    kAtencaoPrestador);
                return;
            }
            l->SetItens(std::move(faturados));
            lancamentos.push_back(std::move(l));
        }
        // The size can be judged only now, with all payables complete. AnexosCabemNoEnvio shows
        // its own message, so nothing more is said here.
        if (lancamentos.empty() || !qv::finance::AnexosCabemNoEnvio(lancamentos))
            return;
        // All payables go in one call; when it returns false the list and its ticks stay as they
        // are.
        enviado = qv::finance::GeraLancamentosProvisorios(lancamentos);
    }
    // The billed rows shown as such.
    if (enviado)
        btnPesquisarClick();
}
