#pragma once
// What the benches that fill the demo stand-in with copies of its rows share:
// the row copy over SQL and a desktop that opens and starts nothing.
#include "platform/sys/desktop/desktop.h"
#include "server/appserver/database.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qvbench {

// Opens nothing and starts nothing: a bench writes files only.
class DesktopCalado : public qv::sys::Desktop {
public:
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// The rows of `tabela` that `onde` picks copied, the columns of `troca` given
// the expressions there (over the copied row's columns).
inline void copia(
    qv::appserver::Database& db, const QString& tabela, const QString& onde, const QMap<QString, QString>& troca)
{
    QStringList colunas, valores;
    for (const QVariantList& c : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(tabela))) {
        const QString nome = c.value(1).toString();
        colunas << nome;
        valores << troca.value(nome.toUpper(), nome);
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4")
                .arg(tabela, colunas.join(QLatin1Char(',')), valores.join(QLatin1Char(',')), onde));
}

} // namespace qvbench
