/*
 * Builds field definitions, converts loose values to the type a field stores, and implements the
 * field object through which a dataset's cells are read, written and shown. A write passes from a
 * typed setter to SetValue, which converts with convertForField, stores the result, lets a handler
 * refuse it and then raises the change events. A read goes through Value, which picks the source
 * by the field's kind; the typed getters and text functions then convert what it returns. The
 * field keeps only its definition and position: rows, slots and calculated values belong to the
 * dataset's implementation object, so results follow the dataset's state and current row.
 */
#include "platform/data/dataset_p.h"
#include "platform/data/formatting.h"
#include "platform/data/xmlpacket.h"

#include <algorithm>
#include <cmath>

namespace qv::data {

using namespace detail;

TFieldDef fieldDef(const QString& name, FieldType type, int size)
{
    TFieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    // A BCD field defined this way gets 18 digits with 4 of them decimals, leaving 14 before the
    // decimal point; bcdDef is the way to choose other limits.
    if (type == FieldType::BCD) {
        d.precision = 18;
        d.scale = 4;
    }
    return d;
}

TFieldDef bcdDef(const QString& name, int precision, int scale)
{
    TFieldDef d;
    d.name = name;
    d.type = FieldType::BCD;
    d.precision = precision;
    d.scale = scale;
    return d;
}

TFieldDef nestedDef(const QString& name, QVector<TFieldDef> childDefs)
{
    TFieldDef d;
    d.name = name;
    d.type = FieldType::DataSet;
    // The list is taken by value and moved in, so a caller that passes a temporary pays for no
    // copy.
    d.childDefs = std::move(childDefs);
    return d;
}

void TFieldDefs::Add(const TFieldDef& def)
{
    items_.append(def);
}
void TFieldDefs::Clear()
{
    items_.clear();
}
int TFieldDefs::Count() const
{
    return int(items_.size());
}
// The index must lie between 0 and Count() - 1; QVector checks it only by assertion in debug
// builds.
const TFieldDef& TFieldDefs::operator[](int i) const
{
    return items_[i];
}
// The reference lasts only until the list next changes, because Add may move the items to new
// storage.
TFieldDef& TFieldDefs::operator[](int i)
{
    return items_[i];
}
// Ignores case and searches from the start. Add does not reject duplicate names, so the lowest
// index wins; -1 means not found.
int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
const QVector<TFieldDef>& TFieldDefs::items() const
{
    return items_;
}

// ---------------------------------------------------------------------------

namespace detail {

// Cuts text to the field's size and pads FixedChar with spaces on the right. With size 5,
// "ABCDEFG" becomes "ABCDE" for both text types, while "AB" gains three spaces only as FixedChar.
// A size of 0 means no limit, and other types pass unchanged.
QString fitText(const TFieldDef& def, const QString& s)
{
    if (def.type == FieldType::String && def.size > 0 && s.size() > def.size)
        return s.left(def.size);
    if (def.type == FieldType::FixedChar && def.size > 0) {
        if (s.size() > def.size)
            return s.left(def.size);
        if (s.size() < def.size)
            return s + QString(def.size - s.size(), QLatin1Char(' '));
    }
    return s;
}

namespace {
// Being marked noreturn, it can end a switch branch in the converters below without a dummy return
// value.
[[noreturn]] void badValue(const QString& text, const QString& field)
{
    throw EDatabaseError(QStringLiteral("'%1' não é um valor válido para o campo '%2'").arg(text, field));
}

qint64 toInteger(const QVariant& v, const QString& field)
{
    switch (v.typeId()) {
    case QMetaType::QString: {
        qint64 x;
        const QString s = v.toString();
        if (TryStrToInt(s, x))
            return x;
        double d;
        // Text in floating notation is accepted only when its value is whole, so a typed fraction
        // is refused rather than rounded.
        if (TryStrToFloat(s, d) && std::floor(d) == d)
            return qint64(d);
        badValue(s, field);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Numbers, unlike text, are rounded, with halves going away from zero: 2.5 gives 3 and
        // -2.5 gives -3.
        return qint64(std::llround(v.toDouble()));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default: {
        bool ok = false;
        const qint64 x = v.toLongLong(&ok);
        if (!ok)
            badValue(v.toString(), field);
        return x;
    }
    }
}

double toDouble(const QVariant& v, const QString& field)
{
    switch (v.typeId()) {
    case QMetaType::QString: {
        double d;
        if (!TryStrToFloat(v.toString(), d))
            badValue(v.toString(), field);
        return d;
    }
    // Dates become their serial number; one without a time counts as midnight.
    case QMetaType::QDateTime:
        return DateTimeToDouble(v.toDateTime());
    case QMetaType::QDate:
        return DateTimeToDouble(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            badValue(v.toString(), field);
        return d;
    }
    }
}

QDateTime toDateTime(const QVariant& v, const QString& field)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone needs some day to sit on. 30 December 1899 is used here, for parsed time
        // text below and in DisplayText, and the places must agree.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: {
        QDateTime dt;
        // Full date and time text is tried first; text that holds only a time gets its chance
        // afterwards.
        if (TryStrToDateTime(v.toString(), dt))
            return dt;
        QTime t;
        if (TryStrToTime(v.toString(), t))
            return QDateTime(QDate(1899, 12, 30), t);
        badValue(v.toString(), field);
    }
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
        return DoubleToDateTime(v.toDouble());
    default:
        badValue(v.toString(), field);
    }
}

// Rounds a value to the field's scale and refuses it if its digits exceed the precision. Errors
// carry the field name and both limits, which the decimal type's own overflow error cannot know.
Decimal toFieldDecimal(const TFieldDef& def, const QVariant& v, const QString& field)
{
    // An unset precision means the most digits Decimal can hold, and a larger one is cut to that.
    // The scale is then kept between 0 and the precision.
    const int precision = def.precision > 0 ? std::min(def.precision, Decimal::kMaxDigits) : Decimal::kMaxDigits;
    const int scale = std::clamp(def.scale, 0, precision);
    const auto tooBig = [&](const QString& text) {
        return EDecimalOverflow(QStringLiteral("O valor %1 excede a capacidade do campo '%2' (%3 dígitos, %4 decimais)")
                                    .arg(text, field)
                                    .arg(precision)
                                    .arg(scale));
    };
    Decimal x;
    bool ok = false;
    try {
        ok = Decimal::fromVariant(v, x);
    } catch (const EDecimalOverflow&) {
        throw tooBig(v.toString());
    }
    // Dates that have no direct decimal form are stored as their serial number; other values that
    // fail to convert are rejected.
    if (!ok) {
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return Decimal::fromDouble(toDouble(v, field)).rescaled(scale);
        badValue(v.toString(), field);
    }
    Decimal r;
    try {
        r = x.rescaled(scale, RoundingMode::HalfAwayFromZero);
    } catch (const EDecimalOverflow&) {
        throw tooBig(x.toText());
    }
    // The digits are counted after rounding, because rounding can add one: with precision 5 and
    // scale 2, 999.995 becomes 1000.00, which needs six.
    if (r.digits() > precision)
        throw tooBig(x.toText());
    return r;
}

// Matches Portuguese and English words, ignoring case and outer spaces. Unknown text returns false
// and leaves out untouched, so the caller can tell it from a recognised false value.
bool textToBool(const QString& s, bool& out)
{
    const QString u = s.trimmed().toUpper();
    if (u == QLatin1String("S") || u == QLatin1String("T") || u == QLatin1String("1") || u == QLatin1String("Y")
        || u == QLatin1String("TRUE") || u == QLatin1String("SIM") || u == QLatin1String("VERDADEIRO")) {
        out = true;
        return true;
    }
    if (u == QLatin1String("N") || u == QLatin1String("F") || u == QLatin1String("0") || u == QLatin1String("FALSE")
        || u == QLatin1String("NÃO") || u == QLatin1String("NAO") || u == QLatin1String("FALSO")) {
        out = false;
        return true;
    }
    return false;
}
} // namespace

// Gives a value the form its field type stores, or throws EDatabaseError naming the field. Null
// stays null for every type. SetValue uses it with the field's own definition; getters such as
// AsInteger pass a temporary definition to borrow its rules for another type.
QVariant convertForField(const TFieldDef& def, const QVariant& v, const QString& name)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::Integer: {
        const qint64 x = toInteger(v, name);
        // The range is checked while the value is still 64 bits wide; narrowing first would turn
        // 3000000000 into -1294967296 unnoticed.
        if (x < INT32_MIN || x > INT32_MAX)
            throw EDatabaseError(QStringLiteral("O valor %1 está fora do intervalo do campo '%2'").arg(x).arg(name));
        return QVariant(int(x));
    }
    case FieldType::SmallInt: {
        const qint64 x = toInteger(v, name);
        if (x < -32768 || x > 32767)
            throw EDatabaseError(QStringLiteral("O valor %1 está fora do intervalo do campo '%2'").arg(x).arg(name));
        // A SmallInt travels as an int in the QVariant, so the range check above is what keeps it
        // within 16 bits.
        return QVariant(int(x));
    }
    case FieldType::Float:
        return QVariant(toDouble(v, name));
    case FieldType::BCD:
        return QVariant(toFieldDecimal(def, v, name).toVariant());
    case FieldType::Boolean: {
        // Text needs the word lists, since QVariant's own conversion takes any text but an empty
        // one, "0" or "false" as true, and "N" would become true.
        if (v.typeId() == QMetaType::QString) {
            bool b;
            if (!textToBool(v.toString(), b))
                badValue(v.toString(), name);
            return QVariant(b);
        }
        return QVariant(v.toBool());
    }
    case FieldType::String:
    case FieldType::FixedChar: {
        QString s;
        // Numbers and dates use the same formatting functions as AsString, so a value copied into
        // a text field reads as it did in its source.
        if (v.typeId() == QMetaType::Double)
            s = FloatToStr(v.toDouble());
        else if (v.typeId() == QMetaType::QDate)
            s = DateToStr(v.toDate());
        else if (v.typeId() == QMetaType::QDateTime)
            s = DateTimeToStr(v.toDateTime());
        else
            s = v.toString();
        return QVariant(fitText(def, s));
    }
    case FieldType::Memo:
        // Memo and Blob convert to each other as UTF-8, here and in the Blob case below.
        if (v.typeId() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(v.toByteArray()));
        return QVariant(v.toString());
    case FieldType::Blob:
        if (v.typeId() == QMetaType::QString)
            return QVariant(v.toString().toUtf8());
        return QVariant(v.toByteArray());
    case FieldType::Date:
        // Only the date part is kept, so a time in the source is dropped; the Time case drops the
        // date in the same way.
        return QVariant(toDateTime(v, name).date());
    case FieldType::Time:
        return QVariant(toDateTime(v, name).time());
    case FieldType::DateTime:
        return QVariant(toDateTime(v, name));
    default:
        return v;
    }
}

} // namespace detail

// ---------------------------------------------------------------------------

TField::TField(TClientDataSet* ds, int index) : d(std::make_unique<Impl>())
{
    // Value and SetValue also depend on def, col and calc in Impl, which this constructor does not
    // set.
    d->ds = ds;
    d->index = index;
}

TField::~TField() = default;

TClientDataSet* TField::DataSet() const
{
    return d->ds;
}
const QString& TField::FieldName() const
{
    return d->def.name;
}
int TField::Index() const
{
    return d->index;
}
FieldType TField::DataType() const
{
    return d->def.type;
}
FieldKind TField::Kind() const
{
    return d->def.kind;
}
int TField::Size() const
{
    return d->def.size;
}
int TField::Precision() const
{
    return d->def.precision;
}
int TField::Scale() const
{
    return d->def.scale;
}

// Evaluates the whole value, so on a lookup or calculated field this test can run the lookup or
// the calculation.
bool TField::IsNull() const
{
    return Value().isNull();
}
void TField::Clear()
{
    // Goes through SetValue, so clearing meets the same editing checks, validation and events as
    // storing a value.
    SetValue(QVariant());
}

QVariant TField::Value() const
{
    auto* di = d->ds->impl();
    if (d->def.kind == FieldKind::Aggregate) {
        // An aggregate field finds its aggregate by name, ignoring case, and the first match
        // supplies the value. Without a match the field reads as null.
        for (auto& a : di->aggregates)
            if (a->AggregateName.compare(d->def.name, Qt::CaseInsensitive) == 0)
                return di->aggregateValue(a.get());
        return QVariant();
    }
    if (d->def.kind == FieldKind::Lookup) {
        if (!d->def.lookupDataSet || !di->active)
            return QVariant();
        // Key values are read through the fields' own Value, in the order keyFields lists them.
        // "EMP; COD" holding 1 and 20 gives the list (1, 20); spaces around the names are trimmed.
        // One null key makes the result null without a search.
        const QStringList keys = d->def.keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVariantList vals;
        for (const QString& k : keys) {
            const QVariant kv = d->ds->FieldByName(k.trimmed())->Value();
            if (kv.isNull())
                return QVariant();
            vals << kv;
        }
        if (!d->def.lookupDataSet->Active())
            return QVariant();
        // A single key is passed bare and several as a list, each in the place its name has in
        // lookupKeyFields.
        return d->def.lookupDataSet->Lookup(
            d->def.lookupKeyFields, vals.size() == 1 ? vals[0] : QVariant(vals), d->def.lookupResultField);
    }
    if (d->col >= 0) {
        // An internalCalc field is kept in the row; the calculation fills it
        // the first time the row is read after it changed.
        if (d->def.kind == FieldKind::InternalCalc && di->active && d->ds->OnCalcFields)
            di->ensureCalc();
        // The slot is asked for at every read because the field knows only its column. kNone means
        // there is no row and must be caught before it is used as an index.
        const uint32_t s = di->readSlot();
        if (s == kNone)
            return QVariant();
        return cellValue(di->readTable()->cols[size_t(d->col)], s);
    }
    if (d->calc >= 0) {
        if (!di->active)
            return QVariant();
        // The calculated values are shared by the dataset's fields and may be out of date after a
        // change, so they are brought up to date before one is read.
        di->ensureCalc();
        return di->calcValues[size_t(d->calc)];
    }
    return QVariant();
}

// Order matters here: refuse fields that cannot be written, check the editing state, convert,
// store, validate, and only then mark the record modified and raise events. An exception up to and
// including validation leaves the old value in place.
void TField::SetValue(const QVariant& v)
{
    auto* di = d->ds->impl();
    const FieldKind kind = d->def.kind;
    if (kind == FieldKind::Aggregate || kind == FieldKind::Lookup || d->def.type == FieldType::DataSet)
        throw EDatabaseError(QStringLiteral("O campo '%1' não pode ser modificado").arg(d->def.name));
    // While fields are being calculated, only calculated kinds may be written. This path returns
    // early, so a calculation neither marks the record modified nor calls OnValidate or OnChange,
    // and it can fill a field marked read-only.
    if (di->state == DataSetState::CalcFields) {
        if (kind != FieldKind::Calculated && kind != FieldKind::InternalCalc)
            throw EDatabaseError(
                QStringLiteral("O campo '%1' não pode ser modificado no cálculo de campos").arg(d->def.name));
        const QVariant cv = convertForField(d->def, v, d->def.name);
        if (d->calc >= 0)
            di->calcValues[size_t(d->calc)] = cv;
        else if (d->col >= 0)
            setCell(di->readTable()->cols[size_t(d->col)], di->readSlot(), cv);
        return;
    }
    di->checkEditing(this);
    if (d->readOnly)
        throw EDatabaseError(QStringLiteral("O campo '%1' não pode ser modificado").arg(d->def.name));
    // Converted before anything is stored, so a value the field cannot hold throws with the cell
    // untouched.
    const QVariant cv = convertForField(d->def, v, d->def.name);
    if (d->col >= 0) {
        Table* t = di->readTable();
        Column& c = t->cols[size_t(d->col)];
        const uint32_t s = di->readSlot();
        // The raw cell and its null flag are kept so that they can be put back without conversion.
        // Blob bytes live in a separate array and need their own copy.
        const quint64 oldCell = c.v[s];
        const bool oldNull = c.isNull(s);
        const QByteArray oldBlob = c.type == FieldType::Blob ? c.blobs[s] : QByteArray();
        setCell(c, s, cv);
        // The new value is already in the cell, so the handler sees it through Value. If it
        // throws, the old content is restored and the exception goes on, skipping the modified
        // flag and the events.
        if (OnValidate) {
            try {
                OnValidate(this);
            } catch (...) {
                c.v[s] = oldCell;
                c.setNull(s, oldNull);
                if (c.type == FieldType::Blob)
                    c.blobs[s] = oldBlob;
                throw;
            }
        }
    } else if (d->calc >= 0) {
        // Any pending calculation runs before the store; left for later, it would run at the next
        // read and could overwrite the value set here.
        di->ensureCalc();
        const QVariant old = di->calcValues[size_t(d->calc)];
        di->calcValues[size_t(d->calc)] = cv;
        if (OnValidate) {
            try {
                OnValidate(this);
            } catch (...) {
                di->calcValues[size_t(d->calc)] = old;
                throw;
            }
        }
    }
    di->modified = true;
    // Other fields may be computed from this one, so the calculated values are discarded. A write
    // to a calculated field must not do that, as it would lose the value just stored.
    if (kind != FieldKind::Calculated)
        di->invalidateCalc();
    // The dataset hears of the change before OnChange runs. An exception from either comes too
    // late to undo the write.
    di->dataEvent(this);
    if (OnChange)
        OnChange(this);
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QString();
    switch (d->def.type) {
    case FieldType::Float:
        return FloatToStr(v.toDouble());
    case FieldType::BCD: {
        Decimal x;
        return Decimal::fromVariant(v, x) ? x.toText(true, false) : v.toString();
    }
    case FieldType::Boolean:
        // textToBool recognises both words, so this text can be stored back into a Boolean field.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return DateToStr(v.toDate());
    case FieldType::Time:
        return TimeToStr(v.toTime());
    case FieldType::DateTime:
        return DateTimeToStr(v.toDateTime());
    case FieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    // An aggregate has no fixed value type, so the type of the result itself decides the format.
    case FieldType::Aggregate:
        if (v.typeId() == QMetaType::Double)
            return FloatToStr(v.toDouble());
        if (v.typeId() == QMetaType::QDateTime)
            return DateTimeToStr(v.toDateTime());
        if (Decimal::isDecimal(v))
            return v.value<Decimal>().toText(true, false);
        return v.toString();
    default:
        return v.toString();
    }
}

void TField::SetAsString(const QString& v)
{
    const FieldType t = d->def.type;
    const bool text
        = t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo || t == FieldType::Blob;
    // Blank text in a field that is not textual means no value and becomes null. Passed on, it
    // would throw for a Boolean field, for example, since textToBool does not know it. Textual
    // fields keep blank text as it is.
    if (!text && v.trimmed().isEmpty()) {
        SetValue(QVariant());
        return;
    }
    SetValue(QVariant(v));
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // Borrowing the Integer rules gives rounding, a range check and an error that names this
    // field: 2.5 reads as 3, and 3000000000 throws.
    return int(detail::convertForField(fieldDef(d->def.name, FieldType::Integer), v, d->def.name).toInt());
}
void TField::SetAsInteger(int v)
{
    SetValue(QVariant(v));
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // convertForField is not used here because its Integer case stops at 32 bits. Text must be a
    // plain integer, with no fallback to floating notation.
    if (v.typeId() == QMetaType::QString) {
        qint64 x;
        if (!TryStrToInt(v.toString(), x))
            throw EDatabaseError(
                QStringLiteral("'%1' não é um valor válido para o campo '%2'").arg(v.toString(), d->def.name));
        return x;
    }
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}
void TField::SetAsLargeInt(qint64 v)
{
    SetValue(QVariant(v));
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // With the Float rules, a date reads as its serial number and text that is not a number
    // throws. Null has already returned 0.
    return detail::convertForField(fieldDef(d->def.name, FieldType::Float), v, d->def.name).toDouble();
}
void TField::SetAsFloat(double v)
{
    SetValue(QVariant(v));
}
Decimal decimalOfField(const TFieldDef& def, const QVariant& v)
{
    // Null counts as zero, and for a BCD field that zero carries the field's scale.
    if (v.isNull())
        return Decimal(0, def.type == FieldType::BCD ? def.scale : 0);
    if (def.type == FieldType::Float)
        return Decimal::fromDouble(v.toDouble());
    Decimal x;
    if (!Decimal::fromVariant(v, x))
        throw EDatabaseError(
            QStringLiteral("'%1' não é um valor válido para o campo '%2'").arg(v.toString(), def.name));
    return x;
}

Decimal TField::AsDecimal() const
{
    return decimalOfField(d->def, Value());
}
void TField::SetAsDecimal(const Decimal& v)
{
    SetValue(v.toVariant());
}
Decimal TField::AsCurrency() const
{
    // Currency has four decimals, with halves rounded away from zero: 1.23455 gives 1.2346.
    return AsDecimal().rescaled(4, RoundingMode::HalfAwayFromZero);
}
void TField::SetAsCurrency(const Decimal& v)
{
    // Rounds to four decimals first; a BCD field then rounds again to its own scale inside
    // SetValue.
    SetValue(v.rescaled(4, RoundingMode::HalfAwayFromZero).toVariant());
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    // Text is true only when it matches a word in this list; other text reads as false and raises
    // no error.
    if (v.typeId() == QMetaType::QString) {
        const QString u = v.toString().trimmed().toUpper();
        return u == QLatin1String("S") || u == QLatin1String("T") || u == QLatin1String("1") || u == QLatin1String("Y")
            || u == QLatin1String("TRUE") || u == QLatin1String("SIM");
    }
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() != 0;
    return v.toBool();
}
void TField::SetAsBoolean(bool v)
{
    const FieldType t = d->def.type;
    // fitText may cut the word to the field's size. A one-character field then holds "T" or "F",
    // which AsBoolean still reads correctly.
    if (t == FieldType::String || t == FieldType::FixedChar)
        SetValue(QVariant(v ? QStringLiteral("True") : QStringLiteral("False")));
    else
        SetValue(QVariant(v));
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QDateTime();
    // A Time field comes back on 30 December 1899, which is also the date AsDate gives for it.
    // Null gives an invalid QDateTime.
    return detail::convertForField(fieldDef(d->def.name, FieldType::DateTime), v, d->def.name).toDateTime();
}
void TField::SetAsDateTime(const QDateTime& v)
{
    // An invalid date is stored as null, mirroring AsDateTime, which returns an invalid one for
    // null.
    SetValue(v.isValid() ? QVariant(v) : QVariant());
}
QDate TField::AsDate() const
{
    return AsDateTime().date();
}
QTime TField::AsTime() const
{
    return AsDateTime().time();
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}
void TField::SetAsBytes(const QByteArray& v)
{
    // Fields other than Blob hold text, so the bytes are decoded as UTF-8. Bytes that are not
    // valid UTF-8 will not come back unchanged from AsBytes.
    if (d->def.type == FieldType::Blob)
        SetValue(QVariant(v));
    else
        SetValue(QVariant(QString::fromUtf8(v)));
}

QString TField::DisplayText() const
{
    QString text;
    // The handler replaces all formatting below. It starts from an empty text and runs before the
    // null test, so it can show something for a null too. The true argument asks for display text;
    // Text passes false.
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    const QVariant v = Value();
    if (v.isNull())
        return QString();
    if (!d->def.displayFormat.isEmpty()) {
        switch (d->def.type) {
        case FieldType::BCD: {
            Decimal x;
            if (Decimal::fromVariant(v, x))
                return FormatDecimal(d->def.displayFormat, x);
            return FormatFloat(d->def.displayFormat, v.toDouble());
        }
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::Float:
            return FormatFloat(d->def.displayFormat, v.toDouble());
        case FieldType::Date:
            return FormatDateTime(d->def.displayFormat, v.toDate());
        case FieldType::DateTime:
            return FormatDateTime(d->def.displayFormat, v.toDateTime());
        case FieldType::Time:
            // The formatter takes a date with a time, so the time is set on the same day that
            // toDateTime uses.
            return FormatDateTime(d->def.displayFormat, QDateTime(QDate(1899, 12, 30), v.toTime()));
        case FieldType::Aggregate:
            if (v.typeId() == QMetaType::QDateTime)
                return FormatDateTime(d->def.displayFormat, v.toDateTime());
            if (Decimal::isDecimal(v))
                return FormatDecimal(d->def.displayFormat, v.value<Decimal>());
            return FormatFloat(d->def.displayFormat, v.toDouble());
        case FieldType::Boolean: {
            // The format holds the words for true and false, in that order: "Sim;Não" shows "Não"
            // for false. With "Sim" alone, false shows as empty text, because value() tolerates a
            // missing part.
            const QStringList p = d->def.displayFormat.split(QLatin1Char(';'));
            return v.toBool() ? p.value(0) : p.value(1);
        }
        default:
            break;
        }
    }
    // A text with a display format is a number kept as its digits (a CPF, a
    // CNPJ) shown through that mask; a document field of fourteen places that
    // holds the eleven digits of a CPF shows it as a CPF. A text of another
    // length, or with other characters, is shown as stored.
    if ((d->def.type == FieldType::String || d->def.type == FieldType::FixedChar) && !d->def.displayFormat.isEmpty()) {
        const QString s = v.toString().trimmed();
        const QString mascara = MascaraDocumento(d->def.displayFormat, s);
        if (!mascara.isEmpty())
            return FormatMaskText(mascara, s).trimmed();
        // No document mask suited the text. It is shown as stored unless an edit mask exists,
        // which then gets its turn below.
        if (d->def.editMask.isEmpty())
            return AsString();
    }
    // A text kept without its mask's literals (the digits of a CPF, a CEP) is
    // shown through the mask, as its edit box shows it.
    if ((d->def.type == FieldType::String || d->def.type == FieldType::FixedChar) && !d->def.editMask.isEmpty()
        && d->def.editMask.section(QLatin1Char(';'), 1, 1).trimmed() == QLatin1String("0")) {
        const QString s = v.toString();
        // Only text made wholly of letters and digits is masked. With "00000-000;0;_", "01310100"
        // shows as "01310-100", while text already stored with its hyphen is left alone, so no
        // literal appears twice.
        bool dataOnly = !s.isEmpty();
        for (const QChar c : s)
            dataOnly = dataOnly && c.isLetterOrNumber();
        if (dataOnly) {
            QString out = FormatMaskText(d->def.editMask, s);
            // Removes the blanks that the mask leaves at the end when the text is shorter than the
            // mask.
            while (out.endsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char('_')))
                out.chop(1);
            return out;
        }
    }
    return AsString();
}

QString TField::Text() const
{
    QString text;
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    // Without a handler, the text for editing ignores the display format and masks that
    // DisplayText applies.
    return AsString();
}

TClientDataSet* TField::NestedDataSet() const
{
    if (d->def.type != FieldType::DataSet)
        return nullptr;
    // The nested dataset is created at the first request. Nothing here assigns d->nested, so the
    // code counts on SetDataSetField to record the new dataset there; ownsNested notes that this
    // field created it.
    if (!d->nested) {
        auto* ds = new TClientDataSet(d->ds);
        ds->SetDataSetField(const_cast<TField*>(this));
        d->ownsNested = true;
    }
    return d->nested;
}

// Attribute changes also go to the dataset's definition, so that they outlast a reopen.
static TFieldDef* ownDef(TClientDataSet* ds, int index, const QString& name)
{
    auto* di = ds->impl();
    // The position alone is not enough, as fields and definitions need not line up, so the name
    // must match too. On null, the setters below change only the field's own copy.
    if (index < di->defs.Count() && di->defs[index].name.compare(name, Qt::CaseInsensitive) == 0)
        return &di->defs[index];
    return nullptr;
}

QString TField::DisplayLabel() const
{
    return d->def.displayLabel.isEmpty() ? d->def.name : d->def.displayLabel;
}
void TField::SetDisplayLabel(const QString& v)
{
    d->def.displayLabel = v;
    if (TFieldDef* x = ownDef(d->ds, d->index, d->def.name))
        x->displayLabel = v;
    d->ds->impl()->layoutEvent();
}
QString TField::DisplayFormat() const
{
    return d->def.displayFormat;
}
void TField::SetDisplayFormat(const QString& v)
{
    d->def.displayFormat = v;
    if (TFieldDef* x = ownDef(d->ds, d->index, d->def.name))
        x->displayFormat = v;
}
QString TField::EditMask() const
{
    return d->def.editMask;
}
void TField::SetEditMask(const QString& v)
{
    d->def.editMask = v;
    if (TFieldDef* x = ownDef(d->ds, d->index, d->def.name))
        x->editMask = v;
}
bool TField::ReadOnly() const
{
    return d->readOnly;
}
void TField::SetReadOnly(bool v)
{
    // Kept only in the field object, not in the definition, unlike the required flag set below.
    // Visible and the display width are kept the same way.
    d->readOnly = v;
}
bool TField::Required() const
{
    return d->def.required;
}
void TField::SetRequired(bool v)
{
    d->def.required = v;
    if (TFieldDef* x = ownDef(d->ds, d->index, d->def.name))
        x->required = v;
}
bool TField::Visible() const
{
    return d->visible;
}
void TField::SetVisible(bool v)
{
    d->visible = v;
    if (d->ds)
        d->ds->impl()->layoutEvent();
}
int TField::DisplayWidth() const
{
    // An explicit width wins; setting 0 or less returns to the default for the type.
    if (d->displayWidth > 0)
        return d->displayWidth;
    switch (d->def.type) {
    case FieldType::String:
    case FieldType::FixedChar:
        // Wide enough for both data and heading: size 2 with the label "Estado" gives 6.
        return std::max<int>(d->def.size, int(DisplayLabel().size()));
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 18;
    case FieldType::Time:
        return 8;
    case FieldType::Boolean:
        return 5;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Integer:
        return 10;
    default:
        return 15;
    }
}
void TField::SetDisplayWidth(int v)
{
    d->displayWidth = v;
}
ProviderFlags TField::GetProviderFlags() const
{
    return d->def.providerFlags;
}
void TField::SetProviderFlags(ProviderFlags f)
{
    d->def.providerFlags = f;
    auto* di = d->ds->impl();
    // The flags are held in the field, the dataset's definitions and the open table's definitions,
    // and all three must agree. The first list is indexed by field position and the second by
    // column, so each needs its own bound check.
    if (d->def.kind == FieldKind::Data && d->index < di->defs.Count())
        di->defs[d->index].providerFlags = f;
    if (d->col >= 0 && di->table && d->col < di->table->defs.size())
        di->table->defs[d->col].providerFlags = f;
}

QVariant TField::OldValue() const
{
    auto* di = d->ds->impl();
    // A field without a stored column has no earlier version, so its present value is returned.
    if (d->col < 0)
        return Value();
    const uint32_t row = di->currentRow();
    if (row == kNone || !di->table)
        return QVariant();
    const uint8_t st = di->table->status[row];
    if (st == rsInserted)
        return QVariant();
    // original maps a changed row to the slot that holds its values from before the change. If row
    // 7 maps to 12, slot 12 is read; a row with no entry is unchanged and is read directly.
    auto it = di->table->original.constFind(row);
    const uint32_t s = it != di->table->original.constEnd() ? it.value() : row;
    // A record being inserted has no earlier value, whatever row is current.
    if (di->state == DataSetState::Insert)
        return QVariant();
    return cellValue(di->table->cols[size_t(d->col)], s);
}

QVariant TField::NewValue() const
{
    return Value();
}

} // namespace qv::data
