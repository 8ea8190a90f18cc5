/*
 * Runs the file utilities and the spreadsheet import against real files created in temporary
 * directories. Tests that depend on the temporary folder first build a TempFolder, which redirects
 * TEMP, and then create their inputs with writeFile or the sheet fixtures. Folder picking and
 * printer lookup are answered by FakeDesktop, so no dialog or real printer is involved. Failures
 * are checked as well as results: which calls throw, and which return an empty or default string.
 */
#include "core/util/arquivos.h"
#include "core/util/planilha.h"
#include "platform/io/ioerror.h"
#include "platform/io/spreadsheet.h"
#include "platform/io/tests/sheet_fixtures.h"
#include "platform/io/zip.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/sys/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Points TEMP at a fresh directory that is deleted with its contents when the object goes, so it
// must outlive every use of paths taken from it. The dir member is built before the constructor
// body runs, which is why its path is ready there.
class TempFolder {
public:
    TempFolder()
    {
        // Removes the other spelling before setting TEMP. Where variable names ignore case both
        // are the same variable, so the reverse order would delete the value just set.
        qunsetenv("Temp");
        qv::sys::setEnvironmentVariable(QStringLiteral("TEMP"), dir.path());
    }
    QTemporaryDir dir;
};

// Replaces the whole file. The data is flushed and closed when f leaves scope, so the next call in
// a test can read it.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
}
} // namespace

TEST(Arquivos, TemporaryFolderVersionAndEnvironment)
{
    TempFolder temp;
    // The folder comes back in native form with a trailing separator, so a file name can be
    // appended directly, as the last-login path further down expects.
    EXPECT_EQ(PastaTemporaria(), QDir::toNativeSeparators(temp.dir.path()) + QDir::separator());
    // The lower-case name finds TEMP, and the value is returned as it was set, with no separator
    // added.
    EXPECT_EQ(VariavelAmbiente(QStringLiteral("temp")), temp.dir.path());
    EXPECT_TRUE(VariavelAmbiente(QStringLiteral("QV_NAO_DEFINIDA_987")).isEmpty());
    const QRegularExpression fourNumbers(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    EXPECT_TRUE(fourNumbers.match(VersaoExecutavel()).hasMatch()) << VersaoExecutavel().toStdString();
    EXPECT_EQ(VersaoExecutavel(QCoreApplication::applicationFilePath()), VersaoExecutavel());
    // Two bytes are enough for the file to exist but carry no version data. That case and a
    // missing file both give an empty string instead of an error.
    writeFile(temp.dir.filePath("outro.exe"), "MZ");
    EXPECT_EQ(VersaoExecutavel(temp.dir.filePath("outro.exe")), QString());
    EXPECT_EQ(VersaoExecutavel(temp.dir.filePath("nao-existe.exe")), QString());
}

TEST(Arquivos, IniValuesAndTheLastLogin)
{
    TempFolder temp;
    const QString ini = temp.dir.filePath("CONFIG.INI");
    // Two defaults tell the cases apart: "-1" when the INI file does not exist, "0" when it exists
    // but the section or key is absent. Section and key names are matched without regard to case.
    EXPECT_EQ(LeINI(ini, QStringLiteral("SERVIDOR"), QStringLiteral("HOST")), QStringLiteral("-1"));
    GravaINI(ini, QStringLiteral("SERVIDOR"), QStringLiteral("HOST"), QStringLiteral("servidor.local"));
    EXPECT_EQ(LeINI(ini, QStringLiteral("servidor"), QStringLiteral("host")), QStringLiteral("servidor.local"));
    EXPECT_EQ(LeINI(ini, QStringLiteral("SERVIDOR"), QStringLiteral("PORTA")), QStringLiteral("0"));
    EXPECT_EQ(LeINI(ini, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO")), QStringLiteral("0"));

    // The same distinction for the last login: no file gives an empty string, a file without the
    // login entry gives "0".
    EXPECT_EQ(LeUltimoLogin(), QString());
    writeFile(ArquivoUltimoLogin(), "[OUTRA]\nX=1\n");
    EXPECT_EQ(LeUltimoLogin(), QStringLiteral("0"));
    GravaUltimoLogin(QStringLiteral("maria.souza"));
    EXPECT_EQ(LeUltimoLogin(), QStringLiteral("maria.souza"));
    EXPECT_EQ(ArquivoUltimoLogin(), PastaTemporaria() + QStringLiteral("Quilvane.INI"));
    EXPECT_EQ(
        LeINI(ArquivoUltimoLogin(), QStringLiteral("LOGIN"), QStringLiteral("USUARIO")), QStringLiteral("maria.souza"));
}

TEST(Arquivos, CompactaReplacesTheArchiveAndDescompactaExtractsIntoTheTargetFolder)
{
    TempFolder temp;
    const QString file = temp.dir.filePath("Relatório.pdf");
    writeFile(file, QByteArray(5000, 'x'));
    const QString archive = temp.dir.filePath("saida.zip");
    // The old content is not a zip at all, so compressing has to replace the file and not try to
    // add to it.
    writeFile(archive, "antigo");
    CompactaArquivo(file, archive);
    {
        qv::io::ZipReader r(archive);
        EXPECT_EQ(r.entryNames(), QStringList{QStringLiteral("Relatório.pdf")});
        EXPECT_EQ(r.read(0), QByteArray(5000, 'x'));
    }
    CompactaArquivo(file, archive); // again over the archive: still one entry
    EXPECT_EQ(qv::io::ZipReader(archive).count(), 1);
    EXPECT_THROW(CompactaArquivo(temp.dir.filePath("falta.txt"), archive), qv::io::IoError);
    EXPECT_EQ(qv::io::ZipReader(archive).count(), 1); // a failure leaves the archive

    // Only the folder part of the target counts: the entry keeps its own name, "Relatório.pdf",
    // and "qualquer.pdf" is not used. The folder x does not exist yet and is created.
    const QString target = temp.dir.filePath("x") + QStringLiteral("/qualquer.pdf");
    DescompactaArquivo(archive, target);
    EXPECT_TRUE(QFile::exists(temp.dir.filePath("x/Relatório.pdf")));
    // A target ending in a separator names the folder itself. The backslash is accepted even where
    // the native separator is a slash.
    DescompactaArquivo(archive, QDir::toNativeSeparators(temp.dir.filePath("y")) + QStringLiteral("\\"));
    EXPECT_TRUE(QFile::exists(temp.dir.filePath("y/Relatório.pdf")));
    // Caught by hand because the message text is checked too; FAIL ends the test if nothing is
    // thrown.
    try {
        DescompactaArquivo(temp.dir.filePath("nao.zip"), target);
        FAIL();
    } catch (const qv::io::IoError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo não localizado"));
    }
    {
        // The inner scope destroys the writer before the archive is read back. The entry name
        // climbs above the target folder, and extraction must refuse it with an IoError.
        qv::io::ZipWriter w(temp.dir.filePath("slip.zip"));
        w.addData(QStringLiteral("../../fora.txt"), "x");
    }
    EXPECT_THROW(DescompactaArquivo(temp.dir.filePath("slip.zip"), target), qv::io::IoError);
    EXPECT_FALSE(QFile::exists(temp.dir.filePath("fora.txt")));

    writeFile(temp.dir.filePath("k.bin"), QByteArray(3000, 'a'));
    // The size is in whole units of 1024 bytes with the remainder dropped: 3000 / 1024 is 2.93,
    // giving 2.
    EXPECT_EQ(TamanhoArquivo(temp.dir.filePath("k.bin")), 2);
    EXPECT_THROW(TamanhoArquivo(temp.dir.filePath("sem.bin")), qv::io::IoError);
}

namespace {
// Hands back whatever the test stores in folder and printer; both start empty, which stands for
// nothing picked and no printer.
struct FakeDesktop : qv::sys::Desktop {
    QString folder, printer;
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return printer; }
    QString pickFolder(const QString&, QWidget*) override { return folder; }
};
} // namespace

TEST(Arquivos, FolderPickerAndDefaultPrinterGoThroughTheDesktopSeam)
{
    // Declared before the scope that refers to it, so it is destroyed after it.
    FakeDesktop fake;
    qv::sys::ScopedDesktop scope(fake);
    // An empty pick stays empty; adding a separator would turn it into the root folder.
    EXPECT_EQ(SelecionaPasta(QStringLiteral("Escolha")), QString());
    // Surrounding blanks are trimmed and a separator is added; the next case shows that one
    // already present is not doubled.
    fake.folder = QStringLiteral("  /tmp/destino ");
    EXPECT_EQ(SelecionaPasta(QStringLiteral("Escolha")),
        QDir::toNativeSeparators(QStringLiteral("/tmp/destino")) + QDir::separator());
    fake.folder = QStringLiteral("/tmp/destino/");
    EXPECT_EQ(SelecionaPasta(QStringLiteral("Escolha")), QDir::toNativeSeparators(QStringLiteral("/tmp/destino/")));
    EXPECT_FALSE(ExisteImpressoraPadrao());
    // A name made only of blanks counts as no printer.
    fake.printer = QStringLiteral("  ");
    EXPECT_FALSE(ExisteImpressoraPadrao());
    fake.printer = QStringLiteral("HP LaserJet");
    EXPECT_TRUE(ExisteImpressoraPadrao());
}

TEST(Planilha, ImportaPlanilhaGridFillsTheModelFromA1ToTheLastUsedCell)
{
    using namespace qv::io::fixtures;
    QTemporaryDir dir;
    XlsxSpec spec;
    // Cells with t="s" hold an index into this list, so value 0 is "Razão Social" and 1 is "CNPJ".
    spec.sharedStrings = {QStringLiteral("Razão Social"), QStringLiteral("CNPJ")};
    // A decoy first sheet: activeTab is 1, so reading sheet 0 by mistake would give a 1 by 1 grid.
    spec.sheets << XlsxSheet{QStringLiteral("Outra"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"};
    // The cells are sparse on purpose. The last one used is D20, so the grid must be 20 by 4
    // although most rows are absent. Styles 1 and 2 mark the serial 44265 as a date and 44265.5 as
    // a date with time, the half day being 12:00:00.
    spec.sheets << XlsxSheet{QStringLiteral("Clientes"),
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"B2\"><v>12345678000195</v></c><c r=\"C2\"><v>1234.5</v></c><c r=\"D2\" "
        "s=\"1\"><v>44265</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>0</v></c><c r=\"B3\" s=\"2\"><v>44265.5</v></c><c "
        "r=\"C3\"><v>1E+20</v></c></row>"
        "<row r=\"20\"><c r=\"D20\" t=\"inlineStr\"><is><t>fim</t></is></c></row>"};
    spec.activeTab = 1;
    writeXlsx(dir.filePath("c.xlsx"), spec);
    // Starts with too few rows and too many columns, so the import has to grow one and shrink the
    // other.
    QStandardItemModel grid(3, 9);
    ASSERT_TRUE(ImportaPlanilhaGrid(grid, dir.filePath("c.xlsx")));
    EXPECT_EQ(grid.rowCount(), 20);
    EXPECT_EQ(grid.columnCount(), 4);
    // Holds the grid by reference, so the same helper reads the second import below.
    auto text = [&](int r, int c) { return grid.data(grid.index(r, c)).toString(); };
    EXPECT_EQ(text(0, 0), QStringLiteral("Razão Social"));
    EXPECT_EQ(text(0, 1), QStringLiteral("CNPJ"));
    EXPECT_EQ(text(1, 0), QString());
    EXPECT_EQ(text(1, 1), QStringLiteral("12345678000195"));
    // Expects a default locale whose decimal separator is a comma.
    EXPECT_EQ(text(1, 2), QStringLiteral("1234,5"));
    EXPECT_EQ(text(1, 3), QStringLiteral("10/03/2021"));
    EXPECT_EQ(text(2, 0), QStringLiteral("False"));
    EXPECT_EQ(text(2, 1), QStringLiteral("10/03/2021 12:00:00"));
    EXPECT_EQ(text(2, 2), QStringLiteral("1E20"));
    EXPECT_EQ(text(19, 3), QStringLiteral("fim"));

    // The same from an XLS file.
    writeXls(dir.filePath("c.xls"),
        {XlsSheet{QStringLiteral("P"),
            {{XlsCell::Text, 0, 0, 0, QStringLiteral("CNPJ")}, {XlsCell::Number, 1, 0, 11222333000181.0, {}},
                {XlsCell::Number, 3, 1, 0.25, {}}}}});
    ASSERT_TRUE(ImportaPlanilhaGrid(grid, dir.filePath("c.xls")));
    // The same model goes from 20 by 4 down to 4 by 2, which shows that nothing is left over from
    // the first import.
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(text(1, 0), QStringLiteral("11222333000181"));
    EXPECT_EQ(text(3, 1), QStringLiteral("0,25"));

    // Unreadable content and a missing file raise the same error type, so a caller needs one
    // handler.
    writeFile(dir.filePath("ruim.xlsx"), "não é planilha");
    EXPECT_THROW(ImportaPlanilhaGrid(grid, dir.filePath("ruim.xlsx")), qv::io::SpreadsheetError);
    EXPECT_THROW(ImportaPlanilhaGrid(grid, dir.filePath("falta.xlsx")), qv::io::SpreadsheetError);
}
