/*
 * Opens and closes the session with the application server and passes calls on to it. Open turns
 * the text parameters into transport settings, builds a TCP or HTTP transport and starts the
 * session; only then does the TSQLConnection hold a TDBXConnection. Calls go through that object
 * to the transport. Close ends the session and drops the transport, so anyone still sharing the
 * TDBXConnection keeps a valid object whose calls throw ETransportError.
 */
#include "platform/remote/connection.h"

#include "platform/remote/errors.h"
#include "platform/remote/servermethods.h"
#include "platform/remote/transport.h"
#include "platform/remote/wire.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qv::remote {

// ---------------------------------------------------------------------------
TDBXConnection::TDBXConnection(TSQLConnection* owner, std::unique_ptr<ITransport> transport)
    : owner_(owner), transport_(std::move(transport))
{
}

TDBXConnection::~TDBXConnection() = default;

QJsonArray TDBXConnection::Call(const QString& serverClass, const QString& method, const QJsonArray& parameters)
{
    if (!transport_)
        throw ETransportError(
            QStringLiteral("%1 (%2.%3)").arg(QString::fromLatin1(kClosedGracefully), serverClass, method));
    return transport_->call(serverClass, method, parameters);
}

QByteArray TDBXConnection::CallForObject(
    const QString& serverClass, const QString& method, const QJsonArray& parameters)
{
    if (!transport_)
        throw ETransportError(
            QStringLiteral("%1 (%2.%3)").arg(QString::fromLatin1(kClosedGracefully), serverClass, method));
    return transport_->callForObject(serverClass, method, parameters);
}

QJsonArray TDBXConnection::CallStreaming(const QString& serverClass, const QString& method,
    const QJsonArray& parameters, const std::vector<OutgoingStream>& streams, const TransferProgress& progress)
{
    if (!transport_)
        throw ETransportError(
            QStringLiteral("%1 (%2.%3)").arg(QString::fromLatin1(kClosedGracefully), serverClass, method));
    return transport_->callStreaming(serverClass, method, parameters, streams, progress);
}

QString TDBXConnection::SessionId() const
{
    return transport_ ? transport_->session() : QString();
}

void TDBXConnection::Shutdown()
{
    transport_.reset();
    // The object may outlive its TSQLConnection through shared pointers, so the back pointer must
    // not be left dangling.
    owner_ = nullptr;
}

// ---------------------------------------------------------------------------
TSQLConnection::TSQLConnection() = default;

TSQLConnection::~TSQLConnection()
{
    try {
        // Handlers are dropped first so that none is called with a connection under destruction;
        // an exception leaving a destructor would end the program.
        BeforeDisconnect = nullptr;
        AfterDisconnect = nullptr;
        Close();
    } catch (...) {
    }
}

void TSQLConnection::Open()
{
    if (dbx_ || opening_)
        return;
    opening_ = true;
    // Clears the flag on every exit, errors included; left set, it would make each later Open
    // return without connecting.
    struct Reset {
        bool& b;
        ~Reset() { b = false; }
    } reset{opening_};

    if (BeforeConnect)
        BeforeConnect(this);

    TransportSettings s;
    // Blank means tcp/ip, and " HTTP " is accepted as http.
    const QString proto = CommunicationProtocol.trimmed();
    if (proto.isEmpty() || proto.compare(QLatin1String("tcp/ip"), Qt::CaseInsensitive) == 0)
        s.protocol = QStringLiteral("tcp/ip");
    else if (proto.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        s.protocol = QStringLiteral("http");
    else if (proto.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        s.protocol = QStringLiteral("https");
    else
        throw qv::data::EDatabaseError(
            QStringLiteral("Protocolo de comunicação desconhecido: \"%1\"").arg(CommunicationProtocol));
    s.host = HostName.trimmed();
    if (s.host.isEmpty())
        throw qv::data::EDatabaseError(QStringLiteral("Servidor de aplicação não informado (HostName vazio)"));
    bool ok = false;
    const int port = Port.trimmed().toInt(&ok);
    // Accepts 1 to 65535; "", "0" and "70000" are refused.
    if (!ok || port <= 0 || port > 65535)
        throw qv::data::EDatabaseError(QStringLiteral("Porta inválida do servidor de aplicação: \"%1\"").arg(Port));
    s.port = port;
    s.context = DatasnapContext;
    s.user = DSAuthenticationUser;
    s.password = DSAuthenticationPassword;
    s.connectTimeoutMs = ConnectTimeout > 0 ? ConnectTimeout : 10000;
    s.callTimeoutMs = CommunicationTimeout > 0 ? CommunicationTimeout : 30000;

    std::unique_ptr<ITransport> t = s.protocol == QLatin1String("tcp/ip") ? makeTcpTransport(s) : makeHttpTransport(s);
    // Runs before dbx_ is set, so a refused session destroys the transport and leaves the
    // connection closed.
    t->call(QStringLiteral("DSAdmin"), QStringLiteral("Connect"), QJsonArray());
    // make_shared cannot reach the private constructor; this class can, as a friend.
    dbx_.reset(new TDBXConnection(this, std::move(t)));

    if (AfterConnect)
        AfterConnect(this);
}

void TSQLConnection::Close()
{
    if (!dbx_)
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    // Emptied before the Disconnect call, so Connected() is already false in AfterDisconnect and a
    // nested Close returns at once.
    std::shared_ptr<TDBXConnection> d = std::move(dbx_);
    dbx_.reset();
    // With no session identifier there is no session to end.
    if (d->transport_ && !d->transport_->session().isEmpty()) {
        try {
            d->transport_->call(QStringLiteral("DSAdmin"), QStringLiteral("Disconnect"), QJsonArray());
        } catch (...) {
            // The server may already be gone; closing goes on.
        }
    }
    d->Shutdown();
    if (AfterDisconnect)
        AfterDisconnect(this);
}

} // namespace qv::remote
