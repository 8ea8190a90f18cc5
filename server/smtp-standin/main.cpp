// quilvane-smtp-standin: the SMTP submission server stand-in as a program.
//   quilvane-smtp-standin [--host H] [--port N] --cert PEM --key PEM [--sem-starttls]
//                         [--usuario U --senha-arquivo F] --pasta DIR
// Writes each message received to DIR as a .eml file and prints "listening on PORT".
// The account's password is read from a file (or QUILVANE_SMTP_SENHA), never from
// the command line, where other users could see it.
#include "server/smtp-standin/smtp_standin.h"

#include "server/common/until_signal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("host"), QStringLiteral("address to listen on"), QStringLiteral("host"),
        QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("port"), QStringLiteral("port (0: any)"), QStringLiteral("port"), QStringLiteral("0")});
    p.addOption({QStringLiteral("cert"), QStringLiteral("certificate (PEM) for STARTTLS"), QStringLiteral("file")});
    p.addOption({QStringLiteral("key"), QStringLiteral("the certificate's key (PEM)"), QStringLiteral("file")});
    p.addOption({QStringLiteral("sem-starttls"), QStringLiteral("do not offer STARTTLS")});
    p.addOption({QStringLiteral("usuario"), QStringLiteral("the account AUTH accepts"), QStringLiteral("login")});
    p.addOption({QStringLiteral("senha-arquivo"), QStringLiteral("file holding the account's password"),
        QStringLiteral("file")});
    p.addOption({QStringLiteral("pasta"), QStringLiteral("folder for the .eml files"), QStringLiteral("dir")});
    p.process(app);

    qv::standin::SmtpStandin::Opcoes o;
    o.certFile = p.value(QStringLiteral("cert"));
    o.keyFile = p.value(QStringLiteral("key"));
    o.ofereceStartTls = !p.isSet(QStringLiteral("sem-starttls"));
    o.usuario = p.value(QStringLiteral("usuario"));
    o.pasta = p.value(QStringLiteral("pasta"));
    if (!o.usuario.isEmpty()) {
        if (p.isSet(QStringLiteral("senha-arquivo"))) {
            QFile f(p.value(QStringLiteral("senha-arquivo")));
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read the password file\n");
                return 1;
            }
            o.senha = QString::fromUtf8(f.readAll().trimmed());
        } else {
            o.senha = qEnvironmentVariable("QUILVANE_SMTP_SENHA");
        }
        if (o.senha.isEmpty()) {
            std::fprintf(stderr, "an account needs a password (--senha-arquivo or QUILVANE_SMTP_SENHA)\n");
            return 1;
        }
    }
    if (o.ofereceStartTls && o.certFile.isEmpty()) {
        std::fprintf(stderr, "STARTTLS needs --cert and --key (or --sem-starttls)\n");
        return 1;
    }
    qv::standin::SmtpStandin standin(o);
    const int port = standin.start(p.value(QStringLiteral("port")).toInt(), p.value(QStringLiteral("host")));
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen or load the certificate\n");
        return 1;
    }
    std::printf("listening on %d\n", port);
    std::fflush(stdout);
    qv::standin::waitForStopSignal();
    standin.stop();
    return 0;
}
