// The report table as the program reads it: CarregaRelatorio through the client's
// connection and broker against this server, with the templates the program ships.
#include "server/appserver/tests/client_login.h"
#include "server/appserver/tests/support.h"

#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"
#include "resources/relatorios/relatorios.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;
using qv::data::TClientDataSet;

namespace {

// Matches the name exactly, case included. An unknown name gives an empty array, which a test
// cannot tell from an empty template, so the first test asserts that the one used here has
// content.
QByteArray shipped(const QString& nome)
{
    for (const qv::resources::ModeloRelatorio& m : qv::resources::modelosRelatorio())
        if (m.nome == nome)
            return m.conteudo;
    return {};
}

// A file that cannot be opened reads the same as an empty one, so a comparison with this result
// proves the file was written only when the expected content is not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main data module's cdsRelatorio on the server's TsmConsulta, registered for
// the report routines; TEMP is a folder of the test.
struct ReportClient {
    // Member order matters. Members are destroyed in reverse, so dmArqMain goes before the broker
    // and connections its dataset uses, and the server goes last, after its clients. oldTemp is
    // also read here, before the constructor body replaces TEMP.
    TestServer server;
    QTemporaryDir temp;
    QByteArray oldTemp = qgetenv("TEMP");
    qv::remote::TSQLConnection con;
    qv::remote::TDSProviderConnection dscConsulta;
    qv::remote::TConnectionBroker cbConsulta;
    QObject dmArqMain;

    explicit ReportClient(Config config = TestServer::defaultConfig()) : server(std::move(config))
    {
        // The server member is already running by now, so only what reads TEMP from here on sees
        // the test's folder. CarregaRelatorio is expected to write its file there.
        qputenv("TEMP", QDir::toNativeSeparators(temp.path()).toLocal8Bit());
        con.HostName = QStringLiteral("127.0.0.1");
        con.CommunicationProtocol = QStringLiteral("http");
        // The port is asked of the running server, not fixed in the test.
        con.Port = QString::number(server.server().httpPort());
        con.DSAuthenticationUser = QStringLiteral("teste");
        con.DSAuthenticationPassword = QStringLiteral("segredo");
        con.CommunicationTimeout = 5000;
        con.Open();
        logIn(con.DBXConnection());
        dscConsulta.ServerClassName = QStringLiteral("TsmConsulta");
        dscConsulta.SQLConnection = &con;
        cbConsulta.Connection = &dscConsulta;

        const qv::catalog::DataSetDef* def
            = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqMain"), QStringLiteral("cdsRelatorio"));
        auto* cds = new TClientDataSet(&dmArqMain);
        cds->setObjectName(QStringLiteral("cdsRelatorio"));
        // Fields, parameters and provider name are copied from the built-in catalog, so the
        // dataset follows the program's own definition. Without a definition it would stay bare,
        // and the tests that load a template would fail.
        if (def) {
            for (const qv::data::TFieldDef& f : qv::catalog::fieldDefs(*def))
                cds->FieldDefs().Add(f);
            for (const qv::catalog::ParamDef& p : def->params)
                cds->Params().CreateParam(p.type, p.name);
            cds->SetProviderName(def->provider);
        }
        cds->SetRemoteServer(&cbConsulta);
        RegistraModuloRelatorio(QStringLiteral("dmArqMain"), &dmArqMain);
    }
    ~ReportClient()
    {
        // The destructor body runs before any member is destroyed, so the module is taken off the
        // register while dmArqMain still exists.
        RemoveModuloRelatorio(&dmArqMain);
        // qgetenv gives a null array for a variable that was not set; TEMP is then removed again
        // instead of being left behind with a value.
        if (oldTemp.isNull())
            qunsetenv("TEMP");
        else
            qputenv("TEMP", oldTemp);
    }

    void sql(const QString& text, const QVariantList& values = {})
    {
        // The lock lasts for this one statement, so the test does not hold the database mutex when
        // it later asks the server for a template.
        std::lock_guard<std::recursive_mutex> lock(server.server().dbMutex());
        server.server().db().exec(text, values);
    }
    QString tempPath(const QString& name) const { return QDir(temp.path()).filePath(name); }
};

const QString kRestricao = QStringLiteral("RestricaoFinanceira.fr3");

} // namespace

TEST(ReportTemplates, ShippedTemplatesAreGeneralRowsOfTheDemoAndOnRequest)
{
    // With no templates the loops below would check nothing and still pass.
    ASSERT_FALSE(qv::resources::modelosRelatorio().isEmpty());
    ASSERT_FALSE(shipped(kRestricao).isEmpty());

    TestServer demo;
    {
        std::lock_guard<std::recursive_mutex> lock(demo.server().dbMutex());
        Database& db = demo.server().db();
        for (const qv::resources::ModeloRelatorio& m : qv::resources::modelosRelatorio()) {
            const auto rows = db.query(
                QStringLiteral("SELECT NUCCODIGO, RELDESCRICAO, RELRELATORIO FROM RELATORIO WHERE RELNOME = ?"),
                {m.nome});
            // The query does not filter by núcleo, so a second row of the name under any núcleo
            // fails too. The assertion also guards the rows[0] reads below.
            ASSERT_EQ(rows.size(), 1) << m.nome.toStdString();
            EXPECT_TRUE(rows[0][0].isNull());
            EXPECT_EQ(rows[0][1].toString(), m.descricao);
            EXPECT_EQ(rows[0][2].toByteArray(), m.conteudo);
        }
        // A second run (the demo seeds at every start) adds nothing.
        EXPECT_EQ(seedReportTemplates(db), 0);
    }

    Config bare = TestServer::defaultConfig();
    bare.demo = false;
    TestServer empty(bare);
    std::lock_guard<std::recursive_mutex> lock(empty.server().dbMutex());
    Database& db = empty.server().db();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RELATORIO")).toLongLong(), 0);
    // A núcleo's own template of the name does not stand for the general one.
    db.exec(QStringLiteral("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME) VALUES (7, 3, ?)"), {kRestricao});
    EXPECT_EQ(seedReportTemplates(db), int(qv::resources::modelosRelatorio().size()));
    // The code 8 is one past the 7 stored above, so this also relies on the template being the
    // first row the seeding adds.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT RELCODIGO FROM RELATORIO WHERE NUCCODIGO IS NULL AND RELNOME = ?"),
                    {kRestricao})
                  .toLongLong(),
        8);
}

TEST(ReportTemplates, CarregaRelatorioWritesTheShippedTemplateFromTheServer)
{
    ReportClient c;
    // Recording starts after the client has connected, so only messages from loading the template
    // count.
    qv::ScopedMessageRecorder messages;
    QString caminho;
    CarregaRelatorio(kRestricao, 1, caminho);
    EXPECT_EQ(messages.count(), 0) << messages.texts().join('|').toStdString();
    EXPECT_EQ(caminho, c.tempPath(kRestricao));
    EXPECT_EQ(readFile(caminho), shipped(kRestricao));
}

TEST(ReportTemplates, TheNucleosOwnTemplateElseTheFirstRowOfTheName)
{
    ReportClient c;
    c.sql(QStringLiteral(
        "INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL) VALUES (2, 1, 'Filial'), (5, 1, 'Outra')"));
    // The filial's own version of a shipped template and a template only the filial has.
    c.sql(QStringLiteral("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME, RELRELATORIO) VALUES "
                         "(100, 2, ?, X'66696C69616C'), (102, 2, 'DaFilial.fr3', X'66696C69616C')"),
        {kRestricao});

    struct Case {
        const char* nome;
        int nucleo;
        QByteArray conteudo; // empty: not found
    };
    // For núcleo 1 the shipped name has a general row and núcleo 2's row 100, and the general one
    // is expected. Núcleo 5 has no row for DaFilial.fr3 and still gets núcleo 2's. Only a name
    // with no row at all is not found.
    const Case cases[] = {
        {"RestricaoFinanceira.fr3", 2, "filial"}, // the núcleo's own
        {"RestricaoFinanceira.fr3", 1, shipped(kRestricao)}, // the general row comes first
        {"DaFilial.fr3", 2, "filial"},
        {"DaFilial.fr3", 5, "filial"}, // stored only for núcleo 2
        {"Inexistente.fr3", 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.nome) + " / núcleo " + std::to_string(k.nucleo));
        const QString nome = QString::fromLatin1(k.nome);
        // Names repeat between cases. DaFilial.fr3 expects the same content for núcleos 2 and 5,
        // so a file left by the first would let the second pass without writing anything.
        QFile::remove(c.tempPath(nome));
        qv::ScopedMessageRecorder messages;
        // The marker shows whether the path was assigned: a failed load must leave it as it was, a
        // successful one must replace it.
        QString caminho = QStringLiteral("antes");
        CarregaRelatorio(nome, k.nucleo, caminho);
        if (k.conteudo.isEmpty()) {
            EXPECT_EQ(caminho, QStringLiteral("antes"));
            EXPECT_FALSE(QFile::exists(c.tempPath(nome)));
            // Must hold before last() is read. As an ASSERT it ends the whole test, so the
            // remaining cases do not run.
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().text, QStringLiteral("Relatório ") + nome + QStringLiteral(" Inválido"));
        } else {
            EXPECT_EQ(messages.count(), 0) << messages.texts().join('|').toStdString();
            EXPECT_EQ(caminho, c.tempPath(nome));
            EXPECT_EQ(readFile(caminho), k.conteudo);
        }
    }
}
