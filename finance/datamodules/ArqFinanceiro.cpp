/*
 * Sets up the finance datasets and the behaviour attached to them. The constructor routes provider
 * names to the main module's brokers, has the catalog's datasets created, binds them to the
 * class's pointers and then installs insert defaults, scroll handlers and calculated fields. From
 * then on the work is driven by dataset events: moving to a billing reopens its items and stored
 * files, and moving to a title reopens its cost-centre shares. Those shares are calculated from
 * the value of the current title, so the title set has to be open and on the right row. New rows
 * take their client, and titles also their núcleo, from the session.
 */
#include "finance/datamodules/ArqFinanceiro.h"

#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "core/util/texto.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/rateio.h"
#include "platform/data/decimal.h"
#include "platform/sys/clock.h"

TdmArqFinanceiro* dmArqFinanceiro = nullptr;

namespace nf = catalogo::ArqFinanceiro;
namespace nm = catalogo::ArqMain;
using qv::data::Decimal;
using qv::data::RoundingMode;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace {

// The stored files of a billing are filed under this table name.
const QString kArquivosFaturamento = QStringLiteral("ADMFATURAMENTO");

} // namespace

TdmArqFinanceiro::TdmArqFinanceiro(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqFinanceiro"), QStringLiteral("dmArqFinanceiro"), owner, catalogo)
{
    // The provider connections dscFinanceiro and dscCadastro reach the same
    // server classes as the brokers cbFinanceiro and cbCadastro.
    Brokers = [](const QString& broker) -> qv::data::IAppServer* {
        // dmArqMain is read at each call and not captured, so the main module may be created or
        // replaced after this one. Without it there is no broker.
        if (!dmArqMain)
            return nullptr;
        if (broker == QLatin1String("dscFinanceiro"))
            return dmArqMain->Broker(QStringLiteral("cbFinanceiro"));
        if (broker == QLatin1String("dscCadastro"))
            return dmArqMain->Broker(QStringLiteral("cbCadastro"));
        // Other names are passed on unchanged.
        return dmArqMain->Broker(broker);
    };
    // Must come before the table loop, which looks the datasets up by name.
    CriaDoCatalogo(GanchosModulo::Empresa());
    // Holds the addresses of the member pointers, so one loop can fill them all.
    struct Par {
        TClientDataSet** cds;
        TDataSource** ds; // null: no data source
        // Name without its prefix: "Cidade" stands for both cdsCidade and dsCidade.
        const char* nome;
    };
    const Par pares[] = {{&cdsFaturamento, &dsFaturamento, "Faturamento"},
        {&cdsFaturamentoItem, &dsFaturamentoItem, "FaturamentoItem"}, {&cdsEmissaoRPS, &dsEmissaoRPS, "EmissaoRPS"},
        {&cdsEmissaoNota, &dsEmissaoNota, "EmissaoNota"}, {&cdsNotaAcumulado, &dsNotaAcumulado, "NotaAcumulado"},
        {&cdsRelRPSNota, nullptr, "RelRPSNota"}, {&cdsCidade, &dsCidade, "Cidade"},
        {&cdsFinCliente, &dsFinCliente, "FinCliente"}, {&cdsLcto, nullptr, "Lcto"},
        {&cdsCategoria, &dsCategoria, "Categoria"}, {&cdsCentroCusto, &dsCentroCusto, "CentroCusto"},
        {&cdsContaCorrente, &dsContaCorrente, "ContaCorrente"}, {&cdsListaBanco, &dsListaBanco, "ListaBanco"},
        {&cdsCondPagamento, &dsCondPagamento, "CondPagamento"}, {&cdsTipoMovimento, &dsTipoMovimento, "TipoMovimento"},
        {&cdsListaCategoria, &dsListaCategoria, "ListaCategoria"},
        {&cdsListaCentroCusto, &dsListaCentroCusto, "ListaCentroCusto"},
        {&cdsListaContaCorrente, &dsListaContaCorrente, "ListaContaCorrente"},
        {&cdsListaCondPagamento, &dsListaCondPagamento, "ListaCondPagamento"},
        {&cdsListaTipoMov, &dsListaTipoMov, "ListaTipoMov"}, {&cdsConsNucleo, &dsConsNucleo, "ConsNucleo"},
        {&cdsLancamentoTitulo, &dsLancamentoTitulo, "LancamentoTitulo"},
        {&cdsLancamentoComp, &dsLancamentoComp, "LancamentoComp"},
        {&cdsLancamentoMov, &dsLancamentoMov, "LancamentoMov"},
        {&cdsLancamentoCentroCusto, &dsLancamentoCentroCusto, "LancamentoCentroCusto"},
        {&cdsTituloLog, &dsTituloLog, "TituloLog"},
        {&cdsFinBaixaLancamento, &dsFinBaixaLancamento, "FinBaixaLancamento"},
        {&cdsFinRemessa, &dsFinRemessa, "FinRemessa"}, {&cdsBoleto, nullptr, "Boleto"},
        {&cdsPesqCC, &dsPesqCC, "PesqCC"}, {&cdsRelTitulo, nullptr, "RelTitulo"}};
    // The handlers below dereference these members, so they are installed only after this loop. A
    // dataset added to the class needs its own row in the table.
    for (const Par& p : pares) {
        const QString nome = QLatin1String(p.nome);
        *p.cds = DataSet(QStringLiteral("cds") + nome);
        if (p.ds)
            *p.ds = CriaDataSource(QStringLiteral("ds") + nome, *p.cds);
    }

    // After-insert defaults: a key of 0 marks a row the server has not stored yet.
    cdsCategoria->AfterInsert = [](TClientDataSet* d) {
        const nf::cdsCategoria c(d);
        c.CATCODIGO()->SetAsInteger(0);
        c.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    };
    cdsCentroCusto->AfterInsert = [](TClientDataSet* d) {
        const nf::cdsCentroCusto c(d);
        c.CCUCODIGO()->SetAsInteger(0);
        c.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    };
    cdsCondPagamento->AfterInsert = [](TClientDataSet* d) {
        const nf::cdsCondPagamento c(d);
        c.CP_CODIGO()->SetAsInteger(0);
        c.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
        c.CP_QTDADE()->SetAsInteger(0);
        c.CP_TODODIA()->SetAsInteger(0);
    };
    cdsContaCorrente->AfterInsert = [](TClientDataSet* d) {
        const nf::cdsContaCorrente c(d);
        c.CCOCODIGO()->SetAsInteger(0);
        c.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
        // A new account starts with núcleo 0, unlike a new title, which takes the session's.
        c.NUCCODIGO()->SetAsInteger(0);
        c.CCOEMITEBOLETO()->SetAsInteger(0);
        c.CCOHOMOLOGADO()->SetAsInteger(0);
        c.CCOTIPO()->SetAsInteger(0);
        c.CCOATIVO()->SetAsInteger(1);
    };
    cdsTipoMovimento->AfterInsert = [](TClientDataSet* d) {
        const nf::cdsTipoMovimento c(d);
        c.TMVCODIGO()->SetAsInteger(0);
        c.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
        c.TMVMOVIMENTACAIXA()->SetAsInteger(0);
        c.TMVSINAL()->SetAsInteger(1);
        // Action 1 is the one DescricaoAcaoMovimento shows as "Inclusão".
        c.TMVACAOMOV()->SetAsInteger(1);
    };
    cdsLancamentoTitulo->AfterInsert = [](TClientDataSet* d) {
        const nf::cdsLancamentoTitulo t(d);
        t.LANCODIGO()->SetAsInteger(0);
        // The date comes from the application clock with the time set to midnight, so the field
        // holds a plain day.
        t.LANDATAINCLUSAO()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
        t.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
        t.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    };
    cdsLancamentoComp->AfterInsert = [this](TClientDataSet* d) {
        const nf::cdsLancamentoComp c(d);
        c.LCP()->SetAsInteger(0);
        // Links the new row to the title that is current at the moment of the insert. For a title
        // not stored yet that key is still 0.
        c.LANCODIGO()->SetValue(nf::cdsLancamentoTitulo(cdsLancamentoTitulo).LANCODIGO()->Value());
    };

    // Detail refreshes; a loop over the dataset with its controls disabled
    // leaves the details on the row that was current before it.
    cdsFaturamento->AfterScroll = [this](TClientDataSet* d) { cdsFaturamentoAfterScroll(d); };
    cdsLancamentoTitulo->AfterScroll = [this](TClientDataSet* d) { cdsLancamentoTituloAfterScroll(d); };

    // Calculated fields.
    cdsFaturamento->OnCalcFields = [](TClientDataSet* d) {
        // Only "P" reads as "Pagar"; an empty or unknown origin shows as "Receber".
        const nf::cdsFaturamento f(d);
        f.DescOrigem()->SetAsString(
            f.FATORIGEM()->AsString() == QLatin1String("P") ? QStringLiteral("Pagar") : QStringLiteral("Receber"));
    };
    cdsLancamentoTitulo->OnCalcFields = [](TClientDataSet* d) {
        // The fallback runs the other way here: only "R" is a receipt, anything else shows as
        // "Pagamento".
        const nf::cdsLancamentoTitulo t(d);
        t.LANTIPODESC()->SetAsString(t.LANTIPO()->AsString() == QLatin1String("R") ? QStringLiteral("Recebimento")
                                                                                   : QStringLiteral("Pagamento"));
    };
    cdsLancamentoMov->OnCalcFields = [](TClientDataSet* d) {
        const nf::cdsLancamentoMov m(d);
        m.TMVTIPODESC()->SetAsString(DescricaoAcaoMovimento(m.TMVACAOMOV()->AsInteger()));
    };
    cdsLancamentoCentroCusto->OnCalcFields = [this](TClientDataSet* d) {
        // With the title set closed there is no value to share out, so the calculated amount is
        // not set.
        if (!cdsLancamentoTitulo->Active())
            return;
        const nf::cdsLancamentoCentroCusto c(d);
        // Taken from the current title, not looked up by the row's own key. It fits because
        // cdsLancamentoTituloAfterScroll reloads the shares whenever the title changes with
        // controls enabled.
        const Decimal valor = nf::cdsLancamentoTitulo(cdsLancamentoTitulo).LANVALOR()->AsDecimal();
        c.CalcValor()->SetAsDecimal(qv::finance::ValorDoRateio(d, valor));
    };
    cdsRelTitulo->OnCalcFields = [](TClientDataSet* d) {
        const nf::cdsRelTitulo r(d);
        const QDate vencimento = r.LANDATAVENCIMENTO()->AsDateTime().date();
        const Decimal aberto = r.LANVALORRECEBER()->AsDecimal();
        const QDate hoje = qv::sys::Clock::today();
        int atraso = 0;
        // Days late count only with a valid due date in the past and an amount still open. Due on
        // the 10th with 200.00 open, the 15th gives 5; on the due date itself, or with nothing
        // open, it is 0.
        if (vencimento.isValid() && hoje > vencimento && aberto.signum() > 0)
            atraso = int(vencimento.daysTo(hoje));
        r.CalcDiaAtraso()->SetAsInteger(atraso);
        r.CalcSituacao()->SetAsString(StatusTitulo(aberto.toDouble(), vencimento));
    };
}

TdmArqFinanceiro::~TdmArqFinanceiro() = default;

// Codes start at 1 while the array starts at 0: 3 gives "Estorno", the third entry. Codes such as
// 0 or 8 give an empty text. The order of the array is therefore part of the data's meaning, and
// new actions go at the end.
QString TdmArqFinanceiro::DescricaoAcaoMovimento(int acao)
{
    static const char* const kAcoes[] = {"Inclusão", "Baixa", "Estorno", "Desconto", "Juros", "Multa", "Acrescimo"};
    if (acao < 1 || acao > int(std::size(kAcoes)))
        return QString();
    return QString::fromUtf8(kAcoes[acao - 1]);
}

void TdmArqFinanceiro::cdsFaturamentoAfterScroll(TClientDataSet* ds)
{
    if (ds->ControlsDisabled())
        return;
    const int fatura = nf::cdsFaturamento(ds).FATCODIGO()->AsInteger();
    const nf::cdsFaturamentoItem itens(cdsFaturamentoItem);
    // Closed first so that the new key takes effect when the set is opened again.
    itens->Close();
    itens.Params().FATCODIGO().SetAsInteger(fatura);
    itens->Open();
    // The items are already refreshed at this point; without the main module only the stored files
    // are left out.
    if (!dmArqMain)
        return;
    // This set belongs to the main module, so each scroll replaces what it held for any other user
    // of it.
    const auto arquivos = nm::cdsNucArquivos::De(dmArqMain);
    arquivos->Close();
    arquivos.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    arquivos.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    arquivos.Params().ARQTABELA().SetAsString(kArquivosFaturamento);
    arquivos.Params().ARQLOCALIZADOR().SetAsString(QString());
    // The billing's code is the only key of its files; the second key is cleared so that no value
    // from an earlier query remains.
    arquivos.Params().CHAVE1().SetAsInteger(fatura);
    arquivos.Params().CHAVE2().Clear();
    arquivos.Params().TP().SetAsInteger(2);
    arquivos->Open();
}

void TdmArqFinanceiro::cdsLancamentoTituloAfterScroll(TClientDataSet* ds)
{
    if (ds->ControlsDisabled())
        return;
    const nf::cdsLancamentoCentroCusto rateio(cdsLancamentoCentroCusto);
    rateio->Close();
    // The title's key is read from the row just reached. Opening the set then lets the calculated
    // share amounts use that same title's value.
    rateio.Params().LANCODIGO().SetAsInteger(nf::cdsLancamentoTitulo(ds).LANCODIGO()->AsInteger());
    rateio->Open();
}
