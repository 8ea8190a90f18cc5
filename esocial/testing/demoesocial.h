#pragma once
// The eSocial demo company 40 "Metalúrgica Aurora Ltda" with every case the
// generator's loaders check (sectors without characteristics, an invalid and a
// missing CPF, an exam without its eSocial code, a GHE without risks, a sector
// without its eSocial code, a function without its activities, a professional
// without registration), its CATs, exams, leaves and risk exposures: the rows of
// demoesocial.json beside this header, inserted into a stand-in's database by
// the tests and benches that use them (the other subsystems' demo lists stay as
// they are). Header-only.
#include "server/appserver/database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace qv::esocial::teste {

// Inserts the rows of `arquivo` (demoesocial.json); the number inserted, -1
// when the file cannot be read.
inline int SemeiaDemoESocial(qv::appserver::Database& db, const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4 * 1024 * 1024)
        return -1;
    const QJsonArray tabelas = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("tables")).toArray();
    int n = 0;
    for (const QJsonValue& t : tabelas) {
        const QString tabela = t.toObject().value(QStringLiteral("name")).toString();
        for (const QJsonValue& r : t.toObject().value(QStringLiteral("rows")).toArray()) {
            const QJsonObject linha = r.toObject();
            QStringList colunas, marcas;
            QVariantList valores;
            for (auto c = linha.begin(); c != linha.end(); ++c) {
                colunas << c.key();
                marcas << QStringLiteral("?");
                valores << c.value().toVariant();
            }
            db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(tabela, colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                valores);
            ++n;
        }
    }
    return n;
}

} // namespace qv::esocial::teste
