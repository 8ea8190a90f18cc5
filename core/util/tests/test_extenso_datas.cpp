/*
 * Checks amounts written out in Portuguese words, differences between dates, ages, the adjustable
 * program clock and the exam price formulas. Most tests run tables of inputs against exact
 * expected text or numbers, so changes in wording, commas or accents show up. Message boxes are
 * captured by a recorder and the clock is replaced for one scope, which lets the tests count
 * warnings and move the time without touching the machine.
 */
#include "core/util/datas.h"
#include "core/util/extenso.h"
#include "core/util/mensagens.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

TEST(Extenso, NumeroExtensoInMixedCase)
{
    qv::ScopedMessageRecorder boxes;
    // The link between thousands and the rest depends on the amount: 1234.00 takes "e", 1234.56
    // takes a comma, and 2005.10 keeps "e" despite its cents. "Reais" and "centavos" become
    // singular for exactly one.
    const std::pair<double, const char*> cases[] = {
        {1.00, "Um Real."},
        {2.50, "Dois Reais, e Cinquenta Centavos."},
        {0.01, "Um Centavo."},
        {0.15, "Quinze Centavos."},
        {100.00, "Cem Reais."},
        {101.00, "Cento e Um Reais."},
        {110.00, "Cento e Dez Reais."},
        {119.00, "Cento e Dezenove Reais."},
        {999.99, "Novecentos e Noventa e Nove Reais, e Noventa e Nove Centavos."},
        {1000.00, "Um Mil Reais."},
        {1000.50, "Um Mil Reais, e Cinquenta Centavos."},
        {1001.00, "Um Mil e Um Reais."},
        {1234.00, "Um Mil e Duzentos e Trinta e Quatro Reais."},
        {1234.56, "Um Mil, Duzentos e Trinta e Quatro Reais, e Cinquenta e Seis Centavos."},
        {2005.10, "Dois Mil e Cinco Reais, e Dez Centavos."},
        {999999.99, "Novecentos e Noventa e Nove Mil, Novecentos e Noventa e Nove Reais, e Noventa e Nove Centavos."},
        {3.00, "Três Reais."},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(NumeroExtenso(value), QString::fromUtf8(text)) << value;
    // Zero gives no text but is not an error: the box count stays at 0.
    EXPECT_EQ(NumeroExtenso(0), QString());
    EXPECT_EQ(boxes.count(), 0);
    const QString range = QStringLiteral(
        "O valor está fora do intervalo permitido. O número deve ser maior ou igual a zero e menor que 999.999,99. "
        "Se não for corrigido o número não será escrito por extenso.");
    // Each rejected value returns an empty string and opens one box, three in all. 999999.999 is
    // below a million but above 999999.99, the largest amount written out, so it is rejected too.
    for (double bad : {1000000.00, -0.01, 999999.999}) {
        EXPECT_EQ(NumeroExtenso(bad), QString()) << bad;
        // Stops the test before last() is used on an empty recorder.
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, range);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Informação"));
    }
    EXPECT_EQ(boxes.count(), 3);
}

TEST(Extenso, ExtensoReaisInCapitalsIncludingLargeAmounts)
{
    // Here the "E" goes before the last part: 1001.00 is "UM MIL E UM REAIS", while 1001.25 puts a
    // comma there and keeps the "E" for the cents. Round millions and above take "DE" before the
    // currency, but 2500000 does not, as thousands follow. The sign is dropped, and zero is plain
    // "ZERO" without a currency. The largest values are below 2^53, so a double holds each of
    // their digits exactly.
    const std::pair<double, const char*> withCurrency[] = {
        {1.00, "UM REAL"},
        {1000000.00, "UM MILHÃO DE REAIS"},
        {0.50, "CINQUENTA CENTAVOS"},
        {0.01, "UM CENTAVO"},
        {121.00, "CENTO E VINTE E UM REAIS"},
        {0, "ZERO"},
        {-5.00, "CINCO REAIS"},
        {10.00, "DEZ REAIS"},
        {1000.00, "UM MIL REAIS"},
        {1001.00, "UM MIL E UM REAIS"},
        {1001.25, "UM MIL, UM REAIS E VINTE E CINCO CENTAVOS"},
        {2500000.00, "DOIS MILHÕES, QUINHENTOS MIL REAIS"},
        {3000000000.00, "TRÊS BILHÕES DE REAIS"},
        {1234567.89,
            "UM MILHÃO, DUZENTOS E TRINTA E QUATRO MIL, QUINHENTOS E SESSENTA E SETE REAIS E OITENTA E NOVE CENTAVOS"},
        {999999999999.00,
            "NOVECENTOS E NOVENTA E NOVE BILHÕES, NOVECENTOS E NOVENTA E NOVE MILHÕES, NOVECENTOS E NOVENTA E NOVE MIL "
            "E NOVECENTOS E NOVENTA E NOVE REAIS"},
        // From 10^12 on every digit is kept.
        {1000000000000.00, "UM TRILHÃO DE REAIS"},
        {2000000000001.00, "DOIS TRILHÕES E UM REAIS"},
        {123456789012345.00,
            "CENTO E VINTE E TRÊS TRILHÕES, QUATROCENTOS E CINQUENTA E SEIS BILHÕES, SETECENTOS E OITENTA E NOVE "
            "MILHÕES, DOZE MIL E TREZENTOS E QUARENTA E CINCO REAIS"},
    };
    for (const auto& [value, text] : withCurrency)
        EXPECT_EQ(ExtensoReais(value, true), QString::fromUtf8(text)) << value;
    // Without the currency, 0.50 reads the same as 50 would, so the caller has to know which unit
    // is meant. The "DE" after a round million is kept, ready for a noun to follow.
    EXPECT_EQ(ExtensoReais(1.00, false), QStringLiteral("UM"));
    EXPECT_EQ(ExtensoReais(0.50, false), QStringLiteral("CINQUENTA"));
    EXPECT_EQ(ExtensoReais(1000000.00, false), QString::fromUtf8("UM MILHÃO DE"));
    EXPECT_EQ(ExtensoReais(0, false), QStringLiteral("ZERO"));
}

// The words as Portuguese writes them: every accent kept, in capitals and once
// lower-cased as the programme documents print them.
TEST(Extenso, ExtensoReaisKeepsTheAccents)
{
    const std::pair<double, const char*> cases[] = {
        {3, "TRÊS"},
        {13, "TREZE"},
        {16, "DEZESSEIS"},
        {23, "VINTE E TRÊS"},
        {103, "CENTO E TRÊS"},
        {333, "TREZENTOS E TRINTA E TRÊS"},
        {3003, "TRÊS MIL E TRÊS"},
        {1000000, "UM MILHÃO DE"},
        {3000000, "TRÊS MILHÕES DE"},
        {2000000001, "DOIS BILHÕES E UM"},
        {1000000000, "UM BILHÃO DE"},
        {0.03, "TRÊS"},
    };
    for (const auto& [value, text] : cases) {
        const QString words = ExtensoReais(value, false);
        EXPECT_EQ(words, QString::fromUtf8(text)) << value << " " << words.toStdString();
        // Lower-casing must also convert accented capitals, "TRÊS" to "três", which a conversion
        // limited to ASCII would miss.
        EXPECT_EQ(words.toLower(), QString::fromUtf8(text).toLower()) << value;
    }
    EXPECT_EQ(ExtensoReais(3.03, true), QString::fromUtf8("TRÊS REAIS E TRÊS CENTAVOS"));
    EXPECT_EQ(ExtensoReais(3, false).toLower(), QString::fromUtf8("três"));
}

TEST(Datas, DiferencaDatasSteppingByCalendarMonths)
{
    struct Case {
        QDate from, to;
        int y, m, d;
    };
    // Equal dates give zeros, and so does an end before the start: there are no negative
    // differences.
    const Case cases[] = {
        {QDate(2021, 1, 1), QDate(2021, 3, 31), 0, 2, 27},
        {QDate(2020, 1, 15), QDate(2021, 3, 14), 1, 1, 30},
        {QDate(2021, 1, 31), QDate(2021, 3, 31), 0, 1, 28},
        {QDate(2020, 1, 1), QDate(2021, 1, 1), 1, 0, 0},
        {QDate(2021, 5, 5), QDate(2021, 5, 5), 0, 0, 0},
        {QDate(2021, 5, 6), QDate(2021, 5, 5), 0, 0, 0},
        {QDate(2020, 2, 29), QDate(2021, 2, 28), 0, 11, 28},
    };
    for (const Case& c : cases) {
        // Starting from -1, which no case expects, reveals an output that the function failed to
        // write.
        int y = -1, m = -1, d = -1;
        DiferencaDatas(c.from, c.to, y, m, d);
        EXPECT_EQ(y, c.y) << c.from.toString().toStdString() << " " << c.to.toString().toStdString();
        EXPECT_EQ(m, c.m) << c.from.toString().toStdString();
        EXPECT_EQ(d, c.d) << c.from.toString().toStdString();
    }
}

TEST(Datas, TempoDecorridoIdadeAndEmptyDates)
{
    // Only year and month count, not the day: March 2019 to March 2021 is 24 months, so "2 anos"
    // although the 20th has not been reached. January 2019 to March 2021 is 26 months, "2 anos e 2
    // meses". Within one month the result is empty, and the plural is used even for one year.
    EXPECT_EQ(TempoDecorrido(QDate(2019, 3, 20), QDate(2021, 3, 1)), QStringLiteral("2 anos"));
    EXPECT_EQ(TempoDecorrido(QDate(2019, 1, 20), QDate(2021, 3, 1)), QStringLiteral("2 anos e 2 meses"));
    EXPECT_EQ(TempoDecorrido(QDate(2020, 3, 20), QDate(2021, 3, 1)), QStringLiteral("1 anos"));
    EXPECT_EQ(TempoDecorrido(QDate(2021, 1, 20), QDate(2021, 3, 1)), QStringLiteral("2 meses"));
    EXPECT_EQ(TempoDecorrido(QDate(2021, 3, 20), QDate(2021, 3, 25)), QString());

    const QDate birth(1980, 5, 10);
    // The age changes on the birthday itself: 40 on 9 May, 41 on 10 May.
    EXPECT_EQ(CalculaIdade(birth, QDate(2021, 5, 9)), QStringLiteral("40"));
    EXPECT_EQ(CalculaIdade(birth, QDate(2021, 5, 10)), QStringLiteral("41"));
    EXPECT_EQ(CalculaIdade(birth, QDate(2021, 4, 30)), QStringLiteral("40"));
    for (int age : {103, 104, 105})
        EXPECT_EQ(CalculaIdade(QDate(1900, 1, 1), QDate(1900 + age, 6, 1)), QString::number(age));
    // A birth after the reference date is not clamped to zero: 2021 - 2022 gives "-1".
    EXPECT_EQ(CalculaIdade(QDate(2022, 1, 1), QDate(2021, 6, 1)), QStringLiteral("-1"));

    EXPECT_TRUE(DataVazia(QString()));
    // An edit mask left unfilled, only slashes and blanks, counts as an empty date.
    EXPECT_TRUE(DataVazia(QStringLiteral("  /  /    ")));
    EXPECT_FALSE(DataVazia(QStringLiteral("10/03/2021")));
}

TEST(Datas, AcertaRelogioMovesTheProgramClockOnly)
{
    // The clock is declared before the scope that installs it, so it outlives its use.
    qv::sys::OffsetClock clock;
    qv::sys::ScopedClock scope(clock);
    const QDateTime machineBefore = qv::sys::machineNow();
    AcertaRelogio(QDate(2020, 1, 2), QTime(3, 4, 5));
    // The clock keeps running after it is set, so the reading is compared within 2 seconds and not
    // for equality.
    EXPECT_LE(qAbs(qv::sys::Clock::now().msecsTo(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)))), 2000);
    // Had the machine's own time been moved to 2020, the difference would far exceed these 5
    // seconds.
    EXPECT_LE(qAbs(qv::sys::machineNow().msecsTo(machineBefore)), 5000);
}

TEST(Datas, ExamPriceFormulas)
{
    // With these values: 10.5 * 3 = 31.5 plus 2 * 15.15 = 30.3 makes 61.8.
    EXPECT_DOUBLE_EQ(CalculaValorExame(2, 3, 10.5), 10.5 * 3 + 2 * 15.15);
    // The flag decides whether the 21.7 part is added: 61.8 + 43.4 = 105.2 when true, and 61.8
    // again when false, although the same counts are passed.
    EXPECT_DOUBLE_EQ(CalculaValorExameFilme(true, 2, 2, 3, 10.5), 10.5 * 3 + 2 * 15.15 + 2 * 21.7);
    EXPECT_DOUBLE_EQ(CalculaValorExameFilme(false, 2, 2, 3, 10.5), 10.5 * 3 + 2 * 15.15);
}
