// Report expressions: parsing, operators, functions, fields and variables.
#include "platform/report/error.h"
#include "platform/report/expression.h"
#include "platform/report/format.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace qv::report;

namespace {

// Resolves the names in an expression against two in-memory maps, so the tests below can parse a
// text, evaluate its tree and compare the printed result with no report or data set behind it.
// That path is eval(): parseExpression(), then evaluate() with this context, then valueToText();
// failures travel back as ReportError, from parsing, evaluation or the lookups here. Each lookup
// lowers the name before searching, so a test has to insert its keys in lower case: an entry
// stored as "ds.Nome" would never be found. Bracketed memo text goes through TextTemplate::parse()
// instead, which yields literal and expression segments.
class Ctx : public EvalContext {
public:
    QHash<QString, QVariant> fields; // "ds.FIELD" lower case
    QHash<QString, QVariant> vars; // lower case
    QVariant field(const ExprNode& n, bool display) override
    {
        const QString key = (n.name + QLatin1Char('.') + n.field).toLower();
        // Presence is tested apart from the value, so a stored null such as ds.vazio evaluates as
        // null while an unknown field is an error.
        if (!fields.contains(key))
            throw ReportError("no field " + key);
        // With display set the caller gets the printed text; otherwise the value keeps its type,
        // so that ds.valor stays the number 10.5 and can be multiplied.
        return display ? QVariant(valueToText(fields.value(key))) : fields.value(key);
    }
    QVariant variable(const QString& name) override
    {
        if (!vars.contains(name.toLower()))
            throw ReportError("no variable " + name);
        return vars.value(name.toLower());
    }
    // No expression evaluated in this file holds an aggregate; SUM is only parsed, in
    // MemoTextSegments, so this result reaches no check.
    QVariant aggregate(const ExprNode&) override { return 0; }
};

QString eval(const QString& expr, Ctx& ctx)
{
    // The tree is a temporary that lives to the end of this statement, by which time its value has
    // already been turned into text.
    return valueToText(evaluate(*parseExpression(expr), ctx));
}

} // namespace

TEST(ReportExpression, EvaluatesTable)
{
    Ctx ctx;
    ctx.fields.insert("ds.nome", "Maria");
    ctx.fields.insert("ds.valor", 10.5);
    ctx.fields.insert("ds.qtd", 3);
    ctx.fields.insert("ds.data", QDate(2024, 2, 28));
    ctx.fields.insert("ds.vazio", QVariant());
    ctx.vars.insert("usuario", "D'Ávila");
    struct Case {
        const char* expr;
        const char* want;
    };
    // Some cases pin a choice between plausible results. "-3 + 1" is -2 because the sign binds to
    // the 3 alone, not to the sum. Round(2.5) + Trunc(1.9) is 3 + 1 = 4; rounding halves to even
    // would give 3. Copy and Pos count from 1, so the l of Quilvane is at 4. A null field equals
    // '' in the VAZIO case, and 2024 is a leap year, so 28/02 plus one day is 29/02.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 div 2", "3"},
        {"7 mod 2", "1"},
        {"7 / 2", "3,5"},
        {"-3 + 1", "-2"},
        {"'a' + 'b' + 1", "ab1"},
        {"'It''s'", "It's"},
        {"ds.\"NOME\"", "Maria"},
        {"<ds.\"NOME\"> + ' Silva'", "Maria Silva"},
        {"<ds.\"VALOR\"> * <ds.\"QTD\">", "31,5"},
        {"<ds.\"QTD\"> > 2 and <ds.\"NOME\"> = 'Maria'", "True"},
        {"not (1 = 2) or False", "True"},
        {"IIF(<ds.\"QTD\"> = 0, 'nenhum', 'alguns')", "alguns"},
        {"IIF(<ds.\"VAZIO\"> = '', 'vazio', 'cheio')", "vazio"},
        {"Usuario", "D'Ávila"},
        {"Copy('Quilvane', 2, 3)", "uil"},
        {"UpperCase('ação')", "AÇÃO"},
        {"LowerCase('ABC')", "abc"},
        {"Trim('  x  ')", "x"},
        {"Length('abc')", "3"},
        {"Pos('l', 'Quilvane')", "4"},
        {"FormatFloat('#,##0.00', 1234.5)", "1.234,50"},
        {"FormatDateTime('dd/mm/yyyy', <ds.\"DATA\">)", "28/02/2024"},
        {"FormatDateTime('dd/mm/yyyy', <ds.\"DATA\"> + 1)", "29/02/2024"},
        {"Format('%s tem %d', ['Ana', 3])", "Ana tem 3"},
        {"FormatMaskText('000.000.000-00;0;_', '12345678901')", "123.456.789-01"},
        {"IntToStr(42) + '!'", "42!"},
        {"StrToInt('12') + 1", "13"},
        {"Round(2.5) + Trunc(1.9)", "4"},
        {"NameCase('JOÃO DA SILVA')", "João Da Silva"},
        {"QuotedStr('a''b')", "'a''b'"},
        {"DateToStr(EncodeDate(2020, 1, 31))", "31/01/2020"},
        {"StringReplace('a-b-c', '-', '/')", "a/b/c"},
        {"'x' + #13 + 'y'", "x\ry"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expr), ctx), QString::fromUtf8(c.want)) << c.expr;
}

TEST(ReportExpression, ErrorsNameTheExpression)
{
    Ctx ctx;
    // Each text is broken in its own way: a missing operand, an open parenthesis, an open string,
    // an open field reference, a leftover second value and nothing at all. All have to fail while
    // parsing, before any context is involved.
    const char* bad[] = {"1 +", "(1 + 2", "'open", "<ds.\"X\"", "1 2", ""};
    for (const char* b : bad)
        EXPECT_THROW(parseExpression(QString::fromUtf8(b)), ReportError) << b;
    try {
        parseExpression("Copy('a', ");
        FAIL();
    } catch (const ReportError& e) {
        // The message has to quote the source text, so that a user can find the faulty expression
        // in a template.
        EXPECT_TRUE(e.message().contains("Copy('a', ")) << e.message().toStdString();
    }
    // eval() covers parsing and evaluation together, so these checks hold whichever stage refuses
    // the text; for NaoExiste it is Ctx::variable() that throws.
    EXPECT_THROW(eval("Desconhecida(1)", ctx), ReportError);
    EXPECT_THROW(eval("1 / 0", ctx), ReportError);
    EXPECT_THROW(eval("NaoExiste", ctx), ReportError);
}

// Integer results beyond 64 bits and dates beyond the calendar raise a clear
// error; a literal too long for an integer is read as a floating-point number.
TEST(ReportExpression, ArithmeticOutOfRangeRaises)
{
    Ctx ctx;
    ctx.fields.insert("ds.data", QDate(2024, 1, 15));
    const char* const intRange = "Estouro de capacidade: o resultado da operação com inteiros excede 64 bits";
    const char* const dateRange
        = "Estouro de capacidade: a data resultante fica fora do intervalo de 01/01/0001 a 31/12/9999";
    struct Case {
        const char* expr;
        const char* want; // the printed value, when no error is expected
        const char* errorPart; // nullptr: evaluates to want
    };
    // Limits are tried from both sides. 33333 * 333333333333333 is about 1.1e19, above the 64-bit
    // maximum of about 9.2e18, while 9223372036854775806 + 1 lands exactly on it and must print
    // exactly, which a double could not do. From 15/01/2024, 738899 days back is 01/01/0001 and
    // 2913159 days on is 31/12/9999; one day more either way is an error.
    const Case cases[] = {
        {"+033333*333333333333333", nullptr, intRange},
        {"9223372036854775807 + 1", nullptr, intRange},
        {"-9223372036854775807 - 2", nullptr, intRange},
        {"9223372036854775806 + 1", "9223372036854775807", nullptr},
        {"99999999999999999999 > 9223372036854775807", "True", nullptr},
        {"FormatDateTime('dd/mm/yyyy', <ds.\"DATA\"> + 2913160)", nullptr, dateRange},
        {"FormatDateTime('dd/mm/yyyy', <ds.\"DATA\"> - 738900)", nullptr, dateRange},
        {"FormatDateTime('dd/mm/yyyy', <ds.\"DATA\"> - 12182222001728)", nullptr, dateRange},
        {"FormatDateTime('dd/mm/yyyy', 1e300 + <ds.\"DATA\">)", nullptr, dateRange},
        {"FormatDateTime('dd/mm/yyyy', <ds.\"DATA\"> - 738899)", "01/01/0001", nullptr},
        {"FormatDateTime('dd/mm/yyyy', <ds.\"DATA\"> + 2913159)", "31/12/9999", nullptr},
    };
    for (const Case& c : cases) {
        try {
            const QString got = eval(QString::fromUtf8(c.expr), ctx);
            // Getting here means nothing was thrown, so a case that names an errorPart fails at
            // this check.
            EXPECT_EQ(c.errorPart, nullptr) << c.expr << " gave " << got.toStdString();
            if (c.want) {
                EXPECT_EQ(got, QString::fromUtf8(c.want)) << c.expr;
            }
        } catch (const ReportError& e) {
            ASSERT_NE(c.errorPart, nullptr) << c.expr << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.errorPart)))
                << c.expr << ": " << e.message().toStdString();
        }
    }
    // The memo form the input arrived in.
    const TextTemplate t = TextTemplate::parse("[+033333*333333333333333]A");
    ASSERT_EQ(t.segments.size(), 2u);
    // The bracketed product and the trailing A make two segments; both assertions come first
    // because the next line dereferences the expression.
    ASSERT_TRUE(t.segments[0].expr);
    EXPECT_THROW(evaluate(*t.segments[0].expr, ctx), ReportError);
}

TEST(ReportExpression, QuotedValuesRoundTrip)
{
    Ctx ctx;
    // The second text is two apostrophes, not an empty literal, so each of them has to survive
    // quoting. The null QString comes back as empty text, which compares equal to it.
    for (const QString& text : {QString("D'Ávila"), QString("''"), QString("a'b'c"), QString(), QString("[x]")}) {
        const QString q = quotedString(text);
        EXPECT_EQ(eval(q, ctx), text) << q.toStdString();
    }
}

TEST(ReportExpression, MemoTextSegments)
{
    const TextTemplate t
        = TextTemplate::parse("Total: [SUM(<ds.\"V\">, MasterData1)] de [Copy('a]b', 1, 3)] [TotalPages#] []");
    // The seven are "Total: ", the SUM, " de ", the Copy, one space, TotalPages# and " []". Empty
    // brackets hold no expression and stay in the literal around them, and the ] inside 'a]b' does
    // not close its expression.
    ASSERT_EQ(t.segments.size(), 7u);
    EXPECT_EQ(t.segments[0].literal, "Total: ");
    ASSERT_TRUE(t.segments[1].expr);
    EXPECT_EQ(t.segments[1].expr->kind, ExprNode::Kind::Aggregate);
    EXPECT_EQ(t.segments[1].expr->band, "MasterData1");
    EXPECT_EQ(t.segments[3].source, "Copy('a]b', 1, 3)");
    EXPECT_TRUE(t.usesTotalPages);
    EXPECT_EQ(t.segments[6].literal, " []");
    // Other delimiters.
    const TextTemplate u = TextTemplate::parse("a <%Usuario%> [não]", "<%", "%>");
    ASSERT_EQ(u.segments.size(), 3u);
    // Once other delimiters are given, square brackets are ordinary text.
    EXPECT_EQ(u.segments[2].literal, " [não]");
    EXPECT_THROW(TextTemplate::parse("[1 +]"), ReportError);
}

// Templates come from a table any client may write: nesting that would exhaust
// the stack is refused with a clear error, and long flat chains of operators
// (which build tall trees) are parsed, evaluated and freed without recursion.
TEST(ReportExpression, DeepNestingFailsCleanlyAndLongChainsEvaluate)
{
    Ctx ctx;
    struct Deep {
        const char* open;
        const char* inner;
        const char* close;
    };
    // The inner value suits its operator, so the depth is the only thing wrong with each text.
    // Every pair nests through a different construct: parentheses, call arguments, list brackets,
    // sign and not.
    const Deep deep[] = {{"(", "1", ")"}, {"Trim(", "'a'", ")"}, {"[", "1", "]"}, {"-", "1", ""}, {"not ", "True", ""}};
    for (const Deep& d : deep) {
        const QString text = QString(d.open).repeated(10000) + d.inner + QString(d.close).repeated(10000);
        try {
            parseExpression(text);
            ADD_FAILURE() << "no error for " << d.open;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains("aninhada demais")) << e.message().toStdString();
            EXPECT_LT(e.message().size(), 400) << "the message names the expression by its start only";
        }
    }
    // Up to the limit nesting works.
    EXPECT_EQ(eval(QString("(").repeated(60) + "2" + QString(")").repeated(60) + " * 3", ctx), "6");

    QString sum = "1";
    for (int i = 0; i < 50000; ++i)
        sum += " + 1";
    EXPECT_EQ(eval(sum, ctx), "50001");
    QString text = "'x'";
    for (int i = 0; i < 30000; ++i)
        text += " + 'y' + 1";
    // The leading x is one character and each round adds "y1", two more.
    EXPECT_EQ(eval(text, ctx).size(), 1 + 30000 * 2);
    // Short-circuit still holds along a chain: the unknown variable is never read.
    QString ors = "False";
    for (int i = 0; i < 20000; ++i)
        ors += " or False";
    EXPECT_EQ(eval(ors + " or True or NaoExiste", ctx), "True");
    // Variables that read one another are evaluated one inside the other: the
    // depth over all of them is bounded too.
    struct Recursive : Ctx {
        // Forty levels are within what parsing accepts, as the sixty above show. Reading Outra
        // evaluates this same tree again, so only a depth counted across nested evaluate() calls
        // can stop it.
        std::unique_ptr<ExprNode> again
            = parseExpression(QString("Trim(").repeated(40) + "Outra" + QString(")").repeated(40));
        QVariant variable(const QString&) override { return evaluate(*again, *this); }
    } recursive;
    try {
        evaluate(*recursive.again, recursive);
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("aninhada demais")) << e.message().toStdString();
    }
    // A 20 KB memo of nested brackets gives the error, not a crash.
    EXPECT_THROW(TextTemplate::parse("[" + QString("(").repeated(10000) + "1" + QString(")").repeated(10000) + "]"),
        ReportError);
}
