// The stand-in server's report table: the rows of a name, whatever their núcleo.
#include "platform/catalog/builtin.h"
#include "server/appserver/database.h"
#include "server/appserver/providers.h"
#include "server/appserver/schema.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::appserver;

// Queries the provider engine directly over a new database, without a client dataset. No núcleo is
// sent, so choosing among the rows is left to whoever receives them.
TEST(ServidorRelatorios, TheRowsOfTheNameComeWhateverTheirNucleoGeneralFirst)
{
    QTemporaryDir dir;
    Database db(dir.filePath("r.db"));
    createSchema(db, qv::catalog::builtin());
    db.exec("INSERT INTO CLIENTE (CLICODIGO, CLIRAZAOSOCIAL) VALUES (1, 'Um')");
    db.exec("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (1, 1, 'A'), (2, 1, 'B')");
    // The general template has the higher code and is inserted after that of núcleo 2, so neither
    // insertion nor code order would put it first.
    db.exec("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME, RELRELATORIO) VALUES "
            "(1, 2, 'ASO.fr3', X'6465203220'), (2, NULL, 'ASO.fr3', X'676572616C'), (3, 1, 'Outro.fr3', X'00')");
    ProviderEngine providers(db, qv::catalog::builtin());
    const QJsonObject tipo{{"name", "TIPOPARAMETRO"}, {"type", "integer"}, {"value", 1}};
    const QJsonObject nome{{"name", "RELNOME"}, {"type", "string"}, {"value", "ASO.fr3"}};
    const QJsonObject packet = providers.getRecords("TsmConsulta", "dspRelatorio", {tipo, nome}, -1);
    QStringList names;
    for (const QJsonValue& f : packet["metadata"].toObject()["fields"].toArray())
        names << f.toObject()["name"].toString();
    // Lists are compared in order, so moving a column fails here too.
    EXPECT_EQ(names,
        QStringList({"RELCODIGO", "NUCCODIGO", "RELNOME", "RELDESCRICAO", "RELRELATORIO", "RELCAMINHO",
            "NUCRAZAOSOCIAL", "ASSINA"}));
    QStringList rows;
    for (const QJsonValue& r : packet["rows"].toArray()) {
        const QJsonArray row = r.toArray();
        // Column 1 is NUCCODIGO. Null becomes "-" because toInt() would turn it into 0, which
        // looks like a real code.
        rows << (row[1].isNull() ? QString("-") : QString::number(row[1].toInt()));
    }
    // Row 3 is left out by its name.
    EXPECT_EQ(rows, QStringList({"-", "2"}));
}
