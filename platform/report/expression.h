#pragma once
// Report expressions: what goes between the brackets of a memo's text, a group
// condition, a variable's value, a barcode's or picture's expression.
//
//   literals      12  1,5 is not a number (use 1.5)  'text' ('' is a quote)  True False Null
//   fields        dsEmpresa."EMPRAZAOSOCIAL"   <dsEmpresa."EMPRAZAOSOCIAL">
//   variables     Usuario   <Nome com espaço>   Date Time Now Page Page# TotalPages#
//                 Line Line# CopyName#
//   operators     not, * / div mod, + -, = <> < > <= >=, and, or xor (that order,
//                 tightest first; + joins texts)
//   functions     IIF SUM COUNT AVG MIN MAX and the text, number and date
//                 functions of docs/reports.md
//
// An expression is parsed once into a tree and evaluated per row against an
// EvalContext.
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace qv::report {

class IReportDataSet;

struct ExprNode {
    ExprNode() = default;
    ~ExprNode(); // iterative: a tree may be thousands of levels tall
    ExprNode(const ExprNode&) = delete;
    ExprNode& operator=(const ExprNode&) = delete;

    enum class Kind { Const, Field, Var, Unary, Binary, Call, Aggregate };
    Kind kind = Kind::Const;
    QVariant value; // Const
    QString name; // Var / Call: the name; Field: the dataset
    QString field; // Field: the field
    int op = 0; // Unary / Binary operator
    std::vector<std::unique_ptr<ExprNode>> args;

    // Aggregate: SUM(expr[, band[, flags]]), COUNT(band[, flags]) ...
    int aggregate = 0; // AggregateKind
    QString band; // band whose rows are counted ("" the nearest)
    int flags = 0; // 2: running total (not reset when printed)

    // Field lookup cache (filled by the evaluator).
    mutable IReportDataSet* cacheDs = nullptr;
    mutable int cacheIndex = -1;
    mutable const void* cacheOwner = nullptr;
};

enum AggregateKind { AggSum = 1, AggCount, AggAvg, AggMin, AggMax };

class EvalContext {
public:
    virtual ~EvalContext() = default;
    // The current value of a field (display: the dataset's display text).
    virtual QVariant field(const ExprNode& node, bool display) = 0;
    // A report variable or a system variable (Page#, Date, ...); throws when unknown.
    virtual QVariant variable(const QString& name) = 0;
    // The value of an aggregate node at this point of the preparation.
    virtual QVariant aggregate(const ExprNode& node) = 0;
};

// Parses an expression; throws ReportError naming the expression and where it failed.
std::unique_ptr<ExprNode> parseExpression(const QString& text);

// Evaluates a parsed expression; throws ReportError on a type error or an
// unknown function.
QVariant evaluate(const ExprNode& node, EvalContext& ctx);

// Visits every aggregate node of a tree.
void collectAggregates(ExprNode& node, std::vector<ExprNode*>& out);

// Compares two values as the '=' operator does.
bool valuesEqual(const QVariant& a, const QVariant& b);

// Quotes a text as a string literal: D'Ávila -> 'D''Ávila'. Report variables
// take expressions, so a text value is set as Report::quoted(text).
QString quotedString(const QString& text);

// A memo's text: literal runs and bracketed expressions.
struct TextTemplate {
    struct Segment {
        QString literal; // when expr is null
        std::unique_ptr<ExprNode> expr;
        QString source; // the expression's text
    };
    std::vector<Segment> segments;
    bool hasExpressions = false;
    bool usesTotalPages = false;
    bool usesPage = false;

    // Splits text at the delimiters (default "[" and "]"; nested brackets and
    // brackets inside quotes belong to the expression). Throws ReportError.
    static TextTemplate parse(
        const QString& text, const QString& open = QStringLiteral("["), const QString& close = QStringLiteral("]"));
};

} // namespace qv::report
