#pragma once
// Keys the server assigns: one sequence per table and column, kept in the table
// QVSEQUENCIA. A value already taken (a key a client chose) is skipped; past the
// largest 64-bit integer the sequence refuses instead of wrapping. And the copy
// of rows under new keys.

#include "server/appserver/database.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <stdexcept>

namespace qv::appserver {

// The sequence has no value left for this column.
class SequenceExhausted : public std::runtime_error {
public:
    explicit SequenceExhausted(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) { }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The next free key of table.column (names written by us, never a client's).
qint64 nextKey(Database& db, const QString& table, const QString& column);

// The rows of `tabela` whose `coluna` is `valor` inserted again with the values
// of `troca` in place of theirs (names are ours, never a client's), read in the
// order `ordem` gives (an expression of ours: "rowid", "1"); `serial` is the key
// each copy takes anew (empty: the key carries over); `ajusta` may change a
// copy's values by column name. The old and new serial keys, in order.
QVector<QPair<qint64, qint64>> copiaLinhas(Database& d, const QString& tabela, const QString& coluna,
    const QVariant& valor, const QVariantMap& troca, const QString& serial = {},
    const std::function<void(const QStringList&, QVariantList&)>& ajusta = {},
    const QString& ordem = QStringLiteral("rowid"));
// The same for the rows a condition of ours selects (`onde`, with its values bound).
QVector<QPair<qint64, qint64>> copiaLinhasOnde(Database& d, const QString& tabela, const QString& onde,
    const QVariantList& valores, const QVariantMap& troca, const QString& serial = {},
    const std::function<void(const QStringList&, QVariantList&)>& ajusta = {},
    const QString& ordem = QStringLiteral("rowid"));

// The next number of a núcleo's RPS series: past both the series' counter
// (`contador`) and any RPS already stored in the series, so that a counter
// lowered by hand never gives a number twice; 0 when the series has no number left.
qint64 proximoNumeroRps(Database& d, int nucleo, const QString& serie, qint64 contador);

} // namespace qv::appserver
