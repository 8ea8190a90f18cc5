// Number, date and text formatting as templates use it (Brazilian settings).
#include "platform/report/error.h"
#include "platform/report/format.h"

#include <gtest/gtest.h>

using namespace qv::report;

// Tables of picture, value and expected text drive the formatters directly, with no expression or
// report around them; the later tests do the same for format strings, display formats and default
// texts. In a picture the comma and the point only mark grouping and decimals, so #,##0.00 prints
// 1234567.891 as 1.234.567,89.
TEST(ReportFormat, FormatFloatCases)
{
    struct Case {
        const char* fmt;
        double v;
        const char* want;
    };
    // Sections separated by semicolons serve positive, negative and zero values: -5.5 takes the
    // second and prints (5,50) without a minus. Rounding comes before grouping, so 999.6 under
    // #,##0 gives 1.000.
    const Case cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 0.0, "0,00"},
        {"0.00", 3.14159, "3,14"},
        {"000", 7, "007"},
        {"#.##", 2.5, "2,5"},
        {"#.##", 2.0, "2"},
        {"0.00;(0.00);zero", -5.5, "(5,50)"},
        {"0.00;(0.00);zero", 0.0, "zero"},
        {"R$ #,##0.00", 1500, "R$ 1.500,00"},
        {"00000-000", 12345678, "12345-678"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"#,##0", 999.6, "1.000"},
        {"0%", 45, "45%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.fmt), c.v), QString::fromUtf8(c.want)) << c.fmt << " " << c.v;
}

TEST(ReportFormat, FormatDateTimeCases)
{
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case {
        const char* fmt;
        const char* want;
    };
    // mm is the month, except after hours, where it is minutes: hh:mm gives 14:07 but dd/mm gives
    // 05/03.
    const Case cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"dddd, d 'de' mmmm 'de' yyyy", "terça-feira, 5 de março de 2024"},
        {"ddd dd/mmm", "ter 05/mar"},
        {"dd/mm/yyyy hh:nn", "05/03/2024 14:07"},
        {"h:nn am/pm", "2:07 pm"},
        {"ddddd", "05/03/2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.want)) << c.fmt;
}

TEST(ReportFormat, FormatTextAndDisplayFormats)
{
    EXPECT_EQ(formatText("%d itens", {12}), "12 itens");
    EXPECT_EQ(formatText("%5d|%-4s|", {42, "ab"}), "   42|ab  |");
    EXPECT_EQ(formatText("%.3d", {7}), "007");
    EXPECT_EQ(formatText("%2.2f", {3.14159}), "3,14");
    EXPECT_EQ(formatText("%2.2n", {1234567.5}), "1.234.567,50");
    EXPECT_EQ(formatText("%m", {-10.5}), "-R$ 10,50");
    EXPECT_EQ(formatText("100%%", {}), "100%");
    // Two placeholders with one argument raise an error instead of printing a partial text.
    EXPECT_THROW(formatText("%d %d", {1}), ReportError);

    DisplayFormat money{DisplayKind::Numeric, "%2.2n", ""};
    EXPECT_EQ(applyDisplayFormat(money, 1500.0), "1.500,00");
    // A null prints as nothing, not as 0,00.
    EXPECT_EQ(applyDisplayFormat(money, QVariant()), "");
    // A point as decimal separator also turns the grouping mark into a comma.
    DisplayFormat dot{DisplayKind::Numeric, "#,##0.00", "."};
    EXPECT_EQ(applyDisplayFormat(dot, 1500.25), "1,500.25");
    DisplayFormat date{DisplayKind::DateTime, "dd/mm/yyyy", ""};
    EXPECT_EQ(applyDisplayFormat(date, QDate(2023, 12, 31)), "31/12/2023");
    // The texts are listed false first, then true; the stored text "N" counts as false.
    DisplayFormat yesNo{DisplayKind::Boolean, "Não,Sim", ""};
    EXPECT_EQ(applyDisplayFormat(yesNo, true), "Sim");
    EXPECT_EQ(applyDisplayFormat(yesNo, "N"), "Não");
}

TEST(ReportFormat, DefaultTextOfValues)
{
    EXPECT_EQ(valueToText(1250.5), "1250,5");
    // The double sum is 0.30000000000000004; the printed text drops that noise.
    EXPECT_EQ(valueToText(0.1 + 0.2), "0,3");
    EXPECT_EQ(valueToText(qint64(42)), "42");
    EXPECT_EQ(valueToText(QDate(2024, 1, 2)), "02/01/2024");
    // A time of exactly midnight is left out, so a date-time prints like a plain date.
    EXPECT_EQ(valueToText(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), "02/01/2024");
    EXPECT_EQ(valueToText(QDateTime(QDate(2024, 1, 2), QTime(8, 30))), "02/01/2024 08:30:00");
    EXPECT_EQ(valueToText(QVariant()), "");
    // Reading follows the same settings: the point groups and the comma marks decimals.
    EXPECT_DOUBLE_EQ(valueToNumber("1.234,5"), 1234.5);
    EXPECT_THROW(valueToNumber("abc"), ReportError);
}
