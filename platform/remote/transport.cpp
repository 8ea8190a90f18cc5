#include "platform/remote/transport.h"

#include "platform/remote/errors.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qv::remote {

QByteArray basicAuthorization(const QString& user, const QString& password)
{
    if (user.isEmpty())
        return QByteArray();
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

QByteArray streamedHead(QJsonObject document, const std::vector<OutgoingStream>& streams)
{
    QJsonArray sizes;
    for (const OutgoingStream& s : streams)
        sizes.append(double(s.size));
    document.insert(QStringLiteral("_streams"), sizes);
    const QByteArray doc = QJsonDocument(document).toJson(QJsonDocument::Compact);
    QByteArray head(4, '\0');
    const quint32 n = quint32(doc.size());
    head[0] = char(n >> 24);
    head[1] = char(n >> 16);
    head[2] = char(n >> 8);
    head[3] = char(n);
    return head + doc;
}

QJsonArray inlineStreams(const QJsonArray& parameters, const std::vector<OutgoingStream>& streams)
{
    QJsonArray out;
    for (const QJsonValue& v : parameters) {
        const QJsonObject o = v.toObject();
        if (v.isObject() && o.size() == 1 && o.contains(QLatin1String("_stream"))) {
            const int k = o.value(QLatin1String("_stream")).toInt(-1);
            if (k < 0 || size_t(k) >= streams.size() || !streams[size_t(k)].device)
                throw qv::data::EDatabaseError(QStringLiteral("Parâmetro de fluxo inválido."));
            const QByteArray bytes = streams[size_t(k)].device->read(streams[size_t(k)].size);
            QJsonArray a;
            for (const char b : bytes)
                a.append(int(quint8(b)));
            out.append(a);
        } else {
            out.append(v);
        }
    }
    return out;
}

QJsonArray ITransport::callStreaming(const QString& serverClass, const QString& method, const QJsonArray& parameters,
                                     const std::vector<OutgoingStream>& streams, const TransferProgress&)
{
    return call(serverClass, method, inlineStreams(parameters, streams));
}

namespace {

QString excerpt(const QByteArray& body)
{
    QString s = QString::fromUtf8(body.left(200)).simplified();
    if (body.size() > 200)
        s += QStringLiteral("...");
    return s;
}

} // namespace

QJsonArray decodeAnswer(const QByteArray& body, int httpStatus, const QString& statusLine,
                        const QString& what, bool* sessionExpired)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    return decodeAnswer(doc, pe, body, httpStatus, statusLine, what, sessionExpired);
}

QJsonArray decodeAnswer(const QJsonDocument& doc, const QJsonParseError& pe, const QByteArray& body, int httpStatus,
                        const QString& statusLine, const QString& what, bool* sessionExpired)
{
    if (sessionExpired)
        *sessionExpired = false;
    const bool isJsonObject = pe.error == QJsonParseError::NoError && doc.isObject();

    if (httpStatus != 200) {
        QString text;
        bool expired = false;
        if (isJsonObject) {
            const QJsonObject o = doc.object();
            text = o.value(QStringLiteral("error")).toString();
            expired = o.value(QStringLiteral("SessionExpired")).toBool();
        }
        // A DataSnap-style status line "500 Session Expired" says the same.
        if (statusLine.contains(QLatin1String("Session Expired"), Qt::CaseInsensitive))
            expired = true;
        if (expired) {
            if (sessionExpired)
                *sessionExpired = true;
            throw EServerError(QString::fromLatin1(kSessionExpired), httpStatus);
        }
        if (text.isEmpty()) {
            text = statusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(httpStatus) : statusLine;
            if (!isJsonObject && !body.trimmed().isEmpty())
                text += QStringLiteral(": ") + excerpt(body);
        }
        throw EServerError(text, httpStatus);
    }
    if (!isJsonObject) {
        const QString why = pe.error != QJsonParseError::NoError
            ? QStringLiteral("%1 na posição %2").arg(pe.errorString()).arg(pe.offset)
            : QStringLiteral("não é um objeto JSON");
        throw EInvalidAnswer(QStringLiteral("Resposta inválida do servidor de aplicação (%1): %2")
                                 .arg(what, why));
    }
    const QJsonObject o = doc.object();
    if (o.contains(QStringLiteral("error")) && !o.contains(QStringLiteral("result")))
        throw EServerError(o.value(QStringLiteral("error")).toString(), httpStatus);
    const QJsonValue r = o.value(QStringLiteral("result"));
    if (!r.isArray())
        throw EInvalidAnswer(QStringLiteral("Resposta inválida do servidor de aplicação (%1): sem \"result\"")
                                 .arg(what));
    return r.toArray();
}

} // namespace qv::remote
