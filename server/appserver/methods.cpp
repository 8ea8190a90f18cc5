/*
 * Converts and checks the arguments of one call, builds its answer, and keeps the registry that
 * finds a method by name. Signatures and implementations are registered separately and meet under
 * the same case-insensitive key, so either may come first. In a call the typed readers turn JSON
 * into C++ values, most of them throwing MethodError for a wrong form; setVar writes into the same
 * array the readers use, and answer() collects from it at the end.
 */
#include "server/appserver/methods.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

#include "server/appserver/values.h"

namespace qv::appserver {

// The server and the signature are held as references, so both must outlive the call.
MethodCall::MethodCall(
    AppServer& s, Session* sess, const MethodSignature& sig, const QJsonArray& args, const QStringList& streamFiles)
    : server(s), session(sess), signature(sig), args_(args), streamFiles_(streamFiles)
{
    // Missing arguments become null: with four parameters and two values sent, the array is [a, b,
    // null, null]. The readers can then index any declared parameter.
    while (args_.size() < sig.params.size())
        args_.append(QJsonValue(QJsonValue::Null));
}

QJsonValue MethodCall::arg(int i) const
{
    return args_.at(i);
}

StreamArg MethodCall::argStream(int i) const
{
    StreamArg out;
    const QJsonValue v = arg(i);
    if (v.isObject()) {
        // An object without a whole number in _stream gives -1 and is refused. With two files
        // received, {"_stream": 1} takes the second and {"_stream": 2} raises.
        const int k = v.toObject().value(QLatin1String("_stream")).toInt(-1);
        if (k < 0 || k >= streamFiles_.size())
            throw MethodError(QStringLiteral("Parâmetro %1: fluxo %2 não recebido.").arg(i).arg(k));
        out.file = streamFiles_.at(k);
        out.fileSize = QFileInfo(out.file).size();
        return out;
    }
    if (v.isNull() || v.isUndefined())
        return out; // no stream
    // Bytes travel as an array of numbers 0..255 and nothing else: any other form
    // would store something other than what was sent.
    if (!v.isArray())
        throw MethodError(QStringLiteral("Parâmetro %1: um fluxo de bytes deve ser uma lista de números de 0 a 255.")
                              .arg(paramName(i)));
    const QJsonArray a = v.toArray();
    out.bytes.reserve(qsizetype(a.size()));
    for (qsizetype k = 0; k < a.size(); ++k) {
        const QJsonValue b = a.at(k);
        // Anything but a number turns into -1. The checks then let 0 and 255 through and refuse
        // 256 and 1.5.
        const double d = b.toDouble(-1);
        if (!b.isDouble() || d < 0 || d > 255 || d != std::floor(d))
            throw MethodError(QStringLiteral("Parâmetro %1: byte %2 inválido (%3); use números de 0 a 255.")
                                  .arg(paramName(i))
                                  .arg(k)
                                  .arg(b.isDouble() ? QString::number(d) : QStringLiteral("não numérico")));
        // The step through quint8 matters for 128 to 255: where char is signed, converting such a
        // double to it directly is undefined.
        out.bytes.append(char(quint8(d)));
    }
    return out;
}

QString MethodCall::paramName(int i) const
{
    // The number stands in for the name when i lies beyond the declared parameters.
    return i < signature.params.size() ? signature.params[i].name : QString::number(i);
}

// The value as an integer of the given range; null or an empty text is 0.
qint64 MethodCall::integerArg(int i, qint64 lowest, qint64 highest) const
{
    const QJsonValue v = args_.at(i);
    qint64 n = 0;
    bool ok = true;
    if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty()))
        return 0;
    if (v.isString()) {
        n = v.toString().trimmed().toLongLong(&ok);
    } else if (v.isDouble()) {
        const double d = v.toDouble();
        // The range is tested before the cast, because converting a double that does not fit is
        // undefined. For argInt, 3000000000 exceeds 2147483647, so ok is false and the call raises
        // below.
        ok = std::isfinite(d) && d == std::floor(d) && d >= double(lowest) && d <= double(highest);
        n = ok ? qint64(d) : 0;
    } else if (v.isBool()) {
        n = v.toBool() ? 1 : 0;
    } else {
        ok = false;
    }
    if (!ok || n < lowest || n > highest)
        throw MethodError(
            QStringLiteral("Parâmetro %1: Valor inválido para inteiro: %2")
                .arg(paramName(i), v.isString() ? v.toString().left(40) : QString::number(v.toDouble(), 'g', 17)));
    return n;
}

int MethodCall::argInt(int i) const
{
    // The cast loses nothing, since integerArg has already held the value to the limits of int.
    return int(integerArg(i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString MethodCall::argText(int i) const
{
    const QJsonValue v = args_.at(i);
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, a list or an object gives an empty text here, not an error.
    return v.toString();
}

double MethodCall::argDouble(int i) const
{
    const QJsonValue v = args_.at(i);
    if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty()))
        return 0;
    // A JSON boolean is refused here, although integerArg takes it as 0 or 1.
    bool ok = v.isDouble();
    double d = v.toDouble();
    // A decimal comma is accepted: "12,5" is 12.5. Thousands separators are not: "1.234,5" becomes
    // "1.234.5" and raises.
    if (v.isString())
        d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw MethodError(QStringLiteral("Parâmetro %1: Valor inválido para número: %2")
                              .arg(paramName(i), v.isString() ? v.toString().left(40) : QStringLiteral("?")));
    return d;
}

bool MethodCall::argBool(int i) const
{
    // Only a JSON true or the text true in any case counts; the number 1 and the text "1" are
    // false.
    const QJsonValue v = args_.at(i);
    if (v.isString())
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QDateTime MethodCall::argDateTime(int i) const
{
    const QJsonValue v = args_.at(i);
    if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty()))
        return QDateTime();
    // An empty text from normalizeDateTime means it was not a date. A value that is not text takes
    // the same path to the error.
    const QString n = v.isString() ? normalizeDateTime(v.toString()) : QString();
    if (n.isEmpty())
        throw MethodError(
            QStringLiteral("Parâmetro %1: Valor inválido para data: %2")
                .arg(paramName(i), v.isString() ? v.toString().left(40) : QStringLiteral("não é um texto")));
    return QDateTime::fromString(n, Qt::ISODateWithMs);
}

void MethodCall::setVar(int i, const QJsonValue& v)
{
    // Replaces the argument itself, so a later read of parameter i sees the new value.
    args_[i] = v;
}

void MethodCall::setResult(const QJsonValue& v)
{
    result_ = v;
}

// For parameters (a, var b, var c) and a result the array is [b, c, result]. A var parameter the
// method did not set goes back as it was sent, or as null if it was missing.
QJsonArray MethodCall::answer() const
{
    QJsonArray out;
    for (int i = 0; i < signature.params.size(); ++i)
        if (signature.params[i].isVar)
            out.append(args_.at(i));
    // An undefined result is sent as null, so the length of the answer depends on the signature
    // alone.
    if (signature.result != ArgType::None)
        out.append(result_.isUndefined() ? QJsonValue(QJsonValue::Null) : result_);
    return out;
}

void MethodRegistry::declare(const MethodSignature& sig)
{
    sigs_.insert(key(sig.serverClass, sig.name), sig);
}

void MethodRegistry::implement(const QString& serverClass, const QString& name, MethodImpl impl, DbAccess access)
{
    // Registering the same method again replaces the earlier entry, its group and its access
    // included; that is why the other branch removes the key from readOnly_.
    const QString k = key(serverClass, name);
    impls_.insert(k, std::move(impl));
    // The key is in upper case, so the name as written is kept for implementedButUndeclared().
    implNames_.insert(k, serverClass + QLatin1Char('.') + name);
    groups_.insert(k, group_);
    if (access == DbAccess::ReadsOnly)
        readOnly_.insert(k);
    else
        readOnly_.remove(k);
}

void MethodRegistry::beginGroup(const QString& group)
{
    // Stays in force for each later implement() until the next beginGroup().
    group_ = group;
}

QString MethodRegistry::groupOf(const QString& c, const QString& n) const
{
    return groups_.value(key(c, n));
}

void MethodRegistry::markUnavailable(const QString& c, const QString& n, const QString& subsystem)
{
    unavailable_.insert(key(c, n), subsystem);
}

QString MethodRegistry::unavailableSubsystem(const QString& c, const QString& n) const
{
    return unavailable_.value(key(c, n));
}

bool MethodRegistry::readsOnly(const QString& c, const QString& n) const
{
    return readOnly_.contains(key(c, n));
}

const MethodSignature* MethodRegistry::signature(const QString& c, const QString& n) const
{
    // The pointer leads into the hash, and a later declare() may invalidate it; finish registering
    // before holding one.
    const auto it = sigs_.constFind(key(c, n));
    return it == sigs_.constEnd() ? nullptr : &it.value();
}

const MethodImpl* MethodRegistry::implementation(const QString& c, const QString& n) const
{
    const auto it = impls_.constFind(key(c, n));
    return it == impls_.constEnd() ? nullptr : &it.value();
}

QStringList MethodRegistry::declared() const
{
    QStringList out;
    for (const MethodSignature& s : sigs_)
        out << s.serverClass + QLatin1Char('.') + s.name;
    // QHash iterates in no fixed order; sorting makes the list repeatable.
    out.sort();
    return out;
}

QStringList MethodRegistry::implementedButUndeclared() const
{
    QStringList out;
    for (auto it = implNames_.begin(); it != implNames_.end(); ++it)
        if (!sigs_.contains(it.key()))
            out << it.value();
    out.sort();
    return out;
}

QString dateTimeText(const QDateTime& dt)
{
    // Milliseconds take three digits, so 5 ms is written .005. No time zone is written, and an
    // invalid date gives an empty text.
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace qv::appserver
