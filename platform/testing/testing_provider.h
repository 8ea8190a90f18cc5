#pragma once
// An in-process application server for tests: providers are in-memory tables in
// the packet form of docs/protocol.md. It answers AS_GetRecords with the rows the
// Where hook accepts, applies deltas (modified and deleted rows found by their key
// fields; inserted rows get keys sent as 0 or -1 assigned, the next number of the
// column; a detail row's field named like a master key takes the master's key),
// honours maxErrors with a rollback, and refuses the rows the Refuse hook names.
//
//   qv::data::TestingAppServer server;
//   server.AddProvider("dspUsuario", R"({"metadata":{"fields":[...]},"rows":[...]})");
//   cds.SetRemoteServer(&server); cds.SetProviderName("dspUsuario"); cds.Open();

#include "platform/data/dataset.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace qv::data {

class TestingAppServer : public IAppServer {
public:
    // A provider from a packet (metadata and rows).
    void AddProvider(const QString& name, const QByteArray& packet);
    // A provider from definitions and rows (values in field order; a nested field's
    // value is a QVariantList of detail rows, each a QVariantList).
    void AddProvider(const QString& name, const QVector<TFieldDef>& fields, const QList<QVariantList>& rows = {});
    bool HasProvider(const QString& name) const;
    // The provider's rows in packet form (arrays of JSON values in field order).
    QJsonArray Rows(const QString& name) const;
    QJsonArray Fields(const QString& name) const;
    void SetRows(const QString& name, const QJsonArray& rows);
    // Value of a field in row i (top level).
    QJsonValue Value(const QString& name, int row, const QString& field) const;

    // Refuses a delta row: return the message, or an empty text to accept it.
    // status is "inserted", "modified", "deleted" or "unmodified"; row is the delta row.
    std::function<QString(const QString& provider, const QString& status, const QJsonObject& row)> Refuse;
    // Filters the rows a request returns (row in packet form).
    std::function<bool(const QString& provider, const TParams& params, const QJsonArray& row)> Where;

    // What the server received.
    QList<QByteArray> Deltas;
    QList<QJsonArray> RequestParams;
    int GetRecordsCount = 0;
    int GetNextPacketCount = 0;
    int RowRequestCount = 0;

    // Nested details come whole whatever rows per packet they ask for.
    QByteArray AS_GetRecords(
        const QString& providerName, const TParams& params, int packetRecords, const DetailPackets& details) override;
    // Packets after the first begin after the last row sent, found by its first key
    // field, or at its offset when it is gone ("next": {"offset": n, "key": v}).
    QByteArray AS_GetNextPacket(const QString& providerName, const TParams& params, int packetRecords,
        const QByteArray& position, const DetailPackets& details) override;
    QByteArray AS_ApplyUpdates(
        const QString& providerName, const QByteArray& delta, int maxErrors, const TParams& params) override;
    QByteArray AS_RowRequest(const QString& providerName, const QByteArray& keyPacket, const TParams& params) override;

private:
    struct Provider {
        QJsonArray fields;
        QJsonArray rows;
    };
    const Provider& provider(const QString& name) const;
    QByteArray packet(
        const QString& providerName, const TParams& params, int packetRecords, int offset, const QJsonValue& after);
    Provider& provider(const QString& name);
    QHash<QString, Provider> providers_;
};

} // namespace qv::data
