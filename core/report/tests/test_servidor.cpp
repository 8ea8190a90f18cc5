// The stand-in server's report table keeps each customer to its own templates.
#include "platform/catalog/builtin.h"
#include "server/appserver/database.h"
#include "server/appserver/providers.h"
#include "server/appserver/schema.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::appserver;

TEST(ServidorRelatorios, TemplatesOfOtherCustomersAreNotServed)
{
    QTemporaryDir dir;
    Database db(dir.filePath("r.db"));
    createSchema(db, qv::catalog::builtin());
    db.exec("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (1, 'Um'), (2, 'Dois')");
    db.exec("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (1, 1, 'A'), (2, 1, 'B'), (9, 2, 'C')");
    db.exec("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME, RELRELATORIO) VALUES "
            "(1, 9, 'ASO.fr3', X'6F7574726F'), (2, 2, 'ASO.fr3', X'6465203220'), (3, NULL, 'ASO.fr3', X'676572616C')");
    ProviderEngine providers(db, qv::catalog::builtin());
    auto fetch = [&](const QJsonArray& params) {
        const QJsonObject packet = providers.getRecords("TsmConsulta", "dspRelatorio", params, -1);
        int nuc = -1, cli = -1;
        const QJsonArray fields = packet["metadata"].toObject()["fields"].toArray();
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].toObject()["name"] == "NUCCODIGO") nuc = i;
            if (fields[i].toObject()["name"] == "CLICODIGO") cli = i;
        }
        EXPECT_GE(cli, 0) << "the rows carry their customer";
        QStringList out;
        for (const QJsonValue& r : packet["rows"].toArray()) {
            const QJsonArray row = r.toArray();
            out << QString("%1/%2").arg(row[nuc].isNull() ? "-" : QString::number(row[nuc].toInt()),
                                        row[cli].isNull() ? "-" : QString::number(row[cli].toInt()));
        }
        return out;
    };
    const QJsonObject tipo{{"name", "TIPOPARAMETRO"}, {"type", "integer"}, {"value", 1}};
    const QJsonObject nome{{"name", "RELNOME"}, {"type", "string"}, {"value", "ASO.fr3"}};
    EXPECT_EQ(fetch({tipo, nome, QJsonObject{{"name", "CLICODIGO"}, {"type", "integer"}, {"value", 1}}}),
              QStringList({"-/-", "2/1"}));
    EXPECT_EQ(fetch({tipo, nome, QJsonObject{{"name", "CLICODIGO"}, {"type", "integer"}, {"value", 2}}}),
              QStringList({"-/-", "9/2"}));
    // A client that does not say its customer still gets each row's customer to check.
    EXPECT_EQ(fetch({tipo, nome}), QStringList({"-/-", "2/1", "9/2"}));
}
