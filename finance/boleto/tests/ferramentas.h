/*
 * Builds sample accounts and titles in memory and turns finished PDFs back into text and barcode
 * digits, so that tests compare what is on the page with what was asked for. conta and titulo give
 * filled-in objects, which a test then changes where its case needs it. The two PDF readers start
 * command-line programs through roda, so pdftotext, pdftoppm and zbarimg must be installed where
 * the tests run.
 */
#pragma once
// What the boleto tests share: settings of a demo account of each bank, titles,
// and reading a PDF back (its text with pdftotext, its barcodes rendered with
// pdftoppm and decoded with zbarimg).
#include "finance/boleto/configuracoes.h"
#include "finance/boleto/titulo.h"
#include "platform/testing/testing.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace boletotest {

// Only standard output comes back; the exit code and the error stream are not looked at. The
// arguments go as a list without a shell, so paths with spaces need no quoting.
inline QString roda(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // The limit is 60 seconds. waitForFinished also returns false when the program could not be
    // started, so a missing tool ends up here too.
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << programa.toStdString() << " did not finish";
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages count from 1, and 0 reads the whole document. The -layout option keeps the text of one
// printed line together, which the searches for long numbers rely on.
inline QString textoPdf(const QString& pdf, int pagina = 0)
{
    QStringList a{QStringLiteral("-layout")};
    if (pagina > 0)
        a << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    // The closing "-" sends the text to standard output instead of a file.
    return roda(QStringLiteral("pdftotext"), a << pdf << QStringLiteral("-"));
}

// The Interleaved 2 of 5 symbols of a page as zbarimg reads them from a 300 dpi rendering.
inline QStringList barrasPdf(const QString& pdf, int pagina)
{
    // The name has no extension because pdftoppm adds it: page 2 of cobranca.pdf becomes
    // cobranca-p2.png beside the PDF.
    const QString base = QFileInfo(pdf).absolutePath() + QLatin1Char('/') + QFileInfo(pdf).completeBaseName()
        + QStringLiteral("-p") + QString::number(pagina);
    roda(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"), QString::number(pagina), pdf, base});
    // All symbologies are switched off before the one wanted is switched on, so other codes on the
    // page are not reported. --raw leaves only the digits, one symbol to a line.
    const QString saida = roda(QStringLiteral("zbarimg"),
        {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"), QStringLiteral("-Si25.enable"),
            base + QStringLiteral(".png")});
    return saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A bank outside the table gets the beneficiary's data but no agency, account or code.
inline qv::finance::TBoletoConfig conta(int banco)
{
    qv::finance::TBoletoConfig c;
    c.SetCodBanco(banco);
    c.SetNome(QStringLiteral("Clínica Saúde Ocupacional Ltda"));
    c.SetCNPJCPF(QStringLiteral("11222333000181"));
    c.SetLogradouro(QStringLiteral("Rua das Flores"));
    c.SetNumeroRes(QStringLiteral("100"));
    c.SetBairro(QStringLiteral("Centro"));
    c.SetCidade(QStringLiteral("São Paulo"));
    c.SetUF(QStringLiteral("SP"));
    c.SetCEP(QStringLiteral("01001000"));
    struct Conta {
        int banco;
        const char *agencia, *digAgencia, *numero, *digConta, *cedente;
    };
    static const Conta contas[] = {{1, "3064", "3", "00012345", "6", "1234567"},
        {33, "4042", "", "13000123", "4", "4567890"}, {104, "1234", "", "1234", "5", "123456"},
        {237, "1172", "0", "0403005", "2", "0403005"}, {341, "0057", "", "12345", "7", "12345"},
        {748, "0710.01", "", "12345", "6", "12345"}, {756, "4133", "", "0123456", "1", "0123456"}};
    for (const Conta& x : contas)
        if (x.banco == banco) {
            c.SetAgencia(QString::fromUtf8(x.agencia));
            c.SetAgenciaDigito(QString::fromUtf8(x.digAgencia));
            c.SetConta(QString::fromUtf8(x.numero));
            c.SetContaDigito(QString::fromUtf8(x.digConta));
            c.SetCodigoCedente(QString::fromUtf8(x.cedente));
        }
    return c;
}

// The document number also serves as SeuNumero. valor is written with a decimal point, and the
// issue dates are fixed so that results do not depend on the day of the run.
inline std::unique_ptr<qv::finance::TTitulo> titulo(const QString& documento, const QString& nosso,
    const char* valor = "150.00", QDate vencimento = QDate(2027, 1, 10), const QString& carteira = QString())
{
    auto t = std::make_unique<qv::finance::TTitulo>();
    t->SetNumeroDocumento(documento);
    t->SetNossoNumero(nosso);
    t->SetValorDocumento(qv::data::Decimal::fromString(QString::fromLatin1(valor)));
    t->SetVencimento(vencimento);
    t->SetDataDocumento(QDate(2026, 12, 1));
    t->SetDataAbatimento(QDate(2026, 12, 1));
    t->SetDataProcessamento(QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    t->SetEspecieDoc(QStringLiteral("DM"));
    t->SetCarteira(carteira);
    t->SetSeuNumero(documento);
    t->Sacado().SetNomeSacado(QStringLiteral("Metalúrgica Exemplo Ltda"));
    t->Sacado().SetCNPJCPF(QStringLiteral("11444777000161"));
    t->Sacado().SetLogradouro(QStringLiteral("Rua Direita"));
    t->Sacado().SetNumero(QStringLiteral("250"));
    t->Sacado().SetBairro(QStringLiteral("Centro"));
    t->Sacado().SetCidade(QStringLiteral("São Paulo"));
    t->Sacado().SetUF(QStringLiteral("SP"));
    t->Sacado().SetCEP(QStringLiteral("01002000"));
    return t;
}

} // namespace boletotest
