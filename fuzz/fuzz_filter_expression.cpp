// Filter expressions: compiled against a fixed set of fields and evaluated on
// one row of values.
#include "fuzz/support.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/data/expression.h"
#include "platform/sys/error.h"

#include <QDate>

using namespace qv::data;

// The input bytes become UTF-8 text, which is compiled once with its field names resolved against
// the fixed definitions; the result is then run over the same row both as a value and as a match.
// Text that raises a database or system error ends the run normally, so only a crash or another
// exception type stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QVector<TFieldDef> defs = {
        fieldDef(QStringLiteral("CODIGO"), FieldType::Integer),
        fieldDef(QStringLiteral("NOME"), FieldType::String, 60),
        fieldDef(QStringLiteral("VALOR"), FieldType::Float),
        bcdDef(QStringLiteral("PRECO"), 15, 2),
        fieldDef(QStringLiteral("ATIVO"), FieldType::Boolean),
        fieldDef(QStringLiteral("NASCIMENTO"), FieldType::Date),
        fieldDef(QStringLiteral("OBS"), FieldType::Memo),
    };
    // Values follow the order of defs, one per field, so a change there needs the same change
    // here; the last one, for OBS, is a null.
    static const QVariant row[] = {QVariant(qlonglong(42)), QVariant(QStringLiteral("Ana Sá")), QVariant(2.5),
        QVariant(QStringLiteral("1234.56")), QVariant(true), QVariant(QDate(1990, 5, 17)), QVariant()};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const Expression e = Expression::compile(text, fieldResolver(defs));
        VariantRowReader reader(row, int(std::size(row)));
        e.value(reader);
        e.matches(reader);
    } catch (const EDatabaseError&) {
    } catch (const qv::sys::Error&) {
    }
    return 0;
}
