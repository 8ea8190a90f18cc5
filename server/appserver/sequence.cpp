#include "server/appserver/sequence.h"

#include <limits>

namespace qv::appserver {

namespace {

constexpr qint64 kLast = std::numeric_limits<qint64>::max();
constexpr int kProbes = 1000;

} // namespace

qint64 nextKey(Database& db, const QString& table, const QString& column)
{
    db.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS QVSEQUENCIA (SEQNOME TEXT PRIMARY KEY, SEQVALOR INTEGER NOT NULL)"));
    const QString name = (table + QLatin1Char('.') + column).toUpper();
    const QString t = quoteIdentifier(table);
    const QString c = quoteIdentifier(column);
    const QVariant stored = db.scalar(QStringLiteral("SELECT SEQVALOR FROM QVSEQUENCIA WHERE SEQNOME = ?"), {name});
    qint64 value = 0;
    if (stored.isNull()) {
        // A new sequence starts after the keys there are (a key at the very top
        // left by someone else does not end it before it began).
        value = db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE typeof(%1) = 'integer' AND %1 < ?")
                              .arg(c, t),
                      {kLast})
                    .toLongLong();
    } else {
        value = stored.toLongLong();
    }
    const QString taken = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t, c);
    for (int probe = 0;; ++probe) {
        if (value == kLast || probe == kProbes)
            throw SequenceExhausted(QStringLiteral("Não há mais códigos livres para %1.%2.").arg(table, column));
        ++value;
        if (db.scalar(taken, {value}).toLongLong() == 0)
            break;
    }
    db.exec(QStringLiteral("INSERT INTO QVSEQUENCIA (SEQNOME, SEQVALOR) VALUES (?, ?) "
                           "ON CONFLICT(SEQNOME) DO UPDATE SET SEQVALOR = excluded.SEQVALOR"),
        {name, value});
    return value;
}

} // namespace qv::appserver
