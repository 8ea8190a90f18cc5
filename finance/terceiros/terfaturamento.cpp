/*
 * Values the companies of one third party for a period, prints and files the invoice of a single
 * company, and transfers the listed values to the third party. A search reads the companies from
 * the shared dmArqConsulta, values each one and fills the in-memory cdsTempFaturamento, which the
 * double click and the transfer then work from. iTipoFaturamento, taken from the chosen third
 * party, selects the one-off (1) or the contract calculation, and the matching invoice. So the
 * order is: choose the third party, search, then open an invoice or transfer.
 */
#include "finance/terceiros/terfaturamento.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/documentos.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "documents/relatorios/relempfatavulso.h"
#include "finance/catalog/TerFaturamento.h"
#include "finance/faturamento/fatfinanceiro.h"
#include "finance/faturamento/relempfatfixo.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/pesquisas/terceiropesquisa.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <exception>

namespace nc = catalogo::ArqConsulta;
namespace ntf = catalogo::frmTerFaturamento;

using qv::data::Decimal;
using qv::data::TClientDataSet;

namespace {

// The list's own dataset, from its catalog entry.
class TdmTerFaturamento : public TModuloDados {
public:
    TdmTerFaturamento() : TModuloDados(QStringLiteral("TfrmTerFaturamento"), QStringLiteral("frmTerFaturamento"))
    {
        CriaDoCatalogo(GanchosModulo::Nenhum());
    }
};

// Rounds to two decimals and writes them the Brazilian way: 1234.5 becomes "1.234,50". The callers
// put "R$ " in front where they need it.
QString dinheiroTerceiro(const Decimal& d)
{
    return d.rescaled(2).toText(QLatin1Char(','), QLatin1Char('.'), false, true);
}

// The folder named by the environment variable "TEMP" (the system's temporary
// folder when it is not set).
QString pastaTemp()
{
    // qEnvironmentVariable gives an empty string both for an unset and for an empty variable, so
    // either case falls back to Qt's folder.
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

// Opens the one-off invoice's sets of a company (the additionals unfiltered)
// and gives its grand total: the additionals and the one-off exams.
Decimal abreAvulsa(int empresa, const QDate& inicio, const QDate& fim)
{
    // The additionals' dataset is shared with the contract invoice, which filters it; a filter
    // left on would hide rows from this invoice.
    nc::cdsEmpFatAdicional::De(dmArqConsulta)->SetFiltered(false);
    return ValorEmCentavos(TfrmRelEmpFatAvulso::AbreFatura(empresa, inicio, fim));
}

} // namespace

TfrmTerFaturamento::TfrmTerFaturamento(QWidget* parent)
    : TfrmPadrao(parent), modulo_(std::make_unique<TdmTerFaturamento>())
{
    setObjectName(QStringLiteral("frmTerFaturamento"));
    setWindowTitle(QStringLiteral("Faturamento - Empresas de Terceiros"));
    resize(900, 560);
    cdsTempFaturamento = modulo_->DataSet(ntf::cdsTempFaturamento::Nome);
    // Creates the list in memory, open and empty, with no query; it must exist before the grid is
    // bound to it and before a search empties or fills it.
    cdsTempFaturamento->CreateDataSet();
    dsTempFaturamento_ = new qv::data::TDataSource(cdsTempFaturamento, this);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Terceiro"), this), 0, 0);
    auto* linhaTerceiro = new QHBoxLayout;
    btnPesqTerceiro = TfrmDlgRelatorio::BotaoPesquisa(this, "btnPesqTerceiro", QStringLiteral("Pesquisar terceiro"));
    LigaBotao(ComoBotao(btnPesqTerceiro), this, &TfrmTerFaturamento::btnPesqTerceiroClick);
    edtTerNome = TfrmDlgRelatorio::EditEscolha(this, "edtTerNome");
    linhaTerceiro->addWidget(btnPesqTerceiro);
    linhaTerceiro->addWidget(edtTerNome, 1);
    filtros->addLayout(linhaTerceiro, 0, 1, 1, 4);
    dtpDataInicial = new qv::ui::TDateEdit(this);
    dtpDataInicial->setObjectName(QStringLiteral("dtpDataInicial"));
    dtpDataFinal = new qv::ui::TDateEdit(this);
    dtpDataFinal->setObjectName(QStringLiteral("dtpDataFinal"));
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmTerFaturamento::btnPesquisarClick,
        QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 1, 0);
    filtros->addWidget(dtpDataInicial, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Data Final"), this), 1, 2);
    filtros->addWidget(dtpDataFinal, 1, 3);
    filtros->addWidget(btnPesquisar, 1, 5);
    filtros->setColumnStretch(4, 1);
    raiz->addLayout(filtros);

    using C = ntf::cdsTempFaturamento::Campo;
    grdFaturamento = new qv::ui::TDBGrid(this);
    grdFaturamento->setObjectName(QStringLiteral("grdFaturamento"));
    grdFaturamento->AddColumns({{QString(C::EMPCODIGO), QStringLiteral("Código"), 70},
        {QString(C::EMPRAZAOSOCIAL), QStringLiteral("Razão Social"), 330},
        {QString(C::FATVALOR), QStringLiteral("Valor"), 120},
        {QString(C::EMPFANTASIA), QStringLiteral("Fantasia"), 220}});
    grdFaturamento->SetDataSource(dsTempFaturamento_);
    connect(grdFaturamento, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { Protegido([this] { grdFaturamentoDblClick(); }); });
    raiz->addWidget(grdFaturamento, 1);

    auto* rodape = new QHBoxLayout;
    btnOpeTransferir = Botao(this, "btnOpeTransferir", QStringLiteral("Transferir Faturamento"), 3001010,
        &TfrmTerFaturamento::btnOpeTransferirClick, QColor(0x00, 0x60, 0x00));
    auto* rotulo = new QLabel(QStringLiteral("Total Geral:"), this);
    QFont negrito = rotulo->font();
    negrito.setBold(true);
    rotulo->setFont(negrito);
    lblTotalGeral = new QLabel(QStringLiteral("R$ 0,00"), this);
    lblTotalGeral->setObjectName(QStringLiteral("lblTotalGeral"));
    lblTotalGeral->setFont(negrito);
    // Wide enough for the largest totals, so a growing total is never cut.
    lblTotalGeral->setMinimumWidth(lblTotalGeral->fontMetrics().horizontalAdvance(QStringLiteral("R$ 000.000.000,00")));
    lblTotalGeral->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnSair = Botao(
        this, "btnSair", QStringLiteral("Sair"), 1, &TfrmTerFaturamento::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    rodape->addWidget(btnOpeTransferir);
    rodape->addStretch();
    rodape->addWidget(rotulo);
    rodape->addWidget(lblTotalGeral);
    rodape->addSpacing(20);
    rodape->addWidget(btnSair);
    raiz->addLayout(rodape);
}

// Defaulted here and not in the class, since deleting the module through its unique_ptr needs the
// module's complete type.
TfrmTerFaturamento::~TfrmTerFaturamento() = default;

// Each showing starts with a period of one day, today, and with the codes at zero until a third
// party is chosen.
void TfrmTerFaturamento::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const QDate hoje = qv::sys::Clock::today();
    dtpDataInicial->SetDate(hoje);
    dtpDataFinal->SetDate(hoje);
    iTerCodigo = 0;
    iEmpCodigo = 0;
}

void TfrmTerFaturamento::btnPesqTerceiroClick()
{
    // The dialog fills local variables, so cancelling it leaves the former third party and its
    // type untouched.
    int codigo = 0, empresa = 0, tipo = 0;
    QString nome;
    if (!TfrmTerceiroPesquisa::PesquisarTerceiro(codigo, nome, empresa, tipo))
        return;
    // This text is more than display: btnPesquisarClick takes an empty one to mean that no third
    // party was chosen, and the transfer puts it into its question and its description.
    edtTerNome->setText(QString::number(empresa) + QStringLiteral(" - ") + nome);
    iTerCodigo = codigo;
    iEmpCodigo = empresa;
    iTipoFaturamento = tipo;
    dtpDataInicial->setFocus();
}

// Value of one company under the third party's billing type. Either branch reopens datasets of the
// shared dmArqConsulta, so what they held for the previous company is replaced.
Decimal TfrmTerFaturamento::ValorEmpresa(int empresa, const QDate& inicio, const QDate& fim) const
{
    if (iTipoFaturamento == 1)
        return abreAvulsa(empresa, inicio, fim);
    // The invoice's rule: its charges' filter taken off again afterwards.
    const auto semFiltro = qScopeGuard([] { nc::cdsEmpFatAdicional::De(dmArqConsulta)->SetFiltered(false); });
    // The guard above exists before the totals are opened, so the filter also comes off when
    // AbreTotais throws.
    return TfrmRelEmpFatFixo::AbreTotais(empresa, inicio, fim);
}

void TfrmTerFaturamento::btnPesquisarClick()
{
    if (edtTerNome->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Selecione um Terceiro"));
        btnPesqTerceiro->setFocus();
        return;
    }
    // List and total are cleared before the companies are read, so a third party with no company
    // leaves an empty list and "R$ 0,00" instead of the former result.
    cdsTempFaturamento->EmptyDataSet();
    total_ = Decimal();
    lblTotalGeral->setText(QStringLiteral("R$ ") + dinheiroTerceiro(total_));
    const nc::cdsEmpTerceiro empresas = nc::cdsEmpTerceiro::De(dmArqConsulta);
    qv::data::Reabre(empresas, {{nc::cdsEmpTerceiro::Param::TERCODIGO, iTerCodigo}});
    if (empresas->IsEmpty()) {
        MsgInformacao(QStringLiteral("Terceiro sem empresa para Importar Faturamento!"));
        return;
    }
    // Set only after the two messages above, which would otherwise appear under the wait cursor;
    // the guard restores it also if valuing a company throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QDate inicio = dtpDataInicial->Date(), fim = dtpDataFinal->Date();
    const ntf::cdsTempFaturamento lista(cdsTempFaturamento);
    // From the last company to the first; the list grows as it is read.
    for (empresas->Last(); !empresas->Bof(); empresas->Prior()) {
        // Taken from the current row before ValorEmpresa opens other sets. The loop relies on that
        // call not moving the companies' dataset, since the names are read from the same row
        // afterwards.
        const int codigo = empresas.EMPCODIGO()->AsInteger();
        const Decimal valor = ValorEmpresa(codigo, inicio, fim);
        lista->Append();
        lista.EMPCODIGO()->SetAsInteger(codigo);
        lista.EMPRAZAOSOCIAL()->SetAsString(empresas.EMPRAZAOSOCIAL()->AsString());
        lista.EMPFANTASIA()->SetAsString(empresas.EMPFANTASIA()->AsString());
        lista.FATVALOR()->SetAsDecimal(valor);
        lista->Post();
        // Adds the value as calculated; only the text of the label is rounded to cents.
        total_ += valor;
        lblTotalGeral->setText(QStringLiteral("R$ ") + dinheiroTerceiro(total_));
        // The loop does not return to the event loop, so the form is painted at once to let the
        // running total show during a long search.
        repaint();
    }
    lista->First();
}

QString TfrmTerFaturamento::descricao() const
{
    // "Fatura - mar/2021 á mai/2021" of the one-off invoice, with this screen's word.
    const QString fatura = TfrmRelEmpFatAvulso::DescricaoDocumento(dtpDataInicial->Date(), dtpDataFinal->Date());
    // Keeps everything from the first " - " on: in "Fatura - mar/2021 á mai/2021" it is found at
    // 6, and the result is "Faturamento - mar/2021 á mai/2021".
    return QStringLiteral("Faturamento") + fatura.mid(fatura.indexOf(QStringLiteral(" - ")));
}

void TfrmTerFaturamento::arquiva(const QString& arquivo, int empresa)
{
    // The PDF goes as a bare name together with its folder, so the callers must have written it
    // into pastaTemp() beforehand. Both kinds of invoice use the same zip name.
    AnexarArquivoEmpresa(
        descricao(), arquivo, pastaTemp(), QStringLiteral("FatTerceiros.zip"), empresa, 1, false, true, 0);
}

// Works on the dataset's current row. The type is tested as in ValorEmpresa, so the invoice
// printed is of the same kind as the value listed.
void TfrmTerFaturamento::grdFaturamentoDblClick()
{
    if (!qv::data::TemLinhas(cdsTempFaturamento))
        return;
    const ntf::cdsTempFaturamento linha(cdsTempFaturamento);
    const int empresa = linha.EMPCODIGO()->AsInteger();
    const QString razao = linha.EMPRAZAOSOCIAL()->AsString(), fantasia = linha.EMPFANTASIA()->AsString();
    if (iTipoFaturamento == 1)
        faturaAvulsa(empresa, razao, fantasia);
    else
        faturaContrato(empresa, razao, fantasia);
}

// Prints through the contract invoice's own form, filled in by code as a user would do it. The
// trade name is not used here; the parameter only keeps the signature equal to that of
// faturaAvulsa.
void TfrmTerFaturamento::faturaContrato(int empresa, const QString& razao, const QString&)
{
    auto form = std::make_unique<TfrmRelEmpFatFixo>();
    // Shown and hidden before the fields are filled, so that nothing the form does on being shown
    // can overwrite the company and the dates set below.
    form->show();
    form->hide();
    form->empresa->edtEmpresa->setText(QString::number(empresa) + QStringLiteral(" - ") + razao);
    // The text is for reading; the tag carries the company's code as a number, so the two must be
    // set together.
    qv::ui::SetTag(form->empresa->edtEmpresa, empresa);
    form->edtDataInicial->SetDate(dtpDataInicial->Date());
    form->edtDataFinal->SetDate(dtpDataFinal->Date());
    form->bFatEmpDetalhado = false;
    form->variaveisProprias
        = {{QStringLiteral("TipoRelatorio"), QStringLiteral("Empresa: ") + razao}, {QStringLiteral("CNPJ"), QString()}};
    // Holds the company by value and this form by pointer; it is handed over before Impressao,
    // which is where the report is produced.
    form->depoisProprio = [this, empresa](TdmArqRelatorioFast* m) {
        const QString nome = QStringLiteral("FatTerceiros.PDF");
        const QString arquivo = QDir(pastaTemp()).filePath(nome);
        // An earlier PDF of the same name is removed first, so that if the export writes nothing,
        // the invoice of another company is not filed under this one.
        QFile::remove(arquivo);
        m->ExecutaRelatorio(QStringLiteral("P"), arquivo);
        arquiva(nome, empresa);
    };
    const bool saiu = form->Impressao(false, QString(), QString());
    form->close();
    if (saiu)
        perguntaExames(empresa, razao);
}

// Opens the one-off sets, stops if there is nothing to bill, then prints from them and files the
// PDF. The total is calculated anew from the dates now on screen, not taken from the list.
void TfrmTerFaturamento::faturaAvulsa(int empresa, const QString& razao, const QString& fantasia)
{
    const QDate inicio = dtpDataInicial->Date(), fim = dtpDataFinal->Date();
    Decimal total;
    {
        // The block ends the wait cursor before the message or the preview appears.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        total = abreAvulsa(empresa, inicio, fim);
    }
    // One set with rows is enough to print, so a company with additionals but no one-off exams
    // still gets its invoice. The decision rests on the rows, not on the total.
    if (nc::cdsEmpFatAvulso::De(dmArqConsulta)->IsEmpty() && nc::cdsEmpFatAdicional::De(dmArqConsulta)->IsEmpty()
        && nc::cdsEmpFatExameAvulso::De(dmArqConsulta)->IsEmpty()) {
        MsgInformacao(QStringLiteral("Não foram encontrados dados para o filro informado. Verifique!"));
        return;
    }
    // Stands in for a blank trade name: company 12 without one prints "Fantasia: 12 - " followed
    // by its corporate name.
    const QString texto = QString::number(empresa) + QStringLiteral(" - ") + razao;
    const TfrmDlgRelatorio::Modelo modelo{QStringLiteral("FatAvulso.fr3"),
        {{QStringLiteral("TipoRelatorio"), QStringLiteral("Empresa: ") + razao},
            {QStringLiteral("Fantasia"),
                QStringLiteral("Fantasia: ") + (fantasia.trimmed().isEmpty() ? texto : fantasia)},
            {QStringLiteral("Periodo"),
                TfrmDlgRelatorio::Data(inicio) + QStringLiteral(" a ") + TfrmDlgRelatorio::Data(fim)},
            {QStringLiteral("Usuario"), Sessao.UsuNome}, {QStringLiteral("TotalGeral"), dinheiroTerceiro(total)},
            {QStringLiteral("CNPJ"), QString()}},
        {}};
    // The empty argument leaves the first callback unused; the last one exports and files the PDF,
    // removing the former file first as in faturaContrato.
    const bool saiu = TfrmDlgRelatorio::Visualiza(modelo, {}, QString(), [this, empresa](TdmArqRelatorioFast* m) {
        const QString nome = QStringLiteral("TerceiroAvulso.PDF");
        const QString arquivo = QDir(pastaTemp()).filePath(nome);
        QFile::remove(arquivo);
        m->ExecutaRelatorio(QStringLiteral("P"), arquivo);
        arquiva(nome, empresa);
    });
    if (saiu)
        perguntaExames(empresa, razao);
}

// Reached from both invoices, and only when the printing reported success. The report covers the
// same company and the period still in the date fields.
void TfrmTerFaturamento::perguntaExames(int empresa, const QString& razao)
{
    if (!MsgConfirma(QStringLiteral("Deseja imprimir o relatório de Exames Realizados?")))
        return;
    qv::contratos::documentos::ExaRealizado exames;
    exames.EMPCODIGO = empresa;
    exames.EMPRAZAOSOCIAL = razao;
    exames.DATAINICIAL = dtpDataInicial->Date();
    exames.DATAFINAL = dtpDataFinal->Date();
    exames.bImprimir = true;
    qv::contratos::Chama(exames);
}

// Sends one remote call for each listed row with a positive value, with the third party's own
// company (iEmpCodigo) as first argument and the row's company as second. The values are those of
// the last search, not calculated again here.
void TfrmTerFaturamento::btnOpeTransferirClick()
{
    if (!qv::data::TemLinhas(cdsTempFaturamento))
        return;
    // Asked first: each press moves the billing of the listed companies.
    if (!MsgConfirma(QStringLiteral("Confirma a transferência do faturamento das empresas listadas para o terceiro "
                                    "%1?")
                         .arg(edtTerNome->text())))
        return;
    const ntf::cdsTempFaturamento lista(cdsTempFaturamento);
    // Holds a failure until the list has been refreshed; thrown straight from the loop, it would
    // leave rows already transferred on screen, ready to be sent again.
    std::exception_ptr recusa;
    try {
        for (lista->First(); !lista->Eof(); lista->Next()) {
            // Rounded before the test, so what is tested is what is sent: 0.004 becomes 0.00 and
            // the row is skipped, while 0.01 goes.
            const Decimal valor = lista.FATVALOR()->AsDecimal().rescaled(2);
            if (valor.signum() <= 0)
                continue;
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            // The call takes the value as a double, hence the rounding to cents beforehand, and
            // the period's final date at midnight as its date.
            proxy.TerTransfFatura(iEmpCodigo, lista.EMPCODIGO()->AsInteger(), valor.toDouble(),
                QStringLiteral("Faturamento ") + lista.EMPRAZAOSOCIAL()->AsString(),
                QStringLiteral("Transf. da Fatura para ") + edtTerNome->text(),
                QDateTime(dtpDataFinal->Date(), QTime(0, 0)), GeraAssinatura(QString()));
        }
    } catch (...) {
        // The first failure ends the loop, so the rows after it are not sent.
        recusa = std::current_exception();
    }
    // The rows sent stay sent; the list shows what is left to bill.
    btnPesquisarClick();
    // Thrown again only now, with the list up to date, so the caller still receives the original
    // error and the success message is not reached.
    if (recusa)
        std::rethrow_exception(recusa);
    MsgInformacao(QStringLiteral("Faturamento Importado com sucesso!"));
}

#include "moc_terfaturamento.cpp"
