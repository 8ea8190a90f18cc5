#include "server/smtp-standin/processo.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace qv::standin {

SmtpStandinProcesso::SmtpStandinProcesso(Opcoes opcoes) : opcoes_(std::move(opcoes))
{
    pasta_ = dir_.filePath(QStringLiteral("emails"));
}

SmtpStandinProcesso::~SmtpStandinProcesso()
{
    if (processo_.state() == QProcess::NotRunning)
        return;
    processo_.terminate();
    if (!processo_.waitForFinished(5000)) {
        processo_.kill();
        processo_.waitForFinished(2000);
    }
}

bool SmtpStandinProcesso::inicia(int timeoutMs)
{
    if (!dir_.isValid()) {
        erro_ = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList args{QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
        QStringLiteral("0"), QStringLiteral("--pasta"), pasta_};
    if (opcoes_.ofereceStartTls)
        args << QStringLiteral("--cert") << opcoes_.certFile << QStringLiteral("--key") << opcoes_.keyFile;
    else
        args << QStringLiteral("--sem-starttls");
    if (!opcoes_.usuario.isEmpty()) {
        const QString arquivo = dir_.filePath(QStringLiteral("senha"));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(opcoes_.senha.toUtf8()) < 0) {
            erro_ = QStringLiteral("cannot write the password file");
            return false;
        }
        f.close();
        args << QStringLiteral("--usuario") << opcoes_.usuario << QStringLiteral("--senha-arquivo") << arquivo;
    }
    processo_.setProcessChannelMode(QProcess::SeparateChannels);
    processo_.start(opcoes_.programa, args);
    if (!processo_.waitForStarted(timeoutMs)) {
        erro_ = QStringLiteral("cannot start %1: %2").arg(opcoes_.programa, processo_.errorString());
        return false;
    }
    static const QRegularExpression linha(QStringLiteral("listening on (\\d+)"));
    QByteArray saida;
    const QDeadlineTimer prazo(timeoutMs);
    while (!prazo.hasExpired()) {
        if (processo_.state() == QProcess::NotRunning)
            break;
        processo_.waitForReadyRead(100);
        saida += processo_.readAllStandardOutput();
        const auto m = linha.match(QString::fromLatin1(saida));
        if (m.hasMatch()) {
            porta_ = m.captured(1).toInt();
            return porta_ > 0;
        }
    }
    erro_ = QStringLiteral("the stand-in did not come up: %1")
                .arg(QString::fromLocal8Bit(saida + processo_.readAllStandardError()).trimmed());
    return false;
}

bool SmtpStandinProcesso::esperaMensagens(int count, int timeoutMs) const
{
    const QDeadlineTimer prazo(timeoutMs);
    for (;;) {
        if (QDir(pasta_).entryList({QStringLiteral("*.eml")}, QDir::Files).size() >= count)
            return true;
        if (prazo.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

} // namespace qv::standin
