#pragma once
// A small synchronous SMTP client over libcurl, for the program's e-mail
// (answered client requests, notices, the report mail export).
//
// The connection always goes secure before anything is said about the account
// or the message: on the submission port (587 by default) the client asks for
// STARTTLS and refuses a server that does not offer it; on port 465 it speaks
// TLS from the start. The peer's certificate and host name are verified unless
// the settings say otherwise. The password is only handed to libcurl: it never
// appears in an error text or a log.
//
//     qv::net::SmtpSettings s;
//     s.host = ...; s.user = ...; s.password = ...; s.sender = ...;
//     qv::net::MailMessage m;
//     m.to << "cliente@example.com";
//     m.subject = "Relatório";
//     m.body = "Segue o relatório.";
//     m.attachments << qv::net::MailAttachment{"relatorio.pdf", pdfBytes, "application/pdf"};
//     qv::net::SmtpClient(s).send(m);
//
// Failures raise SmtpError with a Portuguese text.
#include "platform/sys/clock.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::net {

class SmtpError : public qv::sys::Error {
public:
    enum class Kind { Settings, Message, Connection, Security, Authentication, Refused, Other };
    SmtpError(Kind kind, const QString& message, int transportCode = 0)
        : qv::sys::Error(message), m_kind(kind), m_code(transportCode)
    {
    }
    Kind kind() const { return m_kind; }
    int transportCode() const { return m_code; } // libcurl's code; 0 when found before sending

private:
    Kind m_kind;
    int m_code;
};

struct SmtpSettings {
    QString host; // no default: a setting
    int port = 587;
    QString user; // empty: no AUTH
    QString password;
    QString sender; // the From address (and the envelope sender)
    QString senderName; // optional display name of the sender
    QString caBundle; // extra CA file; empty for the system's
    bool verifyPeer = true; // certificate and host name
    int timeoutMs = 60000; // whole session
    int connectTimeoutMs = 15000;
};

struct MailAttachment {
    QString fileName; // as the recipient sees it (no folders)
    QByteArray data;
    QByteArray contentType; // empty: guessed from the file name
};

struct MailMessage {
    QStringList to;
    QStringList cc;
    QStringList bcc; // envelope only, never in the headers
    QString subject;
    QString body; // plain text, or HTML when `html`
    bool html = false;
    QList<MailAttachment> attachments;
    QString replyTo;
};

// The installation's mail settings from the environment: QUILVANE_SMTP_HOST,
// QUILVANE_SMTP_PORTA (587 when unset), QUILVANE_SMTP_USUARIO, QUILVANE_SMTP_SENHA,
// QUILVANE_SMTP_REMETENTE, QUILVANE_SMTP_NOME_REMETENTE and QUILVANE_CA_BUNDLE.
// Nothing has a built-in value: an unset host fails at send() with a clear text.
SmtpSettings smtpSettingsFromEnvironment();

// Limits of one message (before encoding).
constexpr int kMaxMailRecipients = 200;
constexpr qint64 kMaxMailBytes = qint64(25) * 1024 * 1024;

// The message as sent (RFC 5322 with MIME): headers in UTF-8 encoded words,
// the body as quoted-printable, attachments in base64, CRLF line ends. `date`
// and `boundarySeed` make the output reproducible for tests.
QByteArray composeMail(const SmtpSettings& settings, const MailMessage& message,
    const QDateTime& date = qv::sys::Clock::now(), const QByteArray& boundarySeed = {});

// "nome@dominio" check used before sending; true when it looks like one address.
bool isMailAddress(const QString& address);

class SmtpClient {
public:
    explicit SmtpClient(SmtpSettings settings);
    const SmtpSettings& settings() const { return m_settings; }

    // Sends one message; raises SmtpError on any failure (nothing is retried).
    void send(const MailMessage& message);

private:
    SmtpSettings m_settings;
};

} // namespace qv::net
