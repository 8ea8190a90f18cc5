#pragma once
// A small SQLite wrapper for the stand-in application server: connections with
// prepared statements kept per connection and bound values only, transactions and
// savepoints, and a pool of read-only connections beside the one that writes.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qv::appserver {

// The collation of names (job titles, groups, logins, ...) on every connection:
// case-insensitive for every alphabet. Write "= ? COLLATE QVNOME" in a lookup by name.
inline constexpr const char* kNameCollation = "QVNOME";

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int code)
        : std::runtime_error(message.toStdString()), message_(message), code_(code)
    {
    }
    const QString& message() const { return message_; }
    int code() const { return code_; } // SQLite extended result code
    bool isConstraintViolation() const; // PRIMARY KEY / UNIQUE
private:
    QString message_;
    int code_;
};

class Database;

class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    // Prepared once per text: taken from the database's cache and given back, reset,
    // when destroyed (a text in use twice at once is prepared again).
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds values in order (1-based positions): null, bool, integers, double,
    // QString, QByteArray (blob).
    void bind(int position, const QVariant& value);
    void bindAll(const QVariantList& values);
    bool step(); // true while a row is available
    void run(); // steps to the end
    int columnCount() const;
    QVariant value(int column) const; // null, qint64, double, QString or QByteArray
    QString columnName(int column) const;
    void reset();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    Database* cache_ = nullptr;
};

class Database {
public:
    enum class Mode {
        ReadWrite, // a file created when missing (in WAL mode), or ":memory:"
        ReadOnly, // an existing file; every statement that would write fails
    };
    // path: a file or ":memory:".
    explicit Database(const QString& path, Mode mode = Mode::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const QString& sql); // statements without values (DDL)
    void exec(const QString& sql, const QVariantList& values);
    QVector<QVariantList> query(const QString& sql, const QVariantList& values = {});
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    std::unique_ptr<Statement> prepare(const QString& sql);
    int changes() const;
    qint64 lastInsertRowId() const;
    bool tableExists(const QString& table);
    QStringList columns(const QString& table);
    bool inTransaction() const;

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

    // Changes whenever a connection of this process that writes commits rows it
    // changed (any file): a reader that kept a statement open across calls sees
    // from it whether its snapshot may be behind.
    static uint64_t writeGeneration();

private:
    friend class Statement;
    sqlite3_stmt* takeCached(const QString& sql);
    void giveBack(const QString& sql, sqlite3_stmt* stmt);
    sqlite3* db_ = nullptr;
    QString path_;
    QHash<QString, sqlite3_stmt*> cache_; // prepared statements not in use, by text
    int64_t changesCommitted_ = 0; // rows changed by the transactions committed so far
    static int committed(void* self);
};

// Rolls back unless committed. Outside a transaction it begins one that takes the
// write lock at once (BEGIN IMMEDIATE); inside one it is a savepoint of it, so a
// routine that keeps its own work whole may run inside a caller's transaction.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    void rollback();

private:
    Database& db_;
    QString savepoint_; // empty: the outermost transaction
    bool open_ = true;
};

// Read-only connections to one database file, lent one per call. Each is lent
// inside a read transaction, so that every statement of the call reads the same
// snapshot; in WAL mode readers neither wait for the writer nor hold it up.
class ReadPool {
public:
    ReadPool(const QString& path, int size);
    ~ReadPool();
    ReadPool(const ReadPool&) = delete;
    ReadPool& operator=(const ReadPool&) = delete;

    // Waits while every connection is lent.
    Database& take();
    // Ends the connection's read transaction and returns it to the pool.
    void giveBack(Database& db);
    int size() const { return int(all_.size()); }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Database>> all_;
    std::vector<Database*> free_;
};

QString quoteIdentifier(const QString& name);

} // namespace qv::appserver
