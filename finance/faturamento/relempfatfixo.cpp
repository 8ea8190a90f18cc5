/*
 * Builds the monthly invoice of one company, either from the dialog's button or driven by a caller
 * through Impressao; both end in imprime. That method chooses the employee layout, opens the
 * invoice's datasets for the company and period, lets AbreTotais work out the grand total, and
 * hands the report to Visualiza with an optional step to run after the output. The datasets belong
 * to the shared query module, so their open state, parameters and filter outlast a print. Each run
 * therefore closes the sets it does not use and switches off the charges' filter at the end.
 */
#include "finance/faturamento/relempfatfixo.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "documents/relatorios/relempfatavulso.h"
#include "finance/faturamento/fatfinanceiro.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>

#include <algorithm>

namespace nc = catalogo::ArqConsulta;

using qv::data::Decimal;
using qv::data::RoundingMode;

namespace {

// The value of an aggregate field to the cent; 0 when it cannot be read.
Decimal agregadoFatura(qv::data::TField* f)
{
    if (!f)
        return {};
    bool ok = false;
    // The aggregate arrives as a double and is brought back to cents, so binary noise such as
    // 0.30000000000000004 does not reach the total.
    const double v = f->Value().toDouble(&ok);
    return ok ? ValorEmCentavos(v) : Decimal();
}

QString dinheiroFatura(const Decimal& d)
{
    return d.rescaled(2).toText(QLatin1Char(','), QLatin1Char('.'), false, true);
}

// An invoice set opened for the company and period (and the customer, when
// asked and the set takes it).
template <typename Conjunto>
void abrePeriodo(Conjunto& ds, int codigo, const QDate& inicio, const QDate& fim, bool cliente)
{
    (void)cliente;
    TfrmDlgRelatorio::Abre(ds, [&] {
        ds.Params().EMPCODIGO().SetAsInteger(codigo);
        // Decided at compile time: a set without a CLICODIGO parameter still compiles, and cliente
        // is then ignored.
        if constexpr (requires { ds.Params().CLICODIGO(); })
            if (cliente)
                ds.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
        ds.Params().DATAINICIAL().SetAsDate(inicio);
        ds.Params().DATAFINAL().SetAsDate(fim);
    });
}

} // namespace

TfrmRelEmpFatFixo::TfrmRelEmpFatFixo(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelEmpFatFixo", QStringLiteral("Relatório de Faturamento Mensal"), 3001001)
{
    TEscolhaEmpresa::Opcoes op;
    op.texto = TextoEmpresa::CodigoTracoEspacado;
    op.modulo = ChecaModulo::Todos;
    // Limits the choice to companies of type 1, the administered ones.
    op.filtro = QString(nc::cdsEmpresa::Campo::TPEEMPRESA) + QStringLiteral("=1");
    empresa = new TEscolhaEmpresa(this, op);
    // imprime prints EMPCNPJ as it stands and does not look it up, so it has to change together
    // with the chosen company.
    empresa->aoTomar = [this](qv::data::TClientDataSet* ds) { EMPCNPJ = nc::cdsEmpresa(ds).EMPCNPJ()->AsString(); };
    Periodo(0, 0);
    Monta();
    btnSair->setText(QStringLiteral("Cancelar"));
    // This copies the pointer, so the date field must already exist here.
    empresa->proximo = edtDataInicial;
}

Decimal TfrmRelEmpFatFixo::ValorRecorrente(
    int tipo, qint64 quantidade, qint64 incluidos, const Decimal& valor, const Decimal& adicional)
{
    // With a fee of 100.00, 10 units included and 5.00 per excess unit, 12 units give 100.00 + 2 ×
    // 5.00 = 110.00. With 8 units the max holds the excess at 0 and the fee stays 100.00. Under
    // another kind, 12 units at 100.00 give 1200.00.
    if (tipo == 5)
        return valor + adicional * std::max<qint64>(0, quantidade - incluidos);
    return valor * quantidade;
}

void TfrmRelEmpFatFixo::Imprimir()
{
    imprime(QString());
}

bool TfrmRelEmpFatFixo::Impressao(bool pGerarPDF, const QString& caminhoArquivo, const QString& nomeArquivo)
{
    return imprime(pGerarPDF ? QDir(caminhoArquivo).filePath(nomeArquivo) : QString());
}

// An empty pdf means preview; otherwise it is the full path of the file to write. Returns false,
// after a message, when no company is chosen or the period has nothing to bill.
bool TfrmRelEmpFatFixo::imprime(const QString& pdf)
{
    // Both text and code are tested, so a cleared field with a code left behind is refused too.
    if (empresa->edtEmpresa->text().trimmed().isEmpty() || empresa->Codigo() == 0) {
        MsgInformacao(QStringLiteral("Selecione um Empresa!"));
        return false;
    }
    const int codigo = empresa->Codigo();
    const QDate inicio = edtDataInicial->Date(), fim = edtDataFinal->Date();
    bool detalhado = false;
    if (bFatEmpDetalhado) {
        detalhado = *bFatEmpDetalhado;
    } else {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        detalhado = proxy.ValidaTipoFaturamento(codigo, QDateTime(fim, QTime(0, 0)), QDateTime(inicio, QTime(0, 0)));
    }

    const nc::cdsFatEmpDet porFuncionario = nc::cdsFatEmpDet::De(dmArqConsulta);
    const nc::cdsEmpFatFixo funcionarios = nc::cdsEmpFatFixo::De(dmArqConsulta);
    const nc::cdsRelExaFatFixo examesFuncionario = nc::cdsRelExaFatFixo::De(dmArqConsulta);
    const nc::cdsEmpFatFixoAssessoria recorrentes = nc::cdsEmpFatFixoAssessoria::De(dmArqConsulta);
    const nc::cdsEmpFatAdicional adicionais = nc::cdsEmpFatAdicional::De(dmArqConsulta);
    const nc::cdsEmpFatAdicionalDesc descontos = nc::cdsEmpFatAdicionalDesc::De(dmArqConsulta);
    const nc::cdsEmpFatExame exames = nc::cdsEmpFatExame::De(dmArqConsulta);
    const nc::cdsRelFatPosto postos = nc::cdsRelFatPosto::De(dmArqConsulta);
    const nc::cdsEmpFatExamePosto examesPosto = nc::cdsEmpFatExamePosto::De(dmArqConsulta);
    const nc::cdsEmpFatServicos servicos = nc::cdsEmpFatServicos::De(dmArqConsulta);
    // The charges' filter of the invoice is removed however the print ends.
    const auto semFiltro = qScopeGuard([&] { adicionais->SetFiltered(false); });

    auto periodo = [&](auto& ds, bool cliente) { abrePeriodo(ds, codigo, inicio, fim, cliente); };
    // Only the sets of the chosen layout are opened. The others are closed so that rows of an
    // earlier invoice neither print nor pass the test for data below.
    if (detalhado) {
        periodo(porFuncionario, true);
        funcionarios->Close();
        examesFuncionario->Close();
    } else {
        porFuncionario->Close();
        periodo(funcionarios, false);
        periodo(examesFuncionario, true);
    }
    // Must come before the test for data, because it opens the fees, charges, discounts and exams
    // that the test looks at.
    total_ = AbreTotais(codigo, inicio, fim);

    auto vazio = [](qv::data::TClientDataSet* ds) { return !ds->Active() || ds->IsEmpty(); };
    // A closed set counts as empty. Exams per employee, posts and services are left out of the
    // test: on their own they do not make an invoice.
    if (vazio(porFuncionario) && vazio(descontos) && vazio(funcionarios) && vazio(adicionais) && vazio(exames)
        && vazio(recorrentes)) {
        MsgInformacao(QStringLiteral("Sem dados para o faturamento !"));
        return false;
    }
    // Exams per attendance post only for a company with two posts or more.
    periodo(postos, false);
    if (postos->RecordCount() < 2) {
        examesPosto->Close();
        // The parameters are cleared as well, so the company and period of an earlier invoice do
        // not linger in the shared set.
        examesPosto.Params().EMPCODIGO().Clear();
        examesPosto.Params().CLICODIGO().Clear();
        examesPosto.Params().DATAINICIAL().Clear();
        examesPosto.Params().DATAFINAL().Clear();
    } else {
        periodo(examesPosto, true);
    }
    periodo(servicos, false);

    const QString texto = empresa->edtEmpresa->text();
    Modelo modelo{QStringLiteral("FatFixo.fr3"),
        {{QStringLiteral("TipoRelatorio"), QStringLiteral("Empresa: ") + texto},
            {QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome},
            {QStringLiteral("TotalGeral"), dinheiroFatura(total_)},
            {QStringLiteral("CNPJ"), QStringLiteral("CNPJ: ") + FormataCNPJ(EMPCNPJ)}},
        detalhado ? QStringList{QStringLiteral("pgFuncionario"), QStringLiteral("pgExaRealizado")}
                  : QStringList{QStringLiteral("pgFuncDet")}};
    // Replaces only variables already in the model; an unknown name is ignored. Replacing
    // TotalGeral changes the printed text, while TotalGeral() still returns the computed total_.
    for (const auto& [nome, valor] : variaveisProprias)
        for (auto& v : modelo.variaveis)
            if (v.first == nome)
                v.second = valor;
    std::function<void(TdmArqRelatorioFast*)> depois = depoisProprio;
    if (!depois && bInserirDoc)
        depois = [this](TdmArqRelatorioFast* m) { insereDocumento(m); };
    return Visualiza(modelo, {}, pdf, depois);
}

Decimal TfrmRelEmpFatFixo::AbreTotais(int codigo, const QDate& inicio, const QDate& fim)
{
    const nc::cdsEmpFatFixoAssessoria recorrentes = nc::cdsEmpFatFixoAssessoria::De(dmArqConsulta);
    const nc::cdsEmpFatAdicional adicionais = nc::cdsEmpFatAdicional::De(dmArqConsulta);
    const nc::cdsEmpFatAdicionalDesc descontos = nc::cdsEmpFatAdicionalDesc::De(dmArqConsulta);
    const nc::cdsEmpFatExame exames = nc::cdsEmpFatExame::De(dmArqConsulta);
    // The total reads these sets' aggregate fields, and agregadoFatura turns an unreadable one
    // into 0 without any error, so aggregates have to be on.
    for (qv::data::TClientDataSet* ds : {adicionais.get(), descontos.get(), exames.get()})
        ds->SetAggregatesActive(true);
    auto periodo = [&](auto& ds, bool cliente) { abrePeriodo(ds, codigo, inicio, fim, cliente); };
    periodo(recorrentes, false);
    // The charges of the invoice; the discounts are listed (and counted) apart,
    // by cdsEmpFatAdicionalDesc.
    adicionais->SetFilter(QStringLiteral("FATQUANTIDADE > 0 AND FATVALORTOTAL >= 0"));
    // Stays on after the return so that the report lists the same charges that were totalled.
    // imprime switches it off when it ends; any other caller has to do so itself.
    adicionais->SetFiltered(true);
    periodo(adicionais, false);
    periodo(descontos, false);
    periodo(exames, true);
    using E = nc::cdsEmpFatExame::Campo;
    // Keeps the exams of one type together, by commercial name within the type.
    exames->SetIndexFieldNames(QString(E::TIPOEXAMEDESC) + QLatin1Char(';') + QString(E::EXANOMECOMERCIAL));

    Decimal recorrente;
    // Summed row by row because the formula depends on each row's kind.
    for (recorrentes->First(); !recorrentes->Eof(); recorrentes->Next())
        recorrente += ValorRecorrente(recorrentes.FATTIPO()->AsInteger(), recorrentes.FATQUANTIDADE()->AsInteger(),
            recorrentes.FATQTDFUNCIONARIO()->AsInteger(), ValorEmCentavos(recorrentes.FATVALOR()->AsFloat()),
            ValorEmCentavos(recorrentes.FATVALORADICIONAL()->AsFloat()));
    // The loop ends past the last row; go back so that the next reader starts at the first.
    recorrentes->First();
    // Discounts are added with the sign their total carries, so a negative one lowers the bill:
    // 500.00 + 80.00 + 120.00 - 50.00 = 650.00.
    return recorrente + agregadoFatura(adicionais.TOTALGERAL()) + agregadoFatura(exames.FATTOTALGERAL())
        + agregadoFatura(descontos.TOTALGERAL());
}

// Files the invoice first and then imports the billing. Company and dates are read again from the
// dialog, so they must still be the ones imprime used.
void TfrmRelEmpFatFixo::insereDocumento(TdmArqRelatorioFast* m)
{
    const int codigo = empresa->Codigo();
    TfrmRelEmpFatAvulso::ArquivaFatura(m, codigo, QStringLiteral("_Faturamento.PDF"), QStringLiteral("FatFixo.zip"),
        edtDataInicial->Date(), edtDataFinal->Date());
    // The import form is never shown: it serves as a local object whose button handler is called
    // directly, so its fields must be filled before that call.
    TfrmFatFinanceiro importacao;
    importacao.EMPCODIGO = codigo;
    importacao.DataInicial = edtDataInicial->Date();
    importacao.DataFinal = edtDataFinal->Date();
    importacao.origem = TfrmFatFinanceiro::Origem::Mensal;
    importacao.btnOpeFinanceiroClick();
}
