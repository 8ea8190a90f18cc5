// Outputs besides plain PDF: PDF/A checked with qpdf and pdffonts, the XLSX and
// RTF exports read back, and the mail export received by the SMTP stand-in.
#include "report_testing.h"

#include "platform/io/spreadsheet.h"
#include "platform/report/error.h"
#include "platform/report/report.h"
#include "platform/testing/testing.h"
#include "platform/text/rtf.h"
#include "server/smtp-standin/smtp_standin.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace qv::report;
using namespace qv::report::testing;

namespace {

struct Fixture {
    SampleData data;
    Report rep;
    Fixture()
    {
        rep.loadFromFile(fixture("empresas.fr3"));
        rep.registerDataSet("dsEmpresa", &data.empresas);
        rep.registerDataSet("dsContato", &data.contatos);
        rep.setVariable("Usuario", Report::quoted("Operador"));
    }
};

struct ToolRun {
    int code = -1;
    QString out;
};
ToolRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

// A report with a rich text, so that the PDF carries more than one font.
const char kRichTemplate[] =
    "<TfrxReport ReportOptions.Name='Certificado'><TfrxReportPage Name='P'>"
    "<TfrxReportTitle Name='T' Top='0' Height='200'>"
    "<TfrxMemoView Name='Titulo' Width='700' Height='30' Font.Name='DejaVu Sans' Font.Size='16' Font.Style='1' "
    "Text='Certificado de Treinamento'/>"
    "<TfrxRichView Name='Corpo' Top='40' Width='700' Height='100' StretchMode='smActualHeight' "
    "RichText='{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 Certificamos que {\\b Ana Concei\\&apos;e7\\&apos;e3o} "
    "concluiu o treinamento de {\\i NR-35}.\\par}'/>"
    "</TfrxReportTitle></TfrxReportPage></TfrxReport>";

} // namespace

TEST(ReportExports, PdfAPassesQpdfWithItsIdentificationAndEmbeddedFonts)
{
    Report rep;
    rep.loadFromData(QByteArray(kRichTemplate));
    QTemporaryDir dir;
    const QString path = dir.filePath("certificado.pdf");
    PdfOptions o;
    o.pdfA = true;
    rep.exportPdf(path, o);
    EXPECT_TRUE(pdfText(path).contains(QString::fromUtf8("Ana Conceição")));

    const ToolRun check = run("qpdf", {"--check", path});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors")) << check.out.toStdString();

    // The identification lives in the XMP metadata; uncompressed, it can be read.
    const QString plain = dir.filePath("plain.pdf");
    ASSERT_EQ(run("qpdf", {"--qdf", "--object-streams=disable", path, plain}).code, 0);
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // As attributes or as elements of the description, both forms are XMP.
    const QString xmp = QString::fromUtf8(bytes);
    EXPECT_TRUE(xmp.contains(QRegularExpression(QStringLiteral("pdfaid:part(=\"1\"|>1<)"))));
    EXPECT_TRUE(xmp.contains(QRegularExpression(QStringLiteral("pdfaid:conformance(=\"B\"|>B<)"))));
    EXPECT_TRUE(bytes.contains("/GTS_PDFA1")) << "no PDF/A output intent";

    const ToolRun fonts = run("pdffonts", {path});
    ASSERT_EQ(fonts.code, 0) << fonts.out.toStdString();
    const QStringList lines = fonts.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << "expected two fonts at least:\n" << fonts.out.toStdString();
    for (int i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].contains(QRegularExpression("\\byes\\b"))) << "not embedded: " << lines[i].toStdString();

    // Without the option the file is a plain PDF.
    const QByteArray ordinary = rep.exportPdfData();
    EXPECT_FALSE(ordinary.contains("GTS_PDFA1"));
}

TEST(ReportExports, XlsxHoldsTheTextsOnAGridWithNumbersAsNumbers)
{
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("empresas.xlsx");
    f.rep.exportXlsx(path);
    const qv::io::Workbook wb = qv::io::Workbook::open(path);
    ASSERT_EQ(wb.sheetCount(), 1);
    const qv::io::Sheet sh = wb.sheet(0);
    // Find the row of a company and read it across.
    int row = -1;
    int nameCol = -1;
    for (int r = 0; r < sh.rowCount() && row < 0; ++r)
        for (int c = 0; c < sh.columnCount(); ++c)
            if (sh.text(r, c) == QString::fromUtf8("ALFA INDÚSTRIA LTDA")) {
                row = r;
                nameCol = c;
            }
    ASSERT_GE(row, 0) << "company not found";
    EXPECT_EQ(sh.cell(row, 0).type, qv::io::Cell::Type::Number);
    EXPECT_EQ(sh.cell(row, 0).number, 1);
    bool amount = false;
    for (int c = nameCol + 1; c < sh.columnCount(); ++c)
        if (sh.cell(row, c).type == qv::io::Cell::Type::Number && sh.cell(row, c).number == 1250.5)
            amount = true;
    EXPECT_TRUE(amount) << "1.250,50 is a number in the sheet";
    // The next company is on the next rows, in the same column; the second page follows.
    bool beta = false, anexo = false, titulo = false;
    for (int r = 0; r < sh.rowCount(); ++r) {
        beta = beta || (r > row && sh.text(r, nameCol) == QString::fromUtf8("BETA SERVIÇOS"));
        for (int c = 0; c < sh.columnCount(); ++c) {
            anexo = anexo || sh.text(r, c).contains(QLatin1String("Anexo para Operador"));
            titulo = titulo || (r < row && sh.text(r, c).contains(QLatin1String("Empresas por tipo")));
        }
    }
    EXPECT_TRUE(beta);
    EXPECT_TRUE(anexo);
    EXPECT_TRUE(titulo);
}

TEST(ReportExports, RtfReadsBackWithTablesPageBreaksAndRichFormats)
{
    Fixture f;
    const QByteArray rtf = f.rep.exportRtfData();
    ASSERT_TRUE(qv::text::isRtf(rtf));
    QTextDocument doc;
    qv::text::readRtf(rtf, &doc);
    const QString text = doc.toPlainText();
    for (const char* want : {"Empresas por tipo", "ALFA INDÚSTRIA LTDA", "1.250,50", "Contato: D'Ávila", "Anexo para Operador"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    int tables = 0;
    for (QTextFrame* fr : doc.rootFrame()->childFrames())
        tables += qobject_cast<QTextTable*>(fr) ? 1 : 0;
    EXPECT_EQ(tables, 2) << "a table per page";
    EXPECT_TRUE(rtf.contains("\\pagebb"));

    // A rich text keeps its formats.
    Report rich;
    rich.loadFromData(QByteArray(kRichTemplate));
    QTextDocument back;
    qv::text::readRtf(rich.exportRtfData(), &back);
    const QTextCursor bold = back.find(QString::fromUtf8("Ana Conceição"));
    ASSERT_FALSE(bold.isNull());
    EXPECT_TRUE(bold.charFormat().font().bold());
}

TEST(ReportExports, MailExportDeliversTheReportAsAnAttachment)
{
    const QString ca = qv::testing::sourceDir() + QStringLiteral("/server/testca/");
    QTemporaryDir pasta;
    qv::standin::SmtpStandin::Opcoes o;
    o.certFile = ca + "server.pem";
    o.keyFile = ca + "server.key";
    o.usuario = QStringLiteral("relatorios@clinica.test");
    o.senha = QStringLiteral("segredo-de-teste");
    o.pasta = pasta.path();
    qv::standin::SmtpStandin standin(o);
    const int port = standin.start();
    ASSERT_GT(port, 0);

    Fixture f;
    MailExportOptions m;
    m.smtp.host = QStringLiteral("localhost");
    m.smtp.port = port;
    m.smtp.user = o.usuario;
    m.smtp.password = o.senha;
    m.smtp.sender = o.usuario;
    m.smtp.caBundle = ca + "ca.pem";
    m.to << QStringLiteral("cliente@empresa.test");
    m.subject = QStringLiteral("Relatório de empresas");
    m.body = QStringLiteral("Segue o relatório.");
    m.fileName = QStringLiteral("Empresas/Março");
    f.rep.exportMail(m);
    m.format = MailExportOptions::Format::Xlsx;
    m.fileName.clear();
    f.rep.exportMail(m);
    ASSERT_TRUE(standin.esperaMensagens(2));
    const auto got = standin.mensagens();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].destinatarios, QStringList{"cliente@empresa.test"});
    EXPECT_TRUE(QFile::exists(got[0].arquivo));

    // The attachment of the first: the PDF, named without the folder.
    const QByteArray eml = got[0].dados;
    const qsizetype att = eml.indexOf("Content-Disposition: attachment");
    ASSERT_GT(att, 0);
    EXPECT_TRUE(eml.mid(att, 200).contains("filename=\"Empresas_Mar_o.pdf\"")) << eml.mid(att, 200).toStdString();
    const qsizetype start = eml.indexOf("\r\n\r\n", att) + 4;
    const qsizetype end = eml.indexOf("\r\n--", start);
    const QByteArray pdf = QByteArray::fromBase64(eml.mid(start, end - start));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pdfText(pdf, 1).contains(QString::fromUtf8("ALFA INDÚSTRIA LTDA")));
    EXPECT_TRUE(got[1].dados.contains("filename=\"empresas.xlsx\"") || got[1].dados.contains(".xlsx\""));

    // A server without STARTTLS gets nothing.
    o.ofereceStartTls = false;
    qv::standin::SmtpStandin plain(o);
    m.smtp.port = plain.start();
    ASSERT_GT(m.smtp.port, 0);
    EXPECT_THROW(f.rep.exportMail(m), qv::net::SmtpError);
    EXPECT_TRUE(plain.mensagens().isEmpty());
}
