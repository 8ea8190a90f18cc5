// The audiometry sheets against the stand-in: João Carlos da Silva's audiometry
// of 11/06/2025 (the demo's) with the thresholds and answers each case writes,
// printed through a test template that shows every variable as text, written to
// a PDF and read back with pdftotext; and the printing dialog driven with the
// mouse over the query module's list, opened as the audiometry report opens it.
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "medicine/audiograma/audiograma.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoAudiometria.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbgrid.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include <memory>

using qv::data::TClientDataSet;

namespace {

// The moment of the tests is this day at ten o'clock. It also closes the list's period and dates
// the blank sheet, so the expected "16/12/2026" changes with it.
const QDate kDia(2026, 12, 16);
// The date gravada() asks for when a case gives none. It has to be the date stored in the demo's
// audiometry: one day later is already refused.
const QDate kAudiometria(2025, 6, 11);

// Lets pdftotext write to standard output and returns its text. simplified() turns every run of
// spaces, line breaks and form feeds into one space, so expected strings need single spaces and
// page limits are lost. With no output the result is empty, and depois() then answers "<não>".
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// What the text holds between "<chave>=" and the next "; " or "|".
QString depois(const QString& texto, const QString& chave)
{
    // The first place where the key is directly followed by "=" counts, even as the tail of a
    // longer name. A name in the template that ends in another one's name must therefore not come
    // before it.
    const qsizetype i = texto.indexOf(chave + QLatin1Char('='));
    if (i < 0)
        return QStringLiteral("<não>");
    const qsizetype inicio = i + chave.size() + 1;
    // A value with no separator after it runs to the end of the text.
    qsizetype fim = texto.size();
    for (const QString& s : {QStringLiteral(";"), QStringLiteral("|")}) {
        const qsizetype j = texto.indexOf(s, inicio);
        // The nearer separator wins whichever is tried first, since a later position never
        // replaces an earlier one.
        if (j >= 0 && j < fim)
            fim = j;
    }
    // Trimming makes "X " and " X" the same, so a mark's position has to be checked in the raw
    // text. A variable printed empty gives "", while one that isn't in the text gives "<não>".
    return texto.mid(inicio, fim - inicio).trimmed();
}

class Audiometria : public medicinetest::Clinico {
protected:
    Audiometria() : Clinico(QDateTime(kDia, QTime(10, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so it has to be
        // asked for here before the server is used.
        if (HasFatalFailure())
            return;
        // The sheet's layout comes with the audiometry screen; these tests print
        // through one that shows every value.
        QFile modelo(qv::testing::sourceDir() + QStringLiteral("/medicine/impressao/tests/AudioGrafTeste.fr3"));
        ASSERT_TRUE(modelo.open(QIODevice::ReadOnly));
        // Removed first so that the row inserted below is the only template with this name.
        sql("DELETE FROM RELATORIO WHERE RELNOME = 'AudioGraf.fr3'");
        sql("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME, RELDESCRICAO, RELRELATORIO) VALUES "
            "((SELECT COALESCE(MAX(RELCODIGO), 0) + 1 FROM RELATORIO), NULL, 'AudioGraf.fr3', 'Audiometria', ?)",
            {modelo.readAll()});
        sql("UPDATE NUCAUDIOMETRO SET AUDAFERICAO = '2026-03-02T00:00:00' WHERE NUCCODIGO = 1");
        // The counter is raised before it is used, so the first print goes to impressora-1.pdf and
        // the counter is also the number of the last file.
        qv::report::setPrinterSetupHook([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(temp.filePath(QStringLiteral("impressora-%1.pdf").arg(++impressoes)));
        });
        // Counts the dialog and accepts it at once; a real one would wait for a user.
        qv::report::setPrintDialogHook([this](QPrinter&, QWidget*) {
            ++dialogos;
            return true;
        });
        // The hook can be called before the report is complete. Those calls return without
        // counting, so previas counts finished previews. Each one writes over the same previa.pdf
        // and then closes the window.
        qv::report::setPreviewHook([this](qv::report::PreviewWindow& w) {
            if (!dmArqRelatorioFast->frxReport->isPrepared())
                return;
            ++previas;
            dmArqRelatorioFast->frxReport->exportPdf(temp.filePath(QStringLiteral("previa.pdf")));
            w.accept();
        });
    }
    void TearDown() override
    {
        // The hooks hold this fixture's address, so they are cleared before it is destroyed.
        qv::report::setPrintDialogHook(nullptr);
        qv::report::setPrinterSetupHook(nullptr);
        qv::report::setPreviewHook(nullptr);
        medicinetest::Clinico::TearDown();
    }
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }

    // Each ear's air thresholds, 250 Hz to 8 kHz (-1: empty).
    void limiares(const char* ouvido, const QVector<int>& v)
    {
        // Joined to the ear to make the column name: "OD" and "250H" give AUDVAOD250H. The order
        // is that of the values passed, and eight of them are read.
        static const char* const f[] = {"250H", "500H", "1K", "2K", "3K", "4K", "6K", "8K"};
        // A negative value is stored as null and a 0 as a real threshold of 0 dB, a difference the
        // drawing test depends on.
        for (int i = 0; i < 8; ++i)
            server->db().exec(QStringLiteral("UPDATE FUNEXAAUDIOMETRICO SET AUDVA%1%2 = ? WHERE FEACODIGO = 1")
                                  .arg(QLatin1String(ouvido), QLatin1String(f[i])),
                {v[i] < 0 ? QVariant() : QVariant(v[i])});
    }
    // Each call writes a new file, so the text read back can't come from an earlier print. A print
    // that returns false gives "<recusada>" and no file is read.
    QString gravada(const QDate& dia = kAudiometria)
    {
        const QString pdf = temp.filePath(QStringLiteral("gravada-%1.pdf").arg(++arquivos));
        if (!ImprimirAudiometriaGrafico(1, QStringLiteral("P"), pdf, dia))
            return QStringLiteral("<recusada>");
        return textoPdf(pdf);
    }
    void abreLista()
    {
        // As the audiometry report's "Consultar": núcleo, user, period, all
        // providers and companies.
        TClientDataSet* ds = dmArqConsulta->DataSet(QStringLiteral("cdsAudioGrafico"));
        // Closed before the parameters change, so that Open() below fetches with the new ones. The
        // period from 01/01/2025 to 16/12/2026 takes in the three rows the dialog test expects.
        ds->Close();
        ds->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(Sessao.NucCodigo);
        ds->Params().ParamByName(QStringLiteral("USUCODIGO")).SetAsInteger(Sessao.UsuCodigo);
        ds->Params().ParamByName(QStringLiteral("DATAINICIAL")).SetAsDateTime(QDateTime(QDate(2025, 1, 1), QTime()));
        ds->Params().ParamByName(QStringLiteral("DATAFINAL")).SetAsDateTime(QDateTime(kDia, QTime()));
        ds->Params().ParamByName(QStringLiteral("TIPOPARAMETRO1")).SetAsInteger(1);
        ds->Params().ParamByName(QStringLiteral("TIPOPARAMETRO2")).SetAsInteger(1);
        ds->Open();
    }

    // googletest builds a new fixture for each test, so the counts and the file numbers start
    // again from zero.
    int arquivos = 0, impressoes = 0, dialogos = 0, previas = 0;
};

} // namespace

TEST(AudiometriaTexto, LossBandsAtTheirEdges)
{
    // Eight thresholds from 250 Hz to 8 kHz and the text expected. The cases give the bands 26 to
    // 40 Leve, 45 to 70 Moderado, 75 to 90 Severo and 95 up to 120 Profundo. Values up to 25,
    // empty ones (-1) and those between two bands, such as 42, 71 or 94, are not named.
    struct Caso {
        QVector<int> limiares;
        const char* texto;
    } casos[] = {
        {{20, 20, 25, 30, 45, 50, 75, 100}, "Leve: 2KHz, Moderado: 3KHz, 4KHz, Severo: 6KHz, Profundo: 8KHz"},
        {{25, 25, 25, 25, 25, 25, 25, 25}, ""},
        {{-1, -1, -1, -1, -1, -1, -1, -1}, ""},
        {{42, 41, 44, 71, 74, 91, 94, 0}, ""},
        {{26, 40, 45, 70, 75, 90, 95, 120},
            "Leve: 250Hz, 500Hz, Moderado: 1KHz, 2KHz, Severo: 3KHz, 4KHz, Profundo: 6KHz, 8KHz"},
        {{0, 0, 0, 0, 0, 0, 0, 95}, "Profundo: 8KHz"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(qv::medicine::TextoPerdaAuditiva(c.limiares), QString::fromUtf8(c.texto));
}

TEST(AudiometriaTexto, PdfNamesStayInTheFolder)
{
    // Written into the name as 11_06_2025. The expected paths go through toNativeSeparators so
    // that they hold on each platform.
    const QDate d(2025, 6, 11);
    EXPECT_EQ(qv::medicine::ArquivoAudiometria("/tmp/aud", "João Silva", d),
        QDir::toNativeSeparators("/tmp/aud/João Silva_11_06_2025.pdf"));
    // Slashes and the dots of the name are dropped, so it can't lead out of the folder, and a
    // slash at the folder's end isn't doubled.
    EXPECT_EQ(qv::medicine::ArquivoAudiometria("/tmp/aud/", "../../etc/passwd", d),
        QDir::toNativeSeparators("/tmp/aud/etcpasswd_11_06_2025.pdf"));
    // Characters a file name can't hold on Windows go, while the space stays: "A/B: C*D?" becomes
    // "AB CD".
    EXPECT_EQ(qv::medicine::ArquivoAudiometria("/tmp/aud", "A/B: C*D?", d),
        QDir::toNativeSeparators("/tmp/aud/AB CD_11_06_2025.pdf"));
    // A name with nothing left after that is replaced by "Audiometria", so the file still has one.
    EXPECT_EQ(qv::medicine::ArquivoAudiometria("/tmp/aud", "..", d),
        QDir::toNativeSeparators("/tmp/aud/Audiometria_11_06_2025.pdf"));
}

TEST_F(Audiometria, RecordedVariablesAndLossTextPerEar)
{
    // The right ear has a loss in each band; the left stays at 25 dB or less, which is no loss.
    // The two ears must therefore give different texts and different marks.
    limiares("OD", {20, 20, 25, 30, 45, 50, 75, 100});
    limiares("OE", {10, 15, 20, 25, 25, 25, 20, 15});
    sql("UPDATE FUNEXAAUDIOMETRICO SET AUDVAODHOOD = 1, AUDVOOEHOOD = 1, AUDMEATOSCOPIAOD = 2, AUDMEATOSCOPIAOE = 7, "
        "AUDUSUEPI = 3, AUDANTECOTOLOGICO = 0, AUDSAUHIPERTENSAO = 1, AUDANTFAMHIPER = 1, AUDEXPPROQUIMICO = 1, "
        "AUDCODIGO = 1 WHERE FEACODIGO = 1");
    const QString t = gravada();
    EXPECT_EQ(depois(t, "Funcionario"), "João Carlos da Silva") << t.toStdString();
    EXPECT_EQ(depois(t, "FeaData"), "11/06/2025");
    EXPECT_EQ(depois(t, "HOOD"), "X X");
    EXPECT_EQ(depois(t, "MeatOD"), "X");
    EXPECT_EQ(depois(t, "MeatOE"), "");
    EXPECT_EQ(depois(t, "SugOD"), "X");
    EXPECT_EQ(depois(t, "SugOE"), "X");
    EXPECT_EQ(depois(t, "EPI"), "X");
    EXPECT_EQ(depois(t, "Oto"), "X");
    // One letter per question, in the sheet's order. The three S come from the three history and
    // exposure columns set to 1 above; the others print N.
    EXPECT_EQ(depois(t, "SN"), "SNNNSNNNNS");
    EXPECT_EQ(depois(t, "GrauOD"), "Leve: 2KHz, Moderado: 3KHz, 4KHz, Severo: 6KHz, Profundo: 8KHz");
    EXPECT_EQ(depois(t, "GrauOE"), "");
    // The marks' positions: "SugODPerda" ticked for the right ear, "SugOENormal" for the left.
    EXPECT_TRUE(t.contains("SugOD=X ;")) << t.toStdString();
    // depois() gives "X" for both ears, so only the raw text shows that the mark stands in the
    // first place for one and in the second for the other.
    EXPECT_TRUE(t.contains("SugOE= X;")) << t.toStdString();
}

TEST_F(Audiometria, AMissingDateIsRefusedAndAMeasuredZeroIsDrawn)
{
    {
        // Catches the message so that its text can be compared.
        qv::ScopedMessageRecorder m;
        EXPECT_EQ(gravada(QDate(2025, 6, 12)), "<recusada>");
        ASSERT_EQ(m.count(), 1);
        EXPECT_EQ(m.last().text, "Nenhuma audiometria de João Carlos da Silva em 12/06/2025 para imprimir.");
    }
    // Every threshold empty: the right ear's picture is the bare grid; a 0 dB at
    // 250 Hz is drawn on it.
    limiares("OD", {-1, -1, -1, -1, -1, -1, -1, -1});
    // The grid drawn without thresholds, to compare the printed pictures with.
    QImage grade;
    qv::medicine::GeraGraficoRelatorio(grade, QStringLiteral("OD"));
    // Reads the right ear's picture that the latest print left in the dataset. Both sides are
    // converted to one format because QImage also compares formats.
    const auto figura = [this] {
        QImage i;
        i.loadFromData(clinico->cdsAudGrafico->FieldByName(QStringLiteral("GRAFOD"))->AsBytes());
        return i.convertToFormat(QImage::Format_ARGB32);
    };
    // A refused print would leave an older picture in the dataset, so the test stops here if it is
    // refused.
    ASSERT_NE(gravada(), "<recusada>");
    EXPECT_EQ(figura(), grade.convertToFormat(QImage::Format_ARGB32));
    limiares("OD", {0, -1, -1, -1, -1, -1, -1, -1});
    ASSERT_NE(gravada(), "<recusada>");
    EXPECT_NE(figura(), grade.convertToFormat(QImage::Format_ARGB32));
    figura().save(
        qv::testing::outputDir(QStringLiteral("medicine/impressao")) + QStringLiteral("/audiometria_0db.png"));
}

TEST_F(Audiometria, BlankSheetWithAndWithoutAudiometers)
{
    // The blank sheet is printed for the employee open in this dataset, so it is opened first.
    TClientDataSet* f = clinico->cdsFuncionario;
    f->Params().ParamByName(QStringLiteral("FUNCODIGO")).SetAsInteger(1);
    f->Open();
    ImprimirAudiometriaBranco(false, kDia);
    ASSERT_EQ(previas, 1);
    QString t = textoPdf(temp.filePath("previa.pdf"));
    EXPECT_EQ(depois(t, "AudNome"), "Audiômetro Cabine 1") << t.toStdString();
    EXPECT_EQ(depois(t, "AudAfericao"), "02/03/2026");
    EXPECT_EQ(depois(t, "FeaData"), "16/12/2026");
    EXPECT_EQ(depois(t, "GrauOD"), "");
    EXPECT_EQ(depois(t, "SN"), "");
    // The filter that hid the recorded audiometry is gone afterwards.
    EXPECT_FALSE(clinico->cdsExaAudiometrico->Filtered());
    EXPECT_FALSE(clinico->cdsExaAudiometrico->IsEmpty());

    sql("DELETE FROM NUCAUDIOMETRO WHERE NUCCODIGO = 1");
    // With true the sheet goes straight to the printer, with neither preview nor dialog, and a
    // null date leaves the date empty. With no audiometer registered, one sheet named "(modelo)"
    // is still printed.
    ImprimirAudiometriaBranco(true, QDate());
    EXPECT_EQ(previas, 1);
    ASSERT_EQ(impressoes, 1);
    t = textoPdf(temp.filePath("impressora-1.pdf"));
    EXPECT_EQ(depois(t, "AudNome"), "(modelo)") << t.toStdString();
    EXPECT_EQ(depois(t, "FeaData"), "");
    EXPECT_EQ(dialogos, 0);
}

TEST_F(Audiometria, TheDialogPrintsOrWritesTheSelectedRows)
{
    // Three audiometries in the period: João's, Maria's and Pedro's (the demo's
    // audiometric-report rows, codes from 700 on, are not this test's).
    sql("DELETE FROM FUNEXAAUDIOMETRICO WHERE FEACODIGO >= 700");
    sql("INSERT INTO FUNEXAAUDIOMETRICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA) VALUES "
        "(2, 2, 4, '2026-12-01T00:00:00'), (3, 3, 4, '2026-12-02T00:00:00')");
    // The slash must appear on the printed sheet but not in the PDF's name; both are checked
    // below.
    sql("UPDATE FUNCIONARIO SET FUNNOME = 'Pedro/Henrique Oliveira' WHERE FUNCODIGO = 3");
    abreLista();
    auto tela = qv::core::CriaTela(QStringLiteral("TfrmDlgImpAudiometriaGrafico"));
    ASSERT_TRUE(tela);
    // The screen is created by its name and comes back as a general type; the cast gives access to
    // its buttons.
    auto* d = qobject_cast<TfrmDlgImpAudiometriaGrafico*>(tela.get());
    ASSERT_TRUE(d);
    d->show();
    QApplication::processEvents();
    EXPECT_EQ(d->windowTitle(), "Impressão de Audiometria com Gráfico");
    EXPECT_TRUE(d->rbImprimir->isChecked());
    ASSERT_EQ(d->dsAudioGrafico->DataSet()->RecordCount(), 3);
    d->grab().save(
        qv::testing::outputDir(QStringLiteral("medicine/impressao")) + QStringLiteral("/audiometria_dialogo.png"));

    // Nothing selected: nothing printed.
    QTest::mouseClick(d->btnNenhum, Qt::LeftButton);
    QTest::mouseClick(d->btnGerarAudiometria, Qt::LeftButton);
    EXPECT_EQ(impressoes, 0);

    // All three to the printer: its dialog once, the other two straight to it.
    QTest::mouseClick(d->btnTodos, Qt::LeftButton);
    EXPECT_EQ(d->grdAudiometria->SelectedRows().size(), 3);
    QTest::mouseClick(d->btnGerarAudiometria, Qt::LeftButton);
    // dialogos and impressoes are never set back within the test, so the counts expected from here
    // on are totals.
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(impressoes, 3);
    EXPECT_EQ(depois(textoPdf(temp.filePath("impressora-3.pdf")), "Funcionario"), "Pedro/Henrique Oliveira");

    // PDFs: a folder is required; then one file per row, named after the employee.
    QTest::mouseClick(d->rbGerarPDF, Qt::LeftButton);
    ASSERT_TRUE(d->rbGerarPDF->isChecked());
    {
        qv::ScopedMessageRecorder m;
        QTest::mouseClick(d->btnGerarAudiometria, Qt::LeftButton);
        ASSERT_EQ(m.count(), 1);
        EXPECT_EQ(m.last().text, "Selecion um diretório para gerar as audiometrias!");
        EXPECT_EQ(m.last().caption, "Atenção");
    }
    const QString pasta = temp.filePath(QStringLiteral("audiometrias"));
    QDir().mkpath(pasta);
    // Typed like a user would; the folder already exists by then.
    QTest::keyClicks(d->edtCaminho, pasta);
    QTest::mouseClick(d->btnGerarAudiometria, Qt::LeftButton);
    QStringList nomes = QDir(pasta).entryList(QDir::Files, QDir::Name);
    // entryList sorts by name, so the order doesn't show which row was written first. Each name
    // carries the row's own date, and the third has lost its slash.
    EXPECT_EQ(nomes,
        QStringList({"João Carlos da Silva_11_06_2025.pdf", "Maria Aparecida Souza_01_12_2026.pdf",
            "PedroHenrique Oliveira_02_12_2026.pdf"}));
    EXPECT_EQ(depois(textoPdf(pasta + "/Maria Aparecida Souza_01_12_2026.pdf"), "FeaData"), "01/12/2026");
    // Still the one dialog from the print above: writing PDFs opens none.
    EXPECT_EQ(dialogos, 1);
}
