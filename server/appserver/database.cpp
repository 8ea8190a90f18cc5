#include "server/appserver/database.h"

#include <sqlite3.h>

#include <atomic>

#include <mutex>

namespace qv::appserver {

namespace {

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Names compared as people read them: letters of any alphabet without regard to
// case ("TÉCNICO" is "Técnico"), which SQLite's own NOCASE does only for ASCII.
int compareNames(void*, int na, const void* a, int nb, const void* b)
{
    const QString x = QString::fromUtf8(static_cast<const char*>(a), na);
    const QString y = QString::fromUtf8(static_cast<const char*>(b), nb);
    return x.compare(y, Qt::CaseInsensitive);
}

// SQLite counts every allocation under one process-wide mutex unless told not to:
// with readers on several connections at once that mutex is where they queue. The
// counts are not used here. It must be said before SQLite starts, so the first
// connection says it (later it cannot be changed, and is left as it is).
void withoutAllocationCounts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK)
            sqlite3_initialize();
    });
}

// The statement compiled; DbError (with the text) when SQLite refuses it.
sqlite3_stmt* prepared(sqlite3* db, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db);
        const QString msg = errorText(db) + QStringLiteral(" [") + sql + QLatin1Char(']');
        sqlite3_finalize(stmt);
        throw DbError(msg, code);
    }
    return stmt;
}

} // namespace

bool DbError::isConstraintViolation() const
{
    return code_ == SQLITE_CONSTRAINT_PRIMARYKEY || code_ == SQLITE_CONSTRAINT_UNIQUE;
}

QString quoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql)
{
    stmt_ = prepared(db_, sql);
}

Statement::Statement(Database& db, const QString& sql) : db_(db.handle()), sql_(sql)
{
    stmt_ = db.takeCached(sql);
    if (!stmt_)
        stmt_ = prepared(db_, sql);
    cache_ = &db;
}

Statement::~Statement()
{
    if (cache_ && stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        cache_->giveBack(sql_, stmt_);
        return;
    }
    sqlite3_finalize(stmt_);
}

sqlite3_stmt* Database::takeCached(const QString& sql)
{
    return cache_.take(sql);
}

void Database::giveBack(const QString& sql, sqlite3_stmt* stmt)
{
    // texts built per request (lists of values) would grow it without end
    if (cache_.size() >= 512 || cache_.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    cache_.insert(sql, stmt);
}

void Statement::bind(int position, const QVariant& v)
{
    int rc = SQLITE_OK;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(stmt_, position);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt_, position, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt_, position, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, position, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt_, position, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray s = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, position, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw DbError(errorText(db_), sqlite3_extended_errcode(db_));
}

void Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(errorText(db_), sqlite3_extended_errcode(db_));
}

void Statement::run()
{
    while (step()) { }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QVariant Statement::value(int c) const
{
    switch (sqlite3_column_type(stmt_, c)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, c));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)), sqlite3_column_bytes(stmt_, c)));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, c)), sqlite3_column_bytes(stmt_, c)));
    default:
        return QVariant();
    }
}

QString Statement::columnName(int c) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, c));
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Database::Database(const QString& path, Mode mode) : path_(path)
{
    withoutAllocationCounts();
    const QByteArray p = path.toUtf8();
    // A read-only connection is lent to one thread at a time (ReadPool): it needs no
    // mutex of its own. The writer may be reached from several (under the server's lock).
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(p.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        const QString msg = db_ ? errorText(db_) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, msg), SQLITE_CANTOPEN);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_create_collation(db_, kNameCollation, SQLITE_UTF8, nullptr, compareNames);
    exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    if (mode == Mode::ReadOnly)
        exec(QStringLiteral("PRAGMA query_only = 1"));
    else if (path != QLatin1String(":memory:")) {
        // In WAL mode NORMAL syncs the log at each checkpoint rather than at each
        // commit: a commit cannot be torn or corrupt the file, but one that was
        // answered may be lost if the machine (not the program) stops before the
        // next checkpoint. See the README.
        exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // The writer's page cache holds a large apply's changed pages (SQLite's
        // default of 2 MB spilled them into the log in the middle of an insert
        // once the tables and their indexes outgrew it, more often the larger
        // they grew). Pages are taken as they are used, up to this bound.
        exec(QStringLiteral("PRAGMA cache_size = -65536"));
    }
    // Pages of the file read in place rather than copied into each connection's cache.
    if (path != QLatin1String(":memory:"))
        exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
    if (mode == Mode::ReadWrite)
        sqlite3_commit_hook(db_, &Database::committed, this);
}

namespace {
std::atomic<uint64_t> writes{1};
}

// Runs as a write transaction commits (autocommitted statements included): the
// generation moves when the transaction changed rows.
int Database::committed(void* self)
{
    auto* d = static_cast<Database*>(self);
    const int64_t total = sqlite3_total_changes64(d->db_);
    if (total != d->changesCommitted_) {
        d->changesCommitted_ = total;
        writes.fetch_add(1, std::memory_order_release);
    }
    return 0; // the commit goes on
}

uint64_t Database::writeGeneration()
{
    return writes.load(std::memory_order_acquire);
}

Database::~Database()
{
    for (sqlite3_stmt* s : std::as_const(cache_))
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

void Database::exec(const QString& sql)
{
    char* err = nullptr;
    const QByteArray s = sql.toUtf8();
    if (sqlite3_exec(db_, s.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "error") + QStringLiteral(" [") + sql + QLatin1Char(']');
        sqlite3_free(err);
        throw DbError(msg, sqlite3_extended_errcode(db_));
    }
}

void Database::exec(const QString& sql, const QVariantList& values)
{
    Statement st(*this, sql);
    st.bindAll(values);
    st.run();
}

QVector<QVariantList> Database::query(const QString& sql, const QVariantList& values)
{
    Statement st(*this, sql);
    st.bindAll(values);
    QVector<QVariantList> rows;
    while (st.step()) {
        QVariantList row;
        for (int c = 0; c < st.columnCount(); ++c)
            row << st.value(c);
        rows << row;
    }
    return rows;
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
    Statement st(*this, sql);
    st.bindAll(values);
    return st.step() ? st.value(0) : QVariant();
}

std::unique_ptr<Statement> Database::prepare(const QString& sql)
{
    return std::make_unique<Statement>(*this, sql);
}

int Database::changes() const
{
    return sqlite3_changes(db_);
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

bool Database::tableExists(const QString& table)
{
    return scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"),
               {table})
               .toLongLong()
        > 0;
}

QStringList Database::columns(const QString& table)
{
    QStringList out;
    for (const QVariantList& row : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        out << row.value(0).toString();
    return out;
}

bool Database::inTransaction() const
{
    return sqlite3_get_autocommit(db_) == 0;
}

Transaction::Transaction(Database& db) : db_(db)
{
    if (!db_.inTransaction()) {
        db_.exec(QStringLiteral("BEGIN IMMEDIATE"), {});
        return;
    }
    // unique while it is open: the address of this object
    savepoint_ = QStringLiteral("qv_tx_%1").arg(quintptr(this), 0, 16);
    db_.exec(QStringLiteral("SAVEPOINT ") + savepoint_);
}

Transaction::~Transaction()
{
    if (open_) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    // the texts of the outermost transaction are prepared once and kept; a
    // savepoint's name is new each time and is not worth keeping
    if (savepoint_.isEmpty())
        db_.exec(QStringLiteral("COMMIT"), {});
    else
        db_.exec(QStringLiteral("RELEASE ") + savepoint_);
    open_ = false;
}

void Transaction::rollback()
{
    open_ = false;
    if (savepoint_.isEmpty()) {
        db_.exec(QStringLiteral("ROLLBACK"), {});
        return;
    }
    db_.exec(QStringLiteral("ROLLBACK TO ") + savepoint_);
    db_.exec(QStringLiteral("RELEASE ") + savepoint_);
}

ReadPool::ReadPool(const QString& path, int size)
{
    for (int i = 0; i < qMax(1, size); ++i) {
        all_.push_back(std::make_unique<Database>(path, Database::Mode::ReadOnly));
        free_.push_back(all_.back().get());
    }
}

ReadPool::~ReadPool() = default;

Database& ReadPool::take()
{
    Database* db = nullptr;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [this] { return !free_.empty(); });
        db = free_.back();
        free_.pop_back();
    }
    try {
        db->exec(QStringLiteral("BEGIN"), {});
    } catch (...) {
        giveBack(*db);
        throw;
    }
    return *db;
}

void ReadPool::giveBack(Database& db)
{
    if (db.inTransaction()) {
        try {
            db.exec(QStringLiteral("ROLLBACK"), {}); // it wrote nothing: ending it is all
        } catch (...) {
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(&db);
    }
    freed_.notify_one();
}

} // namespace qv::appserver
