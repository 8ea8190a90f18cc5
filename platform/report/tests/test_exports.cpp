// Outputs besides plain PDF: PDF/A checked with qpdf and pdffonts, the XLSX and
// RTF exports read back, and the mail export received by the SMTP stand-in.
#include "report_testing.h"

#include "platform/io/spreadsheet.h"
#include "platform/io/zip.h"
#include "platform/report/error.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/testing/testing.h"
#include "platform/text/rtf.h"
#include "server/smtp-standin/eml.h"
#include "server/smtp-standin/smtp_standin.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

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
const char kRichTemplate[]
    = "<TfrxReport ReportOptions.Name='Certificado'><TfrxReportPage Name='P'>"
      "<TfrxReportTitle Name='T' Top='0' Height='200'>"
      "<TfrxMemoView Name='Titulo' Width='700' Height='30' Font.Name='DejaVu Sans' Font.Size='16' Font.Style='1' "
      "Text='Certificado de Treinamento'/>"
      "<TfrxRichView Name='Corpo' Top='40' Width='700' Height='100' StretchMode='smActualHeight' "
      "RichText='{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 Certificamos que {\\b Ana "
      "Concei\\&apos;e7\\&apos;e3o} "
      "concluiu o treinamento de {\\i NR-35}.\\par}'/>"
      "</TfrxReportTitle></TfrxReportPage></TfrxReport>";

// A file of the test certificate authority (server/testca).
QString caDeTeste(const char* arquivo)
{
    return qv::testing::sourceDir() + QStringLiteral("/server/testca/") + QLatin1String(arquivo);
}

// The SMTP stand-in the mail tests send to: STARTTLS with the test CA's
// certificate, one account, each message kept as a file in `pasta`.
qv::standin::SmtpStandin::Opcoes opcoesSmtpRelatorios(const QString& pasta)
{
    qv::standin::SmtpStandin::Opcoes o;
    o.certFile = caDeTeste("server.pem");
    o.keyFile = caDeTeste("server.key");
    o.usuario = QStringLiteral("relatorios@clinica.test");
    o.senha = QStringLiteral("segredo-de-teste");
    o.pasta = pasta;
    return o;
}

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
    for (const char* want :
        {"Empresas por tipo", "ALFA INDÚSTRIA LTDA", "1.250,50", "Contato: D'Ávila", "Anexo para Operador"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    // A paragraph per row, the texts at tab stops (amounts at right-aligned ones),
    // and the second page after a page break.
    EXPECT_EQ(rtf.count("\\pagebb"), 1);
    EXPECT_TRUE(rtf.contains("\\tqr\\tx"));
    const QTextBlock alfa = doc.find(QString::fromUtf8("ALFA INDÚSTRIA LTDA")).block();
    ASSERT_TRUE(alfa.isValid());
    EXPECT_TRUE(alfa.text().startsWith(QString::fromUtf8("1\tALFA INDÚSTRIA LTDA\t"))) << alfa.text().toStdString();
    EXPECT_GE(alfa.blockFormat().tabPositions().size(), 2);
    EXPECT_EQ(alfa.blockFormat().tabPositions().last().type, QTextOption::RightTab);
    // The document read back, for a person to look at.
    {
        QImage img(800, 1000, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        doc.setTextWidth(780);
        doc.drawContents(&p, QRectF(0, 0, 800, 1000));
        p.end();
        img.save(qv::testing::outputDir("report") + "/rtf-export.png");
    }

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
    QTemporaryDir pasta;
    qv::standin::SmtpStandin::Opcoes o = opcoesSmtpRelatorios(pasta.path());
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
    m.smtp.caBundle = caDeTeste("ca.pem");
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

namespace {

// Sets environment variables for a test and puts them back after.
struct Ambiente {
    QMap<QByteArray, QByteArray> antes;
    void define(const char* nome, const QString& valor)
    {
        if (!antes.contains(nome))
            antes.insert(nome, qEnvironmentVariableIsSet(nome) ? qgetenv(nome) : QByteArray());
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor.toUtf8());
    }
    ~Ambiente()
    {
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
    }
};

// Runs the steps on the modal windows as they show, one step per window (a
// window that a step opens over its own gets the next step while the first
// waits); a window a step left open is closed so that a failure never hangs the test.
void onModals(std::vector<std::function<void(QWidget*)>> steps)
{
    auto queue = std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(steps));
    auto tries = std::make_shared<int>(0);
    auto last = std::make_shared<QPointer<QWidget>>();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [queue, tries, last, poll] {
        if (queue->empty())
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != last->data() && w->isVisible()) {
            *last = w;
            *tries = 0;
            auto step = queue->front();
            queue->erase(queue->begin());
            QTimer::singleShot(10, *poll); // for a window the step opens
            QPointer<QWidget> alive(w);
            step(w);
            if (alive && alive->isVisible()) {
                ADD_FAILURE() << "the window " << alive->objectName().toStdString() << " was left open";
                if (auto* d = qobject_cast<QDialog*>(alive.data()))
                    d->done(QDialog::Rejected);
            }
            return;
        }
        if (++*tries > 1000) {
            ADD_FAILURE() << "a window did not show";
            queue->clear();
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

template <class T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(c) << name;
    return c;
}

} // namespace

// The preview's "Enviar por e-mail": the dialog's recipients, subject, text and
// format reach the SMTP stand-in with the report attached; a cancelled dialog,
// or an installation without a mail server, sends nothing.
TEST(ReportExports, ThePreviewsMailDialogSendsTheReportThroughTheStandIn)
{
    QTemporaryDir pasta;
    qv::standin::SmtpStandin::Opcoes o = opcoesSmtpRelatorios(pasta.path());
    qv::standin::SmtpStandin standin(o);
    const int port = standin.start();
    ASSERT_GT(port, 0);
    Ambiente env;
    env.define("QUILVANE_SMTP_HOST", QStringLiteral("localhost"));
    env.define("QUILVANE_SMTP_PORTA", QString::number(port));
    env.define("QUILVANE_SMTP_USUARIO", o.usuario);
    env.define("QUILVANE_SMTP_SENHA", o.senha);
    env.define("QUILVANE_SMTP_REMETENTE", QString());
    env.define("QUILVANE_SMTP_NOME_REMETENTE", QStringLiteral("Clínica Exemplo"));
    env.define("QUILVANE_CA_BUNDLE", caDeTeste("ca.pem"));

    Fixture f;
    f.rep.prepare();
    PreviewWindow w(f.rep, {});
    w.show();
    QString info;

    // Cancelled: nothing goes.
    onModals({[](QWidget* d) {
        EXPECT_EQ(d->objectName(), "dlgEnviarEmail");
        child<QLineEdit>(d, "edtPara")->setText(QStringLiteral("cliente@empresa.test"));
        child<QDialogButtonBox>(d, "")->button(QDialogButtonBox::Cancel)->click();
    }});
    w.sendMail();
    EXPECT_TRUE(standin.mensagens().isEmpty());

    // Sent: two recipients, the typed subject and text, the PDF attached. A
    // wrong address is caught in the dialog, which keeps what was typed.
    const QString shot = qv::testing::outputDir(QStringLiteral("report")) + QStringLiteral("/preview-mail-dialog.png");
    QStringList warnings;
    auto warning = [&](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_TRUE(box);
        warnings << box->text();
        box->accept();
    };
    onModals(
        {[&](QWidget* d) {
             ASSERT_EQ(d->objectName(), "dlgEnviarEmail");
             EXPECT_EQ(d->windowTitle(), "Enviar por e-mail");
             auto* para = child<QLineEdit>(d, "edtPara");
             auto* ok = child<QDialogButtonBox>(d, "")->button(QDialogButtonBox::Ok);
             child<QLineEdit>(d, "edtAssunto")->setText(QStringLiteral("Relação de empresas — março"));
             child<QPlainTextEdit>(d, "mmMensagem")->setPlainText(QStringLiteral("Segue a relação.\nAtenciosamente."));
             EXPECT_EQ(child<QComboBox>(d, "cbFormato")->currentText(), "PDF");
             para->setText(QStringLiteral(" ; "));
             ok->click();
             para->setText(QStringLiteral("cliente@empresa.test; rh.empresa.test"));
             ok->click();
             EXPECT_TRUE(d->isVisible());
             EXPECT_EQ(child<QPlainTextEdit>(d, "mmMensagem")->toPlainText(), "Segue a relação.\nAtenciosamente.");
             para->setText(QStringLiteral("cliente@empresa.test; RH <rh@empresa.test>"));
             d->grab().save(shot);
             ok->click();
         },
            warning, warning,
            [&](QWidget* m) {
                auto* box = qobject_cast<QMessageBox*>(m);
                ASSERT_TRUE(box);
                info = box->text();
                box->accept();
            }});
    w.sendMail();
    EXPECT_EQ(warnings,
        (QStringList{QStringLiteral("Informe ao menos um destinatário para o e-mail."),
            QStringLiteral("\"rh.empresa.test\" não é um endereço de e-mail válido.")}));
    EXPECT_EQ(info, "O e-mail foi enviado.");
    ASSERT_TRUE(standin.esperaMensagens(1));
    const auto got = standin.mensagens();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].destinatarios, (QStringList{"cliente@empresa.test", "rh@empresa.test"}));
    const QList<qv::standin::Eml> emls = qv::standin::lerPastaEml(pasta.path());
    ASSERT_EQ(emls.size(), 1);
    const qv::standin::Eml& e = emls[0];
    EXPECT_EQ(e.cabecalho("From"), QStringLiteral("Clínica Exemplo <relatorios@clinica.test>"));
    EXPECT_EQ(e.enderecos("To"), (QStringList{"cliente@empresa.test", "rh@empresa.test"}));
    EXPECT_TRUE(e.cabecalho("To").contains(QStringLiteral("\"RH\" <rh@empresa.test>")))
        << e.cabecalho("To").toStdString();
    EXPECT_EQ(e.cabecalho("Subject"), QStringLiteral("Relação de empresas — março"));
    EXPECT_EQ(e.texto, QStringLiteral("Segue a relação.\nAtenciosamente."));
    ASSERT_EQ(e.anexos.size(), 1);
    EXPECT_EQ(e.anexos[0].nome, w.proposedName(QStringLiteral(".pdf")));
    EXPECT_EQ(e.anexos[0].tipo, "application/pdf");
    ASSERT_TRUE(e.anexos[0].dados.startsWith("%PDF"));
    EXPECT_TRUE(pdfText(e.anexos[0].dados, 1).contains(QString::fromUtf8("ALFA INDÚSTRIA LTDA")));
    EXPECT_TRUE(QFile::exists(shot));

    // No mail server in the settings: the window says so and asks nothing.
    env.define("QUILVANE_SMTP_HOST", QString());
    info.clear();
    onModals({[&](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        ASSERT_TRUE(box) << m->objectName().toStdString();
        info = box->text();
        box->accept();
    }});
    w.sendMail();
    EXPECT_TRUE(info.startsWith("O envio de e-mail não está configurado")) << info.toStdString();
    EXPECT_EQ(standin.mensagens().size(), 1);
}

// The spreadsheet and the word-processor document keep what the page shows:
// a text field's digits (a CNPJ, a CEP) stay texts while amounts are numbers,
// and pictures (a chart from a field, a logo in the template) come with them,
// at their place.
TEST(ReportExports, TextFieldsStayTextsAndPicturesGoIntoXlsxAndRtf)
{
    QImage chart(120, 60, QImage::Format_RGB32);
    chart.fill(QColor(200, 30, 30));
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        chart.save(&buf, "PNG");
    }
    const QByteArray tpl = "<TfrxReport ReportOptions.Name='Empresas'><TfrxReportPage Name='P'>"
                           "<TfrxMasterData Name='M' Top='0' Height='90' DataSetName='ds'>"
                           "<TfrxMemoView Name='Cnpj' Width='150' Height='18' Text='[ds.&quot;CNPJ&quot;]'/>"
                           "<TfrxMemoView Name='Cep' Left='160' Width='80' Height='18' Text='[ds.&quot;CEP&quot;]'/>"
                           "<TfrxMemoView Name='Codigo' Left='250' Width='60' Height='18' "
                           "Text='[ds.&quot;CODIGO&quot;]'/>"
                           "<TfrxMemoView Name='Valor' Left='320' Width='80' Height='18' HAlign='haRight' "
                           "Text='[ds.&quot;VALOR&quot;]'/>"
                           "<TfrxPictureView Name='Grafico' Left='420' Top='0' Width='120' Height='60' "
                           "DataSetName='ds' DataField='GRAFICO'/>"
                           "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    MemoryDataSet ds({"CNPJ", "CEP", "CODIGO", "VALOR", "GRAFICO"});
    ds.appendRow({QStringLiteral("12345678000190"), QStringLiteral("12245000"), 42, QStringLiteral("1.250,50"), png});
    ds.setDisplay("VALOR", [](const QVariant& v) { return v.toString(); });
    Report rep;
    rep.loadFromData(tpl);
    rep.registerDataSet("ds", &ds);

    QTemporaryDir dir;
    const QString path = dir.filePath("empresas.xlsx");
    rep.exportXlsx(path);
    const qv::io::Sheet sh = qv::io::Workbook::open(path).sheet(0);
    std::map<QString, qv::io::Cell> cells;
    for (int c = 0; c < sh.columnCount(); ++c)
        cells[sh.cell(0, c).type == qv::io::Cell::Type::Number ? QString::number(sh.cell(0, c).number, 'f', 2)
                                                               : sh.text(0, c)]
            = sh.cell(0, c);
    EXPECT_EQ(cells["12345678000190"].type, qv::io::Cell::Type::Text);
    EXPECT_EQ(cells["12245000"].type, qv::io::Cell::Type::Text);
    EXPECT_EQ(cells["42.00"].type, qv::io::Cell::Type::Number);
    // An amount written as a text is still an amount.
    EXPECT_EQ(cells["1250.50"].type, qv::io::Cell::Type::Number);
    const qv::io::ZipReader zip(path);
    bool media = false;
    for (const QString& e : zip.entryNames())
        media = media || (e.startsWith(QLatin1String("xl/media/")) && e.endsWith(QLatin1String(".png")));
    EXPECT_TRUE(media) << zip.entryNames().join(' ').toStdString();
    const QByteArray drawing = zip.read(QStringLiteral("xl/drawings/drawing1.xml"));
    EXPECT_TRUE(drawing.contains("<xdr:col>")) << drawing.left(300).constData();

    const QByteArray rtf = rep.exportRtfData();
    EXPECT_TRUE(rtf.contains("\\shp{")) << "the picture is a shape at its place";
    EXPECT_TRUE(rtf.contains("\\pngblip"));
    // 420 px right of the left margin (10 mm), in twips from the page's edge.
    const QRegularExpressionMatch left
        = QRegularExpression(QStringLiteral("\\\\shpleft(\\d+)")).match(QString::fromLatin1(rtf));
    ASSERT_TRUE(left.hasMatch());
    EXPECT_NEAR(left.captured(1).toDouble(), (420 + 10 * 96 / 25.4) * 15, 2);
    EXPECT_FALSE(rtf.contains("QVSHAPES"));
    QTextDocument doc;
    qv::text::readRtf(rtf, &doc);
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("12345678000190")));
}

namespace {

// Bars across the middle row of a picture: the dark runs along it.
int barsAcross(const QImage& img)
{
    int bars = 0;
    bool dark = false;
    const int y = img.height() / 3;
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        const bool d = c.alpha() > 128 && std::min({c.red(), c.green(), c.blue()}) < 100;
        if (d && !dark)
            ++bars;
        dark = d;
    }
    return bars;
}

// The RTF shapes, each with its property list and its box (twips).
struct RtfShape {
    QRectF box;
    QString props;
};
std::vector<RtfShape> rtfShapes(const QByteArray& rtf)
{
    std::vector<RtfShape> out;
    static const QRegularExpression shape(
        QStringLiteral(
            "\\\\shpleft(-?\\d+)\\\\shptop(-?\\d+)\\\\shpright(-?\\d+)\\\\shpbottom(-?\\d+)(.*?)(?=\\{\\\\shp\\{|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    auto it = shape.globalMatch(QString::fromLatin1(rtf));
    while (it.hasNext()) {
        const auto m = it.next();
        const double l = m.captured(1).toDouble(), t = m.captured(2).toDouble();
        out.push_back({QRectF(l, t, m.captured(3).toDouble() - l, m.captured(4).toDouble() - t), m.captured(5)});
    }
    return out;
}

QString shapeType(const RtfShape& s)
{
    const auto m = QRegularExpression(QStringLiteral("\\{\\\\sn shapeType\\}\\{\\\\sv (\\d+)\\}")).match(s.props);
    return m.captured(1);
}

} // namespace

// A bar code, which neither format draws, goes into the spreadsheet and the
// word-processor document as a picture of its bars at its place; the RTF also
// carries the frames and lines (a framed box, a box framed at its foot, a line)
// as drawing shapes at their places, behind the text.
TEST(ReportExports, BarcodesFramesAndLinesGoIntoXlsxAndRtf)
{
    const QByteArray tpl = "<TfrxReport><TfrxReportPage Name='P' LeftMargin='10' TopMargin='10'>"
                           "<TfrxReportTitle Name='T' Top='0' Height='200'>"
                           "<TfrxMemoView Name='Caixa' Left='0' Top='0' Width='300' Height='20' Frame.Typ='15' "
                           "Text='Dentro da caixa'/>"
                           "<TfrxMemoView Name='Pe' Left='0' Top='30' Width='300' Height='20' Frame.Typ='8' "
                           "Text='Sublinhado'/>"
                           "<TfrxLineView Name='Linha' Left='0' Top='60' Width='500' Height='0' Frame.Width='2'/>"
                           "<TfrxBarCodeView Name='Codigo' Left='320' Top='80' Width='200' Height='60' "
                           "BarType='bcCode128' ShowText='False' Text='12345678'/>"
                           "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
    Report rep;
    rep.loadFromData(tpl);
    const double margin = 10 * 96 / 25.4; // px

    QTemporaryDir dir;
    const QString path = dir.filePath("codigo.xlsx");
    rep.exportXlsx(path);
    const qv::io::ZipReader zip(path);
    QImage sheetPicture;
    for (const QString& e : zip.entryNames())
        if (e.startsWith(QLatin1String("xl/media/")))
            sheetPicture.loadFromData(zip.read(e));
    ASSERT_FALSE(sheetPicture.isNull()) << zip.entryNames().join(' ').toStdString();
    EXPECT_GE(barsAcross(sheetPicture), 15);
    EXPECT_NEAR(double(sheetPicture.width()) / sheetPicture.height(), 200.0 / 60.0, 0.1);

    const QByteArray rtf = rep.exportRtfData();
    {
        // For a person to open in a word processor.
        QFile out(qv::testing::outputDir(QStringLiteral("report")) + QStringLiteral("/codigo-molduras.rtf"));
        if (out.open(QIODevice::WriteOnly))
            out.write(rtf);
    }
    const std::vector<RtfShape> shapes = rtfShapes(rtf);
    const auto at = [&](double left, double top, double width, double height) {
        return QRectF((margin + left) * 15, (margin + top) * 15, width * 15, height * 15);
    };
    const auto near = [](const QRectF& a, const QRectF& b) {
        return std::abs(a.left() - b.left()) <= 20 && std::abs(a.top() - b.top()) <= 20
            && std::abs(a.right() - b.right()) <= 20 && std::abs(a.bottom() - b.bottom()) <= 20;
    };
    const struct {
        const char* what;
        QRectF box;
        const char* type;
    } expected[] = {
        {"the framed box", at(0, 0, 300, 20), "1"},
        {"the foot of the box framed at its foot", at(0, 50, 300, 0), "20"},
        {"the line", at(0, 60, 500, 0), "20"},
        {"the bar code's picture", at(320, 80, 200, 60), "75"},
    };
    for (const auto& e : expected) {
        bool found = false;
        for (const RtfShape& s : shapes)
            found = found || (shapeType(s) == QLatin1String(e.type) && near(s.box, e.box));
        EXPECT_TRUE(found) << e.what;
    }
    int pictures = 0;
    for (const RtfShape& s : shapes) {
        if (shapeType(s) == QLatin1String("75")) {
            ++pictures;
            const auto hex = QRegularExpression(QStringLiteral("\\\\pichgoal\\d+\\s+([0-9a-f\\s]+)\\}")).match(s.props);
            ASSERT_TRUE(hex.hasMatch());
            QImage img;
            ASSERT_TRUE(
                img.loadFromData(QByteArray::fromHex(hex.captured(1).remove(QRegularExpression("\\s")).toLatin1())));
            EXPECT_GE(barsAcross(img), 15);
        } else {
            // Frames and lines stand behind the text.
            EXPECT_TRUE(s.props.contains(QLatin1String("\\shpfblwtxt1"))) << s.props.left(200).toStdString();
        }
    }
    EXPECT_EQ(pictures, 1);
    // The box framed at its foot has no side lines nor a rectangle.
    int lines = 0;
    for (const RtfShape& s : shapes)
        lines += shapeType(s) == QLatin1String("20");
    EXPECT_EQ(lines, 2);
    QTextDocument doc;
    qv::text::readRtf(rtf, &doc);
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("Dentro da caixa")));
}
