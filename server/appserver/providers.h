#pragma once
// The generic providers: rows read, changes applied and single rows refreshed,
// all driven by the catalog (docs/catalog.md), in the packet, delta and result
// forms of docs/protocol.md. Values from the client are only ever bound.

#include "platform/catalog/catalog.h"
#include "server/appserver/database.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace qv::appserver {

// A request the provider refuses as a whole (unknown provider, malformed delta).
class ProviderError : public std::runtime_error {
public:
    explicit ProviderError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
private:
    QString message_;
};

// Whose rows a request may see and change: every customer's (the server itself, a
// support login) or one customer's (the session's logged-in user).
struct CustomerScope {
    bool restricted = false;
    qint64 customer = -1;
    static CustomerScope of(qint64 customer) { return {true, customer}; }
};

class ProviderEngine {
public:
    ProviderEngine(Database& db, const qv::catalog::Catalog& catalog);

    const qv::catalog::ProviderDef& find(const QString& serverClass, const QString& provider) const;

    // params: the request's parameter array ([{"name","type","value"}, ...]).
    // packetRecords: -1 all rows, 0 metadata only, n at most n rows.
    QJsonObject getRecords(const QString& serverClass, const QString& provider, const QJsonArray& params,
                           int packetRecords, const CustomerScope& scope = {});
    // One transaction per call; maxErrors -1 any, 0 none, n up to n.
    QJsonObject applyUpdates(const QString& serverClass, const QString& provider, const QJsonObject& delta,
                             int maxErrors, const QJsonArray& params, const CustomerScope& scope = {});
    // The row of the key packet (key fields only) among the provider's rows.
    QJsonObject rowRequest(const QString& serverClass, const QString& provider, const QJsonObject& keyPacket,
                           const QJsonArray& params, const CustomerScope& scope = {});

    // The packet metadata of a provider.
    static QJsonObject metadata(const qv::catalog::SourceDef& src);

private:
    Database& db_;
    const qv::catalog::Catalog& catalog_;
};

// Reads a parameter array into (name, JSON value, JSON type name) triples.
struct RequestParam {
    QString name;
    QString type;
    QJsonValue value;
};
QVector<RequestParam> readParams(const QJsonArray& params);

} // namespace qv::appserver
