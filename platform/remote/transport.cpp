/*
 * Holds the parts of a remote call that do not depend on the socket: building what goes out, and
 * turning the answer into a result or an exception. Outgoing streams travel either as raw bytes
 * after a length-prefixed head or as number arrays inside the parameters. An answer is parsed
 * whole by decodeAnswer, while decodeObjectAnswer first scans the text for offsets and cuts the
 * one result object out unparsed. Errors and answers that do not scan go on to decodeAnswer, so
 * server errors are worded and raised in one place. No state is kept between calls.
 */
#include "platform/remote/transport.h"

#include "platform/remote/errors.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstring>

namespace qv::remote {

// The pair is joined before encoding, as UTF-8: user "a" with password "b" gives "a:b" and so
// "Basic YTpi".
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
    // The document was taken by value, so the caller's copy does not gain this member; a
    // "_streams" already present is replaced.
    document.insert(QStringLiteral("_streams"), sizes);
    const QByteArray doc = QJsonDocument(document).toJson(QJsonDocument::Compact);
    QByteArray head(4, '\0');
    // Counts the document only, neither these four bytes nor the stream bytes that follow. A
    // document of 300 bytes gives 0, 0, 1, 44, since 300 = 1 * 256 + 44.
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
        // Only an object whose single member is "_stream" is a marker; {"_stream": 0, "x": 1} is
        // passed on as an ordinary parameter.
        if (v.isObject() && o.size() == 1 && o.contains(QLatin1String("_stream"))) {
            // A value that is not an integer becomes -1 and is refused below together with
            // out-of-range indexes: with two streams, 0 and 1 are accepted and 2 raises.
            const int k = o.value(QLatin1String("_stream")).toInt(-1);
            if (k < 0 || size_t(k) >= streams.size() || !streams[size_t(k)].device)
                throw qv::data::EDatabaseError(QStringLiteral("Parâmetro de fluxo inválido."));
            // Reading moves the device forward, so the same streams cannot be inlined twice
            // without putting their devices back.
            const QByteArray bytes = streams[size_t(k)].device->read(streams[size_t(k)].size);
            QJsonArray a;
            // char may be signed: without quint8 the byte 0xFF would be written as -1 instead of
            // 255.
            for (const char b : bytes)
                a.append(int(quint8(b)));
            out.append(a);
        } else {
            out.append(v);
        }
    }
    return out;
}

// The progress callback is not used in this default, so a transport that must report or cancel has
// to override it.
QJsonArray ITransport::callStreaming(const QString& serverClass, const QString& method, const QJsonArray& parameters,
    const std::vector<OutgoingStream>& streams, const TransferProgress&)
{
    return call(serverClass, method, inlineStreams(parameters, streams));
}

namespace {

// The limit counts bytes, not characters. simplified() folds line breaks and runs of spaces, which
// keeps an HTML error page on one line of the message.
QString excerpt(const QByteArray& body)
{
    QString s = QString::fromUtf8(body.left(200)).simplified();
    if (body.size() > 200)
        s += QStringLiteral("...");
    return s;
}

// Sizes the bracket stack in skipValue, which lives on the call stack. A value nested 512 deep
// still scans; the 513th open bracket makes the scan give up.
constexpr int kMaxScanDepth = 512;

bool space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(const char* p, qsizetype n, qsizetype i)
{
    while (i < n && space(p[i]))
        ++i;
    return i;
}

// Past the closing quote of the string that starts at i; -1 when unterminated.
// A quote ends the string unless an odd run of backslashes stands before it.
qsizetype skipString(const char* p, qsizetype n, qsizetype i)
{
    for (++i; i < n;) {
        const void* q = std::memchr(p + i, '"', size_t(n - i));
        if (!q)
            return -1;
        const qsizetype quote = static_cast<const char*>(q) - p;
        qsizetype run = quote;
        while (run > i && p[run - 1] == '\\')
            --run;
        if ((quote - run) % 2 == 0)
            return quote + 1;
        i = quote + 1;
    }
    return -1;
}

bool literal(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '+' || c == '.' || c == 'E';
}

// Past the value that starts at i (no space before it); -1 when the structure is
// broken or deeper than kMaxScanDepth. Containers are matched bracket for
// bracket; what lies between is not checked here.
qsizetype skipValue(const char* p, qsizetype n, qsizetype i)
{
    if (i >= n)
        return -1;
    if (p[i] == '"')
        return skipString(p, n, i);
    // A number, true, false or null is taken as a run of literal characters, without checking that
    // it spells a valid one. An empty run means that no value starts here.
    if (p[i] != '{' && p[i] != '[') {
        const qsizetype start = i;
        while (i < n && literal(p[i]))
            ++i;
        return i > start ? i : -1;
    }
    char open[kMaxScanDepth];
    int depth = 0;
    while (i < n) {
        const char c = p[i];
        // Strings are jumped over whole, so that brackets inside them do not reach the matching
        // below.
        if (c == '"') {
            i = skipString(p, n, i);
            if (i < 0)
                return -1;
            continue;
        }
        if (c == '{' || c == '[') {
            if (depth == kMaxScanDepth)
                return -1;
            open[depth++] = c;
        } else if (c == '}' || c == ']') {
            // The innermost open bracket must be of the same kind: [} fails here, as does a
            // closing bracket with none open.
            if (depth == 0 || open[depth - 1] != (c == '}' ? '{' : '['))
                return -1;
            if (--depth == 0)
                return i + 1;
        }
        ++i;
    }
    return -1;
}

} // namespace

// Members are appended as they are found, so after a false return the list may hold the first few
// and must not be used.
bool scanTopLevelMembers(const QByteArray& text, QVector<JsonMemberSpan>* members)
{
    const char* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = skipSpace(p, n, 0);
    if (i >= n || p[i] != '{')
        return false;
    i = skipSpace(p, n, i + 1);
    if (i < n && p[i] == '}') {
        ++i;
    } else {
        for (;;) {
            if (i >= n || p[i] != '"')
                return false;
            const qsizetype nameEnd = skipString(p, n, i);
            if (nameEnd < 0)
                return false;
            JsonMemberSpan m;
            // nameEnd is past the closing quote, hence the 2: for "ab" at 0 it is 4, and the name
            // is the 2 characters from 1.
            m.name = text.mid(i + 1, nameEnd - i - 2);
            // An escaped name could spell "result" in another way and be missed by a plain
            // comparison, so it is left to the real parser.
            if (m.name.contains('\\'))
                return false;
            i = skipSpace(p, n, nameEnd);
            if (i >= n || p[i] != ':')
                return false;
            m.begin = skipSpace(p, n, i + 1);
            m.end = skipValue(p, n, m.begin);
            if (m.end < 0)
                return false;
            members->append(m);
            i = skipSpace(p, n, m.end);
            if (i < n && p[i] == ',') {
                // After a comma the loop demands another name, so a trailing comma as in {"a":1,}
                // is refused.
                i = skipSpace(p, n, i + 1);
                continue;
            }
            if (i < n && p[i] == '}') {
                ++i;
                break;
            }
            return false;
        }
    }
    // Only white space may follow the closing brace.
    return skipSpace(p, n, i) == n;
}

QByteArray decodeObjectAnswer(
    const QByteArray& body, int httpStatus, const QString& statusLine, const QString& what, bool* sessionExpired)
{
    QVector<JsonMemberSpan> members;
    if (httpStatus == 200 && scanTopLevelMembers(body, &members)) {
        const JsonMemberSpan* result = nullptr;
        bool error = false;
        for (const JsonMemberSpan& m : members) {
            if (m.name == "result")
                result = &m;
            else if (m.name == "error")
                error = true;
        }
        // An answer that carries "error" is left to decodeAnswer even when it also has a result,
        // so the choice between the two is made there alone.
        if (result && !error && body.at(result->begin) == '[') {
            if (sessionExpired)
                *sessionExpired = false;
            const char* p = body.constData();
            const qsizetype first = skipSpace(p, result->end, result->begin + 1);
            if (first >= result->end || p[first] != '{')
                return QByteArray();
            // For {"result":[{"a":1}]} the array spans 10 to 19, the object starts at 11 and ends
            // at 18. As 18 is the offset of the closing bracket, the object is alone and the 7
            // characters from 11 are returned.
            const qsizetype end = skipValue(p, result->end, first);
            if (end < 0 || skipSpace(p, result->end, end) != result->end - 1)
                return QByteArray(); // more than one result
            return body.mid(first, end - first);
        }
    }
    // Errors, and answers that do not scan: read as a document.
    const QJsonArray r = decodeAnswer(body, httpStatus, statusLine, what, sessionExpired);
    if (r.size() != 1 || !r.at(0).isObject())
        return QByteArray();
    // On this path the text is written anew from the parsed document, so spacing and member order
    // may differ from what arrived.
    return QJsonDocument(r.at(0).toObject()).toJson(QJsonDocument::Compact);
}

QJsonArray decodeAnswer(
    const QByteArray& body, int httpStatus, const QString& statusLine, const QString& what, bool* sessionExpired)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    return decodeAnswer(doc, pe, body, httpStatus, statusLine, what, sessionExpired);
}

QJsonArray decodeAnswer(const QJsonDocument& doc, const QJsonParseError& pe, const QByteArray& body, int httpStatus,
    const QString& statusLine, const QString& what, bool* sessionExpired)
{
    // Reset before anything can throw, so that a true left by an earlier call does not survive.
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
            // Set before the throw, because the caller gets no return value from which to learn
            // it.
            if (sessionExpired)
                *sessionExpired = true;
            // A server that ended the session on purpose (another login of the same
            // user past its cap) says why: the reason follows on a line of its own.
            QString m = QString::fromLatin1(kSessionExpired);
            // The server's text is added only if it has content and does not already contain the
            // expiry text, which would otherwise be said twice.
            if (!text.trimmed().isEmpty() && !text.contains(QLatin1String(kSessionExpiredText), Qt::CaseInsensitive))
                m += QLatin1Char('\n') + text.trimmed();
            throw EServerError(m, httpStatus);
        }
        // With no error text from the server, status 502, an empty status line and the body "Bad
        // gateway" give "HTTP 502: Bad gateway". A JSON body is not quoted.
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
        throw EInvalidAnswer(QStringLiteral("Resposta inválida do servidor de aplicação (%1): %2").arg(what, why));
    }
    const QJsonObject o = doc.object();
    // With status 200 an "error" counts only when "result" is absent; if both are there, the
    // result is used.
    if (o.contains(QStringLiteral("error")) && !o.contains(QStringLiteral("result")))
        throw EServerError(o.value(QStringLiteral("error")).toString(), httpStatus);
    const QJsonValue r = o.value(QStringLiteral("result"));
    if (!r.isArray())
        throw EInvalidAnswer(
            QStringLiteral("Resposta inválida do servidor de aplicação (%1): sem \"result\"").arg(what));
    return r.toArray();
}

} // namespace qv::remote
