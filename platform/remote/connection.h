#pragma once
// The connection to the application server (in place of the DataSnap client):
// TSQLConnection with its parameters and events, the open connection
// TDBXConnection on which proxies are created, and the provider connection and
// connection broker through which client datasets reach a server class's
// providers. Wire protocol: docs/protocol.md.
//
//   qv::remote::TSQLConnection con;
//   con.HostName = "srv"; con.Port = "1213"; con.CommunicationProtocol = "http";
//   con.Open();                       // BeforeConnect, connect, AfterConnect
//   con.DBXConnection();              // nullptr while closed
//
// Not thread-safe: one connection is used from one thread.

#include "platform/data/dataset.h"
#include "platform/remote/transport.h"

#include <QJsonArray>
#include <QString>

#include <functional>
#include <memory>

namespace qv::remote {

class ITransport;
class TSQLConnection;

// An open connection: the transport and the server session. Proxies keep a
// reference; once the TSQLConnection closes, calls on it fail with
// "Connection Closed Gracefully.".
class TDBXConnection : public std::enable_shared_from_this<TDBXConnection> {
public:
    ~TDBXConnection();
    // One call: the parameters in declared order -> the answer's result array.
    QJsonArray Call(const QString& serverClass, const QString& method, const QJsonArray& parameters);
    // A call whose answer is one object (a data packet): its JSON text as it
    // arrived; empty when the answer is not one object.
    QByteArray CallForObject(const QString& serverClass, const QString& method, const QJsonArray& parameters);
    // A call whose stream parameters follow the document as raw bytes.
    QJsonArray CallStreaming(const QString& serverClass, const QString& method, const QJsonArray& parameters,
        const std::vector<OutgoingStream>& streams, const TransferProgress& progress);
    bool IsOpen() const { return transport_ != nullptr; }
    QString SessionId() const;
    TSQLConnection* Owner() const { return owner_; }

private:
    friend class TSQLConnection;
    TDBXConnection(TSQLConnection* owner, std::unique_ptr<ITransport> transport);
    void Shutdown();
    TSQLConnection* owner_;
    std::unique_ptr<ITransport> transport_;
};

class TSQLConnection {
public:
    using Event = std::function<void(TSQLConnection*)>;

    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    // Parameters (read at each connect, after BeforeConnect).
    QString ConnectionName = QStringLiteral("DSQUILVANE");
    QString DriverName = QStringLiteral("DataSnap");
    QString HostName = QStringLiteral("localhost");
    QString Port = QStringLiteral("1213"); // text, as the settings give it
    QString CommunicationProtocol = QStringLiteral("http"); // "http" (any case), "https" or "tcp/ip"
    QString DatasnapContext = QStringLiteral("datasnap/");
    QString DSAuthenticationUser; // installation settings
    QString DSAuthenticationPassword;
    bool LoginPrompt = false;
    int ConnectTimeout = 10000; // ms
    int CommunicationTimeout = 30000; // ms, each call

    Event BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    // Open: BeforeConnect (may change the parameters; an error leaves the
    // connection closed), then the transport and the session (DSAdmin.Connect),
    // then AfterConnect (its error reaches the caller; the connection stays open).
    void Open();
    void Close(); // ends the session (errors ignored); no-op when closed
    bool Connected() const { return dbx_ != nullptr; }
    void SetConnected(bool on) { on ? Open() : Close(); }

    // The open connection; nullptr while closed.
    TDBXConnection* DBXConnection() const { return dbx_.get(); }
    std::shared_ptr<TDBXConnection> SharedDBXConnection() const { return dbx_; }

private:
    std::shared_ptr<TDBXConnection> dbx_;
    bool opening_ = false;
};

// Names a server class on a connection (dscPrincipal: TsmPrincipal on sqlDataSnap).
class TDSProviderConnection {
public:
    QString ServerClassName;
    TSQLConnection* SQLConnection = nullptr;
};

// What client datasets name as their remote server: the providers of the
// provider connection's server class. Opens the SQL connection when it is
// closed (as the DataSnap provider connection does).
class TConnectionBroker : public qv::data::IAppServer {
public:
    TDSProviderConnection* Connection = nullptr;

    QByteArray AS_GetRecords(const QString& providerName, const qv::data::TParams& params, int packetRecords,
        const qv::data::DetailPackets& details) override;
    QByteArray AS_GetNextPacket(const QString& providerName, const qv::data::TParams& params, int packetRecords,
        const QByteArray& position, const qv::data::DetailPackets& details) override;
    QByteArray AS_ApplyUpdates(
        const QString& providerName, const QByteArray& delta, int maxErrors, const qv::data::TParams& params) override;
    QByteArray AS_RowRequest(
        const QString& providerName, const QByteArray& keyPacket, const qv::data::TParams& params) override;

private:
    QByteArray callPacket(const char* method, const QString& providerName, const QJsonArray& parameters);
};

// Parameters in the request form of docs/protocol.md.
QJsonArray paramsToJson(const qv::data::TParams& params);

} // namespace qv::remote
