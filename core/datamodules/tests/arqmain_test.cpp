// The main data module: its datasets from the catalog, the spell checker's files,
// the version check and the updater hand-over, the connection check, the TLS
// libraries, and a dataset opened, edited, applied and refreshed over the wire.
#include "fakeserver.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/remote/errors.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/spellcheck.h"
#include "server/appserver/appserver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qv::remote::testing;
using Protocol = FakeServer::Protocol;

namespace {

// Stands in for the desktop: it records each program start and reports success without launching
// anything.
struct DesktopSpy final : qv::sys::Desktop {
    struct Start {
        QString program;
        QStringList args;
        QString folder;
    };
    QVector<Start> starts;
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString& p, const QStringList& a, const QString& f) override
    {
        starts.append({p, a, f});
        return true;
    }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// Gives each test a fresh main module with its own temporary and program folders. Version,
// customer code and program end are answered by members of the fixture, so a test steers the
// module by changing plain variables.
class ArqMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the module is created, because its creation already starts writing the
        // dictionary files into this folder.
        qputenv("TEMP", temp.path().toLocal8Bit());
        dm = std::make_unique<TdmArqMain>();
        dm->PastaExecutavel = exeDir.path();
        dm->NomeExecutavel = "Quilvane.exe";
        // The callbacks capture the fixture and read its members at each call, so a new value
        // counts from the next version check on.
        dm->VersaoDoExecutavel = [this] { return exeVersion; };
        dm->CodigoCliente = [this] { return cliCodigo; };
        // Only counts the request; really ending the program would end the test run.
        dm->EncerraPrograma = [this] { ++endRequests; };
    }
    void connectTo(FakeServer& s)
    {
        dm->sqlDataSnap.HostName = "127.0.0.1";
        dm->sqlDataSnap.Port = QString::number(s.port());
        dm->sqlDataSnap.CommunicationProtocol = s.protocolName();
        dm->sqlDataSnap.CommunicationTimeout = 2000;
    }
    // Declared before dm and so destroyed after it: the folders still exist while the module shuts
    // down.
    QTemporaryDir temp, exeDir;
    std::unique_ptr<TdmArqMain> dm;
    QString exeVersion = "1.2.3.4";
    int cliCodigo = 1;
    int endRequests = 0;
};

} // namespace

TEST_F(ArqMainTest, SessionDatasetsComeFromTheCatalogWithTheirBrokers)
{
    // Creating the module also sets the process-wide pointer, through which the default Brokers of
    // other data modules find their broker.
    EXPECT_EQ(dmArqMain, dm.get());
    ASSERT_NE(dm->cdsUsuNucleo, nullptr);
    EXPECT_EQ(dm->cdsUsuNucleo->ProviderName(), "dspUsuNucleo");
    // Follows the chain from dataset to broker to server-class connection to the one shared
    // connection. Addresses are compared, so an equal but separate object would fail.
    EXPECT_EQ(dm->cdsUsuNucleo->RemoteServer(), &dm->cbPrincipal);
    EXPECT_EQ(dm->cbPrincipal.Connection, &dm->dscPrincipal);
    EXPECT_EQ(dm->dscPrincipal.ServerClassName, "TsmPrincipal");
    EXPECT_EQ(dm->dscPrincipal.SQLConnection, &dm->sqlDataSnap);
    ASSERT_EQ(dm->cdsUsuNucleo->Params().Count(), 2);
    EXPECT_EQ(dm->cdsUsuNucleo->Params()[0].Name, "CLICODIGO");
    EXPECT_EQ(dm->cdsUsuNucleo->Params()[1].Name, "USUCODIGO");
    EXPECT_EQ(dm->cdsUsuNucleo->Params()[0].DataType, qv::data::FieldType::Integer);
    qv::data::TField* nuc = dm->cdsUsuNucleo->FieldByName("NUCCODIGO");
    EXPECT_EQ(nuc->DisplayLabel(), "Código");
    EXPECT_EQ(nuc->DisplayFormat(), "#000");
    // A nested detail has no provider of its own to check here; it takes its rows from a dataset
    // field of its master.
    EXPECT_EQ(dm->cdsUsuPAtendimento->DataSetField(), dm->cdsUsuNucleo->FieldByName("sdsUsuPAtendimento"));
    EXPECT_EQ(dm->cdsUsuPAtendimento->FieldByName("PATNOME")->DisplayLabel(), "Posto de Atendimento");
    EXPECT_EQ(dm->cdsRelatorio->RemoteServer(), &dm->cbConsulta);
    EXPECT_EQ(dm->dsUsuNucleo->DataSet(), dm->cdsUsuNucleo);
    EXPECT_EQ(dm->dsNucArquivo->DataSet(), dm->cdsNucArquivos);
    // Every broker of the module, each on its server class.
    for (const char* n : {"cbPrincipal", "cbCadastro", "cbAdmEmpresa", "cbConsulta", "cbFinanceiro", "cbClinico",
             "cbTecCadastro", "cbAnaliseRisco", "cbPCMSO", "cbeSocial", "cbComercial"}) {
        ASSERT_NE(dm->Broker(n), nullptr) << n;
        EXPECT_EQ(dm->Broker(n)->Connection->SQLConnection, &dm->sqlDataSnap);
    }
    EXPECT_EQ(dm->ProviderConnection("dscPCMSO")->ServerClassName, "TsmPCMSO");
    // An unknown broker name gives null and raises nothing.
    EXPECT_EQ(dm->Broker("cbNada"), nullptr);
}

TEST_F(ArqMainTest, TheDictionaryIsWrittenAtEveryStartAndChecksPortuguese)
{
    const QString dic = QDir(temp.path()).filePath("pt_BR.dic");
    // Written and loaded on a worker thread when the module is created.
    dm->dxSpellChecker1.WaitForDictionaries();
    ASSERT_TRUE(QFile::exists(dic));
    EXPECT_TRUE(QFile::exists(QDir(temp.path()).filePath("pt_BR.aff")));
    EXPECT_TRUE(dm->dxSpellChecker1.Loaded());
    EXPECT_TRUE(dm->dxSpellChecker1.Check("atenção"));
    // The pair differs only in its accents, so the dictionary must tell them apart and offer the
    // accented form.
    EXPECT_FALSE(dm->dxSpellChecker1.Check("atencao"));
    EXPECT_TRUE(dm->dxSpellChecker1.Suggest("atencao").contains("atenção"));
    // Overwritten at the next start.
    {
        QFile f(dic);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Leaves a file of four bytes. The size test after the next call can pass only if the
        // whole word list was written again, and not merely found present.
        f.write("lixo");
    }
    dm->ConfiguraCorretorOrtografico();
    EXPECT_GT(QFileInfo(dic).size(), 1000000);
    QPlainTextEdit memo;
    QLineEdit edit;
    // The memo is accepted and the single-line editor refused, although both hold text.
    EXPECT_TRUE(dm->dxSpellChecker1.AllowsCheckAsYouType(&memo));
    EXPECT_FALSE(dm->dxSpellChecker1.AllowsCheckAsYouType(&edit));
}

TEST(SpellChecker, QuestionsWaitForABackgroundLoadThatEndsWithOrWithoutADictionary)
{
    QTemporaryDir dir;
    // A load that is slow to prepare: every question waits for its end.
    const QString dic = dir.filePath("x.dic"), aff = dir.filePath("x.aff");
    {
        // The inner block closes both files, so their contents are on disk before the load reads
        // them.
        QFile d(dic), a(aff);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly) && a.open(QIODevice::WriteOnly));
        // A Hunspell word list starts with its number of entries, here 2, followed by one word a
        // line.
        d.write("2\ncasa\nrua\n");
        a.write("SET UTF-8\n");
    }
    // Atomic because the worker thread sets it and the test thread reads it. The variables the
    // lambda refers to are declared before the checker and so outlive it.
    std::atomic<bool> prepared{false};
    TSpellChecker checker;
    checker.LoadDictionariesInBackground([&](TSpellChecker& c) {
        // The delay makes it very likely that the first Check arrives during the load. A Check
        // that did not wait would find no dictionary and answer false for casa.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c.CheckAsYouType = true;
        c.Dictionaries[0].DictionaryPath = dic;
        c.Dictionaries[0].GrammarPath = aff;
        prepared = true;
        return true;
    });
    QPlainTextEdit memo;
    EXPECT_TRUE(checker.Check("casa"));
    EXPECT_TRUE(prepared);
    EXPECT_FALSE(checker.Check("caza"));
    // The option was set inside prepare, so this also shows that options filled in there take
    // effect.
    EXPECT_TRUE(checker.AllowsCheckAsYouType(&memo));

    // A missing file or a refusal to prepare leaves the checker without a
    // dictionary and raises nothing.
    TSpellChecker missing;
    missing.LoadDictionariesInBackground([&](TSpellChecker& c) {
        // Only the word list is missing; the affix file is the valid one from above.
        c.Dictionaries[0].DictionaryPath = dir.filePath("nao-existe.dic");
        c.Dictionaries[0].GrammarPath = aff;
        return true;
    });
    EXPECT_FALSE(missing.Loaded());
    TSpellChecker refused;
    refused.LoadDictionariesInBackground([](TSpellChecker&) { return false; });
    EXPECT_FALSE(refused.Check("casa"));
    // Destroyed while loading: the destructor waits.
    {
        // Nothing is asked of this checker, so no question can do the waiting: the destructor
        // meets the load by itself.
        TSpellChecker gone;
        gone.LoadDictionariesInBackground([](TSpellChecker&) { return false; });
    }
}

TEST_F(ArqMainTest, MemoEditorsAreCheckedAsTheUserTypes)
{
    // Creating the module has already installed its checker for the whole process.
    ASSERT_EQ(qv::ui::CheckAsYouType(), &dm->dxSpellChecker1);
    QWidget janela;
    auto* memo = new qv::ui::TMemo(&janela);
    auto* edit = new qv::ui::TEdit(&janela);
    janela.show();
    // Focus goes to the other editor first, so that the memo really gains it on the next line.
    edit->setFocus();
    memo->setFocus(); // taking the focus starts the check
    QApplication::processEvents();
    ASSERT_TRUE(qv::ui::IsCheckingAsYouType(memo));
    // Asking for the check directly is refused too, not just left undone when the focus arrives.
    EXPECT_FALSE(qv::ui::StartCheckAsYouType(edit));

    QTest::keyClicks(memo, QStringLiteral("casa atencao bonita"));
    QApplication::processEvents();
    // Only the misspelt word carries the spell-check underline.
    const auto underlined = [memo] {
        QStringList out;
        const QTextBlock b = memo->document()->firstBlock();
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out << b.text().mid(r.start, r.length);
        return out;
    };
    EXPECT_EQ(underlined(), QStringList{QStringLiteral("atencao")});
    // Positions and sizes are fixed only to give the saved picture a known layout.
    memo->setGeometry(0, 0, 300, 80);
    edit->setGeometry(0, 85, 300, 24);
    janela.resize(300, 110);
    QApplication::processEvents();
    janela.grab().save(qv::testing::outputDir(QStringLiteral("corretor")) + QStringLiteral("/memo.png"));

    // The menu of the misspelt word: the suggestions and the auto-correct entries only.
    QTextCursor c(memo->document());
    // In "casa atencao bonita" the misspelt word covers positions 5 to 11, so 7 lies inside it.
    c.setPosition(7);
    const QPoint ponto = memo->cursorRect(c).center();
    std::unique_ptr<QMenu> menu(qv::ui::SpellMenu(memo, ponto));
    ASSERT_TRUE(menu);
    QStringList textos;
    QAction* atencao = nullptr;
    QMenu* auto_ = nullptr;
    for (QAction* a : menu->actions()) {
        // Separators are left out, so the count below is the number of suggestions plus one for
        // the auto-correct submenu.
        if (a->isSeparator())
            continue;
        textos << a->text();
        if (a->text() == QStringLiteral("atenção"))
            atencao = a;
        if (a->menu())
            auto_ = a->menu();
    }
    ASSERT_NE(atencao, nullptr) << textos.join('|').toStdString();
    ASSERT_NE(auto_, nullptr);
    EXPECT_EQ(textos.last(), QStringLiteral("Autocorreção"));
    EXPECT_EQ(textos.size(), int(dm->dxSpellChecker1.Suggest("atencao").size()) + 1);
    // A word spelt right keeps the editor's own menu.
    c.setPosition(1);
    EXPECT_EQ(qv::ui::SpellMenu(memo, memo->cursorRect(c).center()), nullptr);

    // An auto-correct entry replaces the word and is remembered.
    QAction* lembrar = nullptr;
    for (QAction* a : auto_->actions())
        if (a->text() == QStringLiteral("atenção"))
            lembrar = a;
    ASSERT_NE(lembrar, nullptr);
    lembrar->trigger();
    // Only the word itself is replaced; its neighbours and the spaces stay.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("casa atenção bonita"));
    QApplication::processEvents();
    EXPECT_TRUE(underlined().isEmpty());
    // The new text has to go after the last word, wherever the replacement left the cursor.
    memo->moveCursor(QTextCursor::End);
    // The same mistake typed again comes out corrected with no menu involved, and the full stop
    // after it is kept.
    QTest::keyClicks(memo, QStringLiteral(" atencao."));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("casa atenção bonita atenção."));
}

TEST_F(ArqMainTest, ADictionaryThatCannotBeWrittenLeavesTheProgramWithoutSpellChecking)
{
    // Two folder levels are missing from this path, so the dictionary files cannot be created. The
    // module made next reads the changed variable.
    qputenv("TEMP", QDir(temp.path()).filePath("nao-existe/nem-isto").toLocal8Bit());
    TdmArqMain other; // no error
    // Loaded waits for the background load, so false here is its final result and not a load still
    // running.
    EXPECT_FALSE(other.dxSpellChecker1.Loaded());
    EXPECT_FALSE(other.dxSpellChecker1.Check("casa"));
}

TEST_F(ArqMainTest, VersionCheckAfterEveryConnect)
{
    // One row of the table: what the server and the program report, the button pressed, and
    // whether the updater must start. The expected number of boxes and end requests follows from
    // answer alone.
    struct Case {
        const char* server; // nullptr: VersaoServico answers false
        const char* exe;
        int cliCodigo;
        int answer; // qv::Yes / qv::No; 0: no question expected
        bool started;
    };
    const Case cases[] = {
        {"1.2.3.4", "1.2.3.4", 1, 0, false}, {"1.2.3.4", "1.2.3.4", 0, 0, false},
        {"1.2.3.5", "1.2.3.4", 0, 0, false}, // customer code 0: no check
        {"1.2.3.5", "1.2.3.4", -1, 0, false}, {nullptr, "1.2.3.4", 1, 0, false}, // no version from the server
        {"V1.0", "v1.0", 1, 0, false}, // case does not count
        {"", "", 1, 0, false}, // both empty are equal
        {"1.2.3.5", "1.2.3.4", 1, qv::No, false}, {"1.2.3.5", "1.2.3.4", 1, qv::Yes, true},
        {"1.2.3.4", "", 1, qv::Yes, true}, // no version block: the update is offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 / %2 / %3 / %4")
                         .arg(c.server ? c.server : "-", c.exe)
                         .arg(c.cliCodigo)
                         .arg(c.answer)
                         .toStdString());
        FakeServer s(Protocol::Http);
        s.handler = [&c](const FakeCall& call) -> QJsonArray {
            // The reply holds the version text first and the function's result after it; a null
            // server entry gives an empty text and false.
            if (call.method == "VersaoServico")
                return c.server ? QJsonArray{c.server, true} : QJsonArray{"", false};
            return {"pong"};
        };
        exeVersion = c.exe;
        cliCodigo = c.cliCodigo;
        // The module is shared by all rows, so the count starts again for each.
        endRequests = 0;
        // An old updater is replaced.
        QFile old(QDir(exeDir.path()).filePath(TdmArqMain::ArquivoAtualizador()));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A recognisable content: afterwards the file shows whether the updater was written over
        // it or left alone.
        old.write("OLD");
        old.close();
        qv::ScopedMessageRecorder boxes;
        if (c.answer)
            boxes.answer(qv::MessageButton(c.answer));
        // Made anew for each row, so its list holds the starts of this row only.
        DesktopSpy desktop;
        qv::sys::ScopedDesktop useSpy(desktop);
        connectTo(s);
        dm->sqlDataSnap.Open();
        EXPECT_TRUE(dm->sqlDataSnap.Connected());
        EXPECT_EQ(boxes.count(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(boxes.last().caption, "Atenção");
            EXPECT_EQ(boxes.last().text, "Temos uma nova versão para você!\r\nDeseja receber a atualização agora ?");
        }
        // Both answers ask the program to end. Refusing the update starts no updater, but the
        // program does not go on with the old version either.
        EXPECT_EQ(endRequests, c.answer ? 1 : 0);
        ASSERT_EQ(desktop.starts.size(), c.started ? 1 : 0);
        QFile now(QDir(exeDir.path()).filePath(TdmArqMain::ArquivoAtualizador()));
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        // FAKE UPDATER is the content of the updater embedded for the tests. Finding it shows the
        // file was replaced before the start; after a refusal the old one remains.
        EXPECT_EQ(now.readAll(), c.started ? QByteArray("FAKE UPDATER") : QByteArray("OLD"));
        if (c.started) {
            EXPECT_EQ(desktop.starts[0].program, QDir(exeDir.path()).filePath(TdmArqMain::ArquivoAtualizador()));
            // The updater receives the program's file name, the server's version and an empty
            // third argument.
            EXPECT_EQ(desktop.starts[0].args, (QStringList{"Quilvane.exe", c.server, ""}));
            EXPECT_EQ(desktop.starts[0].folder, exeDir.path());
        }
        // The next row's Open must make a new connection, since the version check runs on
        // connecting. Closing here also comes before this row's server goes.
        dm->sqlDataSnap.Close();
    }
}

TEST_F(ArqMainTest, AReconnectionAfterAServerUpdateOffersTheUpdate)
{
    FakeServer s(Protocol::Tcp);
    QString version = "1.2.3.4";
    // The version is captured by reference, so changing the variable changes the answer of the
    // running server.
    s.handler = [&version](const FakeCall& c) -> QJsonArray {
        if (c.method == "VersaoServico")
            return {version, true};
        return {"pong"};
    };
    qv::ScopedMessageRecorder boxes;
    // The answer is queued ahead; the first connection must not use it, because the versions are
    // still equal.
    boxes.answer(qv::No);
    DesktopSpy desktop;
    qv::sys::ScopedDesktop useSpy(desktop);
    connectTo(s);
    dm->sqlDataSnap.Open();
    EXPECT_EQ(boxes.count(), 0);
    // Changed while connected, which asks nothing yet: the difference is seen only at the next
    // Open.
    version = "1.2.3.5";
    dm->sqlDataSnap.Close();
    dm->sqlDataSnap.Open();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(endRequests, 1);
}

TEST_F(ArqMainTest, VerificaConexaoReopensALostConnectionAndGivesUpAfterThreeAttempts)
{
    int pings = 0;
    auto s = std::make_unique<FakeServer>(Protocol::Http);
    s->handler = [&pings](const FakeCall& c) -> QJsonArray {
        // Returns before the counter, so the version checks made on connecting do not count as
        // pings.
        if (c.method == "VersaoServico")
            return {"", false};
        ++pings;
        return {"pong"};
    };
    connectTo(*s);
    dm->sqlDataSnap.Open();
    VerificaConexao();
    EXPECT_EQ(pings, 1);

    // A lost session: the first ping fails, the reopen gets a new session (and its
    // version check is answered), the second ping answers.
    s->expireNextCalls = 1;
    EXPECT_NO_THROW(VerificaConexao());
    // Zero shows that the rejection was used up, so the check really met the lost session.
    EXPECT_EQ(s->expireNextCalls.load(), 0);
    EXPECT_EQ(pings, 2);
    int connects = 0;
    for (const FakeCall& c : s->calls())
        connects += c.method == "Connect";
    // One Connect from the Open above and one from the reopening.
    EXPECT_EQ(connects, 2);

    // A server that is down: three attempts, no error, the caller goes on.
    s.reset();
    EXPECT_NO_THROW(VerificaConexao());
    EXPECT_FALSE(dm->sqlDataSnap.Connected());
    // The caller's next server call fails with the connection's text.
    EXPECT_THROW(TsmPrincipalClient(dm->sqlDataSnap.DBXConnection()), qv::remote::EInvalidOperation);
}

TEST_F(ArqMainTest, TlsLibrariesAreWrittenOnlyWhenMissing)
{
    QTemporaryDir pasta;
    TQuilvaneResource::Pasta() = pasta.path();
    // A copy, not a reference: the list belongs to the whole process and has to be put back after
    // the test.
    const auto saved = TQuilvaneResource::Bibliotecas();
    // The two entries that exist share one small embedded resource, so an extracted file can be
    // told from the one already present by its content.
    TQuilvaneResource::Bibliotecas() = {{"libeay32.dll", ":/quilvane/teste_tls"},
        {"faltando.dll", ":/quilvane/nao-existe"}, {"ssleay32.dll", ":/quilvane/teste_tls"}};
    {
        QFile existing(QDir(pasta.path()).filePath("ssleay32.dll"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("MINE");
    }
    TQuilvaneResource::ExtrairResourceOpenSSL();
    auto read = [&](const char* n) {
        QFile f(QDir(pasta.path()).filePath(n));
        // The marker tells a file that is absent from one that exists but is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    EXPECT_EQ(read("libeay32.dll"), "FAKE UPDATER");
    EXPECT_EQ(read("ssleay32.dll"), "MINE"); // present: left as it is
    EXPECT_EQ(read("faltando.dll"), "<none>"); // its failure did not stop the others
    TQuilvaneResource::Bibliotecas() = saved;
    TQuilvaneResource::Pasta().clear();
#ifndef Q_OS_WIN
    // Away from Windows the restored list is empty: there are no libraries to write.
    EXPECT_TRUE(TQuilvaneResource::Bibliotecas().isEmpty());
#endif
}

// --- a dataset over the wire to the stand-in application server ------------

TEST_F(ArqMainTest, AReportTemplateIsInsertedAppliedAndRefreshedThroughTheServer)
{
    qv::appserver::Config cfg;
    // Port 0 lets the system choose a free one; server.httpPort() gives the chosen port after the
    // start.
    cfg.httpPort = 0;
    cfg.tcpPort = -1;
    cfg.dsUser = "quilvane";
    cfg.dsPassword = "s3gr3d0";
    cfg.demo = true;
    // The same version as the program's, so connecting raises no update question.
    cfg.serviceVersion = exeVersion;
    qv::appserver::AppServer server(cfg, qv::catalog::builtin());
    try {
        // Calls the server directly, without the network, to learn whether it supports connecting
        // at all. If not, the test is skipped instead of failed.
        qv::appserver::Session probe;
        server.dispatch("DSAdmin", "Connect", {}, &probe);
    } catch (const std::exception&) {
        GTEST_SKIP() << "the stand-in server does not answer DSAdmin.Connect yet";
    }
    server.start();
    dm->sqlDataSnap.HostName = "127.0.0.1";
    dm->sqlDataSnap.Port = QString::number(server.httpPort());
    dm->sqlDataSnap.CommunicationProtocol = "http";
    dm->sqlDataSnap.DSAuthenticationUser = "quilvane";
    dm->sqlDataSnap.DSAuthenticationPassword = "s3gr3d0";

    // The server answers a session's datasets once a user logged in on it.
    dm->sqlDataSnap.Open();
    ASSERT_TRUE(dm->sqlDataSnap.Connected());
    ASSERT_TRUE(dm->sqlDataSnap.DBXConnection()
                    ->Call("TsmPrincipal", "AutenticaUsuario", {"demo", "demo123", 0, 1, "", false, false})
                    .at(2)
                    .toBool());
    qv::data::TClientDataSet* cds = dm->cdsRelatorio;
    // Parameters are set before Open because they go to the server with the request for rows.
    cds->Params().ParamByName("TIPOPARAMETRO").SetAsInteger(2);
    cds->Params().ParamByName("RELNOME").SetAsString("Teste");
    cds->Open();
    const int antes = cds->RecordCount();
    cds->Append();
    // A provisional key. After ApplyUpdates the row must hold the code given by the server, which
    // is why a value above zero is expected below.
    cds->FieldByName("RELCODIGO")->SetAsInteger(0);
    cds->FieldByName("NUCCODIGO")->SetAsInteger(1);
    cds->FieldByName("RELNOME")->SetAsString("Teste de Relatório");
    cds->FieldByName("RELDESCRICAO")->SetAsString("Criado pelo teste");
    // The length is given because the data contains a zero byte: nine characters of text and two
    // more bytes make 11. Without it the array would end at the zero.
    cds->FieldByName("RELRELATORIO")->SetAsBytes(QByteArray("<report/>\x00\x01", 11));
    cds->Post();
    // The result is the number of refused rows, so 0 means the insert was accepted.
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    const int codigo = cds->FieldByName("RELCODIGO")->AsInteger();
    EXPECT_GT(codigo, 0);
    // Edits the row just inserted, without reopening: the update can find it on the server only if
    // the new key came back into the local row.
    cds->Edit();
    cds->FieldByName("RELDESCRICAO")->SetAsString("Alterado");
    cds->Post();
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    // Reads the rows again from the server, so the checks below see what was stored and not the
    // local edits.
    cds->Refresh();
    // One insert and one later edit of the same row add exactly one record.
    EXPECT_EQ(cds->RecordCount(), antes + 1);
    // Goes back to the row by its key, as the current record after a refresh need not be the same.
    ASSERT_TRUE(cds->Locate("RELCODIGO", codigo));
    EXPECT_EQ(cds->FieldByName("RELDESCRICAO")->AsString(), "Alterado");
    EXPECT_EQ(cds->FieldByName("RELRELATORIO")->AsBytes(), QByteArray("<report/>\x00\x01", 11));
    cds->RefreshRecord();
    EXPECT_EQ(cds->FieldByName("RELNOME")->AsString(), "Teste de Relatório");
}
