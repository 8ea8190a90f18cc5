/*
 * Checks validation and formatting of Brazilian document numbers: CPF, CNPJ and the state
 * registrations. The tests are tables of input and verdict, where a valid number is often followed
 * by the same number with its check digit changed. The loops use EXPECT and print the input, so
 * one bad row is identified without hiding the rows after it.
 */
#include "core/util/documentos.h"
#include "platform/sys/error.h"

#include <gtest/gtest.h>

TEST(Documentos, ValidaCPF)
{
    // Punctuation is ignored, but exactly 11 digits are needed. For 529982247 the weights 10 to 2
    // sum to 295, remainder 9 by 11, so the first check digit is 11 - 9 = 2; with it, weights 11
    // to 2 sum to 347, remainder 6, giving 5. Repeated digits such as 11111111111 satisfy this
    // arithmetic too, so they need a refusal of their own.
    const std::pair<const char*, bool> cases[] = {
        {"529.982.247-25", true},
        {"52998224725", true},
        {"529.982.247-24", false},
        {"11111111111", false},
        {"00000000000", false},
        {"5299822472", false},
        {"529982247250", false},
        {"", false},
        {"1111", false},
        {"111.444.777-35", true},
    };
    for (const auto& [in, ok] : cases)
        EXPECT_EQ(ValidaCPF(QString::fromUtf8(in)), ok) << in;
}

TEST(Documentos, ValidaCNPJChecksDigitsAndLength)
{
    // For 112223330001 the weighted sum is 102, remainder 3 by 11, so the first check digit is 8;
    // the second sum is 120, remainder 10, giving 1. Outer blanks are ignored. Fourteen zeros pass
    // here, unlike the zeros of a CPF.
    const std::pair<const char*, bool> cases[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"  11222333000181 ", true},
        {"11.222.333/0001-80", false},
        {"00000000000000", true},
        {"", false},
        {"   ", false},
        // Too short or too long: the check digits of a shorter number must not pass.
        {"00", false},
        {"000", false},
        {"1222333000181", false},
        {"112223330001810", false},
    };
    for (const auto& [in, ok] : cases)
        EXPECT_EQ(ValidaCNPJ(QString::fromUtf8(in)), ok) << in;
    // A letter among the digits raises an error and does not return false, so callers must expect
    // both outcomes.
    EXPECT_THROW(ValidaCNPJ(QStringLiteral("11.222.3A3/0001-81")), qv::sys::Error);
}

TEST(Documentos, ValidaDocumentoChoosesTheRuleByTheDigitCount)
{
    // Fourteen digits select the CNPJ rule; the 11-digit number further down goes through the CPF
    // rule.
    EXPECT_TRUE(ValidaDocumento(QStringLiteral("11.222.333/0001-81")));
    EXPECT_FALSE(ValidaDocumento(QStringLiteral("1.222.333/0001-81"))); // 13 digits: a CPF, which fails
    EXPECT_TRUE(ValidaDocumento(QStringLiteral("529.982.247-25")));
    EXPECT_EQ(FormataCPF(QStringLiteral("52998224725")), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(FormataCNPJ(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    // Formatting does not validate. A short number fills the groups from the left and the
    // separators of the empty groups remain.
    EXPECT_EQ(FormataCPF(QStringLiteral("5299")), QStringLiteral("529.9.-"));
}

TEST(Documentos, ValidaInscricaoEstadualForEveryState)
{
    struct Case {
        const char* uf;
        const char* ie;
        bool ok;
    };
    // Each state has its own length, weights and prefixes. For RS, 224365879 with weights 2, 9, 8
    // down to 2 sums to 207, remainder 9 by 11, so the check digit is 11 - 9 = 2. Some false rows
    // change the leading digits and keep the check digit. SP also takes a form with a leading P,
    // but not with the letter elsewhere, and the state code may be in lower case. "ISENTO" and "EM
    // BRANCO" pass even for an unknown state, where a number fails.
    const Case cases[] = {
        {"SP", "110.042.490.114", true},
        {"SP", "110.042.490.115", false},
        {"SP", "110042490104", false},
        {"sp", "P-01100424.3/002", true},
        {"SP", "P-01100424.4/002", false},
        {"SP", "01100424P3002", false},
        {"RS", "224/3658792", true},
        {"RS", "224/3658793", false},
        {"RS", "4683658792", false},
        {"AC", "01.004.823/001-12", true},
        {"AC", "01.004.823/001-13", false},
        {"AC", "0200482300112", false},
        {"DF", "07.300.001.001-09", true},
        {"DF", "07.300.001.001-08", false},
        {"AL", "24.000.004-8", true},
        {"AL", "24.000.004-7", false},
        {"AL", "25.000.004-8", false},
        {"RN", "20.040.040-1", true},
        {"RN", "20.040.040-2", false},
        {"AP", "03.012.345-9", true},
        {"AP", "03.012.345-8", false},
        {"AP", "04.012.345-9", false},
        {"AM", "04.123.456-1", true},
        {"AM", "04.123.456-2", false},
        {"CE", "06000001-5", true},
        {"CE", "06000001-4", false},
        {"ES", "99999999-0", true},
        {"PB", "06000001-5", true},
        {"PI", "19.301.656-7", true},
        {"SC", "251.040.852", true},
        {"SC", "251.040.853", false},
        {"SE", "27.123.456-3", true},
        {"MA", "12.000.038-5", true},
        {"MA", "13.000.038-5", false},
        {"MS", "28.312.345-1", true},
        {"MS", "28.312.345-2", false},
        {"MS", "29.312.345-1", false},
        {"PA", "15.999.999-5", true},
        {"PA", "16.999.999-5", false},
        {"GO", "10.987.654-7", true},
        {"GO", "10.987.654-6", false},
        {"GO", "10.103.105-1", true},
        {"GO", "10.103.105-0", false},
        {"BA", "123456-63", true},
        {"BA", "123456-64", false},
        {"BA", "612345-57", true},
        {"BA", "612345-58", false},
        {"MT", "0013000001-9", true},
        {"MT", "0013000001-8", false},
        {"MG", "062.307.904/0081", true},
        {"MG", "062.307.904/0082", false},
        {"PR", "123.45678-50", true},
        {"PR", "123.45678-51", false},
        {"PE", "18.1.001.0000004-9", true},
        {"PE", "18.1.001.0000004-8", false},
        {"RO", "0000000062521-3", true},
        {"RO", "0000000062521-4", false},
        {"RJ", "99.999.99-3", true},
        {"RJ", "99.999.99-4", false},
        {"RR", "24006628-1", true},
        {"RR", "24006628-2", false},
        {"TO", "29.01.022783-6", true},
        {"TO", "29.01.022783-7", false},
        {"XX", "ISENTO", true},
        {"SP", "isento", true},
        {"MG", "EM BRANCO", true},
        {"XX", "123456789", false},
        {"", "123", false},
        {"RJ", "P9999993", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidaInscricaoEstadual(QString::fromUtf8(c.uf), QString::fromUtf8(c.ie)), c.ok)
            << c.uf << " " << c.ie;
}
