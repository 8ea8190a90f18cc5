#pragma once
// The SMTP stand-in program (quilvane-smtp-standin) run as its own process, as
// the run script starts it: on a free loopback port, with the test certificate
// for STARTTLS (or without STARTTLS), one account, and a folder for the .eml
// files. For tests that go through the whole path: client, network, server,
// folder. The account's password goes through a file only the user can read.
#include "server/smtp-standin/eml.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qv::standin {

class SmtpStandinProcesso {
public:
    struct Opcoes {
        QString programa; // the quilvane-smtp-standin executable
        QString certFile, keyFile; // PEM; unused without STARTTLS
        bool ofereceStartTls = true;
        QString usuario; // the account AUTH accepts
        QString senha;
    };
    explicit SmtpStandinProcesso(Opcoes opcoes);
    ~SmtpStandinProcesso(); // stops the program

    // Starts it and waits for its "listening on" line; false (see erro()) when
    // it does not come up within the time.
    bool inicia(int timeoutMs = 15000);
    int porta() const { return porta_; }
    QString pasta() const { return pasta_; }
    QString erro() const { return erro_; }
    // The messages written so far, oldest first.
    QList<Eml> mensagens() const { return lerPastaEml(pasta_); }
    // Waits until the folder holds at least `count` messages.
    bool esperaMensagens(int count, int timeoutMs = 10000) const;

private:
    Opcoes opcoes_;
    QTemporaryDir dir_;
    QString pasta_;
    QProcess processo_;
    int porta_ = -1;
    QString erro_;
};

} // namespace qv::standin
