/*
 * Turns report expressions from text into trees of ExprNode and computes their values.
 * parseExpression runs a recursive-descent Parser once over the text; evaluate then walks the
 * finished tree, asking the EvalContext for fields, variables and aggregates and handling
 * operators and function calls itself. Values travel as QVariant, and the helpers for comparing,
 * adding and converting decide by the run-time types of the operands. TextTemplate::parse sits on
 * top, cutting a text into literal pieces and parsed expressions. The errors raised here are
 * ReportError, with messages in Portuguese.
 */
#include "platform/report/expression.h"

#include "platform/data/formatting.h"
#include "platform/report/error.h"
#include "platform/report/format.h"
#include "platform/sys/clock.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::report {

using qv::data::Decimal;
using qv::data::RoundingMode;

namespace {

// Numbering starts at 1 because parseCompare uses 0 for "no operator found here". The same enum
// serves unary and binary nodes, so the kind of the node tells which half applies.
enum Op {
    OpNot = 1,
    OpNeg,
    OpPos,
    OpMul,
    OpDiv,
    OpIntDiv,
    OpMod,
    OpAdd,
    OpSub,
    OpEq,
    OpNe,
    OpLt,
    OpGt,
    OpLe,
    OpGe,
    OpAnd,
    OpOr,
    OpXor
};

using NodePtr = std::unique_ptr<ExprNode>;

// How deep brackets, function calls and prefix operators may nest. Parsing and
// evaluation recurse once per level; chains of binary operators (a + b + c ...)
// do not count, as both walk them in a loop.
constexpr int kMaxNesting = 64;
// How deep evaluation may recurse on one thread, across the variables an
// expression reads (each evaluated in turn): a bound on the stack it takes.
constexpr int kMaxEvalDepth = 256;

// The value is moved in and may be an invalid QVariant, which is how the literal null is stored.
NodePtr makeConst(QVariant v)
{
    auto n = std::make_unique<ExprNode>();
    n->kind = ExprNode::Kind::Const;
    n->value = std::move(v);
    return n;
}

// Digits and '#' cannot begin a name, which leaves both free to start numbers and character codes
// in parsePrimary.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
// '#' belongs to names so that Page# and TotalPages# are read as one word. eatWord uses the same
// test, so "or#" is a name and not the operator.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

// One method per precedence level, each calling the next tighter one: or/xor, and, not,
// comparisons, + and -, then * / div mod, prefix signs, and finally single values. Comparisons
// bind tighter than "and", so a = 1 and b = 2 needs no brackets. A parser serves for one text,
// since the position and depth are never reset.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) { }

    // parseOr stops without complaint at the first character that cannot continue the expression.
    // The check for leftover text is what turns "1 2" into an error instead of the value 1.
    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        skipSpace();
        if (pos_ < s_.size())
            fail(QStringLiteral("texto inesperado \"%1\"").arg(s_.mid(pos_, 12)));
        return n;
    }

private:
    // Does not return, so callers such as parsePrimary may end with it and need no value
    // afterwards. The position shown counts from 1 and is where reading stopped, which can lie
    // after the start of the faulty part: for an unclosed quote it is one past the end of the
    // text.
    [[noreturn]] void fail(const QString& why) const
    {
        // A long expression is named by its start only.
        const QString shown = s_.size() > 80 ? s_.left(77) + QStringLiteral("...") : s_;
        throw ReportError(QStringLiteral("Expressão inválida \"%1\": %2 (posição %3)").arg(shown, why).arg(pos_ + 1));
    }

    // One more level of nesting for as long as it lives.
    struct Nest {
        // A reference to the parser whose counter it raises, so a Nest must be a local of a method
        // of that parser and must not outlive it.
        Parser& p;
        explicit Nest(Parser& parser) : p(parser)
        {
            // When this throws, the destructor does not run and depth_ stays one too high. That
            // does no harm, because the exception leaves parseExpression and the parser is
            // discarded with it.
            if (++p.depth_ > kMaxNesting)
                p.fail(
                    QStringLiteral("expressão aninhada demais (mais de %1 níveis de parênteses, funções ou operadores)")
                        .arg(kMaxNesting));
        }
        ~Nest() { --p.depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
    };

    void skipSpace()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }

    // Skips blanks even when the character is not there. That is harmless to the grammar, as
    // blanks between tokens mean nothing.
    bool peekChar(QChar c)
    {
        skipSpace();
        return pos_ < s_.size() && s_[pos_] == c;
    }

    bool eatChar(QChar c)
    {
        if (peekChar(c)) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A keyword operator (and, or, div, ...) followed by a non-identifier character.
    bool eatWord(const char* w)
    {
        skipSpace();
        const QLatin1String word(w);
        // mid is cut short at the end of the text, so a word that does not fit compares unequal
        // instead of reading past the end.
        if (QStringView(s_).mid(pos_, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const int end = pos_ + int(word.size());
        // Without this test the name "order" would be taken as the operator "or" followed by
        // "der".
        if (end < s_.size() && isIdentChar(s_[end]))
            return false;
        pos_ = end;
        return true;
    }

    // Puts exactly two children in place, left then right. evaluate and applyBinary read args[0]
    // and args[1] without checking, so Binary nodes must be built with both.
    NodePtr binary(int op, NodePtr a, NodePtr b)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Binary;
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    NodePtr unary(int op, NodePtr a)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Unary;
        n->op = op;
        n->args.push_back(std::move(a));
        return n;
    }

    // "or" and "xor" share one level and group to the left: a or b xor c is (a or b) xor c. The
    // loop makes the tree grow on its left side, the shape evaluate unrolls without recursion.
    NodePtr parseOr()
    {
        NodePtr n = parseAnd();
        for (;;) {
            if (eatWord("or"))
                n = binary(OpOr, std::move(n), parseAnd());
            else if (eatWord("xor"))
                n = binary(OpXor, std::move(n), parseAnd());
            else
                return n;
        }
    }

    NodePtr parseAnd()
    {
        NodePtr n = parseNot();
        while (eatWord("and"))
            n = binary(OpAnd, std::move(n), parseNot());
        return n;
    }

    // A "not" at this level covers a whole comparison: not a = b means not (a = b). The "not" in
    // parseUnary is for places where only an operand may stand, as in x = not y, and there it
    // takes just that operand.
    NodePtr parseNot()
    {
        if (eatWord("not")) {
            Nest nest(*this);
            return unary(OpNot, parseNot());
        }
        return parseCompare();
    }

    // By the time an operator is looked for, an operand has been read, so '<' here is "less than".
    // The '<' that opens a field name is met only where an operand is expected, in parsePrimary.
    // In <a."X"> < 5 the first '<' therefore starts a name and the second compares.
    NodePtr parseCompare()
    {
        NodePtr n = parseAdd();
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size())
                return n;
            const QChar c = s_[pos_];
            // A null QChar stands for "no next character" and matches none of the second
            // characters tested, so a '<' at the very end is still read as a one-character
            // operator.
            const QChar d = pos_ + 1 < s_.size() ? s_[pos_ + 1] : QChar();
            int op = 0;
            int len = 1;
            if (c == QLatin1Char('='))
                op = OpEq;
            else if (c == QLatin1Char('<') && d == QLatin1Char('>')) {
                // The two-character forms are tested before plain '<' and '>'. In the other order
                // "<=" would be read as '<' and leave '=' where a value is expected.
                op = OpNe;
                len = 2;
            } else if (c == QLatin1Char('<') && d == QLatin1Char('=')) {
                op = OpLe;
                len = 2;
            } else if (c == QLatin1Char('>') && d == QLatin1Char('=')) {
                op = OpGe;
                len = 2;
            } else if (c == QLatin1Char('<'))
                op = OpLt;
            else if (c == QLatin1Char('>'))
                op = OpGt;
            // Some other character, such as ')' or ',', belongs to a caller; it is left unread.
            if (!op)
                return n;
            pos_ += len;
            n = binary(op, std::move(n), parseAdd());
        }
    }

    NodePtr parseAdd()
    {
        NodePtr n = parseMul();
        for (;;) {
            if (eatChar(QLatin1Char('+')))
                n = binary(OpAdd, std::move(n), parseMul());
            else if (eatChar(QLatin1Char('-')))
                n = binary(OpSub, std::move(n), parseMul());
            else
                return n;
        }
    }

    NodePtr parseMul()
    {
        NodePtr n = parseUnary();
        for (;;) {
            if (eatChar(QLatin1Char('*')))
                n = binary(OpMul, std::move(n), parseUnary());
            else if (eatChar(QLatin1Char('/')))
                n = binary(OpDiv, std::move(n), parseUnary());
            else if (eatWord("div"))
                n = binary(OpIntDiv, std::move(n), parseUnary());
            else if (eatWord("mod"))
                n = binary(OpMod, std::move(n), parseUnary());
            else
                return n;
        }
    }

    // Recurses into itself, so signs may be stacked, as in - -3. Signs bind tighter than
    // multiplication: -a * b is (-a) * b.
    NodePtr parseUnary()
    {
        if (eatChar(QLatin1Char('-'))) {
            Nest nest(*this);
            return unary(OpNeg, parseUnary());
        }
        if (eatChar(QLatin1Char('+'))) {
            Nest nest(*this);
            return unary(OpPos, parseUnary());
        }
        if (eatWord("not")) {
            Nest nest(*this);
            return unary(OpNot, parseUnary());
        }
        return parsePrimary();
    }

    // Returns the text without its outer quotes and leaves the position just after the closing
    // one. For 'it''s' the second quote finds another behind it, so one quote is added and reading
    // goes on, giving it's.
    QString readQuoted(QChar q)
    {
        // At the opening quote; a doubled quote stands for one.
        ++pos_;
        QString out;
        for (;;) {
            if (pos_ >= s_.size())
                fail(QStringLiteral("texto sem o fechamento %1").arg(q));
            const QChar c = s_[pos_++];
            if (c == q) {
                if (pos_ < s_.size() && s_[pos_] == q) {
                    out += q;
                    ++pos_;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    QString readIdent()
    {
        const int start = pos_;
        while (pos_ < s_.size() && isIdentChar(s_[pos_]))
            ++pos_;
        return s_.mid(start, pos_ - start);
    }

    NodePtr fieldNode(const QString& ds, const QString& field)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Field;
        n->name = ds;
        n->field = field;
        return n;
    }

    NodePtr varNode(const QString& name)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Var;
        n->name = name;
        return n;
    }

    // <ds."FIELD"> or <Variable name>
    NodePtr parseAngle()
    {
        ++pos_; // '<'
        const int start = pos_;
        // A null QChar means "not inside quotes". While a quote is open, '>' is plain text, so
        // <ds."A>B"> ends at the last '>'.
        QChar quote;
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
            ++pos_;
        }
        if (pos_ >= s_.size())
            fail(QStringLiteral("\"<\" sem \">\""));
        const QString inner = s_.mid(start, pos_ - start).trimmed();
        ++pos_; // '>'
        // Only the form with a quoted field is split here; other content, dots and blanks
        // included, becomes one variable name. For ds."FIELD" the dot is at 2 and the length is
        // 10, so the field starts at 4 and has 10 - 2 - 3 = 5 characters. Doubled quotes inside it
        // become single ones.
        const int dot = int(inner.indexOf(QLatin1String(".\"")));
        if (dot > 0 && inner.endsWith(QLatin1Char('"')))
            return fieldNode(inner.left(dot).trimmed(),
                inner.mid(dot + 2, inner.size() - dot - 3).replace(QLatin1String("\"\""), QLatin1String("\"")));
        if (inner.isEmpty())
            fail(QStringLiteral("nome vazio entre \"<\" e \">\""));
        return varNode(inner);
    }

    // Picks the kind of value from its first character. The order matters in a few places: a '.'
    // counts as a number only with a digit behind it, and names come last, after the quoted and
    // bracketed forms.
    NodePtr parsePrimary()
    {
        skipSpace();
        if (pos_ >= s_.size())
            fail(QStringLiteral("falta um valor"));
        const QChar c = s_[pos_];
        if (c == QLatin1Char('(')) {
            ++pos_;
            Nest nest(*this);
            // Starts again at the loosest level, which lets brackets hold a full expression. No
            // node is made for the brackets themselves; the shape of the tree already keeps the
            // grouping.
            NodePtr n = parseOr();
            if (!eatChar(QLatin1Char(')')))
                fail(QStringLiteral("falta \")\""));
            return n;
        }
        if (c == QLatin1Char('[')) {
            // Array of arguments, as Format takes them.
            ++pos_;
            Nest nest(*this);
            auto n = std::make_unique<ExprNode>();
            n->kind = ExprNode::Kind::Call;
            // The list becomes a call to an internal function name, which callFunction answers
            // with a QVariantList of the evaluated items. An empty [] is accepted and gives an
            // empty list.
            n->name = QStringLiteral("__array");
            if (!eatChar(QLatin1Char(']'))) {
                do {
                    n->args.push_back(parseOr());
                } while (eatChar(QLatin1Char(',')));
                if (!eatChar(QLatin1Char(']')))
                    fail(QStringLiteral("falta \"]\""));
            }
            return n;
        }
        if (c == QLatin1Char('\''))
            return makeConst(readQuoted(c));
        if (c == QLatin1Char('#') && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit()) {
            // Character code: #13
            ++pos_;
            const int start = pos_;
            while (pos_ < s_.size() && s_[pos_].isDigit())
                ++pos_;
            return makeConst(QString(QChar(s_.mid(start, pos_ - start).toInt())));
        }
        if (c == QLatin1Char('<'))
            return parseAngle();
        if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            const int start = pos_;
            bool isFloat = false;
            while (pos_ < s_.size() && s_[pos_].isDigit())
                ++pos_;
            // The dot is taken only if a digit follows. Otherwise it stays unread, and the number
            // ends before it.
            if (pos_ < s_.size() && s_[pos_] == QLatin1Char('.') && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit()) {
                isFloat = true;
                ++pos_;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
            }
            if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('e') || s_[pos_] == QLatin1Char('E'))) {
                // Looks ahead with a separate index, so that an 'e' without digits behind it is
                // not swallowed. For "2e+3" the number takes four characters; for "2e" it ends
                // after the 2 and the 'e' is left over.
                int p = pos_ + 1;
                if (p < s_.size() && (s_[p] == QLatin1Char('+') || s_[p] == QLatin1Char('-')))
                    ++p;
                if (p < s_.size() && s_[p].isDigit()) {
                    isFloat = true;
                    pos_ = p;
                    while (pos_ < s_.size() && s_[pos_].isDigit())
                        ++pos_;
                }
            }
            const QString num = s_.mid(start, pos_ - start);
            // Whole numbers stay 64-bit integers, which keeps integer arithmetic and the bitwise
            // meaning of and/or/not. A number too large for that, such as 9223372036854775808,
            // falls through and becomes a double.
            if (!isFloat) {
                bool ok = false;
                const qlonglong v = num.toLongLong(&ok);
                if (ok)
                    return makeConst(QVariant(v));
            }
            return makeConst(QVariant(num.toDouble()));
        }
        if (c == QLatin1Char('"')) {
            // A quoted name: a field of the dataset named before the dot, or a text.
            return makeConst(readQuoted(c));
        }
        if (isIdentStart(c)) {
            const QString id = readIdent();
            // dataset."FIELD" / dataset.FIELD
            if (pos_ < s_.size() && s_[pos_] == QLatin1Char('.') && pos_ + 1 < s_.size()) {
                // The dot must touch the name on both sides here: blanks around it are not
                // skipped. The quoted form allows a field name with blanks or signs, the plain one
                // only identifier characters.
                if (s_[pos_ + 1] == QLatin1Char('"')) {
                    ++pos_;
                    return fieldNode(id, readQuoted(QLatin1Char('"')));
                }
                if (isIdentStart(s_[pos_ + 1])) {
                    ++pos_;
                    return fieldNode(id, readIdent());
                }
            }
            // Checked after the dotted forms, so a dataset called "true" can still be named with a
            // field. A "true", "false" or "null" on its own is a constant, whatever its letter
            // case, even with a bracket behind it.
            const QString lower = id.toLower();
            if (lower == QLatin1String("true"))
                return makeConst(true);
            if (lower == QLatin1String("false"))
                return makeConst(false);
            if (lower == QLatin1String("null"))
                return makeConst(QVariant());
            // Blanks between the name and the bracket are allowed. A name without brackets becomes
            // a variable, and its value is left to EvalContext::variable.
            if (peekChar(QLatin1Char('(')))
                return parseCall(id);
            return varNode(id);
        }
        fail(QStringLiteral("caractere inesperado \"%1\"").arg(c));
    }

    // Reads the arguments of a plain function and of an aggregate alike, and only then decides
    // which of the two it is. The number of arguments of a plain function is not checked until
    // callFunction runs.
    NodePtr parseCall(const QString& name)
    {
        eatChar(QLatin1Char('('));
        Nest nest(*this);
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Call;
        n->name = name;
        if (!eatChar(QLatin1Char(')'))) {
            do {
                n->args.push_back(parseOr());
            } while (eatChar(QLatin1Char(',')));
            if (!eatChar(QLatin1Char(')')))
                fail(QStringLiteral("falta \")\" em %1").arg(name));
        }
        static const QHash<QString, int> aggregates
            = {{QStringLiteral("sum"), AggSum}, {QStringLiteral("count"), AggCount}, {QStringLiteral("avg"), AggAvg},
                {QStringLiteral("min"), AggMin}, {QStringLiteral("max"), AggMax}};
        // Zero means "not an aggregate", so the Agg constants must all differ from 0. The five
        // names are taken here in any letter case and so do not reach callFunction.
        const int agg = aggregates.value(name.toLower(), 0);
        if (agg) {
            n->kind = ExprNode::Kind::Aggregate;
            n->aggregate = agg;
            // COUNT(band[, flags]); the others (expr[, band[, flags]]).
            std::vector<NodePtr> args = std::move(n->args);
            n->args.clear();
            size_t bandArg = 1;
            if (agg == AggCount) {
                bandArg = 0;
            } else {
                if (args.empty())
                    fail(QStringLiteral("%1 precisa de uma expressão").arg(name));
                n->args.push_back(std::move(args[0]));
            }
            if (args.size() > bandArg) {
                const ExprNode& b = *args[bandArg];
                // A band written bare has been parsed as a variable and one in quotes as a text
                // constant; both give the name. The argument is not evaluated, so a band name must
                // be written out and cannot be computed.
                if (b.kind == ExprNode::Kind::Var)
                    n->band = b.name;
                else if (b.kind == ExprNode::Kind::Const && b.value.typeId() == QMetaType::QString)
                    n->band = b.value.toString();
                else
                    fail(QStringLiteral("%1: o segundo argumento é o nome de uma banda").arg(name));
            }
            if (args.size() > bandArg + 1) {
                const ExprNode& f = *args[bandArg + 1];
                // The flags are fixed at parse time, so a calculation such as 1 + 2 is refused
                // here, being a Binary node and not a constant.
                if (f.kind != ExprNode::Kind::Const)
                    fail(QStringLiteral("%1: as opções são um número").arg(name));
                n->flags = f.value.toInt();
            }
        }
        return n;
    }

    // A copy of the text, so the parser does not depend on the caller's string. pos_ indexes into
    // it and moves forward only; depth_ is changed by Nest alone.
    QString s_;
    int pos_ = 0;
    int depth_ = 0;
};

// ---------------------------------------------------------------------------
// Evaluation

bool isIntegral(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong
        || t == QMetaType::Short || t == QMetaType::UShort || t == QMetaType::Long || t == QMetaType::ULong;
}

bool isText(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::QString || t == QMetaType::QChar || t == QMetaType::QByteArray;
}

// Covers both an empty QVariant and one that holds a type but a null value.
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Integers and BCD values, as exact decimals.
bool exactDecimal(const QVariant& v, Decimal& out)
{
    // Without a result the caller compares as doubles. Unsigned 64-bit values are kept out of the
    // exact route.
    if (!Decimal::isDecimal(v)
        && !(isIntegral(v) && v.typeId() != QMetaType::ULongLong && v.typeId() != QMetaType::ULong))
        return false;
    try {
        return Decimal::fromVariant(v, out);
    } catch (const qv::data::EDatabaseError&) {
        return false; // an integer of more than 18 digits: compared as a float
    }
}

// The reading of a value as a condition, used by IIF and the logical operators. Null is false,
// numbers are true unless 0, and text is true only for the five words listed, after trimming and
// lowercasing: " Sim " is true, "yes" is false.
bool toBool(const QVariant& v)
{
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumeric(v))
        return v.toDouble() != 0.0;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("s") || s == QLatin1String("sim")
        || s == QLatin1String("t");
}

QVariant dateFromNumber(double d)
{
    return valueToDateTime(QVariant(d));
}

// Gives a negative number, 0 or a positive one. The tests run from the most specific pairing to
// the loosest: nulls, Booleans, numbers and dates, two texts, text against a number, and at last
// both sides as text. Moving one changes results: two texts "10" and "9" compare by character, so
// "10" is smaller, while text "10" against the number 9 compares as numbers.
int compareValues(const QVariant& a0, const QVariant& b0)
{
    QVariant a = a0, b = b0;
    if (isNull(a) && isNull(b))
        return 0;
    // A null compares as the other side's empty value.
    if (isNull(a))
        a = isText(b) ? QVariant(QString()) : (isDateLike(b) ? b : QVariant(0));
    if (isNull(b))
        b = isText(a) ? QVariant(QString()) : (isDateLike(a) ? a : QVariant(0));
    // Looks at the original operand, since a already holds a copy of the date by now and would
    // compare equal. A null thus sorts before a date, while null = 0 and null = '' come out as
    // equal.
    if (isNull(a0) && isDateLike(b))
        return -1;
    if (isNull(b0) && isDateLike(a))
        return 1;
    // One Boolean is enough to compare both sides as conditions, with false below true. So true =
    // 5 holds, because 5 reads as true.
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        const bool x = toBool(a), y = toBool(b);
        return x == y ? 0 : (x ? 1 : -1);
    }
    if ((isNumeric(a) || isDateLike(a)) && (isNumeric(b) || isDateLike(b))) {
        // Compared as integers, because a double holds only 53 bits of precision: 9007199254740993
        // and 9007199254740992 would look equal as doubles.
        if (isIntegral(a) && isIntegral(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        Decimal dx, dy;
        // Money and other BCD values are compared digit for digit here. A double on either side
        // makes exactDecimal answer false and leads to the floating-point comparison below.
        if (exactDecimal(a, dx) && exactDecimal(b, dy))
            return dx.compare(dy);
        const double x = valueToNumber(a), y = valueToNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isText(a) && isText(b))
        return valueToText(a).compare(valueToText(b));
    // Text against a number or date: compare as numbers when the text is one.
    if (isText(a) != isText(b)) {
        const QVariant& t = isText(a) ? a : b;
        bool ok = false;
        const QString ts = t.toString().trimmed();
        ts.toDouble(&ok);
        // Second try with the Brazilian form: "1.250,50" loses its dot and turns the comma into a
        // point, giving 1250.50. These conversions only decide whether the text is a number; the
        // values compared come from valueToNumber.
        if (!ok) {
            QString u = ts;
            u.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
            u.toDouble(&ok);
        }
        if (ok) {
            const double x = valueToNumber(a), y = valueToNumber(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    return valueToText(a).compare(valueToText(b));
}

// Integer arithmetic refuses to wrap.
[[noreturn]] void integerOverflow()
{
    throw ReportError(QStringLiteral("Estouro de capacidade: o resultado da operação com inteiros excede 64 bits"));
}

// Date arithmetic stays within the calendar dates are written in: serial days
// from 30/12/1899, -693593 being 01/01/0001 and 2958465 being 31/12/9999.
constexpr double kFirstDateSerial = -693593.0;
// The last whole day. Results are accepted up to but not including the day after, so that times
// during 31/12/9999 still pass.
constexpr double kLastDateSerial = 2958465.0;

[[noreturn]] void dateOverflow()
{
    throw ReportError(
        QStringLiteral("Estouro de capacidade: a data resultante fica fora do intervalo de 01/01/0001 a 31/12/9999"));
}

qint64 checkedInt(double d)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well. The upper bound is excluded because 2^63 itself does not fit in a qint64.
    // Within the range the fraction is cut off: 7.9 gives 7.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        integerOverflow();
    return qint64(d);
}

// Decimal arithmetic: a BCD value with integers, other decimals or doubles of a
// short decimal text (literals) stays exact; sums at the larger scale, products at
// the sum of the scales (fewer when the digits do not fit), quotients with six
// decimals more, rounded half away from zero. Null counts as 0 and more than 18
// digits raise. Returns false when the operands are not for exact arithmetic.
bool decimalArith(int op, const QVariant& a, const QVariant& b, QVariant& out)
{
    // At least one operand must already be a decimal. Two plain doubles or integers are left to
    // the ordinary arithmetic in arith.
    if (!Decimal::isDecimal(a) && !Decimal::isDecimal(b))
        return false;
    // Turns one operand into a decimal, answering false when that cannot be done exactly.
    const auto operand = [](const QVariant& v, Decimal& d) {
        if (isNull(v)) {
            d = Decimal();
            return true;
        }
        if (Decimal::isDecimal(v) || isIntegral(v))
            return Decimal::fromVariant(v, d);
        // A double such as 0.15 has a short decimal form and joins the exact calculation. One such
        // as the result of 1 / 3 has a long fraction; it is turned down, and arith then works in
        // doubles instead.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            if (!Decimal::tryFromDouble(v.toDouble(), d))
                return false;
            return d.scale() <= 8; // a literal; anything longer is a float's fraction
        }
        return false;
    };
    Decimal x, y;
    try {
        if (!operand(a, x) || !operand(b, y))
            return false;
        // Tries the calculation with the most decimals first and gives up one at a time while the
        // digits overflow. At the lowest allowed scale the overflow is passed on, so digits the
        // operands themselves had are not dropped silently.
        const auto bestScale = [](int high, int low, auto f) {
            for (int s = std::min(high, Decimal::kMaxScale);; --s) {
                try {
                    return f(s);
                } catch (const qv::data::EDecimalOverflow&) {
                    if (s <= low)
                        throw;
                }
            }
        };
        const int big = std::max(x.scale(), y.scale());
        switch (op) {
        case OpAdd:
            out = (x + y).toVariant();
            return true;
        case OpSub:
            out = (x - y).toVariant();
            return true;
        // For scales 2 and 3 the product starts with 5 decimals and may fall back to 3, the larger
        // of the two.
        case OpMul:
            out = bestScale(x.scale() + y.scale(), big, [&](int s) {
                return x.multiply(y, s, RoundingMode::HalfAwayFromZero);
            }).toVariant();
            return true;
        case OpDiv:
            if (y.isZero())
                throw ReportError(QStringLiteral("Divisão por zero"));
            // 10.00 / 3 has a larger scale of 2, so it is tried with 8 decimals and gives
            // 3.33333333. If that does not fit, fewer decimals are used, down to 2.
            out = bestScale(big + 6, big, [&](int s) {
                return x.divide(y, s, RoundingMode::HalfAwayFromZero);
            }).toVariant();
            return true;
        default:
            // div and mod come here and go on to the integer code in arith.
            return false;
        }
    } catch (const qv::data::EDatabaseError& e) {
        // Errors of the data layer are passed on as ReportError, the type the rest of the
        // expression code raises.
        throw ReportError(e.Message());
    }
}

// The order of the cases is the rule for mixed types: text joins first, then dates, then nulls,
// then exact decimals, and last integers or doubles.
QVariant arith(int op, const QVariant& a, const QVariant& b)
{
    // One text operand is enough to make + join instead of add, so '3' + 4 is a text and not 7.
    if (op == OpAdd && (isText(a) || isText(b)))
        return valueToText(a) + valueToText(b);
    if (op == OpAdd || op == OpSub) {
        const bool da = isDateLike(a), db = isDateLike(b);
        // The difference of two dates is a plain number of days, with the time of day as its
        // fraction.
        if (da && db && op == OpSub)
            return valueToNumber(a) - valueToNumber(b);
        // Exactly one side is a date, and the result is a date again. A NaN also fails the range
        // test, as that test is written to pass only numbers inside the range.
        if (da != db) {
            const double r = op == OpAdd ? valueToNumber(a) + valueToNumber(b) : valueToNumber(a) - valueToNumber(b);
            if (!(r >= kFirstDateSerial && r < kLastDateSerial + 1.0))
                dateOverflow();
            const QVariant d = dateFromNumber(r);
            // A pure date stays a pure date as long as no time appears: a QDate plus 1 is a QDate,
            // plus 0.5 it becomes a date with time at noon. An operand that already was a date
            // with time keeps that type even at midnight.
            return (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
                    && d.toDateTime().time() == QTime(0, 0)
                ? QVariant(d.toDateTime().date())
                : d;
        }
    }
    // Two nulls give null; a null beside a number counts as 0 from here on. The check must come
    // before the integer code, which would otherwise turn null + null into 0.
    if (isNull(a) && isNull(b))
        return {};
    QVariant exact;
    if (decimalArith(op, a, b, exact))
        return exact;
    // A null beside an integer keeps integer arithmetic, since toLongLong reads it as 0.
    const bool ints = (isIntegral(a) || isNull(a)) && (isIntegral(b) || isNull(b));
    qint64 r = 0;
    switch (op) {
    case OpAdd:
        if (!ints)
            return QVariant(valueToNumber(a) + valueToNumber(b));
        // The builtin returns true when the sum does not fit. Testing after an ordinary addition
        // would be too late, as signed overflow is undefined in C++.
        if (__builtin_add_overflow(a.toLongLong(), b.toLongLong(), &r))
            integerOverflow();
        return QVariant(r);
    case OpSub:
        if (!ints)
            return QVariant(valueToNumber(a) - valueToNumber(b));
        if (__builtin_sub_overflow(a.toLongLong(), b.toLongLong(), &r))
            integerOverflow();
        return QVariant(r);
    case OpMul:
        if (!ints)
            return QVariant(valueToNumber(a) * valueToNumber(b));
        if (__builtin_mul_overflow(a.toLongLong(), b.toLongLong(), &r))
            integerOverflow();
        return QVariant(r);
    // The result of / is a double even for two integers: 7 / 2 is 3.5. Whole quotients need div.
    case OpDiv: {
        const double d = valueToNumber(b);
        if (d == 0.0)
            throw ReportError(QStringLiteral("Divisão por zero"));
        return valueToNumber(a) / d;
    }
    case OpIntDiv:
    case OpMod: {
        // Operands that are not integers lose their fraction before the division, so 7.9 div 2 is
        // 7 div 2 = 3. A divisor such as 0.5 becomes 0 and raises the division error.
        const qint64 x = isIntegral(a) ? a.toLongLong() : checkedInt(valueToNumber(a));
        const qint64 y = isIntegral(b) ? b.toLongLong() : checkedInt(valueToNumber(b));
        if (y == 0)
            throw ReportError(QStringLiteral("Divisão por zero"));
        // Handled apart because the smallest 64-bit integer divided by -1 does not fit, and both /
        // and % are undefined for that pair. The comma expression only gives the raising branch
        // the type the conditional needs.
        if (y == -1)
            return op == OpIntDiv
                ? (x == std::numeric_limits<qint64>::min() ? (integerOverflow(), QVariant()) : QVariant(-x))
                : QVariant(qint64(0));
        // C++ division cuts toward zero and the remainder takes the sign of the left side: -7 div
        // 2 is -3 and -7 mod 2 is -1.
        return op == OpIntDiv ? QVariant(x / y) : QVariant(x % y);
    }
    default:
        return {};
    }
}

// A missing argument reads as an empty text here and as 0 in argNum, so optional arguments need no
// check of their own. Those a function cannot do without are demanded through need.
QString argText(const std::vector<QVariant>& a, size_t i)
{
    return i < a.size() ? valueToText(a[i]) : QString();
}
double argNum(const std::vector<QVariant>& a, size_t i)
{
    return i < a.size() ? valueToNumber(a[i]) : 0.0;
}

// Whatever is not a letter starts a new word, digits and apostrophes included: "MARIA o'neil"
// becomes "Maria O'Neil".
QString nameCase(const QString& s)
{
    QString out = s.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isLetter()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

// Runs a built-in function, matching its name without regard to letter case. Except for IIF, the
// arguments are evaluated left to right before the name is looked up, so errors in them come
// first, even for an unknown function. Extra arguments are ignored.
QVariant callFunction(const QString& name, const ExprNode& node, EvalContext& ctx)
{
    const QString f = name.toLower();
    // Lazy: IIF evaluates only the branch taken.
    if (f == QLatin1String("iif")) {
        if (node.args.size() != 3)
            throw ReportError(QStringLiteral("IIF precisa de três argumentos"));
        return toBool(evaluate(*node.args[0], ctx)) ? evaluate(*node.args[1], ctx) : evaluate(*node.args[2], ctx);
    }
    std::vector<QVariant> a;
    a.reserve(node.args.size());
    for (const auto& arg : node.args)
        a.push_back(evaluate(*arg, ctx));
    // Checks only the minimum count and must run before a[0], a[1] and so on are used directly.
    auto need = [&](size_t n) {
        if (a.size() < n)
            throw ReportError(QStringLiteral("%1 precisa de %2 argumento(s)").arg(name).arg(n));
    };

    if (f == QLatin1String("__array"))
        return QVariantList(a.begin(), a.end());
    if (f == QLatin1String("formatfloat") || f == QLatin1String("formatcurr")) {
        need(2);
        if (Decimal::isDecimal(a[1]))
            return formatDecimal(argText(a, 0), a[1].value<Decimal>()); // BCD values keep their digits
        return formatFloat(argText(a, 0), argNum(a, 1));
    }
    if (f == QLatin1String("formatdatetime")) {
        need(2);
        if (isNull(a[1]))
            return QString();
        return formatDateTime(argText(a, 0), valueToDateTime(a[1]));
    }
    if (f == QLatin1String("format")) {
        need(1);
        QVariantList list;
        if (a.size() > 1) {
            // Accepts both ways of writing the values: Format('%d %d', [x, y]) and Format('%d %d',
            // x, y).
            if (a[1].typeId() == QMetaType::QVariantList)
                list = a[1].toList();
            else
                list = QVariantList(a.begin() + 1, a.end());
        }
        return formatText(argText(a, 0), list);
    }
    if (f == QLatin1String("formatmasktext")) {
        need(2);
        return qv::data::FormatMaskText(argText(a, 0), argText(a, 1));
    }
    if (f == QLatin1String("copy")) {
        need(2);
        const QString s = argText(a, 0);
        // Positions count from 1, and a start below that is moved to 1. Copy('report', 3, 2) takes
        // two characters from index 2 and gives "po". Without a count, the rest of the text is
        // taken.
        const int from = std::max(1, int(argNum(a, 1)));
        const int count = a.size() > 2 ? int(argNum(a, 2)) : int(s.size());
        return count <= 0 ? QString() : s.mid(from - 1, count);
    }
    if (f == QLatin1String("uppercase") || f == QLatin1String("ansiuppercase")) {
        need(1);
        return argText(a, 0).toUpper();
    }
    if (f == QLatin1String("lowercase") || f == QLatin1String("ansilowercase")) {
        need(1);
        return argText(a, 0).toLower();
    }
    if (f == QLatin1String("namecase")) {
        need(1);
        return nameCase(argText(a, 0));
    }
    if (f == QLatin1String("trim")) {
        need(1);
        return argText(a, 0).trimmed();
    }
    if (f == QLatin1String("trimleft")) {
        need(1);
        QString s = argText(a, 0);
        int i = 0;
        while (i < s.size() && s[i].isSpace())
            ++i;
        return s.mid(i);
    }
    if (f == QLatin1String("trimright")) {
        need(1);
        QString s = argText(a, 0);
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    }
    if (f == QLatin1String("length")) {
        need(1);
        return qint64(argText(a, 0).size());
    }
    if (f == QLatin1String("pos")) {
        need(2);
        // The position counts from 1. indexOf answers -1 when nothing is found, so the sum gives 0
        // for "not there".
        return qint64(argText(a, 1).indexOf(argText(a, 0)) + 1);
    }
    if (f == QLatin1String("stringreplace")) {
        need(3);
        QString s = argText(a, 0);
        const QString from = argText(a, 1), to = argText(a, 2);
        // An empty search text would match between the characters and insert the replacement at
        // each of those places.
        if (from.isEmpty())
            return s;
        return s.replace(from, to);
    }
    if (f == QLatin1String("quotedstr")) {
        need(1);
        return quotedString(argText(a, 0));
    }
    if (f == QLatin1String("chr")) {
        need(1);
        return QString(QChar(int(argNum(a, 0))));
    }
    if (f == QLatin1String("ord")) {
        need(1);
        const QString s = argText(a, 0);
        return qint64(s.isEmpty() ? 0 : s[0].unicode());
    }
    if (f == QLatin1String("inttostr")) {
        need(1);
        // Rounds to the nearest integer, halves away from zero, whereas StrToInt below cuts the
        // fraction off.
        return QString::number(qint64(std::llround(argNum(a, 0))));
    }
    if (f == QLatin1String("floattostr") || f == QLatin1String("currtostr")) {
        need(1);
        // A BCD value goes to text as it is; passing it through a double could change its digits.
        return valueToText(Decimal::isDecimal(a[0]) ? a[0] : QVariant(argNum(a, 0)));
    }
    if (f == QLatin1String("vartostr")) {
        need(1);
        return valueToText(a[0]);
    }
    if (f == QLatin1String("strtoint") || f == QLatin1String("strtofloat") || f == QLatin1String("strtocurr")) {
        need(1);
        const double d = valueToNumber(argText(a, 0));
        return f == QLatin1String("strtoint") ? QVariant(qint64(d)) : QVariant(d);
    }
    if (f == QLatin1String("strtointdef")) {
        need(2);
        // The fallback is used when the text cannot be read as a number, which valueToNumber
        // reports by raising.
        try {
            return qint64(valueToNumber(argText(a, 0)));
        } catch (const ReportError&) {
            return qint64(argNum(a, 1));
        }
    }
    if (f == QLatin1String("validint") || f == QLatin1String("validfloat")) {
        need(1);
        try {
            valueToNumber(argText(a, 0));
            // Reading the number without an error is not enough: blank text is not valid either.
            return !argText(a, 0).trimmed().isEmpty();
        } catch (const ReportError&) {
            return false;
        }
    }
    if (f == QLatin1String("validdate")) {
        need(1);
        try {
            return valueToDateTime(argText(a, 0)).isValid();
        } catch (const ReportError&) {
            return false;
        }
    }
    if (f == QLatin1String("datetostr")) {
        need(1);
        return isNull(a[0]) ? QString() : valueToDateTime(a[0]).date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    if (f == QLatin1String("timetostr")) {
        need(1);
        return isNull(a[0]) ? QString() : valueToDateTime(a[0]).time().toString(QStringLiteral("hh:mm:ss"));
    }
    if (f == QLatin1String("datetimetostr")) {
        need(1);
        return valueToText(valueToDateTime(a[0]));
    }
    if (f == QLatin1String("strtodate")) {
        need(1);
        return valueToDateTime(argText(a, 0)).date();
    }
    if (f == QLatin1String("strtodatetime")) {
        need(1);
        return valueToDateTime(argText(a, 0));
    }
    if (f == QLatin1String("strtotime")) {
        need(1);
        // Tries hours, minutes and seconds first, then hours and minutes. Text in neither form
        // gives an invalid QTime and raises no error.
        return QTime::fromString(argText(a, 0).trimmed(), QStringLiteral("h:mm:ss")).isValid()
            ? QTime::fromString(argText(a, 0).trimmed(), QStringLiteral("h:mm:ss"))
            : QTime::fromString(argText(a, 0).trimmed(), QStringLiteral("h:mm"));
    }
    if (f == QLatin1String("date"))
        return qv::sys::Clock::today();
    if (f == QLatin1String("time"))
        return qv::sys::Clock::now().time();
    if (f == QLatin1String("now"))
        return qv::sys::Clock::now();
    if (f == QLatin1String("encodedate")) {
        need(3);
        // Parts that form no real date, such as 31/02, give an invalid QDate and no error.
        return QDate(int(argNum(a, 0)), int(argNum(a, 1)), int(argNum(a, 2)));
    }
    if (f == QLatin1String("yearof")) {
        need(1);
        return qint64(valueToDateTime(a[0]).date().year());
    }
    if (f == QLatin1String("monthof")) {
        need(1);
        return qint64(valueToDateTime(a[0]).date().month());
    }
    if (f == QLatin1String("dayof")) {
        need(1);
        return qint64(valueToDateTime(a[0]).date().day());
    }
    if (f == QLatin1String("dayofweek")) {
        need(1);
        // Qt numbers the days from Monday = 1 to Sunday = 7. The formula moves the start to
        // Sunday: 7 % 7 + 1 = 1 for Sunday, 1 % 7 + 1 = 2 for Monday, 6 % 7 + 1 = 7 for Saturday.
        return qint64(valueToDateTime(a[0]).date().dayOfWeek() % 7 + 1);
    }
    if (f == QLatin1String("incday")) {
        need(1);
        return valueToDateTime(a[0]).addDays(a.size() > 1 ? qint64(argNum(a, 1)) : 1);
    }
    if (f == QLatin1String("incmonth")) {
        need(1);
        // When the target month is shorter, Qt moves to its last day: 31/01 plus one month is
        // 28/02 or 29/02.
        return valueToDateTime(a[0]).addMonths(a.size() > 1 ? int(argNum(a, 1)) : 1);
    }
    if (f == QLatin1String("daysbetween")) {
        need(2);
        // Counts full days of 24 hours in either direction: a difference of 2.75 or of -2.75 gives
        // 2.
        return qint64(
            std::fabs(std::trunc(valueToNumber(valueToDateTime(a[0])) - valueToNumber(valueToDateTime(a[1])))));
    }
    if (f == QLatin1String("round")) {
        need(1);
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(argNum(a, 0)));
    }
    if (f == QLatin1String("trunc")) {
        need(1);
        return qint64(std::trunc(argNum(a, 0)));
    }
    if (f == QLatin1String("int")) {
        need(1);
        return std::trunc(argNum(a, 0));
    }
    if (f == QLatin1String("frac")) {
        need(1);
        const double d = argNum(a, 0);
        // The fraction keeps the sign of the number: -1.25 gives -0.25.
        return d - std::trunc(d);
    }
    if (f == QLatin1String("abs")) {
        need(1);
        return isIntegral(a[0]) ? QVariant(std::llabs(a[0].toLongLong())) : QVariant(std::fabs(argNum(a, 0)));
    }
    if (f == QLatin1String("sqrt")) {
        need(1);
        return std::sqrt(argNum(a, 0));
    }
    if (f == QLatin1String("power")) {
        need(2);
        return std::pow(argNum(a, 0), argNum(a, 1));
    }
    if (f == QLatin1String("isnull") || f == QLatin1String("varisnull")) {
        need(1);
        return isNull(a[0]);
    }
    if (f == QLatin1String("strtobool")) {
        need(1);
        return toBool(a[0]);
    }
    if (f == QLatin1String("booltostr")) {
        need(1);
        return toBool(a[0]) ? QStringLiteral("True") : QStringLiteral("False");
    }
    throw ReportError(QStringLiteral("Função desconhecida: %1").arg(name));
}

} // namespace

// The entry point for a single expression. The tree owns its constants and names, so the text may
// go away afterwards, and it can be evaluated repeatedly because evaluate takes it as const.
std::unique_ptr<ExprNode> parseExpression(const QString& text)
{
    if (text.trimmed().isEmpty())
        throw ReportError(QStringLiteral("Expressão vazia"));
    Parser p(text);
    return p.parseAll();
}

// Equality by the rules of the = operator in expressions, so null equals 0 and equals an empty
// text, and an integer can equal a BCD value.
bool valuesEqual(const QVariant& a, const QVariant& b)
{
    return compareValues(a, b) == 0;
}

namespace {

// Every kind of node but a binary operator.
QVariant evaluateNode(const ExprNode& n, EvalContext& ctx)
{
    switch (n.kind) {
    case ExprNode::Kind::Const:
        return n.value;
    case ExprNode::Kind::Field:
        return ctx.field(n, false);
    case ExprNode::Kind::Var: {
        // Functions without arguments may be written without brackets.
        return ctx.variable(n.name);
    }
    case ExprNode::Kind::Aggregate:
        return ctx.aggregate(n);
    case ExprNode::Kind::Call:
        return callFunction(n.name, n, ctx);
    case ExprNode::Kind::Unary: {
        const QVariant v = evaluate(*n.args[0], ctx);
        switch (n.op) {
        case OpNot:
            // For an integer this flips the bits, matching the bitwise and/or/xor: not 0 is -1 and
            // not 1 is -2. Other types are read as conditions and give a Boolean.
            if (isIntegral(v))
                return ~v.toLongLong();
            return !toBool(v);
        case OpNeg:
            if (isNull(v))
                return {};
            // Negated as a decimal, so a BCD value keeps its exact digits and does not pass
            // through a double.
            if (Decimal::isDecimal(v))
                return (-v.value<Decimal>()).toVariant();
            // The smallest 64-bit integer has no positive counterpart, so negating it would
            // overflow.
            if (isIntegral(v) && v.toLongLong() == std::numeric_limits<qint64>::min())
                integerOverflow();
            return isIntegral(v) ? QVariant(-v.toLongLong()) : QVariant(-valueToNumber(v));
        default:
            return v;
        }
    }
    case ExprNode::Kind::Binary:
        // evaluate takes binary nodes apart itself and hands over only what lies at the bottom of
        // the chain, so this branch is not reached from there.
        break;
    }
    return {};
}

// A binary operator whose left operand is a.
QVariant applyBinary(const ExprNode& n, const QVariant& a, EvalContext& ctx)
{
    if (n.op == OpAnd || n.op == OpOr) {
        // With an integer on the left, the right side must be evaluated before it is known whether
        // the operation is bitwise: 6 and 3 is 2, while 6 and true is the Boolean true. An integer
        // 0 on the left therefore does not skip the right side.
        if (isIntegral(a)) {
            const QVariant b = evaluate(*n.args[1], ctx);
            if (isIntegral(b))
                return n.op == OpAnd ? (a.toLongLong() & b.toLongLong()) : (a.toLongLong() | b.toLongLong());
            return n.op == OpAnd ? (toBool(a) && toBool(b)) : (toBool(a) || toBool(b));
        }
        // Short-circuit for Booleans.
        const bool x = toBool(a);
        if (n.op == OpAnd && !x)
            return false;
        if (n.op == OpOr && x)
            return true;
        return toBool(evaluate(*n.args[1], ctx));
    }
    const QVariant b = evaluate(*n.args[1], ctx);
    switch (n.op) {
    case OpXor:
        // Both sides are needed for an exclusive or, so it has no short-circuit and stands after
        // the evaluation of b.
        if (isIntegral(a) && isIntegral(b))
            return a.toLongLong() ^ b.toLongLong();
        return toBool(a) != toBool(b);
    case OpEq:
        return compareValues(a, b) == 0;
    case OpNe:
        return compareValues(a, b) != 0;
    case OpLt:
        return compareValues(a, b) < 0;
    case OpGt:
        return compareValues(a, b) > 0;
    case OpLe:
        return compareValues(a, b) <= 0;
    case OpGe:
        return compareValues(a, b) >= 0;
    default:
        return arith(n.op, a, b);
    }
}

} // namespace

// Computes the value of a tree. Right operands, function arguments and operands of prefix
// operators come back through here, so each of them counts against the depth limit, while a long
// chain on the left counts once.
QVariant evaluate(const ExprNode& n, EvalContext& ctx)
{
    // One counter per thread, shared by the nested calls on it. An expression that reads a
    // variable whose evaluation comes back here keeps counting on, so variables that refer to each
    // other end in an error before the stack is used up.
    thread_local int depth = 0;
    struct Depth {
        Depth()
        {
            // The check stands before the increment because a constructor that throws gets no
            // destructor call; counting first would leave the counter one too high for the rest of
            // the thread's life.
            if (depth >= kMaxEvalDepth)
                throw ReportError(QStringLiteral(
                    "Expressão do relatório aninhada demais (variáveis e funções umas dentro das outras)"));
            ++depth;
        }
        ~Depth() { --depth; }
    } guard;
    if (n.kind != ExprNode::Kind::Binary)
        return evaluateNode(n, ctx);
    // Operators of one precedence chain to the left (a + b + c is (a + b) + c),
    // so a long sum is a tall tree: walk down its left side in a loop and apply
    // the operators on the way back, innermost first.
    QVarLengthArray<const ExprNode*, 16> chain;
    const ExprNode* p = &n;
    while (p->kind == ExprNode::Kind::Binary) {
        chain.append(p);
        p = p->args[0].get();
    }
    // For a + b * c - d the chain holds the minus and then the plus, and p ends at a. Going
    // backwards, the plus is applied first, with b * c evaluated as its right side, and the minus
    // then takes that sum and d.
    QVariant acc = evaluateNode(*p, ctx);
    for (qsizetype i = chain.size() - 1; i >= 0; --i)
        acc = applyBinary(*chain[i], acc, ctx);
    return acc;
}

ExprNode::~ExprNode()
{
    // Children are taken apart here in a loop rather than by their own
    // destructors, which would recurse once per level of a tall tree.
    std::vector<std::unique_ptr<ExprNode>> pending = std::move(args);
    // Each node gives its children to the list before it is destroyed, so its own destructor finds
    // no arguments and goes no deeper.
    while (!pending.empty()) {
        std::unique_ptr<ExprNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& a : node->args)
            pending.push_back(std::move(a));
        node->args.clear();
    }
}

// Adds pointers to the aggregate nodes to out without clearing it. The tree keeps ownership, so
// the pointers hold only while it lives. The arguments of an aggregate are searched as well, so
// nested ones are listed after the one around them.
void collectAggregates(ExprNode& node, std::vector<ExprNode*>& out)
{
    // In the order a recursive walk would give: the node, then its arguments left to right.
    std::vector<ExprNode*> stack{&node};
    while (!stack.empty()) {
        ExprNode* n = stack.back();
        stack.pop_back();
        if (n->kind == ExprNode::Kind::Aggregate)
            out.push_back(n);
        // Pushed from right to left, so that the leftmost argument is on top of the stack and
        // comes out next.
        for (auto it = n->args.rbegin(); it != n->args.rend(); ++it)
            stack.push_back(it->get());
    }
}

// The inverse of what the parser reads: it's becomes 'it''s', which parses back to the same text.
QString quotedString(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

namespace {

// Finds only variable nodes, ignoring letter case. The same word inside a text constant or as the
// name of a field does not count.
bool usesName(const ExprNode& root, const char* name)
{
    std::vector<const ExprNode*> stack{&root};
    while (!stack.empty()) {
        const ExprNode* n = stack.back();
        stack.pop_back();
        if (n->kind == ExprNode::Kind::Var && n->name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
        for (const auto& a : n->args)
            stack.push_back(a.get());
    }
    return false;
}

} // namespace

// Splits a text such as "Page [Page#] of [TotalPages#]" into alternating literal and expression
// segments, in order. Empty delimiters fall back to square brackets. A malformed expression raises
// ReportError from parseExpression, so no half-built template is returned.
TextTemplate TextTemplate::parse(const QString& text, const QString& open, const QString& close)
{
    TextTemplate t;
    const QString o = open.isEmpty() ? QStringLiteral("[") : open;
    const QString c = close.isEmpty() ? QStringLiteral("]") : close;
    QString literal;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        if (QStringView(text).mid(i, o.size()) != o) {
            literal += text[i++];
            continue;
        }
        // Find the matching close delimiter: nested opens count, quotes are skipped.
        int depth = 1;
        // Starts behind the opening delimiter and stops on the closing one that brings the depth
        // to 0. Counting is needed for expressions with brackets of their own, as in [Format('%d',
        // [x])], where the first ']' closes only the inner list.
        int j = i + int(o.size());
        QChar quote;
        while (j < n) {
            const QChar ch = text[j];
            // Delimiters inside quotes are part of the expression's text, so [Copy(']', 1)] ends
            // at the last bracket. A quote that is never closed runs to the end, and the rest of
            // the template is then kept as plain text.
            if (!quote.isNull()) {
                if (ch == quote)
                    quote = QChar();
                ++j;
                continue;
            }
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                quote = ch;
                ++j;
                continue;
            }
            // The closing delimiter is tested before the opening one, so when both are the same
            // string the second occurrence closes the expression and does not nest.
            if (QStringView(text).mid(j, c.size()) == c) {
                if (--depth == 0)
                    break;
                j += int(c.size());
                continue;
            }
            if (QStringView(text).mid(j, o.size()) == o) {
                ++depth;
                j += int(o.size());
                continue;
            }
            ++j;
        }
        if (j >= n) {
            // No closing delimiter: the rest is text.
            literal += text.mid(i);
            break;
        }
        // In "A [x] B" i is 2 and j is 4, so one character from index 3 is taken, and reading
        // resumes at 5, behind the bracket.
        const QString inner = text.mid(i + o.size(), j - i - o.size());
        // Brackets with nothing but blanks between them are no expression; they are kept as they
        // stand, delimiters included.
        if (inner.trimmed().isEmpty()) {
            literal += text.mid(i, j + c.size() - i);
            i = j + int(c.size());
            continue;
        }
        // Literal text gathered so far must go in before the expression to keep the order of the
        // output. Empty literals are not stored, so two expressions side by side give two
        // neighbouring segments.
        if (!literal.isEmpty()) {
            Segment s;
            s.literal = literal;
            t.segments.push_back(std::move(s));
            literal.clear();
        }
        Segment s;
        s.source = inner;
        s.expr = parseExpression(inner);
        // The names are looked up in the parsed tree, so they are found at whatever depth, with or
        // without the '#'. Once set, a flag stays set for the whole template.
        if (usesName(*s.expr, "TotalPages#") || usesName(*s.expr, "TotalPages"))
            t.usesTotalPages = true;
        if (usesName(*s.expr, "Page#") || usesName(*s.expr, "Page"))
            t.usesPage = true;
        t.segments.push_back(std::move(s));
        t.hasExpressions = true;
        i = j + int(c.size());
    }
    // What follows the last expression, or the whole text when it holds none. An empty text gives
    // a template without segments.
    if (!literal.isEmpty()) {
        Segment s;
        s.literal = literal;
        t.segments.push_back(std::move(s));
    }
    return t;
}

} // namespace qv::report
