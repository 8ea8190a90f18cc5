#pragma once
// The rules every row a client writes through a provider keeps, whatever the
// provider and its screen, declared once here and applied by the shared apply
// and read paths (providers.cpp):
// - a column that holds the key of a customer's register (an employee, a
//   company, a post, a professional, an exam, an analysis, a GHE, ...) names a
//   row of the session's customer, or the row is refused naming the field; a row
//   read that names another customer's register row is not read, so that no
//   looked-up field shows that row;
// - an integer is within its field's type, a text within its field's size;
// - a few values keep the ranges their screens give them (audiometric thresholds,
//   the end of an absence or of an external session's validity after its start).
// A provider a later module adds is held by them as soon as its catalog entry is.

#include "platform/catalog/catalog.h"
#include "server/appserver/database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

namespace qv::appserver {

// A customer's register: its table, its key column and how its customer is found
// (its own CLICODIGO, or the register named by one of its columns, in turn).
struct CustomerRegister {
    QString table;
    QString key;
    // "CLICODIGO" or the key column of another register; "A|B": either way
    QString via;
    // Named only where a table's declared reference says so (PROGRAMA's
    // PROCODIGO is also a professional's code elsewhere).
    bool byReferenceOnly = false;
};
const QVector<CustomerRegister>& customerRegisters();

// A written field of a source that holds a register's key.
struct OwnedField {
    QString field; // upper case
    const CustomerRegister* reg = nullptr;
};

// What one apply learnt of the keys it looked up: (register table, value) -> whose row.
enum class KeyOwner { Session, Other, Nobody };
using OwnershipCache = QHash<QString, KeyOwner>;

class RowRules {
public:
    explicit RowRules(const qv::catalog::Catalog& catalog);

    // The written fields of a source that hold a register's key: every written
    // field whose column a declared reference of the source's table gives a
    // register, else whose name is a register's key column, but the source's own
    // key (its register's, or one the server assigns).
    const QVector<OwnedField>& ownedFields(const qv::catalog::SourceDef& s) const;

    // The refusal of a row about to be written, before the provider's own rules
    // see it (empty when it may go on): values are the values it is written with
    // (inserted: all given; modified: those changed), original the row as read
    // (modified), skip the columns its master gives. customer < 0: no customer to
    // keep (a support login). A key that names no row at all is left to the
    // provider's own rules (their messages tell the user what to fix): such a row
    // is never read with another customer's row (readCondition).
    QString check(Database& db, const qv::catalog::SourceDef& s, qint64 customer,
        const QHash<QString, QVariant>& original, const QHash<QString, QVariant>& values, const QSet<QString>& skip,
        OwnershipCache& cache) const;

    // The condition (SQL without WHERE, values appended) a row of the source read
    // for the customer meets: each register key it holds is null, names no row,
    // or names one of the customer's. Empty when the source holds none.
    QString readCondition(const qv::catalog::SourceDef& s, qint64 customer, QVariantList* values) const;

    // The SQL that finds a register's row of a key among a customer's: binds the
    // key, then the customer as many times as customerBinds says.
    static QString ownedRowSql(const CustomerRegister& reg, int* customerBinds);

private:
    QString limitRefusal(const qv::catalog::SourceDef& s, const QHash<QString, QVariant>& original,
        const QHash<QString, QVariant>& values) const;
    const qv::catalog::Catalog& catalog_;
    // built once, at construction: read by every call at once
    QHash<const qv::catalog::SourceDef*, std::shared_ptr<QVector<OwnedField>>> owned_;
};

} // namespace qv::appserver
