// TCP/IP transport: length-framed JSON documents over one persistent socket.
#include "platform/remote/transport.h"

#include "platform/remote/errors.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>

namespace qv::remote {

namespace {

constexpr quint32 kMaxFrame = 256u * 1024 * 1024;

class TcpTransport final : public ITransport {
public:
    explicit TcpTransport(const TransportSettings& s) : s_(s), auth_(basicAuthorization(s.user, s.password)) {}

    QJsonArray call(const QString& serverClass, const QString& method,
                    const QJsonArray& parameters) override
    {
        QJsonArray out;
        perform(serverClass, method, parameters,
                [&out](const QByteArray& answer, int status, const QString& what, bool* expired) {
                    out = decodeAnswer(answer, status, QString(), what, expired);
                });
        return out;
    }

    QByteArray callForObject(const QString& serverClass, const QString& method,
                             const QJsonArray& parameters) override
    {
        QByteArray out;
        perform(serverClass, method, parameters,
                [&out](const QByteArray& answer, int status, const QString& what, bool* expired) {
                    out = decodeObjectAnswer(answer, status, QString(), what, expired);
                });
        return out;
    }

    QString session() const override { return session_; }
    void forgetSession() override { session_.clear(); }
    void shutdown() override
    {
        if (sock_) {
            sock_->abort();
            sock_.reset();
        }
    }

private:
    // Sends one call and hands the answer to decode (which raises for errors).
    template <class Decode>
    void perform(const QString& serverClass, const QString& method, const QJsonArray& parameters, Decode decode)
    {
        const QString what = serverClass + QLatin1Char('.') + method;
        ensureConnected();

        QJsonObject req;
        req.insert(QStringLiteral("path"), serverClass + QLatin1Char('/') + method);
        if (!auth_.isEmpty())
            req.insert(QStringLiteral("authorization"), QString::fromLatin1(auth_));
        if (!session_.isEmpty())
            req.insert(QStringLiteral("session"), session_);
        req.insert(QStringLiteral("_parameters"), parameters);
        const QByteArray doc = QJsonDocument(req).toJson(QJsonDocument::Compact);

        QDeadlineTimer deadline(s_.callTimeoutMs);
        writeFrame(doc, deadline, what);
        const QByteArray answer = readFrame(deadline, what);

        // Session and status from the answer's members: found by a scan, the
        // document is built only when the answer does not scan or has an error.
        int status = 200;
        QVector<JsonMemberSpan> members;
        bool error = false;
        const bool scanned = scanTopLevelMembers(answer, &members);
        for (const JsonMemberSpan& m : members)
            error = error || m.name == "error";
        if (!scanned || error) {
            const QJsonDocument ad = QJsonDocument::fromJson(answer);
            if (ad.isObject()) {
                const QJsonObject o = ad.object();
                if (o.contains(QStringLiteral("session")))
                    session_ = o.value(QStringLiteral("session")).toString();
                if (o.contains(QStringLiteral("error")))
                    status = o.value(QStringLiteral("status")).toInt(500);
            }
        } else {
            for (const JsonMemberSpan& m : members)
                if (m.name == "session") {
                    const QJsonDocument sd = QJsonDocument::fromJson("[" + answer.mid(m.begin, m.end - m.begin) + "]");
                    session_ = sd.array().at(0).toString();
                }
        }
        bool expired = false;
        try {
            decode(answer, status, what, &expired);
        } catch (...) {
            if (expired)
                session_.clear();
            throw;
        }
    }

    void ensureConnected()
    {
        if (sock_ && sock_->state() == QAbstractSocket::ConnectedState)
            return;
        if (everConnected_) {
            // The server closed our socket since the last call: the session it
            // held is gone with it.
            shutdown();
            throw ETransportError(QString::fromLatin1(kClosedGracefully));
        }
        sock_ = std::make_unique<QTcpSocket>();
        sock_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        sock_->connectToHost(s_.host, quint16(s_.port));
        if (!sock_->waitForConnected(s_.connectTimeoutMs)) {
            const auto err = sock_->error();
            const QString where = QStringLiteral("%1:%2").arg(s_.host).arg(s_.port);
            QString text;
            switch (err) {
            case QAbstractSocket::ConnectionRefusedError:
                text = QStringLiteral("Connection refused (%1)").arg(where);
                break;
            case QAbstractSocket::HostNotFoundError:
                text = QStringLiteral("Socket Error: host não encontrado: %1").arg(s_.host);
                break;
            case QAbstractSocket::SocketTimeoutError:
                text = QStringLiteral("Socket Error: tempo esgotado ao conectar a %1").arg(where);
                break;
            default:
                text = QStringLiteral("Socket Error: não foi possível conectar a %1 (%2)")
                           .arg(where, sock_->errorString());
            }
            sock_.reset();
            throw ETransportError(text);
        }
        everConnected_ = true;
    }

    [[noreturn]] void fail(const QString& phase, const QString& what)
    {
        const auto err = sock_ ? sock_->error() : QAbstractSocket::UnknownSocketError;
        const QString detail = sock_ ? sock_->errorString() : QString();
        shutdown();
        switch (err) {
        case QAbstractSocket::RemoteHostClosedError:
            throw ETransportError(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kClosedGracefully), what));
        case QAbstractSocket::SocketTimeoutError:
            throw ETransportError(QStringLiteral("%1: o servidor não respondeu em %2 ms (%3)")
                                      .arg(phase).arg(s_.callTimeoutMs).arg(what));
        default:
            if (detail.contains(QLatin1String("reset"), Qt::CaseInsensitive))
                throw ETransportError(QStringLiteral("Connection reset by peer (%1)").arg(what));
            throw ETransportError(QStringLiteral("%1: %2 (%3)").arg(phase, detail, what));
        }
    }

    void writeFrame(const QByteArray& doc, const QDeadlineTimer& deadline, const QString& what)
    {
        QByteArray frame(4, '\0');
        qToBigEndian<quint32>(quint32(doc.size()), frame.data());
        frame += doc;
        if (sock_->write(frame) != frame.size())
            fail(QStringLiteral("Error sending data"), what);
        while (sock_->bytesToWrite() > 0) {
            if (!sock_->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
                fail(QStringLiteral("Error sending data"), what);
        }
    }

    void waitFor(qint64 need, const QDeadlineTimer& deadline, const QString& what)
    {
        while (sock_->bytesAvailable() < need) {
            if (deadline.hasExpired()) {
                shutdown();
                throw ETransportError(QStringLiteral("Error receiving data: o servidor não respondeu em %1 ms (%2)")
                                          .arg(s_.callTimeoutMs).arg(what));
            }
            if (!sock_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
                if (sock_->error() == QAbstractSocket::SocketTimeoutError && !deadline.hasExpired())
                    continue;
                if (sock_->error() == QAbstractSocket::SocketTimeoutError) {
                    shutdown();
                    throw ETransportError(QStringLiteral("Error receiving data: o servidor não respondeu em %1 ms (%2)")
                                              .arg(s_.callTimeoutMs).arg(what));
                }
                fail(QStringLiteral("Error receiving data"), what);
            }
        }
    }

    QByteArray readFrame(const QDeadlineTimer& deadline, const QString& what)
    {
        waitFor(4, deadline, what);
        char head[4];
        sock_->read(head, 4);
        const quint32 len = qFromBigEndian<quint32>(head);
        if (len > kMaxFrame) {
            shutdown();
            throw EInvalidAnswer(QStringLiteral("Resposta inválida do servidor de aplicação (%1): quadro de %2 bytes")
                                     .arg(what).arg(len));
        }
        waitFor(qint64(len), deadline, what);
        return sock_->read(qint64(len));
    }

    TransportSettings s_;
    QByteArray auth_;
    QString session_;
    std::unique_ptr<QTcpSocket> sock_;
    bool everConnected_ = false;
};

} // namespace

std::unique_ptr<ITransport> makeTcpTransport(const TransportSettings& settings)
{
    return std::make_unique<TcpTransport>(settings);
}

} // namespace qv::remote
