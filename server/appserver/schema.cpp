/*
 * Brings a database up to what the catalog declares, one table at a time: a missing table is
 * created whole, an existing one only gains the columns it lacks, and the indexes follow in both
 * cases. The helpers above the entry point turn a column definition into SQL text, so both paths
 * declare a column the same way. Nothing is dropped or rewritten, and a second run finds nothing
 * left to add. It opens no transaction, so a throw part way leaves earlier statements to whatever
 * transaction the caller holds.
 */
#include "server/appserver/schema.h"

#include "server/appserver/values.h"

#include "platform/data/decimal.h"

#include <stdexcept>

namespace qv::appserver {

namespace {

// A DEFAULT clause takes no bound parameters, so the value has to be written into the statement
// itself.
QString literal(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        // Doubling the quote keeps it inside the literal: D'Or becomes 'D''Or'.
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // 17 significant digits are enough for a double to read back as the same value.
    return QString::number(v.toDouble(), 'g', 17);
}

// A bcd default is stored as bcd values are: the integer of value * 10^scale.
QString bcdLiteral(const qv::catalog::ColumnDef& c)
{
    qv::data::Decimal d;
    try {
        // The throw lands in the catch below, so an unreadable default and a failed rescale give
        // the same message naming the column. With scale 4, a default of 1.5 is written as 15000.
        if (!qv::data::Decimal::fromVariant(c.defaultValue, d))
            throw std::runtime_error("");
        return QString::number(d.rescaled(c.scale).mantissa());
    } catch (const std::exception&) {
        throw std::runtime_error(QStringLiteral("Valor padrão inválido na coluna decimal %1: %2")
                                     .arg(c.name, c.defaultValue.toString())
                                     .toStdString());
    }
}

QString columnSql(const qv::catalog::ColumnDef& c)
{
    QString s = quoteIdentifier(c.name) + QLatin1Char(' ') + sqlType(c.type);
    // Declared on the column, the collation also governs its UNIQUE constraints and indexes, and
    // comparisons that name no other.
    if (c.nocase)
        s += QStringLiteral(" COLLATE ") + QLatin1String(kNameCollation);
    if (c.notNull)
        s += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isNull())
        s += QStringLiteral(" DEFAULT ") + (c.type == FieldType::BCD ? bcdLiteral(c) : literal(c.defaultValue));
    return s;
}

QString list(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names)
        q << quoteIdentifier(n);
    return q.join(QStringLiteral(", "));
}

} // namespace

void createSchema(Database& db, const qv::catalog::Catalog& catalog)
{
    for (const qv::catalog::TableDef& t : catalog.tables()) {
        if (!db.tableExists(t.name)) {
            QStringList parts;
            for (const auto& c : t.columns)
                parts << columnSql(c);
            if (!t.primaryKey.isEmpty())
                parts << QStringLiteral("PRIMARY KEY (%1)").arg(list(t.primaryKey));
            for (const QStringList& u : t.unique)
                parts << QStringLiteral("UNIQUE (%1)").arg(list(u));
            db.exec(QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                        .arg(quoteIdentifier(t.name), parts.join(QStringLiteral(",\n  "))));
        } else {
            const QStringList have = db.columns(t.name);
            for (const auto& c : t.columns) {
                bool found = false;
                // SQLite ignores case in column names, so an exact comparison would try to add a
                // column that is already there.
                for (const QString& h : have)
                    found = found || h.compare(c.name, Qt::CaseInsensitive) == 0;
                if (found && c.type == FieldType::BCD) {
                    // amounts kept as floating point by an older server cannot be told
                    // from scaled integers: refuse them rather than read them wrong
                    const QString declared
                        = db.scalar(
                                QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                                {t.name, c.name})
                              .toString();
                    if (declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
                        throw std::runtime_error(
                            QStringLiteral("A coluna decimal %1.%2 do banco é do tipo %3, de uma versão anterior "
                                           "do servidor; recrie o banco para guardar os valores exatos")
                                .arg(t.name, c.name, declared)
                                .toStdString());
                }
                if (!found) {
                    qv::catalog::ColumnDef added = c;
                    // SQLite refuses to add a NOT NULL column without a default. Only this copy is
                    // relaxed: a table created from scratch keeps the constraint.
                    if (added.notNull && added.defaultValue.isNull())
                        added.notNull = false; // existing rows have no value for it
                    db.exec(
                        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(t.name), columnSql(added)));
                }
            }
        }
        // Indexes come after the columns because one may cover a column just added.
        for (const QStringList& idx : t.indexes) {
            // IF NOT EXISTS compares names only, so the name carries the column list: a changed
            // list gives a new index, and the old one stays.
            const QString name = QStringLiteral("IX_%1_%2").arg(t.name, idx.join(QLatin1Char('_')));
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                        .arg(quoteIdentifier(name), quoteIdentifier(t.name), list(idx)));
        }
    }
}

} // namespace qv::appserver
