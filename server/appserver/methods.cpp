#include "server/appserver/methods.h"

#include <QFileInfo>

#include "server/appserver/values.h"

namespace qv::appserver {

MethodCall::MethodCall(
    AppServer& s, Session* sess, const MethodSignature& sig, const QJsonArray& args, const QStringList& streamFiles)
    : server(s), session(sess), signature(sig), args_(args), streamFiles_(streamFiles)
{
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
        const int k = v.toObject().value(QLatin1String("_stream")).toInt(-1);
        if (k < 0 || k >= streamFiles_.size())
            throw MethodError(QStringLiteral("Parâmetro %1: fluxo %2 não recebido.").arg(i).arg(k));
        out.file = streamFiles_.at(k);
        out.fileSize = QFileInfo(out.file).size();
        return out;
    }
    const QJsonArray a = v.toArray(); // null (no stream) reads as empty
    out.bytes.reserve(qsizetype(a.size()));
    for (const QJsonValue& b : a)
        out.bytes.append(char(quint8(b.toInt())));
    return out;
}

int MethodCall::argInt(int i) const
{
    const QJsonValue v = args_.at(i);
    if (v.isString())
        return v.toString().trimmed().toInt();
    return v.toInt();
}

QString MethodCall::argText(int i) const
{
    const QJsonValue v = args_.at(i);
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

double MethodCall::argDouble(int i) const
{
    const QJsonValue v = args_.at(i);
    if (v.isString())
        return v.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return v.toDouble();
}

bool MethodCall::argBool(int i) const
{
    const QJsonValue v = args_.at(i);
    if (v.isString())
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QDateTime MethodCall::argDateTime(int i) const
{
    const QString n = normalizeDateTime(args_.at(i).toString());
    return n.isEmpty() ? QDateTime() : QDateTime::fromString(n, Qt::ISODateWithMs);
}

void MethodCall::setVar(int i, const QJsonValue& v)
{
    args_[i] = v;
}

void MethodCall::setResult(const QJsonValue& v)
{
    result_ = v;
}

QJsonArray MethodCall::answer() const
{
    QJsonArray out;
    for (int i = 0; i < signature.params.size(); ++i)
        if (signature.params[i].isVar)
            out.append(args_.at(i));
    if (signature.result != ArgType::None)
        out.append(result_.isUndefined() ? QJsonValue(QJsonValue::Null) : result_);
    return out;
}

void MethodRegistry::declare(const MethodSignature& sig)
{
    sigs_.insert(key(sig.serverClass, sig.name), sig);
}

void MethodRegistry::implement(const QString& serverClass, const QString& name, MethodImpl impl)
{
    impls_.insert(key(serverClass, name), std::move(impl));
    implNames_.insert(key(serverClass, name), serverClass + QLatin1Char('.') + name);
}

const MethodSignature* MethodRegistry::signature(const QString& c, const QString& n) const
{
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
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace qv::appserver
