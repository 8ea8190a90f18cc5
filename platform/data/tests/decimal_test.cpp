// Exact decimals: the value type, BCD fields, packets, filters and aggregates.
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"
#include "platform/data/formatting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qv::data;

namespace {

// The text is read with a dot as decimal point and keeps the decimals it was written with, so
// dec("1.50") and dec("1.5") are equal in value but print differently.
Decimal dec(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// A sum takes the larger scale of its operands, so -0.10 + 0.1 prints "0.00", with two decimals
// and no minus sign. 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so
// a detour through double would show. 1.25 times 0.5 is 0.625, a tie at two decimals: half-even
// gives 0.62 and half-away gives 0.63.
TEST(Decimal, ArithmeticIsExact)
{
    struct Case {
        Decimal result;
        const char* expected; // packet form
    } cases[] = {
        {dec("0.1") + dec("0.2"), "0.3"},
        {dec("9007199254740993.01") + dec("0.00"), "9007199254740993.01"},
        {dec("9007199254740993.01") - dec("0.01"), "9007199254740993.00"},
        {dec("-1234.56") - dec("0.44"), "-1235.00"},
        {dec("-0.10") + dec("0.1"), "0.00"},
        {dec("19.99") * 3, "59.97"},
        {dec("9999999999999999.99") - dec("9999999999999999.99"), "0.00"},
        {dec("1.5") + dec("0.25"), "1.75"},
        {dec("2.675").rescaled(2, RoundingMode::HalfAwayFromZero), "2.68"},
        {dec("1.25").multiply(dec("0.5"), 2, RoundingMode::HalfEven), "0.62"},
        {dec("1.25").multiply(dec("0.5"), 2, RoundingMode::HalfAwayFromZero), "0.63"},
        {dec("100.00").divide(3, 2, RoundingMode::HalfEven), "33.33"},
        {dec("2").divide(dec("3"), 2, RoundingMode::HalfAwayFromZero), "0.67"},
        {dec("-2").divide(dec("3"), 2, RoundingMode::Truncate), "-0.66"},
        {dec("999999999999.999999").multiply(dec("1"), 6, RoundingMode::HalfEven), "999999999999.999999"},
    };
    // Comparing text instead of values also pins the scale: == would accept 0.3 where 0.30 is
    // expected.
    for (const Case& c : cases)
        EXPECT_EQ(c.result.toString(), QLatin1String(c.expected)) << c.expected;
}

// 0.125 is 12.5 hundredths, so half-even picks 12 and half-away picks 13, while 0.135 is 13.5 and
// both reach 14. 0.1251 lies past the half, so both modes go up. 0.004999 catches rounding in
// steps: going through 0.005 first would end in 0.01 instead of 0.00.
TEST(Decimal, HalvesRoundBothWays)
{
    // value, scale, half to even, half away from zero
    const char* cases[][4] = {
        {"0.125", "2", "0.12", "0.13"},
        {"0.135", "2", "0.14", "0.14"},
        {"-0.125", "2", "-0.12", "-0.13"},
        {"-0.135", "2", "-0.14", "-0.14"},
        {"10.005", "2", "10.00", "10.01"},
        {"0.1251", "2", "0.13", "0.13"},
        {"2.5", "0", "2", "3"},
        {"-3.5", "0", "-4", "-4"},
        {"0.004999", "2", "0.00", "0.00"},
    };
    for (const auto& c : cases) {
        const int scale = QByteArray(c[1]).toInt();
        EXPECT_EQ(dec(c[0]).rescaled(scale, RoundingMode::HalfEven).toString(), QLatin1String(c[2])) << c[0];
        EXPECT_EQ(dec(c[0]).rescaled(scale, RoundingMode::HalfAwayFromZero).toString(), QLatin1String(c[3])) << c[0];
        // reading the text straight to the scale rounds the same way
        Decimal even, away;
        // ASSERT stops the test here, because the two values are only worth comparing after a
        // successful parse.
        ASSERT_EQ(Decimal::parse(std::string_view(c[0]), even, scale, RoundingMode::HalfEven), Decimal::Ok);
        ASSERT_EQ(Decimal::parse(std::string_view(c[0]), away, scale, RoundingMode::HalfAwayFromZero), Decimal::Ok);
        EXPECT_EQ(even.toString(), QLatin1String(c[2])) << c[0];
        EXPECT_EQ(away.toString(), QLatin1String(c[3])) << c[0];
    }
}

// Overflow and Invalid are kept apart: well-formed text that is too large gives the first, text
// that is no number gives the second. The limit is 18 digits, so eighteen nines pass and 1
// followed by eighteen zeros does not. An exponent moves the decimal point and settles the scale:
// 1.5e3 prints "1500", 25E-4 prints "0.0025".
TEST(Decimal, TextFormsAndDoubles)
{
    struct Case {
        const char* text;
        int result; // Decimal::ParseResult
        const char* packet; // when Ok
    } cases[] = {
        {"1.50", Decimal::Ok, "1.50"},
        {"+7", Decimal::Ok, "7"},
        {"-0,5", Decimal::Ok, "-0.5"},
        {"1.5e3", Decimal::Ok, "1500"},
        {"25E-4", Decimal::Ok, "0.0025"},
        {"000123.4500", Decimal::Ok, "123.4500"},
        {"999999999999999999", Decimal::Ok, "999999999999999999"},
        {"0.999999999999999999", Decimal::Ok, "0.999999999999999999"},
        {"1000000000000000000", Decimal::Overflow, ""},
        {"99999999999999999999999", Decimal::Overflow, ""},
        {"1e400", Decimal::Overflow, ""},
        {"", Decimal::Invalid, ""},
        {"-", Decimal::Invalid, ""},
        {"1.2.3", Decimal::Invalid, ""},
        {"12a", Decimal::Invalid, ""},
        {"1e", Decimal::Invalid, ""},
        {"NaN", Decimal::Invalid, ""},
    };
    for (const Case& c : cases) {
        Decimal d;
        EXPECT_EQ(Decimal::parse(std::string_view(c.text), d), c.result) << c.text;
        // The overflow and invalid rows carry an empty packet text, so the value is compared only
        // when the parse succeeded.
        if (c.result == Decimal::Ok) {
            EXPECT_EQ(d.toString(), QLatin1String(c.packet)) << c.text;
        }
    }
    // local form: comma decimals, dot grouping
    EXPECT_EQ(
        dec("-1234567.8").toText(QLatin1Char(','), QLatin1Char('.'), false, true), QStringLiteral("-1.234.567,8"));
    EXPECT_EQ(dec("9007199254740993.01").toText(), QStringLiteral("9007199254740993,01"));
    // toText drops trailing zeros by default, unlike toString, which keeps the scale.
    EXPECT_EQ(dec("12.500").toText(), QStringLiteral("12,5"));
    Decimal d;
    ASSERT_EQ(Decimal::tryParseLocal(QStringLiteral("1.234,56"), d), Decimal::Ok);
    EXPECT_EQ(d.toString(), QStringLiteral("1234.56"));
    // With dots read as grouping, several of them are fine here, whereas parse calls "1.2.3"
    // invalid.
    ASSERT_EQ(Decimal::tryParseLocal(QStringLiteral("1.234.567"), d), Decimal::Ok);
    EXPECT_EQ(d.toString(), QStringLiteral("1234567"));
    // doubles: the shortest text that reads back, never the binary expansion
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), QStringLiteral("0.1"));
    EXPECT_EQ(Decimal::fromDouble(-1250.5).toString(), QStringLiteral("-1250.5"));
    // The try form reports failure through its result instead of raising: 1e300 is far past 18
    // digits and NaN has no decimal value.
    EXPECT_FALSE(Decimal::tryFromDouble(1e300, d));
    EXPECT_FALSE(Decimal::tryFromDouble(std::nan(""), d));
    EXPECT_DOUBLE_EQ(dec("0.3").toDouble(), 0.3);
    // comparisons by value; variants keep the type and compare exactly
    EXPECT_EQ(dec("1.5"), dec("1.500"));
    // Both numbers round to the same double, 9007199254740994, so a comparison through doubles
    // would find them equal.
    EXPECT_LT(dec("9007199254740993.01"), dec("9007199254740993.02"));
    EXPECT_EQ(dec("1.5").toVariant(), dec("1.50").toVariant());
    EXPECT_DOUBLE_EQ(dec("2.25").toVariant().toDouble(), 2.25);
    EXPECT_EQ(dec("2.25").toVariant().toString(), QStringLiteral("2.25"));
}

// The bound is the digit count, not the machine word: 999999999999999999 + 1 would still fit in 64
// bits, yet it must raise. Rescaling can overflow without changing the value, since
// 9999999999999999.99 already uses 18 digits and a third decimal would need a 19th. Division by
// zero is expected as EDatabaseError.
TEST(Decimal, OverflowRaisesInsteadOfWrapping)
{
    const Decimal big = dec("999999999999999999");
    EXPECT_THROW(big + dec("1"), EDecimalOverflow);
    EXPECT_THROW(-big - dec("1"), EDecimalOverflow);
    EXPECT_THROW(big * 10, EDecimalOverflow);
    EXPECT_THROW(dec("9999999999999999.99").rescaled(3), EDecimalOverflow);
    EXPECT_THROW(big.multiply(big, 0, RoundingMode::HalfEven), EDecimalOverflow);
    EXPECT_THROW(big.divide(dec("0.000001"), 0, RoundingMode::HalfEven), EDecimalOverflow);
    EXPECT_THROW(dec("1").divide(dec("0"), 2, RoundingMode::HalfEven), EDatabaseError);
    EXPECT_THROW(Decimal(1, 19), EDecimalOverflow);
    // EXPECT_THROW cannot look at the message, so a try block is used to check that it states the
    // 18-digit limit.
    try {
        (void)(big + big);
        FAIL() << "no error";
    } catch (const EDecimalOverflow& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("18 dígitos"))) << e.Message().toStdString();
    }
}

// --- fields

struct Amounts {
    TClientDataSet cds;
    // The field definitions must be in place before CreateDataSet builds the set from them. The
    // default 18 and 2 leave 16 digits before the decimal point, so 9999999999999999.99 is the
    // largest value that fits.
    explicit Amounts(int precision = 18, int scale = 2)
    {
        cds.FieldDefs().Add(fieldDef(QStringLiteral("ID"), FieldType::Integer));
        cds.FieldDefs().Add(bcdDef(QStringLiteral("VALOR"), precision, scale));
        cds.CreateDataSet();
    }
    TField* valor() { return cds.FieldByName(QStringLiteral("VALOR")); }
    // Takes the amount as local text, with a comma for decimals, and posts the row. The new row
    // stays current, which lets a test read valor() right after the call.
    void add(int id, const QString& text)
    {
        cds.Append();
        cds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        valor()->SetAsString(text);
        cds.Post();
    }
};

// Each amount is checked as local text, as a decimal, as display text and after a trip through
// both packet formats. The field rounds to its two decimals with halves away from zero, so 0,125
// becomes 0,13 and -0,125 becomes -0,13. For 0,004, AsString gives "0" because it trims zeros,
// while AsDecimal keeps the field's scale and gives "0.00".
TEST(BcdField, KeepsEveryDigit)
{
    // typed text, packet text, AsString, AsDecimal, a display format
    struct Case {
        const char* typed;
        const char* asString;
        const char* packet;
        const char* display; // "R$ #,##0.00"
    } cases[] = {
        {"0,1", "0,1", "0.10", "R$ 0,10"},
        {"9007199254740993,01", "9007199254740993,01", "9007199254740993.01", "R$ 9.007.199.254.740.993,01"},
        {"9999999999999999,99", "9999999999999999,99", "9999999999999999.99", "R$ 9.999.999.999.999.999,99"},
        {"-1.234,5", "-1234,5", "-1234.50", "-R$ 1.234,50"},
        {"0,125", "0,13", "0.13", "R$ 0,13"},
        {"-0,125", "-0,13", "-0.13", "-R$ 0,13"},
        {"0,004", "0", "0.00", "R$ 0,00"},
    };
    Amounts a;
    // The pattern is written with a comma for grouping and a dot for decimals, but the output uses
    // the local signs: 1234.5 shows as R$ 1.234,50. A minus goes before the currency sign.
    a.valor()->SetDisplayFormat(QStringLiteral("R$ #,##0.00"));
    int id = 0;
    for (const Case& c : cases) {
        a.add(++id, QString::fromUtf8(c.typed));
        EXPECT_EQ(a.valor()->AsString(), QString::fromUtf8(c.asString)) << c.typed;
        EXPECT_EQ(a.valor()->AsDecimal().toString(), QString::fromUtf8(c.packet)) << c.typed;
        EXPECT_EQ(a.valor()->DisplayText(), QString::fromUtf8(c.display)) << c.typed;
    }
    // the same values through a JSON packet and an XML packet
    TClientDataSet json, xml;
    json.SetData(a.cds.Data());
    xml.SetXMLData(a.cds.XMLData());
    // Ids were handed out from 1 in table order, so restarting the count pairs each case with its
    // row in the copies.
    id = 0;
    for (const Case& c : cases) {
        ++id;
        for (TClientDataSet* copy : {&json, &xml}) {
            // If the row were not found, the field would be read from some other row, so a miss
            // ends the test.
            ASSERT_TRUE(copy->Locate(QStringLiteral("ID"), id, loNone)) << c.typed;
            EXPECT_EQ(copy->FieldByName(QStringLiteral("VALOR"))->AsDecimal().toString(), QString::fromUtf8(c.packet))
                << c.typed;
        }
    }
    // The amount travels as a quoted string; as a bare JSON number it could be read into a double
    // and lose its cents.
    EXPECT_TRUE(a.cds.Data().contains("\"9007199254740993.01\""));
}

TEST(BcdField, CurrencyAndFloatAccessors)
{
    Amounts a(18, 4);
    a.cds.Append();
    // With four decimals, 12.34565 is a tie. The expected 12.3457 shows halves going away from
    // zero, as half-even would stay at 12.3456.
    a.valor()->SetAsCurrency(dec("12.34565"));
    EXPECT_EQ(a.valor()->AsCurrency().toString(), QStringLiteral("12.3457"));
    a.valor()->SetAsFloat(0.1);
    EXPECT_EQ(a.valor()->AsDecimal().toString(), QStringLiteral("0.1000"));
    a.valor()->SetAsDecimal(dec("123456789012.3456"));
    EXPECT_EQ(a.valor()->AsString(), QStringLiteral("123456789012,3456"));
    // The large integer leaves out the .3456. The same whole part is above 2147483647, so the
    // 32-bit accessor on the next line has to raise.
    EXPECT_EQ(a.valor()->AsLargeInt(), 123456789012LL);
    EXPECT_THROW(a.valor()->AsInteger(), EDatabaseError) << "out of range is an error, not a wrap";
}

// Precision 10 with scale 2 leaves eight digits before the decimal point, so 100000000, with nine,
// is refused. The first text is too long even for 18 digits, yet the message must still name the
// field and its own limit of 10.
TEST(BcdField, TooManyDigitsRaiseAClearError)
{
    Amounts a(10, 2);
    a.cds.Append();
    const char* refused[] = {"99999999999999999999999", "100000000", "-123456789,1"};
    for (const char* t : refused) {
        try {
            a.valor()->SetAsString(QString::fromLatin1(t));
            FAIL() << t;
        } catch (const EDecimalOverflow& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("'VALOR'"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("10 dígitos"))) << e.Message().toStdString();
        }
    }
    // The refused attempts leave the row in insert state and usable, and the largest amount that
    // fits is still accepted.
    a.valor()->SetAsString(QStringLiteral("99999999,99"));
    EXPECT_EQ(a.valor()->AsString(), QStringLiteral("99999999,99"));
}

// --- packets

QByteArray packet(const char* fields, const char* rows)
{
    // Both arguments are pasted in as they are, so they must already be valid JSON: field objects,
    // and rows each in their own brackets, separated by commas.
    return QByteArray("{\"metadata\":{\"fields\":[") + fields + "]},\"rows\":[" + rows + "]}";
}

// Cells may be quoted text or bare JSON numbers, and both end at the field's scale: 0.3 reads as
// 0.30 and -0.125 as -0.13. 10000000000000000.00 is refused because its 17 whole digits and two
// decimals make 19.
TEST(BcdPacket, ValuesReadExactlyAndBadOnesAreRefused)
{
    const char* fields = R"({"name":"V","type":"bcd","precision":18,"scale":2})";
    struct Case {
        const char* cell;
        const char* value; // AsDecimal, or nullptr: refused with this text
        const char* error;
    } cases[] = {
        {"\"9007199254740993.01\"", "9007199254740993.01", nullptr},
        {"\"9999999999999999.99\"", "9999999999999999.99", nullptr},
        {"\"-0.125\"", "-0.13", nullptr},
        {"0.3", "0.30", nullptr},
        {"1.5e2", "150.00", nullptr},
        {"\"99999999999999999999999\"", nullptr, "excede a precisão"},
        {"\"10000000000000000.00\"", nullptr, "excede a precisão"},
        {"\"12x\"", nullptr, "decimal inválido"},
    };
    for (const Case& c : cases) {
        TClientDataSet cds;
        const QByteArray p = packet(fields, (QByteArray("[") + c.cell + "]").constData());
        if (c.value) {
            cds.SetData(p);
            EXPECT_EQ(cds.FieldByName(QStringLiteral("V"))->AsDecimal().toString(), QLatin1String(c.value)) << c.cell;
        } else {
            // SetData itself must raise; the refusal does not wait until the field is read.
            try {
                cds.SetData(p);
                FAIL() << c.cell;
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.Message().toStdString();
            }
        }
    }
}

// The cells hold only "1.5" or "a", so the declared number alone causes each refusal, and the
// message must repeat it. In the XML form DECIMALS is reported as the scale, while WIDTH is the
// precision of a fixed field and the size of a string field.
TEST(BcdPacket, DeclaredSizesAreBoundedBeforeReading)
{
    struct Case {
        QByteArray data;
        bool xml;
        const char* error;
    } cases[] = {
        {packet(R"({"name":"V","type":"bcd","precision":18,"scale":2000000000})", "[\"1.5\"]"), false,
            "escala 2000000000"},
        {packet(R"({"name":"V","type":"bcd","precision":2000000000,"scale":2})", "[\"1.5\"]"), false,
            "precisão 2000000000"},
        {packet(R"({"name":"V","type":"bcd","precision":18,"scale":-1})", "[\"1.5\"]"), false, "escala -1"},
        {packet(R"({"name":"X","type":"fixedchar","size":1500000000})", "[\"a\"]"), false, "tamanho 1500000000"},
        {QByteArray(R"(<?xml version="1.0"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                    R"(<FIELD attrname="V" fieldtype="fixed" WIDTH="18" DECIMALS="1500000000"/>)"
                    R"(</FIELDS></METADATA><ROWDATA><ROW V="1.5"/></ROWDATA></DATAPACKET>)"),
            true, "escala 1500000000"},
        {QByteArray(R"(<?xml version="1.0"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                    R"(<FIELD attrname="V" fieldtype="fixed" WIDTH="1500000000" DECIMALS="2"/>)"
                    R"(</FIELDS></METADATA><ROWDATA><ROW V="1.5"/></ROWDATA></DATAPACKET>)"),
            true, "precisão 1500000000"},
        {QByteArray(R"(<?xml version="1.0"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                    R"(<FIELD attrname="X" fieldtype="string" SUBTYPE="FixedChar" WIDTH="1500000000"/>)"
                    R"(</FIELDS></METADATA><ROWDATA><ROW X="a"/></ROWDATA></DATAPACKET>)"),
            true, "tamanho 1500000000"},
    };
    for (const Case& c : cases) {
        TClientDataSet cds;
        try {
            if (c.xml)
                cds.SetXMLData(QString::fromUtf8(c.data));
            else
                cds.SetData(c.data);
            FAIL() << c.data.constData();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.error))) << e.Message().toStdString();
        }
    }
    // a width within reach and more than 18 digits declared: values still hold 18
    TClientDataSet wide;
    wide.SetXMLData(QStringLiteral(R"(<?xml version="1.0"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                                   R"(<FIELD attrname="V" fieldtype="fixed" WIDTH="32" DECIMALS="2"/>)"
                                   R"(</FIELDS></METADATA><ROWDATA><ROW V="1.5"/></ROWDATA></DATAPACKET>)"));
    EXPECT_EQ(wide.FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("1,5"));
}

// The match includes the accented letter, so a message whose UTF-8 bytes were taken for Latin-1
// would fail here.
TEST(BcdPacket, ReaderErrorsKeepTheirAccents)
{
    TClientDataSet cds;
    try {
        cds.SetData(packet(R"({"name":"I","type":"integer"})", "[\"x\"]"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("inteiro inválido"))) << e.Message().toStdString();
    }
}

// --- filters, indexes, aggregates

TEST(BcdDataSet, FiltersIndexesAndSumsAreExact)
{
    // Filter literals use a dot when bare and the local comma when quoted. VALOR + 0.2 = 0.3 finds
    // row 3, which binary doubles would miss. VALOR / 3 > 0.0333 counts four rows only if the
    // quotient keeps more than four decimals, because 0.1 / 3 cut to 0.0333 would not be greater.
    Amounts a;
    a.add(1, QStringLiteral("9007199254740993,01"));
    a.add(2, QStringLiteral("9007199254740993,02")); // the same double as row 1
    a.add(3, QStringLiteral("0,1"));
    a.add(4, QStringLiteral("0,2"));
    a.add(5, QStringLiteral("-0,3"));
    struct Case {
        const char* filter;
        int count;
    } cases[] = {
        {"VALOR = 9007199254740993.01", 1},
        {"VALOR > 9007199254740993.01", 1},
        {"VALOR = '9007199254740993,02'", 1},
        {"VALOR + 0.2 = 0.3", 1},
        {"VALOR - 0.1 = 0.1", 1},
        {"-VALOR = 0.3", 1},
        {"VALOR < 0", 1},
        {"VALOR = 0.10", 1},
        {"VALOR IN (0.1, 0.2, 7)", 2},
        {"VALOR / 3 = -0.1", 1},
        {"VALOR / 3 > 0.0333", 4},
        {"VALOR * 0.5 = 0.05", 1},
    };
    for (const Case& c : cases) {
        // From the second case on, filtering is already active, so new filter text must take
        // effect on a set that is being filtered.
        a.cds.SetFilter(QString::fromLatin1(c.filter));
        a.cds.SetFiltered(true);
        EXPECT_EQ(a.cds.RecordCount(), c.count) << c.filter;
    }
    // The filter must be off before the walk, or the order would list only the rows the last case
    // let through.
    a.cds.SetFiltered(false);
    a.cds.SetIndexFieldNames(QStringLiteral("VALOR"));
    QList<int> order;
    for (a.cds.First(); !a.cds.Eof(); a.cds.Next())
        order << a.cds.FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(order, QList<int>({5, 3, 4, 1, 2}));
    // The three small amounts cancel out, so the sum must equal the large one to the cent. MIN +
    // MAX is -0.3 + 9007199254740993.01, which gives 9007199254740992.71.
    Amounts b;
    b.add(1, QStringLiteral("0,1"));
    b.add(2, QStringLiteral("0,2"));
    b.add(3, QStringLiteral("-0,3"));
    b.add(4, QStringLiteral("9007199254740993,01"));
    TAggregate& total = b.cds.AddAggregate(QStringLiteral("T"), QStringLiteral("SUM(VALOR)"));
    TAggregate& ends = b.cds.AddAggregate(QStringLiteral("S"), QStringLiteral("MIN(VALOR) + MAX(VALOR)"));
    b.cds.SetAggregatesActive(true);
    EXPECT_EQ(total.Value().value<Decimal>().toString(), QStringLiteral("9007199254740993.01"));
    EXPECT_EQ(ends.Value().value<Decimal>().toString(), QStringLiteral("9007199254740992.71"));
    // a total past 18 digits is an error, not a wrong total
    b.add(5, QStringLiteral("9999999999999999,99"));
    // The new total would be 19007199254740993.00, which has 19 digits. Posting the row goes
    // through, and the error comes when the aggregate's value is read.
    EXPECT_THROW(total.Value(), EDecimalOverflow);
}

TEST(BcdDataSet, HundredThousandCentsSumToOneThousand)
{
    QByteArray rows;
    // The reservation is only a first estimate: a late row such as [99999,"0.01"] takes 15 bytes
    // with its comma, and the array grows as needed.
    rows.reserve(100000 * 12);
    for (int i = 0; i < 100000; ++i) {
        // The comma goes before every row but the first, since JSON allows none after the last
        // element.
        if (i)
            rows += ',';
        rows += "[" + QByteArray::number(i) + ",\"0.01\"]";
    }
    TClientDataSet cds;
    cds.SetData(packet(
        R"({"name":"ID","type":"integer"},{"name":"VALOR","type":"bcd","precision":15,"scale":2})", rows.constData()));
    TAggregate& total = cds.AddAggregate(QStringLiteral("T"), QStringLiteral("SUM(VALOR)"));
    TAggregate& avg = cds.AddAggregate(QStringLiteral("M"), QStringLiteral("AVG(VALOR)"));
    cds.SetAggregatesActive(true);
    EXPECT_EQ(total.Value().value<Decimal>().toString(), QStringLiteral("1000.00"));
    // The average is compared by value, so the test does not depend on how many decimals AVG
    // returns.
    EXPECT_EQ(avg.Value().value<Decimal>(), dec("0.01"));
    double binary = 0;
    for (int i = 0; i < 100000; ++i)
        binary += 0.01;
    EXPECT_NE(binary, 1000.0) << "the sum a double would give";
}

// With N at 2, each filter leaves the 64-bit range: the product and the sum pass the maximum, and
// -2 - 9223372036854775807 falls one below the minimum. A wrapped result would change sign and
// silently turn the comparison round.
TEST(Expression, IntegerArithmeticRaisesOnOverflow)
{
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef(QStringLiteral("N"), FieldType::Integer));
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("N"))->SetAsInteger(2);
    cds.Post();
    const char* filters[]
        = {"N * 9223372036854775807 > 0", "N + 9223372036854775807 > 0", "-N - 9223372036854775807 < 0"};
    for (const char* f : filters) {
        cds.SetFilter(QString::fromLatin1(f));
        try {
            // Turning the filter on and counting the rows share the try block, so the test passes
            // whichever of the two evaluates the expression and raises.
            cds.SetFiltered(true);
            (void)cds.RecordCount();
            FAIL() << f;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Estouro"))) << e.Message().toStdString();
        }
        // Filtering is switched off so that the next SetFilter, which stands outside the try
        // block, does not run on an actively filtered set.
        cds.SetFiltered(false);
    }
}

} // namespace
