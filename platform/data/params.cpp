/*
 * Holds the values of parameters as variants and converts them on reading, and looks parameters up
 * by name without regard to case. The readers go by the type the variant holds now, not by
 * DataType, and turn a null into an empty text, 0, false or an invalid date-time. The setters
 * replace Value and leave DataType as it was.
 */
#include "platform/data/dataset.h"
#include "platform/data/formatting.h"

#include <cmath>

namespace qv::data {

QString TParam::AsString() const
{
    if (Value.isNull())
        return QString();
    // Tested ahead of the switch, which lists only built-in type ids.
    if (Decimal::isDecimal(Value))
        return Value.value<Decimal>().toText(true, false);
    switch (Value.typeId()) {
    case QMetaType::Double:
        return FloatToStr(Value.toDouble());
    case QMetaType::QDate:
        return DateToStr(Value.toDate());
    case QMetaType::QDateTime:
        return DateTimeToStr(Value.toDateTime());
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return Value.toString();
    }
}

void TParam::SetAsString(const QString& v)
{
    Value = v;
}

int TParam::AsInteger() const
{
    if (Value.isNull())
        return 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (Value.typeId() == QMetaType::Double)
        return int(std::lround(Value.toDouble()));
    // The whole trimmed text must be an integer: " 12 " gives 12, while "12.5" or blanks raise an
    // error naming the parameter.
    if (Value.typeId() == QMetaType::QString) {
        bool ok = false;
        const int x = Value.toString().trimmed().toInt(&ok);
        if (!ok)
            throw EDatabaseError(
                QStringLiteral("'%1' não é um valor inteiro válido para o parâmetro '%2'").arg(Value.toString(), Name));
        return x;
    }
    return Value.toInt();
}

void TParam::SetAsInteger(int v)
{
    Value = v;
}

double TParam::AsFloat() const
{
    if (Value.isNull())
        return 0;
    if (Value.typeId() == QMetaType::QString)
        return StrToFloat(Value.toString());
    return Value.toDouble();
}

void TParam::SetAsFloat(double v)
{
    Value = v;
}

QDateTime TParam::AsDateTime() const
{
    if (Value.isNull())
        return QDateTime();
    if (Value.typeId() == QMetaType::QDate)
        return QDateTime(Value.toDate(), QTime(0, 0));
    if (Value.typeId() == QMetaType::QString) {
        QDateTime dt;
        if (TryStrToDateTime(Value.toString(), dt))
            return dt;
        // Text that cannot be read as a date gives an invalid date-time here, where AsInteger
        // raises.
        return QDateTime();
    }
    return Value.toDateTime();
}

void TParam::SetAsDateTime(const QDateTime& v)
{
    // An invalid date-time is stored as null, so the null tests of the readers catch it.
    Value = v.isValid() ? QVariant(v) : QVariant();
}

void TParam::SetAsDate(const QDate& v)
{
    // A DateTime parameter gets midnight of the day; another type keeps the plain date, which
    // AsString then writes without a time.
    if (!v.isValid())
        Value = QVariant();
    else if (DataType == FieldType::DateTime)
        Value = QDateTime(v, QTime(0, 0));
    else
        Value = v;
}

bool TParam::AsBoolean() const
{
    if (Value.isNull())
        return false;
    // Case and outer blanks are ignored, so " s " is true; other texts, such as "Sim", are false
    // without an error.
    if (Value.typeId() == QMetaType::QString) {
        const QString u = Value.toString().trimmed().toUpper();
        return u == QLatin1String("S") || u == QLatin1String("T") || u == QLatin1String("1")
            || u == QLatin1String("TRUE");
    }
    return Value.toBool();
}

void TParam::SetAsBoolean(bool v)
{
    Value = v;
}

// Names are not compared with those present: of two equal names, FindParam returns the one added
// first.
TParam& TParams::CreateParam(FieldType type, const QString& name)
{
    TParam p;
    p.Name = name;
    p.DataType = type;
    items_.push_back(p);
    return items_.back();
}

TParam* TParams::FindParam(const QString& name)
{
    for (auto& p : items_)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name)
{
    TParam* p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
    return *p;
}

int TParams::Count() const
{
    return int(items_.size());
}
// i must lie within 0..Count()-1.
TParam& TParams::operator[](int i)
{
    return items_[size_t(i)];
}
const TParam& TParams::operator[](int i) const
{
    return items_[size_t(i)];
}
void TParams::Clear()
{
    items_.clear();
}
// Names and types stay, so the same list can be filled again.
void TParams::ClearValues()
{
    for (auto& p : items_)
        p.Value = QVariant();
}

} // namespace qv::data
