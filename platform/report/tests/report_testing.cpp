/*
 * Supports the report tests by reading finished PDFs back through the command-line tools
 * pdftotext, pdfinfo and pdftoppm, and by supplying sample rows. The tools run as child processes
 * and must be found on the PATH. The text and page count helpers report trouble in their return
 * value rather than by throwing, so it shows up in the test's comparison.
 */
#include "report_testing.h"

#include "platform/testing/testing.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

namespace qv::report::testing {

QString fixture(const QString& name)
{
    return qv::testing::sourceDir() + QStringLiteral("/platform/report/tests/fixtures/") + name;
}

QString pdfText(const QString& pdfFile, int page)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The dash sends the text to standard output, where it is read below.
    args << pdfFile << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // Also false when the tool could not be started. The error text takes the place of the page
    // text, so a failed comparison prints the cause.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QByteArray& pdf, int page)
{
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/qvreport-XXXXXX.pdf"));
    if (!f.open())
        return QStringLiteral("<no temporary file>");
    f.write(pdf);
    // Another process opens the file by name, so buffered bytes must reach it first. The file is
    // deleted when `f` goes out of scope, after the text has been read.
    f.flush();
    return pdfText(f.fileName(), page);
}

int pdfPageCount(const QString& pdfFile)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdfFile});
    if (!p.waitForFinished(30000))
        return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfPageToPng(const QString& pdfFile, int page, const QString& baseName)
{
    const QString base = qv::testing::outputDir(QStringLiteral("report")) + QLatin1Char('/') + baseName;
    QProcess p;
    // With -singlefile the tool adds no page number to the name, so the result is exactly base
    // plus ".png".
    p.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"),
            QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdfFile, base});
    p.waitForFinished(30000);
    return base + QStringLiteral(".png");
}

SampleData::SampleData()
{
    // Companies of one type stand next to each other. The types add up to 1550.50, 1099.99 and 0,
    // in all 2650.49.
    empresas.appendRow({1, "Alfa Indústria Ltda", "ADMINISTRADA", 1250.5});
    empresas.appendRow({2, "Beta Serviços", "ADMINISTRADA", 300.0});
    empresas.appendRow({3, "Gama Comércio", "AVULSA", 99.99});
    empresas.appendRow({4, "Delta Transportes", "AVULSA", 1000.0});
    empresas.appendRow({5, "Épsilon Obras", "TERCEIRA", 0.0});
    // Company 1 has two contacts, 2 and 4 have none, and one name holds an apostrophe.
    contatos.appendRow({1, "Ana"});
    contatos.appendRow({1, "Bruno"});
    contatos.appendRow({3, "Carla"});
    contatos.appendRow({5, "D'Ávila"});
    contatos.setMasterLink(&empresas, "EMPCODIGO", "EMPCODIGO");
}

} // namespace qv::report::testing
