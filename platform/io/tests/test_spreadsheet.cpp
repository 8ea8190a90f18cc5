/*
 * Writes small XLSX and XLS files into a temporary directory, opens them again through
 * Workbook::open, and compares what the Sheet returns with what the file was built from. Good
 * files are checked cell by cell. Broken ones must end in a SpreadsheetError, while the truncation
 * and random damage loops accept either a sheet or that error. Rows and columns are counted from
 * zero in the calls but from one in the markup, so B2 is checked as (1, 1). The tests share no
 * files, since each one makes its own directory.
 */
#include "platform/io/spreadsheet.h"
#include "platform/io/tests/sheet_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::io;
using namespace qv::io::fixtures;

namespace {

// The second sheet is the active one, so a reader that simply took the first sheet would fail. Its
// last row holds one styled cell without a value, which separates the used range from the cells
// that have content.
XlsxSpec typicalBook()
{
    XlsxSpec spec;
    // Cells with t="s" refer to these by position, counted from zero. The third text carries &, <
    // and >, so it comes back unchanged only if escaping and decoding match.
    spec.sharedStrings
        = {QStringLiteral("Razão Social"), QStringLiteral("CNPJ"), QStringLiteral("Clínica & Cia <Ltda>")};
    spec.sheets << XlsxSheet{
        QStringLiteral("Capa"), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>capa</t></is></c></row>"};
    // The t attribute tells how v is read: s is a shared string index, b a boolean, e an error,
    // str a formula's text. Without t it is a number, and the style in s decides whether that
    // number is a date: styles 1 and 2 must give dates, style 3 a plain number.
    spec.sheets << XlsxSheet{QStringLiteral("Empresas"),
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
        "t=\"inlineStr\"><is><r><t>Da</t></r><r><t>ta</t></r><rPh><t>x</t></rPh></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>12345678000195</v></c><c r=\"C2\" "
        "s=\"1\"><v>44265</v></c>"
        "<c r=\"D2\" s=\"2\"><v>44265.5</v></c><c r=\"E2\" t=\"b\"><v>1</v></c><c r=\"F2\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"G2\"><f>1+1</f><v>2</v></c><c r=\"H2\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"I2\" "
        "s=\"3\"><v>1234.5</v></c></row>"
        "<row r=\"20\"><c r=\"D20\" s=\"3\"/></row>"};
    spec.activeTab = 1;
    return spec;
}

} // namespace

TEST(Xlsx, ReadsTheActiveSheetWithItsValuesAndUsedRange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("planilha.xlsx");
    writeXlsx(path, typicalBook());
    const Workbook book = Workbook::open(path);
    EXPECT_EQ(book.format(), Workbook::Format::Xlsx);
    EXPECT_EQ(book.sheetNames(), (QStringList{"Capa", "Empresas"}));
    EXPECT_EQ(book.activeSheetIndex(), 1);
    const Sheet s = book.activeSheet();
    EXPECT_EQ(s.name(), QStringLiteral("Empresas"));
    // Rows 3 to 19 are absent from the markup and D20 has no value, yet the count reaches row 20.
    // The nine columns come from I2.
    EXPECT_EQ(s.rowCount(), 20);
    EXPECT_EQ(s.columnCount(), 9);
    // lastRow is inclusive and counted from zero, so it is one less than rowCount.
    EXPECT_EQ(s.usedRange().lastRow, 19);
    EXPECT_EQ(s.text(0, 0), QStringLiteral("Razão Social"));
    EXPECT_EQ(s.text(0, 2), QStringLiteral("Data")); // runs joined, phonetic text left out
    EXPECT_EQ(s.text(1, 0), QStringLiteral("Clínica & Cia <Ltda>"));
    EXPECT_EQ(s.cell(1, 1).type, Cell::Type::Number);
    // Fourteen digits fit exactly in a double, which is exact up to 2^53, about 9.0e15. The text
    // must show them in full, without an exponent or decimals.
    EXPECT_EQ(s.text(1, 1), QStringLiteral("12345678000195"));
    EXPECT_EQ(s.cell(1, 2).type, Cell::Type::Date);
    EXPECT_EQ(s.value(1, 2).toDateTime(), QDateTime(QDate(2021, 3, 10), QTime(0, 0)));
    // A date whose time is midnight is written as the day alone.
    EXPECT_EQ(s.text(1, 2), QStringLiteral("2021-03-10"));
    EXPECT_EQ(s.value(1, 3).toDateTime(), QDateTime(QDate(2021, 3, 10), QTime(12, 0))); // custom format
    EXPECT_EQ(s.cell(1, 4).type, Cell::Type::Boolean);
    EXPECT_EQ(s.value(1, 4).toBool(), true);
    EXPECT_EQ(s.cell(1, 5).type, Cell::Type::Error);
    EXPECT_EQ(s.text(1, 5), QStringLiteral("#N/A"));
    EXPECT_EQ(s.value(1, 6).toDouble(), 2.0); // formula result as stored
    EXPECT_EQ(s.text(1, 7), QStringLiteral("ab"));
    EXPECT_EQ(s.cell(1, 8).type, Cell::Type::Number); // "#,##0.00" is not a date
    // A style alone does not make a cell non-empty, even inside the used range. The next check
    // goes far outside the range, where the answer is again an empty cell and not an error.
    EXPECT_TRUE(s.cell(19, 3).isEmpty());
    EXPECT_TRUE(s.cell(500, 500).isEmpty());
    EXPECT_EQ(book.sheet(0).text(0, 0), QStringLiteral("capa"));
}

TEST(Xlsx, DateSerialsFollowTheWorkbookDateSystemAndThe1900Quirk)
{
    struct Case {
        double serial;
        QDateTime expected;
    };
    // The 1900 system counts a 29 February 1900 that never existed as serial 60. So 59 is 28
    // February and 61 is 1 March, and from there on serials run one ahead of the real day count.
    // The fraction is the part of the day: .75 of 24 hours is 18:00.
    const Case cases[] = {
        {1, QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
        {59, QDateTime(QDate(1900, 2, 28), QTime(0, 0))},
        {61, QDateTime(QDate(1900, 3, 1), QTime(0, 0))},
        {44265.75, QDateTime(QDate(2021, 3, 10), QTime(18, 0))},
        {2958465, QDateTime(QDate(9999, 12, 31), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(Cell::serialToDateTime(c.serial), c.expected);
        if (c.serial != 60) {
            // The way back must apply the same one-day step, or serials on one side of 60 would
            // return shifted by one.
            EXPECT_DOUBLE_EQ(Cell::dateTimeToSerial(c.expected), c.serial);
        }
    }
    // A negative serial is reported through an invalid QDateTime, not an exception.
    EXPECT_FALSE(Cell::serialToDateTime(-1).isValid());

    QTemporaryDir dir;
    XlsxSpec spec;
    // In the 1904 system serial 0 is 1 January 1904. The second cell holds an ISO date as text
    // (t="d"), which has no serial and so must not shift with the date system.
    spec.date1904 = true;
    spec.sheets << XlsxSheet{
        QStringLiteral("P"), "<row><c s=\"1\"><v>0</v></c><c t=\"d\"><v>2021-03-10T08:30:00</v></c></row>"};
    writeXlsx(dir.filePath("d.xlsx"), spec);
    const Sheet s = Workbook::open(dir.filePath("d.xlsx")).activeSheet();
    EXPECT_EQ(s.value(0, 0).toDateTime(), QDateTime(QDate(1904, 1, 1), QTime(0, 0)));
    EXPECT_EQ(s.value(0, 1).toDateTime(), QDateTime(QDate(2021, 3, 10), QTime(8, 30)));
    EXPECT_EQ(s.columnCount(), 2); // cells without references follow each other
}

TEST(Xlsx, DamagedOrForeignFilesRaiseAPortugueseError)
{
    QTemporaryDir dir;
    // Reads the active sheet as well as opening the book, so the error may come from either step.
    // Just a fragment of the message is compared, leaving the rest of the wording free.
    auto expectError = [&](const QString& name, const QString& fragment) {
        SCOPED_TRACE(name.toStdString());
        try {
            const Workbook b = Workbook::open(dir.filePath(name));
            (void)b.activeSheet();
            // FAIL returns from the lambda alone, so the cases after a failed one still run.
            FAIL() << "no error";
        } catch (const SpreadsheetError& e) {
            EXPECT_TRUE(e.message().contains(fragment)) << e.message().toStdString();
        }
    };
    expectError(QStringLiteral("nao-existe.xlsx"), QStringLiteral("Arquivo não localizado"));
    // The content decides, not the extension: this is plain text under an .xlsx name. The ZIP
    // without workbook parts further down gets a different message, which names XLSX alone.
    QFile t(dir.filePath("texto.xlsx"));
    t.open(QIODevice::WriteOnly);
    t.write("Nome;CNPJ\nA;1\n");
    // QFile buffers its writes, so the file is closed before the reader opens it.
    t.close();
    expectError(QStringLiteral("texto.xlsx"), QStringLiteral("não é uma planilha XLS ou XLSX"));
    {
        // Nothing calls a finishing step, so the archive has to be complete when the writer leaves
        // this scope, before the file is opened.
        ZipWriter w(dir.filePath("outro.xlsx"));
        w.addData(QStringLiteral("leia.txt"), "nada");
    }
    expectError(QStringLiteral("outro.xlsx"), QStringLiteral("não é uma planilha XLSX"));

    XlsxSpec spec;
    // Index 5 points into a book that has no shared strings.
    spec.sheets << XlsxSheet{QStringLiteral("P"), "<row><c t=\"s\"><v>5</v></c></row>"};
    writeXlsx(dir.filePath("sst.xlsx"), spec);
    expectError(QStringLiteral("sst.xlsx"), QStringLiteral("texto compartilhado"));
    // The row is opened a second time where it should be closed, so the tags no longer balance.
    spec.sheets[0].sheetData = "<row><c r=\"A1\"><v>1</v></c><row>";
    writeXlsx(dir.filePath("xml.xlsx"), spec);
    expectError(QStringLiteral("xml.xlsx"), QStringLiteral("danificada"));
    // XFD, column 16,384, is the last column of the format; XFE is one past it.
    spec.sheets[0].sheetData = "<row><c r=\"XFE1\"><v>1</v></c></row>";
    writeXlsx(dir.filePath("ref.xlsx"), spec);
    expectError(QStringLiteral("ref.xlsx"), QStringLiteral("referência"));

    // Every prefix of a good file: an error or a sheet, never a crash.
    writeXlsx(dir.filePath("bom.xlsx"), typicalBook());
    QFile good(dir.filePath("bom.xlsx"));
    good.open(QIODevice::ReadOnly);
    const QByteArray bytes = good.readAll();
    // Starting at 8 keeps the four-byte ZIP signature, so each prefix still begins like an archive
    // and the damage is met further in.
    for (int cut = 8; cut < bytes.size(); cut += 97) {
        QFile part(dir.filePath("parte.xlsx"));
        part.open(QIODevice::WriteOnly | QIODevice::Truncate);
        part.write(bytes.left(cut));
        part.close();
        // Catches SpreadsheetError alone: an exception of another type leaves the test body and
        // fails the test.
        try {
            (void)Workbook::open(dir.filePath("parte.xlsx")).activeSheet();
        } catch (const SpreadsheetError&) {
        }
    }
}

TEST(Xls, ReadsTextsNumbersDatesBooleansFormulaResultsAndTheActiveSheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("planilha.xls");
    // Each cell gives its kind, row, column, number and text, with the one that does not apply
    // left at 0 or {}.
    XlsSheet first{QStringLiteral("Primeira"), {{XlsCell::Text, 0, 0, 0, QStringLiteral("x")}}};
    XlsSheet second{QStringLiteral("Funcionários"),
        {{XlsCell::Text, 0, 0, 0, QStringLiteral("Nome")}, {XlsCell::Text, 0, 1, 0, QStringLiteral("Admissão")},
            {XlsCell::Text, 1, 0, 0, QStringLiteral("José Conceição")}, {XlsCell::Date, 1, 1, 44265, {}},
            {XlsCell::Number, 1, 2, 1234.5, {}}, {XlsCell::Boolean, 1, 3, 1, {}}, {XlsCell::Formula, 1, 4, 2, {}},
            {XlsCell::Number, 19, 3, 7, {}}}};
    // The last argument is the active sheet, counted from zero.
    writeXls(path, {first, second}, 1);
    const Workbook book = Workbook::open(path);
    EXPECT_EQ(book.format(), Workbook::Format::Xls);
    EXPECT_EQ(book.sheetNames(), (QStringList{"Primeira", QStringLiteral("Funcionários")}));
    EXPECT_EQ(book.activeSheetIndex(), 1);
    const Sheet s = book.activeSheet();
    // The cell at row 19 gives 20 rows, and the formula in column 4 gives 5 columns.
    EXPECT_EQ(s.rowCount(), 20);
    EXPECT_EQ(s.columnCount(), 5);

    // Characters XML cannot carry come escaped as "_xHHHH_" (what libxlsxwriter
    // writes for a carriage return); "_x005F_" keeps such a text as written, and
    // anything that is no whole escape stays.
    {
        XlsxSpec spec;
        // Decoding must be a single pass: "_x005F_" gives "_", and the "_x0041_" that then appears
        // must not turn into "A". "_x41_" has too few digits and "_xZZZZ_" is not hexadecimal, so
        // both stay as they are.
        spec.sharedStrings
            = {QStringLiteral("linha 1_x000D_\nlinha 2"), QStringLiteral("_x005F_x0041_ e _x41_ e _xZZZZ_")};
        spec.sheets << XlsxSheet{QStringLiteral("P"),
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>a_x0009_b_x00E9_</t></is></c>"
            "<c r=\"D1\" t=\"str\"><v>fim_x000D_</v></c></row>"};
        writeXlsx(dir.filePath("x.xlsx"), spec);
        const Sheet x = Workbook::open(dir.filePath("x.xlsx")).activeSheet();
        // The decoded carriage return joins the line feed that follows it. An XML parser turns a
        // raw "\r\n" into "\n", which is why the "\r" has to travel escaped.
        EXPECT_EQ(x.text(0, 0), QStringLiteral("linha 1\r\nlinha 2"));
        EXPECT_EQ(x.text(0, 1), QStringLiteral("_x0041_ e _x41_ e _xZZZZ_"));
        EXPECT_EQ(x.text(0, 2), QStringLiteral("a\tbé"));
        EXPECT_EQ(x.text(0, 3), QStringLiteral("fim\r"));
    }
    EXPECT_EQ(s.text(0, 1), QStringLiteral("Admissão"));
    EXPECT_EQ(s.text(1, 0), QStringLiteral("José Conceição"));
    EXPECT_EQ(s.cell(1, 1).type, Cell::Type::Date);
    EXPECT_EQ(s.value(1, 1).toDateTime(), QDateTime(QDate(2021, 3, 10), QTime(0, 0)));
    EXPECT_EQ(s.value(1, 2).toDouble(), 1234.5);
    EXPECT_EQ(s.value(19, 3).toDouble(), 7.0);
    EXPECT_EQ(book.sheet(0).text(0, 0), QStringLiteral("x"));
    EXPECT_EQ(s.cell(1, 3).type, Cell::Type::Boolean);
    EXPECT_EQ(s.value(1, 3).toBool(), true);
    EXPECT_EQ(s.cell(1, 4).type, Cell::Type::Number); // formula result as stored
    EXPECT_EQ(s.value(1, 4).toDouble(), 2.0);
}

TEST(Xls, DamagedCompoundFilesRaiseAPortugueseError)
{
    QTemporaryDir dir;
    XlsSheet sheet{QStringLiteral("P"), {{XlsCell::Number, 0, 0, 1, {}}}};
    const QByteArray good = compoundFile(xlsWorkbookStream({sheet}, 0));
    // Three kinds of damage that keep the eight signature bytes, so the files are still taken for
    // compound files: a cut 88 bytes after the 512-byte header, a header filled with junk, and a
    // whole header followed by nothing but 0xFF.
    const QList<QByteArray> bad{good.left(600), good.left(8) + QByteArray(1000, '\x7f'),
        good.left(512) + QByteArray(good.size() - 512, '\xff')};
    for (const QByteArray& bytes : bad) {
        QFile f(dir.filePath("ruim.xls"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        try {
            (void)Workbook::open(dir.filePath("ruim.xls")).activeSheet();
            ADD_FAILURE() << "no error";
        } catch (const SpreadsheetError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível ler a planilha")))
                << e.message().toStdString();
        }
    }
}

TEST(Xlsx, SheetMarkupEdgeCases)
{
    QTemporaryDir dir;
    // Overwrites the same file at each call. The Workbook is a temporary that is gone when the
    // lambda returns, so the Sheet has to stand on its own.
    auto read = [&](const QByteArray& sheetData) {
        XlsxSpec spec;
        spec.sharedStrings = {QStringLiteral("s0")};
        spec.sheets << XlsxSheet{QStringLiteral("P"), sheetData};
        writeXlsx(dir.filePath("e.xlsx"), spec);
        return Workbook::open(dir.filePath("e.xlsx")).activeSheet();
    };
    // Covers named, decimal and hexadecimal entities (&#233; is é), a CDATA section whose & stays
    // literal, attributes in single quotes, and a number with blanks around it.
    const Sheet s = read("<!-- comentário --><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &amp; b "
                         "&lt;&#233;&#x4E2D;&gt; &quot;q&apos;</t></is></c>"
                         "<c r='B1' t='str'><v><![CDATA[<cru> & ]]></v></c><c r=\"C1\"><v> 42 </v></c>"
                         "<c r=\"D1\"><f>A1</f></c><c r=\"E1\" t=\"s\"><v>0</v></c></row>");
    EXPECT_EQ(s.text(0, 0), QStringLiteral("a & b <é中> \"q'"));
    // Blanks belong to a text and the trailing one is kept, while those around the number 42 are
    // dropped.
    EXPECT_EQ(s.text(0, 1), QStringLiteral("<cru> & "));
    EXPECT_EQ(s.value(0, 2).toDouble(), 42.0);
    EXPECT_TRUE(s.cell(0, 3).isEmpty()); // a formula without a stored result
    EXPECT_EQ(s.text(0, 4), QStringLiteral("s0"));
    EXPECT_EQ(s.columnCount(), 5);

    // The last four are a shared string index that is no number, row 0 where rows start at one,
    // row 1,048,577 where the last is 1,048,576, and an attribute whose quote is never closed.
    const QByteArray bad[] = {
        "<row><c><v>1</v></row>", // mismatched tags
        "<row><c r=\"A1\"><v>&bogus;</v></c></row>", // unknown entity
        "<row><c r=\"A1\" t=\"s\"><v>x</v></c></row>",
        "<row r=\"0\"><c><v>1</v></c></row>",
        "<row><c r=\"A1048577\"><v>1</v></c></row>",
        "<row><c r=\"A1><v>1</v></c></row>",
    };
    for (const QByteArray& b : bad) {
        SCOPED_TRACE(b.constData());
        EXPECT_THROW(read(b), SpreadsheetError);
    }

    // A document type declaration is refused (no entity expansion).
    {
        XlsxSpec spec;
        spec.sheets << XlsxSheet{QStringLiteral("P"), ""};
        writeXlsx(dir.filePath("dtd.xlsx"), spec);
    }
    {
        // The fixture builds the sheet part's opening itself, so the declaration is put in by
        // copying the package entry by entry and replacing that one part.
        ZipReader r(dir.filePath("dtd.xlsx"));
        ZipWriter w(dir.filePath("dtd2.xlsx"));
        for (const QString& n : r.entryNames()) {
            QByteArray data = r.read(n);
            if (n == QLatin1String("xl/worksheets/sheet1.xml"))
                data = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><worksheet><sheetData/></worksheet>";
            w.addData(n, data);
        }
    }
    EXPECT_THROW(Workbook::open(dir.filePath("dtd2.xlsx")).activeSheet(), SpreadsheetError);

    // Random damage to the sheet part: an error or a sheet, never a crash.
    const QByteArray good = sheetXml(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x&amp;y</t></is></c></row>");
    // Kept in memory so that each round rewrites the package with nothing but the sheet part
    // changed.
    QList<QPair<QString, QByteArray>> parts;
    {
        ZipReader r(dir.filePath("dtd.xlsx"));
        for (const QString& n : r.entryNames())
            parts.append({n, r.read(n)});
    }
    // A fixed seed gives the same damage in each run, so a failure can be repeated. The generator
    // relies on unsigned arithmetic wrapping at 2^32.
    quint32 seed = 12345;
    for (int round = 0; round < 120; ++round) {
        // Each round starts from the good sheet again, so damage does not add up: at most three
        // bytes differ, fewer if positions coincide.
        QByteArray sheet = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The remainder is taken unsigned, before the cast, so the position cannot be
            // negative.
            const int at = int(seed % quint32(sheet.size()));
            seed = seed * 1103515245u + 12345u;
            // The literal holds 14 characters, a NUL among them: the octal escape \0 ends before
            // the A. Taking the remainder by 14 leaves out the literal's own terminator.
            sheet[at] = char("<>/=\"'&;#x \0A1"[seed % 14]);
        }
        {
            ZipWriter w(dir.filePath("fuzz.xlsx"));
            for (const auto& [n, data] : parts)
                w.addData(n, n == QLatin1String("xl/worksheets/sheet1.xml") ? sheet : data);
        }
        try {
            (void)Workbook::open(dir.filePath("fuzz.xlsx")).activeSheet();
        } catch (const SpreadsheetError&) {
        }
    }
}

// A cell holds at most 32,767 characters in the format: a longer text, in any
// of the forms a sheet writes it, is refused with the cell and the sheet named.
TEST(Xlsx, TextsLongerThanACellHoldsAreRefused)
{
    QTemporaryDir dir;
    const QByteArray atLimit(32767, 'x');
    const QByteArray past(32768, 'x');
    // This text takes 65,534 bytes in UTF-8 but is 32,767 characters long, so a limit counted in
    // bytes would refuse it.
    QByteArray accented;
    for (int i = 0; i < 32767; ++i)
        accented += "é"; // two bytes each, one character
    struct Case {
        const char* what;
        QStringList shared;
        QByteArray cell; // the B2 cell's markup
        bool refused;
    };
    // In the case with runs neither run is too long by itself; joined they make 32,767 + 1
    // characters, so the limit has to hold for the whole text.
    const Case cases[] = {
        {"inline at the limit", {}, "<c r=\"B2\" t=\"inlineStr\"><is><t>" + atLimit + "</t></is></c>", false},
        {"accented inline at the limit", {}, "<c r=\"B2\" t=\"inlineStr\"><is><t>" + accented + "</t></is></c>", false},
        {"shared at the limit", {QString::fromLatin1(atLimit)}, "<c r=\"B2\" t=\"s\"><v>0</v></c>", false},
        {"inline past it", {}, "<c r=\"B2\" t=\"inlineStr\"><is><t>" + past + "</t></is></c>", true},
        {"inline in runs past it", {},
            "<c r=\"B2\" t=\"inlineStr\"><is><r><t>" + atLimit + "</t></r><r><t>y</t></r></is></c>", true},
        {"formula text past it", {}, "<c r=\"B2\" t=\"str\"><f>A1</f><v>" + past + "</v></c>", true},
        {"shared past it", {QString::fromLatin1(past)}, "<c r=\"B2\" t=\"s\"><v>0</v></c>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XlsxSpec spec;
        spec.sharedStrings = c.shared;
        spec.sheets << XlsxSheet{QStringLiteral("Dados"), "<row r=\"2\">" + c.cell + "</row>"};
        writeXlsx(dir.filePath("longo.xlsx"), spec);
        if (!c.refused) {
            const Sheet s = Workbook::open(dir.filePath("longo.xlsx")).activeSheet();
            EXPECT_EQ(s.text(1, 1).size(), 32767);
            continue;
        }
        try {
            (void)Workbook::open(dir.filePath("longo.xlsx")).activeSheet();
            ADD_FAILURE() << "accepted";
        } catch (const SpreadsheetError& e) {
            // The message must name the cell, the sheet in quotes and the limit, with the point as
            // the Portuguese thousands separator.
            const QString m = e.message();
            EXPECT_TRUE(m.contains(QStringLiteral("B2")) && m.contains(QStringLiteral("\"Dados\""))
                && m.contains(QStringLiteral("32.767")))
                << m.toStdString();
        }
    }
}

// The plain cells most sheets are made of read the same in every spelling the
// format allows: attributes in any order, quoted either way, spaced, prefixed,
// with a number type, without a reference, or with a reference entity.
TEST(Xlsx, PlainCellsReadTheSameHoweverTheyAreSpelled)
{
    QTemporaryDir dir;
    // Each line must read as the shared string "um" (index 1), the date serial 44265 and the
    // number -2.5. In the last one &#49; is the digit 1, and the cells have no references, so
    // their order gives the columns.
    const QByteArray spellings[] = {
        "<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>44265</v></c><c r=\"C1\"><v>-2.5</v></c>",
        "<c t=\"s\" r=\"A1\"><v> 1 </v></c><c s=\"1\" r=\"B1\" t=\"n\"><v>44265</v></c><c r='C1'><v>-2.5</v></c>",
        "<c r = \"A1\"  t = 's' ><v>1</v></c><c\tr=\"B1\"\ns=\"1\"><v>44265</v></c><c r=\"C1\" ><v>-2.5</v></c>",
        "<x:c r=\"A1\" t=\"s\"><x:v>1</x:v></x:c><x:c r=\"B1\" "
        "s=\"1\"><x:v>44265</x:v></x:c><x:c><x:v>-2.5</x:v></x:c>",
        "<c t=\"s\"><v>&#49;</v></c><c s=\"1\"><v>44265</v></c><c><v>-2.5e0</v></c>",
    };
    for (const QByteArray& cells : spellings) {
        SCOPED_TRACE(cells.constData());
        XlsxSpec spec;
        spec.sharedStrings = {QStringLiteral("zero"), QStringLiteral("um")};
        QByteArray row = "<row r=\"1\">" + cells + "</row>";
        // The enclosing row needs the prefix too, since the prefixed cells sit in a row of the
        // same namespace.
        if (cells.startsWith("<x:"))
            row.replace("<row", "<x:row").replace("</row>", "</x:row>");
        spec.sheets << XlsxSheet{QStringLiteral("P"), row};
        writeXlsx(dir.filePath("c.xlsx"), spec);
        QByteArray xml;
        {
            ZipReader r(dir.filePath("c.xlsx"));
            xml = r.read(QStringLiteral("xl/worksheets/sheet1.xml"));
        }
        if (cells.startsWith("<x:")) {
            // the prefix declared for the spreadsheet namespace on the root
            xml.replace("<worksheet xmlns=", "<worksheet xmlns:x=");
            ZipReader r(dir.filePath("c.xlsx"));
            // Goes to a second file because entries are still being read from the first while this
            // one is written.
            ZipWriter w(dir.filePath("c2.xlsx"));
            for (const QString& n : r.entryNames())
                w.addData(n, n == QLatin1String("xl/worksheets/sheet1.xml") ? xml : r.read(n));
        }
        const Sheet s = Workbook::open(dir.filePath(cells.startsWith("<x:") ? "c2.xlsx" : "c.xlsx")).activeSheet();
        EXPECT_EQ(s.text(0, 0), QStringLiteral("um"));
        EXPECT_EQ(s.cell(0, 1).type, Cell::Type::Date);
        EXPECT_EQ(s.cell(0, 1).number, 44265.0);
        EXPECT_EQ(s.value(0, 2).toDouble(), -2.5);
        EXPECT_EQ(s.columnCount(), 3);
    }
}
