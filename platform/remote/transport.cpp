#include "platform/remote/transport.h"

#include "platform/remote/errors.h"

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
