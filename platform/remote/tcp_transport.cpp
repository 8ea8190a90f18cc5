// TCP/IP transport: length-framed JSON documents over one persistent socket,
// the system's own (non-blocking; every wait is a poll bounded by the call's or
// the connect's time), so that the client needs no network library for it.
#include "platform/remote/transport.h"

#include "platform/remote/errors.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace qv::remote {

namespace {

constexpr quint32 kMaxFrame = 256u * 1024 * 1024;
// What an answer's document takes before its bytes show it is larger.
constexpr qint64 kFirstBuffer = 1024 * 1024;

class TcpTransport final : public ITransport {
public:
    explicit TcpTransport(const TransportSettings& s) : s_(s), auth_(basicAuthorization(s.user, s.password)) { }
    ~TcpTransport() override { shutdown(); }
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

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
        if (fd_ >= 0) {
            ::close(fd_); // unread bytes make it a reset, as an abort
            fd_ = -1;
        }
        pending_.clear();
    }

private:
    void ensureConnected()
    {
        if (fd_ >= 0 && stillOpen())
            return;
        if (everConnected_) {
            // The server closed our socket since the last call: the session it
            // held is gone with it.
            shutdown();
            throw ETransportError(QString::fromLatin1(kClosedGracefully));
        }
        connectSocket();
        everConnected_ = true;
    }

    // Whether the idle socket is still open: the server's close (or reset) since
    // the last answer is waiting to be read, as an event loop would have seen it.
    bool stillOpen()
    {
        if (!pending_.isEmpty())
            return true;
        char b;
        for (;;) {
            const ssize_t r = ::recv(fd_, &b, 1, MSG_PEEK | MSG_DONTWAIT);
            if (r > 0)
                return true;
            if (r == 0)
                return false;
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }

    // Each address of the host in turn, within the one connect time; the last
    // failure names the error.
    void connectSocket()
    {
        const QString where = QStringLiteral("%1:%2").arg(s_.host).arg(s_.port);
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* found = nullptr;
        const QByteArray host = s_.host.toUtf8();
        const QByteArray port = QByteArray::number(s_.port);
        int rc;
        do
            rc = ::getaddrinfo(host.constData(), port.constData(), &hints, &found);
        while (rc == EAI_SYSTEM && errno == EINTR);
        if (rc != 0 || !found)
            throw ETransportError(QStringLiteral("Socket Error: host não encontrado: %1").arg(s_.host));
        const std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, ::freeaddrinfo);

        QDeadlineTimer deadline(s_.connectTimeoutMs);
        int lastError = 0;
        for (const addrinfo* a = found; a; a = a->ai_next) {
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) {
                lastError = errno;
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int err = connectOne(fd, a, deadline);
            if (err == 0) {
                fd_ = fd;
                return;
            }
            ::close(fd);
            lastError = err;
            if (err == ETIMEDOUT && deadline.hasExpired())
                break;
        }
        QString text;
        switch (lastError) {
        case ECONNREFUSED:
            text = QStringLiteral("Connection refused (%1)").arg(where);
            break;
        case ETIMEDOUT:
            text = QStringLiteral("Socket Error: tempo esgotado ao conectar a %1").arg(where);
            break;
        default:
            text = QStringLiteral("Socket Error: não foi possível conectar a %1 (%2)")
                       .arg(where, QString::fromLocal8Bit(std::strerror(lastError)));
        }
        throw ETransportError(text);
    }

    // 0, or the error that ended the connect (ETIMEDOUT at the deadline).
    static int connectOne(int fd, const addrinfo* a, const QDeadlineTimer& deadline)
    {
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            return 0;
        // Interrupted, the connect goes on by itself, as one in progress.
        if (errno != EINPROGRESS && errno != EINTR)
            return errno;
        const int r = waitOn(fd, POLLOUT, deadline);
        if (r < 0)
            return errno;
        if (r == 0)
            return ETIMEDOUT;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            return errno;
        return err;
    }

    // poll() on one socket until an event or the deadline, through signals:
    // 1 ready (or an error or hang-up to be read), 0 the deadline, -1 a failure.
    static int waitOn(int fd, short events, const QDeadlineTimer& deadline)
    {
        for (;;) {
            const qint64 left = deadline.remainingTime(); // -1: no deadline
            pollfd p{fd, events, 0};
            const int r = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
            if (r > 0)
                return 1;
            if (r == 0) {
                if (deadline.hasExpired())
                    return 0;
                continue; // woken before its time
            }
            if (errno != EINTR)
                return -1;
        }
    }

    [[noreturn]] void timedOut(const QString& phase, const QString& what)
    {
        shutdown();
        throw ETransportError(
            QStringLiteral("%1: o servidor não respondeu em %2 ms (%3)").arg(phase).arg(s_.callTimeoutMs).arg(what));
    }

    [[noreturn]] void fail(int err, const QString& phase, const QString& what)
    {
        shutdown();
        switch (err) {
        case 0: // an orderly end of the stream
        case EPIPE:
            throw ETransportError(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kClosedGracefully), what));
        case ECONNRESET:
            throw ETransportError(QStringLiteral("Connection reset by peer (%1)").arg(what));
        case ETIMEDOUT:
            timedOut(phase, what);
        default:
            throw ETransportError(
                QStringLiteral("%1: %2 (%3)").arg(phase, QString::fromLocal8Bit(std::strerror(err)), what));
        }
    }

    // Sends every byte by the deadline, in as many pieces as the socket takes.
    void sendAll(const char* data, qint64 size, const QDeadlineTimer& deadline, const QString& what)
    {
        const QString phase = QStringLiteral("Error sending data");
        qint64 sent = 0;
        while (sent < size) {
            const ssize_t r = ::send(fd_, data + sent, size_t(size - sent), MSG_NOSIGNAL);
            if (r > 0) {
                sent += r;
                continue;
            }
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                fail(errno, phase, what);
            const int w = waitOn(fd_, POLLOUT, deadline);
            if (w == 0)
                timedOut(phase, what);
            if (w < 0)
                fail(errno, phase, what);
        }
    }

    // A piece of the stream sent as it comes (each piece within the call time).
    void writeAll(const QByteArray& bytes, const QString& what)
    {
        sendAll(bytes.constData(), bytes.size(), QDeadlineTimer(s_.callTimeoutMs), what);
    }

    void writeFrame(const QByteArray& doc, const QDeadlineTimer& deadline, const QString& what)
    {
        // One send for the head and the document: a small request leaves in one segment.
        char head[4];
        qToBigEndian<quint32>(quint32(doc.size()), head);
        iovec parts[2] = {{head, 4}, {const_cast<char*>(doc.constData()), size_t(doc.size())}};
        msghdr m{};
        m.msg_iov = parts;
        m.msg_iovlen = 2;
        ssize_t r;
        do
            r = ::sendmsg(fd_, &m, MSG_NOSIGNAL);
        while (r < 0 && errno == EINTR);
        if (r < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                fail(errno, QStringLiteral("Error sending data"), what);
            r = 0;
        }
        if (r < 4) {
            sendAll(head + r, 4 - r, deadline, what);
            r = 4;
        }
        sendAll(doc.constData() + (r - 4), doc.size() - (r - 4), deadline, what);
    }

    // Up to `size` bytes into `to`: what was read past the last frame first, then
    // the socket, waiting until the deadline for at least one byte.
    qint64 receiveSome(char* to, qint64 size, const QDeadlineTimer& deadline, const QString& what)
    {
        if (!pending_.isEmpty()) {
            const qint64 n = qMin<qint64>(size, pending_.size());
            std::memcpy(to, pending_.constData(), size_t(n));
            pending_.remove(0, qsizetype(n));
            return n;
        }
        const QString phase = QStringLiteral("Error receiving data");
        for (;;) {
            const ssize_t r = ::recv(fd_, to, size_t(size), 0);
            if (r > 0)
                return r;
            if (r == 0)
                fail(0, phase, what);
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                fail(errno, phase, what);
            const int w = waitOn(fd_, POLLIN, deadline);
            if (w == 0)
                timedOut(phase, what);
            if (w < 0)
                fail(errno, phase, what);
        }
    }

    QByteArray readFrame(const QDeadlineTimer& deadline, const QString& what)
    {
        // The head, and with it what came of the document in the same read.
        char first[64 * 1024];
        qint64 got = 0;
        while (got < 4)
            got += receiveSome(first + got, qint64(sizeof first) - got, deadline, what);
        const quint32 len = qFromBigEndian<quint32>(first);
        if (len > kMaxFrame) {
            shutdown();
            throw EInvalidAnswer(QStringLiteral("Resposta inválida do servidor de aplicação (%1): quadro de %2 bytes")
                                     .arg(what)
                                     .arg(len));
        }
        const qint64 inFirst = qMin<qint64>(got - 4, len);
        if (got - 4 > inFirst) // bytes past this frame: the next one's
            pending_.append(first + 4 + inFirst, qsizetype(got - 4 - inFirst));
        // The document grows as its bytes arrive, so that a head claiming more
        // than the server sends holds no more memory than what came.
        QByteArray doc(qsizetype(qMin<qint64>(len, qMax<qint64>(inFirst, kFirstBuffer))), Qt::Uninitialized);
        std::memcpy(doc.data(), first + 4, size_t(inFirst));
        qint64 have = inFirst;
        while (have < qint64(len)) {
            if (have == doc.size())
                doc.resize(qsizetype(qMin<qint64>(len, doc.size() * 2)));
            have += receiveSome(doc.data() + have, doc.size() - have, deadline, what);
        }
        return doc;
    }

    TransportSettings s_;
    QByteArray auth_;
    QString session_;
    int fd_ = -1;
    QByteArray pending_; // read past the last frame
    bool everConnected_ = false;
};

} // namespace

std::unique_ptr<ITransport> makeTcpTransport(const TransportSettings& settings)
{
    return std::make_unique<TcpTransport>(settings);
}

} // namespace qv::remote
