#pragma once
// The generic providers: rows read, changes applied and single rows refreshed,
// all driven by the catalog (docs/catalog.md), in the packet, delta and result
// forms of docs/protocol.md. Values from the client are only ever bound.

#include "platform/catalog/catalog.h"
#include "server/appserver/database.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

#include <stdexcept>

namespace qv::appserver {

// A request the provider refuses as a whole (unknown provider, malformed delta).
class ProviderError : public std::runtime_error {
public:
    explicit ProviderError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) { }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Whose rows a request may see and change: every customer's (the server itself, a
// support login) or one customer's (the session's logged-in user).
struct CustomerScope {
    bool restricted = false;
    qint64 customer = -1;
    qint64 user = -1; // the session's logged-in user (-1: none known)
    QString session; // the session's id: where its packets were read up to is kept (empty: nothing kept)
    static CustomerScope of(qint64 customer, qint64 user = -1) { return {true, customer, user, {}}; }
};

// One row of a delta about to be applied to a provider's table, as a guard sees
// it (field names in upper case).
struct RowChange {
    Database& db;
    const CustomerScope& scope;
    const QJsonArray& params; // the apply's parameters
    QString status; // "inserted", "modified" or "deleted"
    QHash<QString, QVariant> original; // modified and deleted rows: as read
    QHash<QString, QVariant> values; // inserted: the values given; modified: the changed ones
    // The row's value after the change: the changed value, else the original.
    QVariant value(const QString& field) const
    {
        const QString up = field.toUpper();
        return values.contains(up) ? values.value(up) : original.value(up);
    }
    bool changes(const QString& field) const { return values.contains(field.toUpper()); }
};

// A guard's answer: a refusal text (the row is refused with it), or handled when
// the guard wrote the row itself. A guard may also run statements that prepare
// the row's own (they are undone with the row when it is refused).
struct RowVerdict {
    QString refusal;
    bool handled = false;
    // Values the row is written with in place of those given (a password kept as
    // its salted hash); provider fields only.
    QHash<QString, QVariant> written;
    static RowVerdict refuse(const QString& text) { return {text, false, {}}; }
};
using RowGuard = std::function<RowVerdict(const RowChange&)>;

// A parent-child pair of tables as a schema's foreign key would hold it: the
// child's columns hold the parent's key. From the catalog: every nested detail
// that is edited with its master and whose link covers the master table's
// primary key (cascade), and every table's declared references.
struct ForeignKey {
    QString parent;
    QStringList parentColumns;
    QString child;
    QStringList childColumns;
    bool cascade = false;
    QString when; // the child rows the key holds for (a condition on their columns)
};
QVector<ForeignKey> foreignKeys(const qv::catalog::Catalog& catalog);

// Before a row of `table` (found by where/values) is deleted: deletes the rows that
// refer to it by cascade keys (and theirs, in turn) or refuses while rows refer to
// it by restrict keys. Returns the refusal text, empty when the delete may go on.
QString deleteDependents(Database& db, const QVector<ForeignKey>& keys, const QString& table, const QString& where,
    const QVariantList& values, int depth = 0);

// Rows per packet of a provider's nested details, by nested field name (upper
// case): the master's packets carry the first n rows of each such detail of each
// row and, when more follow, where the detail's next packet begins.
using DetailPackets = QHash<QString, int>;

class RowRules;

class ProviderEngine {
public:
    ProviderEngine(Database& db, const qv::catalog::Catalog& catalog);
    // connection: the database each call works on (the server's for that call).
    ProviderEngine(std::function<Database&()> connection, const qv::catalog::Catalog& catalog);
    ~ProviderEngine();
    ProviderEngine(const ProviderEngine&) = delete;
    ProviderEngine& operator=(const ProviderEngine&) = delete;

    const qv::catalog::ProviderDef& find(const QString& serverClass, const QString& provider) const;

    // params: the request's parameter array ([{"name","type","value"}, ...]).
    // packetRecords: -1 all rows, 0 metadata only, n at most n rows.
    QJsonObject getRecords(const QString& serverClass, const QString& provider, const QJsonArray& params,
        int packetRecords, const CustomerScope& scope = {}, const DetailPackets& details = {});
    // A packet of n > 0 rows carries "next", where the following packet begins,
    // while more rows follow; getNextPacket reads from there (n -1: every row left).
    // A detail's position (a nested value's "next") reads that master row's next
    // detail rows instead.
    QJsonObject getNextPacket(const QString& serverClass, const QString& provider, const QJsonArray& params,
        int packetRecords, const QJsonValue& position, const CustomerScope& scope = {},
        const DetailPackets& details = {});
    // One transaction per call; maxErrors -1 any, 0 none, n up to n.
    QJsonObject applyUpdates(const QString& serverClass, const QString& provider, const QJsonObject& delta,
        int maxErrors, const QJsonArray& params, const CustomerScope& scope = {});
    // The row of the key packet (key fields only) among the provider's rows.
    QJsonObject rowRequest(const QString& serverClass, const QString& provider, const QJsonObject& keyPacket,
        const QJsonArray& params, const CustomerScope& scope = {});

    // Rules of a provider's top-level rows that the catalog cannot say (who may
    // change them, what values they accept), checked before each row is applied.
    // On a read-only provider only a row the guard handles (storing nothing) is
    // taken; every other change is refused as before.
    void setGuard(const QString& serverClass, const QString& provider, RowGuard guard);

    // The packet metadata of a provider.
    static QJsonObject metadata(const qv::catalog::SourceDef& src);

    // A session's packet that more rows follow keeps its query open on a read
    // connection of its own, and the next packet the session asks for from there
    // reads on from it instead of running the query again; its position names it
    // ("cursor") beside the values it begins after. A kept query is dropped (and
    // the next packet read by the query from its position, as without it) when
    // rows were written since it began, after kCursorIdleSeconds unused, beyond
    // kCursorsPerSession of one session or kCursorsInAll in all (the least recently
    // used first), and when the session ends.
    static constexpr int kCursorsPerSession = 2;
    static constexpr int kCursorsInAll = 8;
    static constexpr int kCursorIdleSeconds = 30;
    void closeCursors(const QString& session);
    int openCursors(const QString& session) const;

    struct Cursors; // providers.cpp

private:
    const RowGuard* guard(const QString& serverClass, const QString& provider) const;
    std::function<Database&()> connection_;
    const qv::catalog::Catalog& catalog_;
    QVector<ForeignKey> foreignKeys_;
    std::shared_ptr<const RowRules> rules_; // rowrules.h
    QHash<QString, RowGuard> guards_;
    std::unique_ptr<Cursors> cursors_;
};

// Reads a parameter array into (name, JSON value, JSON type name) triples.
struct RequestParam {
    QString name;
    QString type;
    QJsonValue value;
};
QVector<RequestParam> readParams(const QJsonArray& params);

} // namespace qv::appserver
