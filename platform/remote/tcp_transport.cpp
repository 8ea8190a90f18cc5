// TCP/IP transport: length-framed JSON documents over one persistent socket.
#include "platform/remote/transport.h"

#include "platform/remote/errors.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>

namespace qv::remote {

namespace {

constexpr quint32 kMaxFrame = 256u * 1024 * 1024;

class TcpTransport final : public ITransport {
public:
    explicit TcpTransport(const TransportSettings& s) : s_(s), auth_(basicAuthorization(s.user, s.password)) { }

    QJsonArray call(const QString& serverClass, const QString& method, const QJsonArray& parameters) override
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
        return decode(answer, what);
    }

    QJsonArray decode(const QByteArray& answer, const QString& what)
    {
        // Session from the answer, status from the document.
        QJsonParseError pe; // parsed once, for the session and for the answer
        const QJsonDocument ad = QJsonDocument::fromJson(answer, &pe);
        int status = 200;
        if (ad.isObject()) {
            const QJsonObject o = ad.object();
            if (o.contains(QStringLiteral("session")))
                session_ = o.value(QStringLiteral("session")).toString();
            if (o.contains(QStringLiteral("error")))
                status = o.value(QStringLiteral("status")).toInt(500);
        }
        bool expired = false;
        try {
            return decodeAnswer(ad, pe, answer, status, QString(), what, &expired);
        } catch (...) {
            if (expired)
                session_.clear();
            throw;
        }
    }

    // The answer is read once (decode); its one result object is written out for
    // the caller's packet reader.
    QByteArray callForObject(const QString& serverClass, const QString& method, const QJsonArray& parameters) override
    {
        const QJsonArray r = call(serverClass, method, parameters);
        if (r.size() != 1 || !r.at(0).isObject())
            return QByteArray();
        return QJsonDocument(r.at(0).toObject()).toJson(QJsonDocument::Compact);
    }

    QJsonArray callStreaming(const QString& serverClass, const QString& method, const QJsonArray& parameters,
        const std::vector<OutgoingStream>& streams, const TransferProgress& progress) override
    {
        if (streams.empty())
            return call(serverClass, method, parameters);
        const QString what = serverClass + QLatin1Char('.') + method;
        ensureConnected();
        QJsonObject req;
        req.insert(QStringLiteral("path"), serverClass + QLatin1Char('/') + method);
        if (!auth_.isEmpty())
            req.insert(QStringLiteral("authorization"), QString::fromLatin1(auth_));
        if (!session_.isEmpty())
            req.insert(QStringLiteral("session"), session_);
        req.insert(QStringLiteral("_parameters"), parameters);
        qint64 total = 0;
        for (const OutgoingStream& st : streams)
            total += st.size;

        // The server answers the head first: {"continue": true}, or its refusal
        // (a file too large, a lost session), which ends the call before any byte
        // of the streams. Each piece must leave within the call time; the whole
        // may take longer.
        writeAll(streamedHead(req, streams), what);
        {
            QDeadlineTimer first(s_.callTimeoutMs);
            const QByteArray go = readFrame(first, what);
            const QJsonObject o = QJsonDocument::fromJson(go).object();
            if (!o.value(QStringLiteral("continue")).toBool()) {
                shutdown();
                everConnected_ = false;
                return decode(go, what);
            }
        }
        constexpr qint64 kChunk = 256 * 1024;
        QByteArray chunk(kChunk, Qt::Uninitialized);
        qint64 sent = 0;
        for (const OutgoingStream& st : streams) {
            qint64 left = st.size;
            while (left > 0) {
                if (progress && !progress(sent, total)) {
                    // The server is left with half a request: this socket cannot go
                    // on, but the session can; the next call opens a new one.
                    shutdown();
                    everConnected_ = false;
                    throw ETransferCancelled();
                }
                const qint64 got = st.device->read(chunk.data(), qMin(kChunk, left));
                if (got <= 0) {
                    shutdown();
                    everConnected_ = false;
                    throw qv::data::EDatabaseError(
                        QStringLiteral("Não foi possível ler o arquivo enviado (%1).").arg(what));
                }
                writeAll(QByteArray::fromRawData(chunk.constData(), qsizetype(got)), what);
                left -= got;
                sent += got;
            }
        }
        QDeadlineTimer deadline(s_.callTimeoutMs);
        const QByteArray answer = readFrame(deadline, what);
        return decode(answer, what);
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
                                      .arg(phase)
                                      .arg(s_.callTimeoutMs)
                                      .arg(what));
        default:
            if (detail.contains(QLatin1String("reset"), Qt::CaseInsensitive))
                throw ETransportError(QStringLiteral("Connection reset by peer (%1)").arg(what));
            throw ETransportError(QStringLiteral("%1: %2 (%3)").arg(phase, detail, what));
        }
    }

    void writeAll(const QByteArray& bytes, const QString& what)
    {
        if (sock_->write(bytes) != bytes.size())
            fail(QStringLiteral("Error sending data"), what);
        while (sock_->bytesToWrite() > 0) {
            if (!sock_->waitForBytesWritten(qMax(1, s_.callTimeoutMs)))
                fail(QStringLiteral("Error sending data"), what);
        }
    }

    void writeFrame(const QByteArray& doc, const QDeadlineTimer& deadline, const QString& what)
    {
        QByteArray frame(4, '\0');
        qToBigEndian<quint32>(quint32(doc.size()), frame.data());
        frame += doc;
        if (sock_->write(frame) != frame.size())
            fail(QStringLiteral("Error sending data"), what);
        sock_->flush(); // straight to the socket when it takes it; waits only for what it does not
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
                                          .arg(s_.callTimeoutMs)
                                          .arg(what));
            }
            if (!sock_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
                if (sock_->error() == QAbstractSocket::SocketTimeoutError && !deadline.hasExpired())
                    continue;
                if (sock_->error() == QAbstractSocket::SocketTimeoutError) {
                    shutdown();
                    throw ETransportError(QStringLiteral("Error receiving data: o servidor não respondeu em %1 ms (%2)")
                                              .arg(s_.callTimeoutMs)
                                              .arg(what));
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
                                     .arg(what)
                                     .arg(len));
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
