#pragma once
// Keys the server assigns: one sequence per table and column, kept in the table
// QVSEQUENCIA. A value already taken (a key a client chose) is skipped; past the
// largest 64-bit integer the sequence refuses instead of wrapping.

#include "server/appserver/database.h"

#include <QString>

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

} // namespace qv::appserver
