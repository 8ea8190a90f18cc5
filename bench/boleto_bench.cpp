// Boletos into one PDF: 500 titles (--size=N) through the whole chain (the
// facade's checks, the driver, the bank's numbers, the boleto page and the PDF
// file), per boleto, beside one title through the same chain in the same run.
// Target: a boleto of the batch within 1.5x of the single one. Interleaved
// pairs (pairs.h), medians and verdicts.
#include "finance/boleto/funcoes.h"

#include "pairs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace qv::finance;

TBoletoConfig conta()
{
    TBoletoConfig c;
    c.SetCodBanco(237);
    c.SetAgencia(QStringLiteral("1172"));
    c.SetAgenciaDigito(QStringLiteral("0"));
    c.SetConta(QStringLiteral("0403005"));
    c.SetContaDigito(QStringLiteral("2"));
    c.SetCodigoCedente(QStringLiteral("0403005"));
    c.SetNome(QStringLiteral("Clínica Saúde Ocupacional Ltda"));
    c.SetCNPJCPF(QStringLiteral("11222333000181"));
    return c;
}

ListaTitulos titulos(long n)
{
    ListaTitulos out;
    out.reserve(size_t(n));
    for (long i = 0; i < n; ++i) {
        auto t = std::make_unique<TTitulo>();
        t->SetNumeroDocumento(QStringLiteral("NF %1").arg(1000 + i));
        t->SetNossoNumero(QString::number(i + 1));
        t->SetValorDocumento(qv::data::Decimal(125000 + i, 2));
        t->SetVencimento(QDate(2027, 1, 10).addDays(int(i % 60)));
        t->SetDataDocumento(QDate(2026, 12, 1));
        t->SetDataProcessamento(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        t->SetEspecieDoc(QStringLiteral("DM"));
        t->SetValorMoraJuros(qv::data::Decimal(83, 2));
        t->SetDataMoraJuros(t->Vencimento().addDays(2));
        t->Sacado().SetNomeSacado(QStringLiteral("Empresa Cliente %1 Ltda").arg(i));
        t->Sacado().SetCNPJCPF(QStringLiteral("11444777000161"));
        t->Sacado().SetLogradouro(QStringLiteral("Rua Direita"));
        t->Sacado().SetNumero(QString::number(i + 10));
        t->Sacado().SetCidade(QStringLiteral("São Paulo"));
        t->Sacado().SetUF(QStringLiteral("SP"));
        t->Sacado().SetCEP(QStringLiteral("01002000"));
        out.push_back(std::move(t));
    }
    return out;
}

// Seconds per boleto of a batch of n written to the file.
double porBoleto(long n, const QString& arquivo)
{
    ListaTitulos ts = titulos(n);
    TBoletoFuncoes f;
    f.Configuracoes() = conta();
    f.SetGeraPDF(true);
    f.SetArquivoPDF(arquivo);
    QString retorno;
    const double inicio = qvbench::now();
    if (!f.GerarBoleto(std::move(ts), retorno)) {
        std::fprintf(stderr, "%s\n", qPrintable(retorno));
        std::exit(2);
    }
    return (qvbench::now() - inicio) / double(n);
}

} // namespace

int main(int argc, char** argv)
{
    const long n = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_BOLETOS", 500);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    const QString lote = pasta.filePath(QStringLiteral("lote.pdf"));
    const QString um = pasta.filePath(QStringLiteral("um.pdf"));
    std::printf("%ld boletos in one PDF against one\n", n);
    const int pairs = qvbench::pairCount(5);
    const bool ok = qvbench::report("Boleto of a batch / a single boleto",
        qvbench::interleaveMeasured([&] { return porBoleto(n, lote); }, [&] { return porBoleto(1, um); }, pairs), 1.5);
    return ok ? 0 : 1;
}
