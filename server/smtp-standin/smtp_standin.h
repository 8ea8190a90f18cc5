#pragma once
// Stand-in for an SMTP submission server: EHLO, STARTTLS (OpenSSL, with the
// certificate it is given), AUTH PLAIN and LOGIN against one account, MAIL,
// RCPT, DATA, RSET, NOOP, QUIT. Each message accepted is written to the folder
// as a .eml file (the message as received, dot-stuffing undone) and kept in
// memory for the tests.
//
// Clients are untrusted: lines, messages, recipients and connections are
// bounded, the clear-text bytes that follow STARTTLS are dropped, and AUTH,
// MAIL and RCPT are refused before TLS whenever STARTTLS is offered. For tests
// of the client's refusal, STARTTLS can be left out of the offer; the stand-in
// then counts the AUTH commands it receives in clear.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv::standin {

class SmtpStandin {
public:
    struct Opcoes {
        QString certFile; // PEM; without it STARTTLS cannot be offered
        QString keyFile;
        bool ofereceStartTls = true;
        QString usuario; // empty: no AUTH asked
        QString senha;
        QString pasta; // where the .eml files go; empty: memory only
        QStringList recusaDestinatarios; // RCPT answered 550
        qint64 maxMensagemBytes = qint64(40) * 1024 * 1024;
        int maxDestinatarios = 100;
        int maxConexoes = 32;
        int timeoutMs = 30000; // silence before a connection is dropped
    };

    struct Mensagem {
        QString remetente; // MAIL FROM
        QStringList destinatarios; // RCPT TO, in order
        QByteArray dados; // the message
        QString arquivo; // the .eml written, empty without a folder
        bool tls = false;
        QString usuario; // as authenticated, empty when none
    };

    explicit SmtpStandin(Opcoes opcoes);
    ~SmtpStandin();
    SmtpStandin(const SmtpStandin&) = delete;
    SmtpStandin& operator=(const SmtpStandin&) = delete;

    // Listens on `host` (loopback by default); 0 picks a free port. Returns the
    // port, or -1 when it cannot listen or the certificate cannot be loaded.
    int start(int port = 0, const QString& host = QStringLiteral("127.0.0.1"));
    void stop();
    int port() const;

    QList<Mensagem> mensagens() const;
    // Waits until at least `count` messages were accepted; false on time-out.
    bool esperaMensagens(int count, int timeoutMs = 10000) const;
    int authEmClaro() const; // AUTH commands received before TLS
    int falhasAutenticacao() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::standin
