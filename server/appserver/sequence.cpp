/*
 * Gives out new keys and numbers, and copies rows under them. A key comes from a stored counter
 * checked against the table itself, while an RPS number is only computed here and its counter is
 * advanced by the caller. The copy functions draw a key per row through the same sequence. None of
 * this opens a transaction, so a caller that needs the read and the write to be one step must hold
 * its own, as GerarNumeroRPS does.
 */
#include "server/appserver/sequence.h"

#include <algorithm>
#include <limits>

namespace qv::appserver {

namespace {

constexpr qint64 kLast = std::numeric_limits<qint64>::max();
// Bounds the queries of one call: after this many taken keys in a row it throws.
constexpr int kProbes = 1000;

} // namespace

qint64 nextKey(Database& db, const QString& table, const QString& column)
{
    db.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS QVSEQUENCIA (SEQNOME TEXT PRIMARY KEY, SEQVALOR INTEGER NOT NULL)"));
    // Upper case makes callers that spell the names differently share one sequence.
    const QString name = (table + QLatin1Char('.') + column).toUpper();
    const QString t = quoteIdentifier(table);
    const QString c = quoteIdentifier(column);
    const QVariant stored = db.scalar(QStringLiteral("SELECT SEQVALOR FROM QVSEQUENCIA WHERE SEQNOME = ?"), {name});
    qint64 value = 0;
    // SQLite orders text above every integer, so without the typeof filter a single text key would
    // be the maximum.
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
        // Tested before the increment, which would otherwise overflow. With 7 stored and keys 8
        // and 9 taken, the loop ends at 10.
        if (value == kLast || probe == kProbes)
            throw SequenceExhausted(QStringLiteral("Não há mais códigos livres para %1.%2.").arg(table, column));
        ++value;
        if (db.scalar(taken, {value}).toLongLong() == 0)
            break;
    }
    // The counter moves even if the caller never inserts the row, and it does not fall when rows
    // are deleted, so a key is not given again.
    db.exec(QStringLiteral("INSERT INTO QVSEQUENCIA (SEQNOME, SEQVALOR) VALUES (?, ?) "
                           "ON CONFLICT(SEQNOME) DO UPDATE SET SEQVALOR = excluded.SEQVALOR"),
        {name, value});
    return value;
}

qint64 proximoNumeroRps(Database& d, int nucleo, const QString& serie, qint64 contador)
{
    // With the counter at 41 and an RPS 45 stored in the series, the next number is 46.
    const qint64 ultimo = std::max(contador,
        d.scalar(QStringLiteral("SELECT COALESCE(MAX(RPSNUMERO), 0) FROM RPS WHERE NUCCODIGO = ? AND RPSSERIE = ?"),
             {nucleo, serie})
            .toLongLong());
    // The limit is the largest 32-bit int, since GerarNumeroRPS returns the number as an int;
    // 2147483647 is the last one given.
    return ultimo >= 2147483647LL ? 0 : ultimo + 1;
}

QVector<QPair<qint64, qint64>> copiaLinhas(Database& d, const QString& tabela, const QString& coluna,
    const QVariant& valor, const QVariantMap& troca, const QString& serial,
    const std::function<void(const QStringList&, QVariantList&)>& ajusta, const QString& ordem)
{
    return copiaLinhasOnde(d, tabela, coluna + QStringLiteral(" = ?"), {valor}, troca, serial, ajusta, ordem);
}

QVector<QPair<qint64, qint64>> copiaLinhasOnde(Database& d, const QString& tabela, const QString& onde,
    const QVariantList& valores, const QVariantMap& troca, const QString& serial,
    const std::function<void(const QStringList&, QVariantList&)>& ajusta, const QString& ordem)
{
    QVector<QPair<qint64, qint64>> chaves;
    // Columns are read from the database, so one added to the table later is copied too.
    const QStringList colunas = d.columns(tabela);
    const QString lista = colunas.join(QStringLiteral(", "));
    // Rows are all read before the first insert, so copies that also meet the condition are not
    // copied again.
    const QVector<QVariantList> linhas
        = d.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(lista, tabela, onde, ordem), valores);
    const QString marcas = QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    for (const QVariantList& linha : linhas) {
        QVariantList novos = linha;
        qint64 antiga = 0, nova = 0;
        for (int i = 0; i < colunas.size(); ++i) {
            const QString& c = colunas[i];
            for (auto it = troca.cbegin(); it != troca.cend(); ++it)
                if (c.compare(it.key(), Qt::CaseInsensitive) == 0)
                    novos[i] = it.value();
            // Runs after the replacements, so the new key wins if `troca` names the same column.
            if (!serial.isEmpty() && c.compare(serial, Qt::CaseInsensitive) == 0) {
                antiga = linha[i].toLongLong();
                nova = nextKey(d, tabela, serial);
                novos[i] = nova;
            }
        }
        // Runs last and may override any value. It must keep the list's length and order, because
        // values bind to columns by position.
        if (ajusta)
            ajusta(colunas, novos);
        d.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, lista, marcas), novos);
        // Without a serial column the pair is {0, 0}, so the result still has one entry per copied
        // row.
        chaves.append({antiga, nova});
    }
    return chaves;
}

} // namespace qv::appserver
