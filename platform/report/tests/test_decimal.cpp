// BCD values in reports: printed with their own digits, summed exactly.
#include "platform/data/dataset.h"
#include "platform/report/error.h"
#include "platform/report/expression.h"
#include "platform/report/format.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

using namespace qv::report;
using qv::data::Decimal;
using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

// Builds a one-page template around the given memos: a data band on the dataset "dsV" and a
// summary band below it. The fragments are pasted in as they are and must be valid XML.
QByteArray reportWith(const QByteArray& dataMemos, const QByteArray& summaryMemos, int dataHeight = 20)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="5.0">
  <Datasets><item DataSet="frxV" DataSetName="dsV"/></Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height=")"
        + QByteArray::number(dataHeight) + R"(" Top="40" Width="718" DataSet="frxV" DataSetName="dsV" RowCount="0">)"
        + dataMemos + R"(</TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="60" Top="100" Width="718">)"
        + summaryMemos + R"(</TfrxReportSummary>
  </TfrxReportPage>
</TfrxReport>)";
}

// The text goes into an attribute unescaped, so callers write quotes and angle brackets as &#34;,
// &#60; and &#62;. Without a format the memo gets no DisplayFormat attributes.
QByteArray memo(const char* name, int top, const char* text, const char* format = nullptr)
{
    QByteArray m = QByteArray(R"(<TfrxMemoView Name=")") + name + R"(" Left="0" Top=")" + QByteArray::number(top)
        + R"(" Width="700" Height="18")";
    if (format)
        m += QByteArray(R"( DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr=")") + format + '"';
    return m + R"( Text=")" + text + R"("/>)";
}

// Each row prints through one memo holding several expressions, and the resulting line is compared
// as a whole. The summary then checks the totals.
TEST(ReportDecimal, BcdValuesPrintWithTheirOwnDigits)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(qv::data::fieldDef("ID", FieldType::Integer));
    ds.FieldDefs().Add(qv::data::bcdDef("VALOR", 18, 2));
    ds.FieldDefs().Add(qv::data::bcdDef("A", 10, 3));
    ds.FieldDefs().Add(qv::data::bcdDef("B", 10, 3));
    ds.CreateDataSet();
    // id, VALOR, A, B, then the printed line: plain; display format; Format %n; A + B; FormatFloat of A
    struct Case {
        const char* valor;
        const char* a;
        const char* b;
        const char* line;
    } cases[] = {
        {"9007199254740993,01", "0,1", "0,2",
            "1 9007199254740993,01 | 9.007.199.254.740.993,01 | 9.007.199.254.740.993,01 | 0,3 | 0,10"},
        {"9999999999999999,99", "0,125", "0",
            "2 9999999999999999,99 | 9.999.999.999.999.999,99 | 9.999.999.999.999.999,99 | 0,125 | 0,13"},
        {"-1234,5", "-0,125", "0,001", "3 -1234,5 | -1.234,50 | -1.234,50 | -0,124 | -0,13"},
        {"0,01", "0,005", "-0,005", "4 0,01 | 0,01 | 0,01 | 0 | 0,01"},
    };
    int id = 0;
    for (const Case& c : cases) {
        ds.Append();
        ds.FieldByName("ID")->SetAsInteger(++id);
        ds.FieldByName("VALOR")->SetAsString(QString::fromUtf8(c.valor));
        ds.FieldByName("A")->SetAsString(QString::fromUtf8(c.a));
        ds.FieldByName("B")->SetAsString(QString::fromUtf8(c.b));
        ds.Post();
    }
    // The parts between the bars follow the order of the expected lines above.
    const QByteArray data = memo("L", 0,
        "[dsV.&#34;ID&#34;] [dsV.&#34;VALOR&#34;] | "
        "[FormatFloat('#,##0.00', &#60;dsV.&#34;VALOR&#34;&#62;)] | "
        "[Format('%2.2n', [&#60;dsV.&#34;VALOR&#34;&#62;])] | "
        "[&#60;dsV.&#34;A&#34;&#62; + &#60;dsV.&#34;B&#34;&#62;] | "
        "[FormatFloat('0.00', &#60;dsV.&#34;A&#34;&#62;)]");
    const QByteArray summary = memo("T", 0, "Total [SUM(&#60;dsV.&#34;VALOR&#34;&#62;, MasterData1)]")
        + memo("F", 20, "[SUM(&#60;dsV.&#34;A&#34;&#62;, MasterData1)]", "#,##0.000");
    Report rep;
    rep.loadFromData(reportWith(data, summary));
    rep.registerDataSet("dsV", &ds);
    // 9999999999999999,99 + 9007199254740993,01 does not fit 18 digits: a clear error
    try {
        // The sum would be 19007199254740993,00, which is 19 digits.
        rep.prepare();
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("18 dígitos")) << e.message().toStdString();
    }
    // Removes the row with ID 1, which is why the loop below starts at the second case. The IDs of
    // the others do not change.
    ds.First();
    ds.Delete(); // without the first row the total fits
    rep.prepare();
    const QString text = rep.prepared().pageText(0);
    for (size_t i = 1; i < std::size(cases); ++i)
        EXPECT_TRUE(text.contains(QString::fromUtf8(cases[i].line))) << cases[i].line << "\n" << text.toStdString();
    // 9999999999999999,99 - 1234,50 + 0,01 = 9999999999998765,50, printed without the trailing
    // zero.
    EXPECT_TRUE(text.contains("Total 9999999999998765,5")) << text.toStdString();
    // The A values 0,125 - 0,125 + 0,005 leave 0,005, shown by the memo's three-decimal format.
    EXPECT_TRUE(text.contains("0,005")) << text.toStdString();
}

// 0.01 has no exact binary form, so adding it 100000 times as double would gather an error. The
// exact sum is 1000 and the average 0,01.
TEST(ReportDecimal, HundredThousandCentsTotalOneThousand)
{
    QByteArray rows;
    // Builds the rows as [0,"0.01"],[1,"0.01"] and so on. The amount is a JSON string, so it does
    // not pass through a floating-point number on the way in.
    for (int i = 0; i < 100000; ++i)
        rows += (i ? ",[" : "[") + QByteArray::number(i) + ",\"0.01\"]";
    TClientDataSet ds;
    ds.SetData(
        R"({"metadata":{"fields":[{"name":"ID","type":"integer"},{"name":"VALOR","type":"bcd","precision":15,"scale":2}]},"rows":[)"
        + rows + "]}");
    Report rep;
    // The data band has no memos and height 0: its rows only feed the totals.
    rep.loadFromData(reportWith(QByteArray(),
        memo("T", 0,
            "Total [SUM(&#60;dsV.&#34;VALOR&#34;&#62;, MasterData1)] "
            "média [AVG(&#60;dsV.&#34;VALOR&#34;&#62;, MasterData1)]",
            nullptr),
        0));
    rep.registerDataSet("dsV", &ds);
    rep.prepare();
    // Page indexes start at 0, and the summary follows the last row, so it is looked for on the
    // last page.
    const QString text = rep.prepared().pageText(rep.pageCount() - 1);
    EXPECT_TRUE(text.contains("Total 1000 média 0,01")) << text.toStdString();
}

TEST(ReportDecimal, ExpressionArithmeticIsExactOrRaises)
{
    struct Ctx : EvalContext {
        QVariant field(const ExprNode&, bool) override { return {}; }
        QVariant variable(const QString& name) override
        {
            if (name == QLatin1String("V"))
                return Decimal::fromString(u"9007199254740993.01").toVariant();
            if (name == QLatin1String("C"))
                return Decimal::fromString(u"0.01").toVariant();
            // Any other name, "Big" in the cases below, yields the largest qint64, so adding 1
            // must already fail.
            return QVariant(qint64(9223372036854775807LL));
        }
        QVariant aggregate(const ExprNode&) override { return {}; }
    } ctx;
    struct Case {
        const char* text;
        const char* printed; // nullptr: raises with "Estouro"
    } cases[] = {
        {"V + C", "9007199254740993,02"},
        {"V - 0.01", "9007199254740993"},
        {"V = 9007199254740993.01", "True"},
        {"V > V - C", "True"},
        {"C * 3", "0,03"},
        {"C / 3", "0,00333333"},
        {"-V", "-9007199254740993,01"},
        {"V * 2", nullptr},
        {"Big + 1", nullptr},
        {"Big * 2", nullptr},
        {"0 - Big - 2", nullptr},
    };
    for (const Case& c : cases) {
        // Parsed outside the try block, so a syntax error cannot pass for the expected overflow.
        const auto e = parseExpression(QString::fromUtf8(c.text));
        if (c.printed) {
            EXPECT_EQ(valueToText(evaluate(*e, ctx)), QString::fromUtf8(c.printed)) << c.text;
        } else {
            try {
                (void)evaluate(*e, ctx);
                FAIL() << c.text;
            } catch (const ReportError& err) {
                EXPECT_TRUE(err.message().contains("Estouro")) << c.text << ": " << err.message().toStdString();
            }
        }
    }
}

} // namespace
