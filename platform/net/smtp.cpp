/*
 * Builds a mail message as MIME text and sends it through an SMTP server with libcurl, over TLS
 * only. SmtpClient::send() checks the settings and the message, has composeMail() build the whole
 * text in memory, and lets onRead hand it to libcurl in pieces. The checks must come first,
 * because composeMail() writes names, subject and addresses into headers without looking for line
 * breaks itself. Bcc recipients go only into the envelope that send() builds, not into the
 * composed headers. Failures are raised as SmtpError, whose kind separates wrong settings, a wrong
 * message and the server's or the network's refusals.
 */
#include "platform/net/smtp.h"
#include "platform/net/curlinit.h"

#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace qv::net {

namespace {

// A CR or LF inside a header value would end that header and begin another line of the message.
// NUL is refused as well, since a string passed on as const char* ends there.
bool hasLineBreak(const QString& s)
{
    for (const QChar c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return true;
    return false;
}

// The address inside "Nome <a@b>" or the whole text.
QString bareAddress(const QString& item)
{
    const QString t = item.trimmed();
    const qsizetype open = t.lastIndexOf(QLatin1Char('<'));
    // For "Nome <a@b>", open is 5 and the size 10, so mid(6, 3) gives "a@b". The last "<" is used,
    // so one inside the name does no harm.
    if (open >= 0 && t.endsWith(QLatin1Char('>')))
        return t.mid(open + 1, t.size() - open - 2).trimmed();
    return t;
}

// Gives the name before the address, or nothing when there is none; "<a@b>" has none, as "<" is
// then at 0. One outer pair of quotes is taken off, because mailbox() adds its own.
QString displayName(const QString& item)
{
    const QString t = item.trimmed();
    const qsizetype open = t.lastIndexOf(QLatin1Char('<'));
    if (open > 0 && t.endsWith(QLatin1Char('>'))) {
        QString name = t.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        return name;
    }
    return {};
}

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
// ASCII.
bool isAscii(const QByteArray& b)
{
    for (const char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// One header value as UTF-8 encoded words when it is not plain ASCII, cut so
// that no word is longer than RFC 2047's 75 characters and no character is split.
QByteArray encodeWords(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8))
        return utf8;
    QByteArray out;
    qsizetype i = 0;
    while (i < utf8.size()) {
        // 45 bytes become 60 characters of base64; with the 10 of "=?UTF-8?B?" and the 2 of "?=" a
        // word has 72.
        qsizetype end = qMin(i + 45, utf8.size());
        // Bytes of the form 10xxxxxx continue a character. If "é" (C3 A9) lies at bytes 44 and 45,
        // end moves back from 45 to 44 and the whole letter starts the next word. A character has
        // at most three such bytes, so each word still takes something and the loop ends.
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end; // never inside a multi-byte character
        // A CRLF followed by a space folds the header. Readers drop the white space between
        // neighbouring encoded words, so the text joins up again.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(i, end - i).toBase64() + "?=";
        i = end;
    }
    return out;
}

// Writes one of three forms: the bare address, an ASCII name in quotes, or a name as encoded
// words. The last goes without quotes, since an encoded word inside a quoted string is not
// decoded.
QByteArray mailbox(const QString& item)
{
    const QString address = bareAddress(item);
    const QString name = displayName(item);
    if (name.isEmpty())
        return address.toUtf8();
    QByteArray n = name.toUtf8();
    if (isAscii(n)) {
        // Backslashes are doubled first; the other way round, the ones just added before the
        // quotes would be doubled too. The name a"b becomes a\"b.
        n.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + n + "\" <" + address.toUtf8() + '>';
    }
    return encodeWords(name) + " <" + address.toUtf8() + '>';
}

// Each address after the first goes on a folded line of its own, so line length doesn't grow with
// the number of recipients.
QByteArray addressList(const QStringList& items)
{
    QByteArray out;
    for (const QString& item : items) {
        if (!out.isEmpty())
            out += ",\r\n ";
        out += mailbox(item);
    }
    return out;
}

// Quoted-printable (RFC 2045) of UTF-8 text with CRLF line ends.
QByteArray quotedPrintable(const QString& text)
{
    QString normal = text;
    // CRLF has to be replaced before the lone CR, or each CRLF would become two line ends:
    // "a\r\nb\rc" gives "a\nb\nc".
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray utf8 = normal.toUtf8();
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 8 + 16);
    int column = 0;
    // Adds one character or one =XX group, after a soft line break if it would pass column 75; the
    // break's own "=" then makes 76, the limit for a line. At column 73 a group of three would
    // reach 76, so it moves whole to the next line and is not split.
    auto put = [&](const QByteArray& piece) {
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        // A space or tab right before a line end is written as =20 or =09, as mail systems may
        // strip white space there. "=" itself is always encoded, since it starts a group.
        const bool lineEnd = i + 1 == utf8.size() || utf8[i + 1] == '\n';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        // A dot alone at the start of a line is sent encoded: no relay can take it for the end.
        if (literal && !(c == '.' && column == 0)) {
            put(QByteArray(1, char(c)));
        } else {
            // Works byte by byte, so "é" becomes two groups, =C3=A9.
            char e[3] = {'=', hex[c >> 4], hex[c & 15]};
            put(QByteArray(e, 3));
        }
    }
    return out;
}

// Cuts the base64 into lines of 76 characters, the most MIME allows. The last line ends in CRLF
// too, so the boundary composeMail() adds next starts a line; empty data gives no lines.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// Goes by the text after the last dot, ignoring case, and not by the contents: "notas.2.PDF" is
// application/pdf. A name without a known suffix gets the general binary type.
QByteArray guessType(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const struct {
        const char* ext;
        const char* type;
    } kTypes[] = {
        {"pdf", "application/pdf"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"xls", "application/vnd.ms-excel"},
        {"rtf", "application/rtf"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"xml", "application/xml"},
        {"zip", "application/zip"},
    };
    for (const auto& t : kTypes)
        if (ext == QLatin1String(t.ext))
            return t.type;
    return "application/octet-stream";
}

// filename="..." in ASCII plus RFC 2231's filename*=UTF-8''... when needed.
QByteArray fileNameParameters(const QByteArray& key, const QString& fileName)
{
    // The fallback for readers that don't know the encoded form: "relatório.pdf" becomes
    // "relat_rio.pdf". Quotes and backslashes also turn into "_", so the quoted value needs no
    // escaping.
    QByteArray ascii;
    for (const QChar c : fileName)
        ascii += (c.unicode() >= 32 && c.unicode() < 127 && c != QLatin1Char('"') && c != QLatin1Char('\\'))
            ? char(c.unicode())
            : '_';
    QByteArray out = key + "=\"" + ascii + '"';
    const QByteArray utf8 = fileName.toUtf8();
    // The second test catches names that are plain ASCII but lost a quote or backslash above. The
    // extra parameter then has the exact name, as in filename*=UTF-8''relat%C3%B3rio.pdf.
    if (!isAscii(utf8) || ascii != utf8)
        out += ";\r\n " + key + "*=UTF-8''" + utf8.toPercentEncoding();
    return out;
}

void checkSettings(const SmtpSettings& s)
{
    using K = SmtpError::Kind;
    const QString host = s.host.trimmed();
    if (host.isEmpty())
        throw SmtpError(
            K::Settings, QStringLiteral("O servidor de e-mail (SMTP) não foi informado nas configurações."));
    // The probe only tests the host, by the same class that send() later builds the address with.
    // "/" and "@" are refused because they would mean a path or a user in an address.
    QUrl probe;
    probe.setScheme(QStringLiteral("smtp"));
    probe.setHost(host, QUrl::StrictMode);
    if (!probe.isValid() || probe.host().isEmpty() || host.contains(QLatin1Char('/'))
        || host.contains(QLatin1Char('@')))
        throw SmtpError(K::Settings, QStringLiteral("O servidor de e-mail \"%1\" não é um endereço válido.").arg(host));
    if (s.port <= 0 || s.port > 65535)
        throw SmtpError(K::Settings, QStringLiteral("A porta do servidor de e-mail (%1) não é válida.").arg(s.port));
    // The sender may be written "Nome <a@b>", but composeMail() uses only its address; the name
    // shown comes from senderName.
    if (!isMailAddress(bareAddress(s.sender)))
        throw SmtpError(
            K::Settings, QStringLiteral("O remetente \"%1\" não é um endereço de e-mail válido.").arg(s.sender));
    if (hasLineBreak(s.senderName) || hasLineBreak(s.user))
        throw SmtpError(
            K::Settings, QStringLiteral("O nome do remetente ou o usuário do e-mail contém quebras de linha."));
}

void checkMessage(const MailMessage& m)
{
    using K = SmtpError::Kind;
    const qsizetype count = m.to.size() + m.cc.size() + m.bcc.size();
    // One list with an entry is enough, so a message with only Bcc recipients passes and is sent
    // without To and Cc headers.
    if (m.to.isEmpty() && m.cc.isEmpty() && m.bcc.isEmpty())
        throw SmtpError(K::Message, QStringLiteral("Informe ao menos um destinatário para o e-mail."));
    if (count > kMaxMailRecipients)
        throw SmtpError(K::Message,
            QStringLiteral("O e-mail tem destinatários demais (%1; o limite é %2).")
                .arg(count)
                .arg(kMaxMailRecipients));
    // The address test refuses control characters, but only in the address; the line-break test on
    // the whole item covers the name, which mailbox() also writes into a header.
    for (const QStringList* list : {&m.to, &m.cc, &m.bcc})
        for (const QString& item : *list)
            if (hasLineBreak(item) || !isMailAddress(bareAddress(item)))
                throw SmtpError(
                    K::Message, QStringLiteral("\"%1\" não é um endereço de e-mail válido.").arg(item.trimmed()));
    if (!m.replyTo.isEmpty() && (hasLineBreak(m.replyTo) || !isMailAddress(bareAddress(m.replyTo))))
        throw SmtpError(
            K::Message, QStringLiteral("\"%1\" não é um endereço de e-mail válido.").arg(m.replyTo.trimmed()));
    if (hasLineBreak(m.subject))
        throw SmtpError(K::Message, QStringLiteral("O assunto do e-mail não pode ter quebras de linha."));
    // The sum is taken before encoding. Base64 turns every 3 bytes into 4 characters, so the text
    // really sent is larger than the total compared here.
    qint64 total = m.body.size();
    for (const MailAttachment& a : m.attachments) {
        // A given content type is copied into the part's header as it is, so it is held to the
        // same rule as the file name.
        if (a.fileName.trimmed().isEmpty() || hasLineBreak(a.fileName)
            || hasLineBreak(QString::fromLatin1(a.contentType)))
            throw SmtpError(K::Message, QStringLiteral("Um anexo do e-mail não tem um nome de arquivo válido."));
        total += a.data.size();
    }
    if (total > kMaxMailBytes)
        throw SmtpError(K::Message,
            QStringLiteral("O e-mail passa do tamanho permitido (%1 MB).").arg(kMaxMailBytes / (1024 * 1024)));
}

// The read position in a payload it doesn't own; send() keeps the payload alive and unchanged
// until the transfer is over.
struct Upload {
    const QByteArray* data;
    qsizetype offset = 0;
};

// libcurl asks for at most size * count bytes. A payload of 100000 with room for 65536 goes out as
// 65536 and then 34464; after that left is 0, and returning 0 means the end of the data.
size_t onRead(char* buffer, size_t size, size_t count, void* user)
{
    auto* u = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data->size() - u->offset);
    const size_t n = qMin(room, left);
    std::memcpy(buffer, u->data->constData() + u->offset, n);
    u->offset += qsizetype(n);
    return n;
}

} // namespace

// Reads the settings without judging them; SmtpClient::send() does that, so a missing host shows
// up only there. A port that is absent or not a number leaves the default of SmtpSettings.
SmtpSettings smtpSettingsFromEnvironment()
{
    SmtpSettings s;
    s.host = qEnvironmentVariable("QUILVANE_SMTP_HOST").trimmed();
    bool ok = false;
    const int port = qEnvironmentVariable("QUILVANE_SMTP_PORTA").toInt(&ok);
    if (ok)
        s.port = port;
    s.user = qEnvironmentVariable("QUILVANE_SMTP_USUARIO");
    s.password = qEnvironmentVariable("QUILVANE_SMTP_SENHA");
    s.sender = qEnvironmentVariable("QUILVANE_SMTP_REMETENTE");
    // Serves the usual case in which the login is the mail address itself.
    if (s.sender.isEmpty())
        s.sender = s.user;
    s.senderName = qEnvironmentVariable("QUILVANE_SMTP_NOME_REMETENTE");
    s.caBundle = qEnvironmentVariable("QUILVANE_CA_BUNDLE");
    return s;
}

// A test of shape, not of the full address grammar or of whether the mailbox exists. A domain
// needs no dot, so "a@servidor" passes, while "a@.com" and "a@b..c" don't.
bool isMailAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > 254)
        return false;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // The part before the "@" must have 1 to 64 characters and the domain at least one, so "@b"
    // and "a@" fail.
    if (at <= 0 || at == address.size() - 1 || at > 64)
        return false;
    for (const QChar c : address) {
        // With spaces, control characters and the signs listed below ruled out, the address can
        // stand between "<" and ">" in headers and in the envelope without quoting.
        if (c.unicode() <= 32 || c.unicode() == 127)
            return false;
        if (QStringLiteral("<>()[],;:\\\"").contains(c))
            return false;
    }
    const QString domain = address.mid(at + 1);
    return !domain.contains(QLatin1Char('@')) && !domain.startsWith(QLatin1Char('.'))
        && !domain.endsWith(QLatin1Char('.')) && !domain.contains(QLatin1String(".."));
}

// Gives the whole message with CRLF line ends and expects input that has passed the checks in
// send(). With the same date and a given boundarySeed the same input gives the same bytes;
// otherwise each call draws a new seed.
QByteArray composeMail(
    const SmtpSettings& settings, const MailMessage& message, const QDateTime& date, const QByteArray& boundarySeed)
{
    const QByteArray seed = boundarySeed.isEmpty() ? QUuid::createUuid().toByteArray(QUuid::Id128) : boundarySeed;
    // Name and address are joined only for mailbox() to take apart again, so the sender gets the
    // same quoting and encoding as the recipients.
    const QString from = settings.senderName.isEmpty()
        ? bareAddress(settings.sender)
        : settings.senderName + QStringLiteral(" <") + bareAddress(settings.sender) + QLatin1Char('>');
    const QString senderAddress = bareAddress(settings.sender);
    const QString domain = senderAddress.mid(senderAddress.lastIndexOf(QLatin1Char('@')) + 1);

    QByteArray out;
    out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "From: " + mailbox(from) + "\r\n";
    if (!message.to.isEmpty())
        out += "To: " + addressList(message.to) + "\r\n";
    if (!message.cc.isEmpty())
        out += "Cc: " + addressList(message.cc) + "\r\n";
    if (!message.replyTo.isEmpty())
        out += "Reply-To: " + mailbox(message.replyTo) + "\r\n";
    out += "Subject: " + encodeWords(message.subject) + "\r\n";
    // The sender's domain after the seed gives the identifier the form of an address, as the
    // header requires.
    out += "Message-ID: <" + seed + '@' + domain.toUtf8() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "X-Mailer: Quilvane\r\n";

    const QByteArray textType = message.html ? "text/html" : "text/plain";
    // Begins with its own Content-Type and holds the blank line that ends a header block. The same
    // text can therefore close the main headers of a simple message or stand as the first part of
    // a multipart one.
    const QByteArray textPart = "Content-Type: " + textType
        + "; charset=UTF-8\r\n"
          "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
        + quotedPrintable(message.body) + "\r\n";
    if (message.attachments.isEmpty()) {
        out += textPart;
        return out;
    }
    // "=_" can't occur in the encoded parts: in quoted-printable "=" is followed by hex digits or
    // a line break, and base64 has no "_". No line of the body or of an attachment can thus pass
    // for the boundary.
    const QByteArray boundary = "=_qv_" + seed;
    out += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n" + textPart;
    for (const MailAttachment& a : message.attachments) {
        // Only the last part of a path is used, so the sender's folders don't appear in the
        // message.
        const QString name = QFileInfo(a.fileName.trimmed()).fileName();
        const QByteArray type = a.contentType.isEmpty() ? guessType(name) : a.contentType;
        out += "--" + boundary + "\r\n";
        // The name is given here and again in Content-Disposition, as some mail readers look at
        // only one of the two.
        out += "Content-Type: " + type + ";\r\n " + fileNameParameters("name", name) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment;\r\n " + fileNameParameters("filename", name) + "\r\n\r\n";
        out += base64Lines(a.data);
    }
    // The two hyphens after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

SmtpClient::SmtpClient(SmtpSettings settings) : m_settings(std::move(settings))
{
}

// Checks and composition come before the handle is created, so an error in either leaves nothing
// to free. Each call makes and closes its own connection.
void SmtpClient::send(const MailMessage& message)
{
    using K = SmtpError::Kind;
    checkSettings(m_settings);
    checkMessage(message);
    detail::curlGlobalInit();

    const QByteArray payload = composeMail(m_settings, message);
    const QString host = m_settings.host.trimmed();
    const QString where = QStringLiteral("%1:%2").arg(host).arg(m_settings.port);
    // On port 465 TLS starts with the connection (smtps). On any other port, such as 587, the
    // session begins in clear and must change over with STARTTLS, which the USE_SSL option below
    // enforces.
    const bool implicitTls = m_settings.port == 465;

    CURL* c = curl_easy_init();
    if (!c)
        throw SmtpError(K::Other, QStringLiteral("Falha ao enviar o e-mail: biblioteca de rede indisponível."));

    QUrl url;
    url.setScheme(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(host);
    url.setPort(m_settings.port);
    const QByteArray urlBytes = url.toEncoded();
    const QByteArray fromEnvelope = '<' + bareAddress(m_settings.sender).toUtf8() + '>';
    curl_slist* rcpt = nullptr;
    // All three lists become envelope recipients, which is how Bcc gets delivered. The list copies
    // each string, so the temporaries may go; an address found in two lists is added twice.
    for (const QStringList* list : {&message.to, &message.cc, &message.bcc})
        for (const QString& item : *list)
            rcpt = curl_slist_append(rcpt, ('<' + bareAddress(item).toUtf8() + '>').constData());
    const QByteArray user = m_settings.user.toUtf8();
    QByteArray password = m_settings.password.toUtf8();
    const QByteArray ca = m_settings.caBundle.toLocal8Bit();
    Upload upload{&payload};
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, implicitTls ? "smtps" : "smtp");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, long(implicitTls ? CURLPROTO_SMTPS : CURLPROTO_SMTP));
#endif
    // Never a clear-text session: STARTTLS or the whole thing fails.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, m_settings.verifyPeer ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, m_settings.verifyPeer ? 2L : 0L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // Without a user no login is attempted, for servers that take mail unauthenticated.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, fromEnvelope.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    // Makes libcurl send a message read through onRead. The size given below is that of the
    // complete payload, so libcurl knows it before the first piece.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(payload.size()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Zero or less falls back to 60 s here and 15 s for connecting; passed on as it is, a zero
    // would mean no limit on the whole transfer.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(m_settings.timeoutMs > 0 ? m_settings.timeoutMs : 60000));
    curl_easy_setopt(
        c, CURLOPT_CONNECTTIMEOUT_MS, long(m_settings.connectTimeoutMs > 0 ? m_settings.connectTimeoutMs : 15000));

    const CURLcode rc = curl_easy_perform(c);
    // The server's last reply code, 0 when there was none. It has to be read before the handle is
    // cleaned up.
    long reply = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(c);
    // Overwrites this call's UTF-8 copy on success and failure alike, ahead of the return and the
    // throws; m_settings keeps the password for the next send().
    password.fill('\0');
    if (rc == CURLE_OK)
        return;

    // libcurl's own detail names commands and reply codes, never the password.
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    const QString suffix = detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail);
    // Codes by which libcurl names the cause are handled first; the others leave the switch and
    // are sorted by the server's reply.
    switch (rc) {
    case CURLE_USE_SSL_FAILED:
        throw SmtpError(K::Security,
            QStringLiteral("O servidor de e-mail %1 não oferece conexão segura (STARTTLS); "
                           "o e-mail não foi enviado para não expor a senha e a mensagem.")
                .arg(where),
            rc);
    case CURLE_PEER_FAILED_VERIFICATION:
        throw SmtpError(K::Security,
            QStringLiteral("O certificado do servidor de e-mail %1 não pôde ser verificado; o e-mail não foi enviado.")
                .arg(where),
            rc);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        throw SmtpError(K::Security,
            QStringLiteral("Falha ao estabelecer a conexão segura com o servidor de e-mail %1%2.").arg(where, suffix),
            rc);
    case CURLE_LOGIN_DENIED:
        throw SmtpError(
            K::Authentication, QStringLiteral("O servidor de e-mail %1 recusou o usuário ou a senha.").arg(where), rc);
    case CURLE_COULDNT_RESOLVE_HOST:
        throw SmtpError(K::Connection, QStringLiteral("O servidor de e-mail %1 não foi encontrado.").arg(where), rc);
    case CURLE_COULDNT_CONNECT:
        throw SmtpError(K::Connection,
            QStringLiteral("Não foi possível conectar ao servidor de e-mail %1: a conexão foi recusada ou o servidor "
                           "está inacessível.")
                .arg(where),
            rc);
    case CURLE_OPERATION_TIMEDOUT:
        throw SmtpError(K::Connection, QStringLiteral("O servidor de e-mail %1 não respondeu a tempo.").arg(where), rc);
    default:
        break;
    }
    // These three lie within 500 to 599 too, so they must be tested before the general range or a
    // login problem would be reported as a refused message.
    if (reply == 530 || reply == 535 || reply == 534)
        throw SmtpError(K::Authentication,
            QStringLiteral("O servidor de e-mail %1 exige autenticação ou recusou o usuário%2.").arg(where, suffix),
            rc);
    // A 5xx reply is a permanent refusal, such as 550 for an unknown mailbox. Temporary 4xx
    // replies fall through to the general error below, with libcurl's text.
    if (reply >= 500 && reply < 600)
        throw SmtpError(
            K::Refused, QStringLiteral("O servidor de e-mail %1 recusou a mensagem%2.").arg(where, suffix), rc);
    throw SmtpError(K::Other,
        QStringLiteral("Falha ao enviar o e-mail por %1: %2%3.")
            .arg(where, QString::fromUtf8(curl_easy_strerror(rc)), suffix),
        rc);
}

} // namespace qv::net
