// Report expressions: a memo's text split into expressions, each evaluated
// against fixed fields and variables.
#include "fuzz/support.h"
#include "platform/report/error.h"
#include "platform/report/expression.h"

#include <QDate>

using namespace qv::report;

namespace {

// Supplies constants for the lookups an expression makes while the entry point below walks the
// segments of the parsed template. Segments without an expression are skipped, and the values
// obtained are discarded.
class Context final : public EvalContext {
public:
    QVariant field(const ExprNode& node, bool) override
    {
        if (node.field.compare(QLatin1String("NOME"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Ana Sá");
        if (node.field.compare(QLatin1String("DATA"), Qt::CaseInsensitive) == 0)
            return QDate(2024, 2, 29);
        // A field name other than the two above still gets a number, so an unknown field does not
        // raise an error here, unlike an unknown variable.
        return qint64(7);
    }
    QVariant variable(const QString& name) override
    {
        if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
            return qint64(1);
        throw ReportError(QStringLiteral("Variável desconhecida: %1").arg(name));
    }
    QVariant aggregate(const ExprNode&) override { return qint64(3); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Context ctx;
    try {
        const TextTemplate t = TextTemplate::parse(text);
        for (const auto& seg : t.segments)
            if (seg.expr) {
                // Caught per segment so that one failure does not end the loop: if the first of
                // three expressions uses an unknown variable, the other two are still evaluated.
                try {
                    evaluate(*seg.expr, ctx);
                } catch (const ReportError&) {
                }
            }
    } catch (const ReportError&) {
    }
    return 0;
}
