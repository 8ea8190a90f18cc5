// Stored files end to end: the client's routines through the TsmPrincipal proxy,
// this server's file methods and the object-storage stand-in.
#include "server/appserver/tests/support.h"

#include "core/arquivos/armazenamento.h"
#include "core/arquivos/relacionaarquivoaws.h"
#include "core/forms/acesso.h"
#include "core/forms/gerenciamentoarquivo.h"
#include "core/remote/proxies.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/io/zip.h"
#include "platform/remote/connection.h"
#include "platform/remote/proxybase.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing_provider.h"
#include "server/storage-standin/storage_standin.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::appserver;
using namespace qv::appserver::testing;
using qv::data::TClientDataSet;

namespace {

// Stands in for the real desktop, so opening a document only records its path in `opened`. Tests
// read that list to learn what would have been opened, and in which order.
struct FakeDesktop : qv::sys::Desktop {
    QStringList opened;
    bool openDocument(const QString& p) override
    {
        opened << p;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// Creates the parent folders first, so tests can write straight into a bucket folder that may not
// exist yet. A failed ASSERT here returns from this helper only; the calling test is marked failed
// but goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened gives "<missing>" instead of an empty array, so a comparison can
// tell an absent file from one with no bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString objectName(const QString& guid)
{
    return qv::standin::storageObjectName(guid);
}

// A logged-in client with the attachment dataset, against a server whose stored
// files are the main bucket of the storage stand-in.
struct Fixture {
    // The order of the members matters. The folder names are built from `dir` and the storage from
    // those names, so `dir` comes first. Destruction runs the other way: the datasets and
    // connection go before the server, and the temporary folder goes last, once nobody uses its
    // files.
    QTemporaryDir dir;
    QString mainDir = dir.filePath(QStringLiteral("principal"));
    QString companyDir = dir.filePath(QStringLiteral("empresas"));
    QString work = dir.filePath(QStringLiteral("trabalho"));
    qv::standin::StorageStandin storage{mainDir, companyDir};
    std::unique_ptr<TestServer> server;
    qv::remote::TSQLConnection con;
    qv::remote::TDSProviderConnection dsc;
    qv::remote::TConnectionBroker broker;
    TClientDataSet arquivos;
    FakeDesktop desktop;
    qv::sys::ScopedDesktop useDesktop{desktop};
    qv::ScopedMessageRecorder msgs;

    // Brings the parts up in the order they depend on each other: storage, server, connection,
    // login, dataset, and last the global context the client's routines read. A negative
    // `maxArquivo` keeps the server's default limit; zero or more replaces it.
    explicit Fixture(const QString& protocolo = QStringLiteral("http"), qint64 maxArquivo = -1)
    {
        QDir().mkpath(work);
        EXPECT_GT(storage.start(), 0);
        Config c = TestServer::defaultConfig();
        c.fileStoreDir = mainDir;
        if (maxArquivo >= 0)
            c.maxStoredFileBytes = maxArquivo;
        server = std::make_unique<TestServer>(c);
        con.HostName = QStringLiteral("127.0.0.1");
        con.CommunicationProtocol = protocolo;
        // The ports are known only once the server exists, so this comes after its creation. Just
        // "http" selects the HTTP port; any other protocol name gets the TCP one.
        con.Port = QString::number(
            protocolo == QLatin1String("http") ? server->server().httpPort() : server->server().tcpPort());
        con.DSAuthenticationUser = QStringLiteral("teste");
        con.DSAuthenticationPassword = QStringLiteral("segredo");
        con.CommunicationTimeout = 10000;
        con.Open();
        {
            // The connection's own credentials open the channel, while this call logs the
            // application user in on it. It needs the opened connection, and it comes before the
            // dataset is used so that the session already belongs to a customer.
            TsmPrincipalClient proxy(con.DBXConnection());
            QString retorno;
            bool bloqueado = false, autentica = false;
            proxy.AutenticaUsuario(
                QStringLiteral("demo"), QStringLiteral("demo123"), 0, 1, retorno, bloqueado, autentica);
            EXPECT_TRUE(autentica) << retorno.toStdString();
        }
        dsc.ServerClassName = QStringLiteral("TsmPrincipal");
        dsc.SQLConnection = &con;
        broker.Connection = &dsc;
        // Fields, parameters and provider name are taken from the built-in catalog instead of
        // being typed here, so the dataset has the shape the catalog declares for it.
        const qv::catalog::DataSetDef* def
            = qv::catalog::builtin().dataSet(QStringLiteral("TdmArqMain"), QStringLiteral("cdsNucArquivos"));
        EXPECT_TRUE(def);
        for (const qv::data::TFieldDef& f : qv::catalog::fieldDefs(*def))
            arquivos.FieldDefs().Add(f);
        for (const qv::catalog::ParamDef& p : def->params)
            arquivos.Params().CreateParam(p.type, p.name);
        arquivos.SetProviderName(def->provider);
        arquivos.SetRemoteServer(&broker);
        // The context is global and holds pointers into this fixture, which is why the destructor
        // has to clear it. The connection is given as a function, so it is looked up when it is
        // needed.
        DefineContextoArmazenamento({[this] { return con.DBXConnection(); }, &arquivos});
        // Main bucket first, company bucket second: direct downloads ask the addresses in this
        // order, and the request counts in the tests depend on it.
        DefineEnderecosArmazenamento({storage.mainUrl(), storage.companyUrl()});
    }
    // Empties the global context and addresses before the members they refer to are destroyed, so
    // that nothing points at a dead fixture when the next test starts.
    ~Fixture()
    {
        DefineContextoArmazenamento({});
        DefineEnderecosArmazenamento({});
    }

    // Describes a file still to be sent. Here ArqDir carries the full path of the source, file
    // name included; for viewing, a test replaces it with the target folder. An empty `web` is
    // passed on as it is, to exercise the default.
    TArquivo arquivo(const QString& caminho, const QString& web = QStringLiteral("S"))
    {
        TArquivo a;
        a.SetCliCodigo(1);
        a.SetNucCodigo(1);
        a.SetTabela(QStringLiteral("ADMFUNEXAMECLINICO"));
        a.SetChave1(42);
        a.SetArqDescricao(QFileInfo(caminho).fileName());
        a.SetArqNome(QFileInfo(caminho).fileName());
        a.SetArqDir(caminho);
        a.SetArqWeb(web);
        return a;
    }
};

} // namespace

TEST(Armazenamento, UploadListDownloadViewAndDeleteThroughServerAndStorage)
{
    Fixture f;
    // 15 bytes of heading and 300,000 of filling. The content starts with "%PDF", so a stored
    // object that starts with the zip signature must have been packed on the way.
    const QByteArray pdf = QByteArray("%PDF-1.4 laudo ") + QByteArray(300000, 'x');
    const QString origem = f.work + QStringLiteral("/relatorio.pdf");
    writeFile(origem, pdf);

    TArquivo a = f.arquivo(origem);
    ASSERT_TRUE(a.Enviar(true, true, QString())) << f.msgs.texts().join('|').toStdString();
    const QString guid = a.Guid();
    ASSERT_TRUE(GuidValido(guid));
    // Stored zipped, under the name "<guid>..pdf", the row naming the document.
    const QString stored = QDir(f.mainDir).filePath(objectName(guid));
    EXPECT_TRUE(readFile(stored).startsWith("PK\x03\x04"));
    // The sidecar file holds the owning customer on its first line and the name after it, so the
    // name is checked at the end of the content.
    EXPECT_TRUE(readFile(stored + QStringLiteral(".meta")).endsWith((guid + QStringLiteral("..pdf")).toUtf8()));
    ASSERT_EQ(f.arquivos.RecordCount(), 1);
    f.arquivos.First();
    EXPECT_EQ(f.arquivos.FieldByName(QStringLiteral("ARQGUID"))->AsString(), guid);
    EXPECT_EQ(f.arquivos.FieldByName(QStringLiteral("ARQNOME"))->AsString(), QStringLiteral("relatorio.pdf"));
    EXPECT_EQ(f.arquivos.FieldByName(QStringLiteral("ARQWEB"))->AsInteger(), 1);

    // Listed again from the server.
    f.arquivos.Close();
    f.arquivos.Open();
    EXPECT_EQ(f.arquivos.RecordCount(), 1);

    // Direct download: the archive is unpacked into the folder and the document opened.
    const QString destino = f.dir.filePath(QStringLiteral("baixados"));
    ASSERT_TRUE(BaixarArquivoAWS(guid, destino, QStringLiteral("relatorio.pdf"), QString(), true));
    EXPECT_EQ(readFile(destino + QStringLiteral("/relatorio.pdf")), pdf);
    EXPECT_EQ(f.desktop.opened, QStringList{destino + QStringLiteral("/relatorio.pdf")});
    EXPECT_EQ(f.storage.requestCount(), 1); // the first address answered
    // The downloaded archive must not stay beside the document it was unpacked into.
    EXPECT_EQ(QDir(destino).entryList(QDir::Files), QStringList{QStringLiteral("relatorio.pdf")});

    // Through the server: the stored bytes (the archive) saved as ArqDir / ArqNome.
    TArquivo v = f.arquivo(origem);
    v.SetGuid(guid);
    v.SetArqDir(f.dir.filePath(QStringLiteral("visto")));
    v.SetArqNome(QStringLiteral("copia.zip"));
    QDir().mkpath(v.ArqDir());
    QString nome;
    // Two names are at work here: the bytes are saved under ArqNome, while `nome` comes back with
    // the document's own name from when it was sent.
    ASSERT_TRUE(VisualizarArquivo(QString(), v, false, nome)) << f.msgs.texts().join('|').toStdString();
    EXPECT_EQ(nome, QStringLiteral("relatorio.pdf"));
    EXPECT_EQ(readFile(v.ArqDir() + QStringLiteral("/copia.zip")), readFile(stored));
    // The dataset is shared with the screens, so viewing must not leave a filter on it that would
    // hide the other rows.
    EXPECT_FALSE(f.arquivos.Filtered());
    // A name that climbs out of the folder (as a row or the server may give it)
    // does not choose where the file goes: it lands in the folder, under its last part.
    for (const QString& hostil :
        {QStringLiteral("../../fora.zip"), QStringLiteral("..\\..\\fora.zip"), QStringLiteral("/tmp/../fora.zip")}) {
        v.SetArqNome(hostil);
        ASSERT_TRUE(VisualizarArquivo(QString(), v, false, nome)) << hostil.toStdString();
        EXPECT_EQ(readFile(v.ArqDir() + QStringLiteral("/fora.zip")), readFile(stored)) << hostil.toStdString();
        // From the folder "visto", one step up is the fixture's folder and two steps up is its
        // parent. This line and the next look in both places for a file that got out.
        EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("fora.zip"))));
        EXPECT_FALSE(QFile::exists(QDir(f.dir.path()).absoluteFilePath(QStringLiteral("../fora.zip"))));
        // Removed on each pass, otherwise the file from one name would satisfy the check for the
        // next.
        QFile::remove(v.ArqDir() + QStringLiteral("/fora.zip"));
    }

    // Deleted: gone from the storage; a second deletion is refused in the server's words.
    ASSERT_TRUE(ExcluirArquivoAWS(guid));
    EXPECT_FALSE(QFile::exists(stored));
    f.msgs.clear();
    EXPECT_FALSE(ExcluirArquivoAWS(guid));
    EXPECT_EQ(f.msgs.texts(), QStringList{QStringLiteral("Arquivo não encontrado no repositório!")});
    f.msgs.clear();
    EXPECT_FALSE(BaixarArquivoAWS(guid, destino, QStringLiteral("outro.pdf"), QString(), true));
    EXPECT_EQ(f.msgs.count(), 0); // none of the addresses answered: silent
    // One request from the first download plus four from this last one, which tried each address
    // in vain. Uploading, viewing and deleting went through the server and are not counted.
    EXPECT_EQ(f.storage.requestCount(), 5);
}

// Only "N" among these values hides the row from the web; an empty flag counts as yes, like "S".
// The value is read from the row the dataset is left on after sending.
TEST(Armazenamento, WebFlagOfNewRows)
{
    Fixture f;
    const QString origem = f.work + QStringLiteral("/foto.jpg");
    writeFile(origem, QByteArray("\xff\xd8\xff jpeg"));
    const struct {
        const char* web;
        int expected;
    } cases[] = {{"N", 0}, {"S", 1}, {"", 1}};
    for (const auto& c : cases) {
        TArquivo a = f.arquivo(origem, QString::fromLatin1(c.web));
        ASSERT_TRUE(a.Enviar(true, false, QString()));
        EXPECT_EQ(f.arquivos.FieldByName(QStringLiteral("ARQWEB"))->AsInteger(), c.expected) << c.web;
    }
}

// Each bucket is asked twice, with the GUID's braces written plainly and then percent-encoded,
// main bucket before company bucket. The search stops at the first answer, so an object held only
// by the company bucket costs three requests.
TEST(Armazenamento, DirectDownloadTriesTheFourAddressesInOrder)
{
    Fixture f;
    const QString guid = NovoGuid();
    // Only in the company bucket, and no zip archive: saved as the target itself.
    writeFile(QDir(f.companyDir).filePath(objectName(guid)), "texto simples");
    ASSERT_TRUE(BaixarArquivoAWS(guid, f.work, QStringLiteral("nota.txt"), QString(), false));
    EXPECT_EQ(readFile(f.work + QStringLiteral("/nota.txt")), "texto simples");
    EXPECT_EQ(f.storage.requestCount(), 3);
    // The braces as given, then written %7B and %7D: two requests on the wire.
    const QString bare = guid.mid(1, guid.size() - 2);
    // The company bucket's encoded form is absent from the list because its plain form already
    // answered.
    EXPECT_EQ(f.storage.requestTargets(),
        QStringList({"/principal/" + guid, "/principal/%7B" + bare + "%7D", "/empresas/" + guid}));

    // Unknown: all four asked, false, nothing opened.
    EXPECT_FALSE(BaixarArquivoAWS(NovoGuid(), f.work, QStringLiteral("x.txt"), QString(), true));
    // The three earlier requests plus four for a GUID nobody has.
    EXPECT_EQ(f.storage.requestCount(), 7);
    EXPECT_TRUE(f.desktop.opened.isEmpty());

    // Blank GUID: the message, true, nothing asked.
    EXPECT_TRUE(BaixarArquivoAWS(QStringLiteral("   "), f.work, QStringLiteral("x.txt"), QString(), true));
    EXPECT_EQ(
        f.msgs.texts(), QStringList{QStringLiteral("Não será possível realizar leitura do arquivo. GUID inválido!")});
    // A GUID that is not one never reaches an address.
    EXPECT_FALSE(
        BaixarArquivoAWS(QStringLiteral("../../etc/passwd"), f.work, QStringLiteral("x.txt"), QString(), true));
    // Still seven: the text was turned down before any address was built from it.
    EXPECT_EQ(f.storage.requestCount(), 7);

    // Only the configured plain-HTTP addresses are read.
    DefineEnderecosArmazenamento(
        {QUrl(QStringLiteral("ftp://127.0.0.1/")), QUrl(QStringLiteral("https://127.0.0.1/"))});
    EXPECT_FALSE(BaixarArquivoAWS(guid, f.work, QStringLiteral("nota2.txt"), QString(), false));
    EXPECT_EQ(f.storage.requestCount(), 7);
}

// The new content must be received apart from the target and take its place only when it is whole.
// If the download wrote straight into the target, the cut at 50,000 of 200,000 bytes would destroy
// the earlier version.
TEST(Armazenamento, ADownloadCutHalfWayLeavesTheEarlierFileInPlace)
{
    Fixture f;
    const QString guid = NovoGuid();
    writeFile(QDir(f.mainDir).filePath(objectName(guid)), QByteArray(200000, 'n'));
    writeFile(f.work + QStringLiteral("/laudo.pdf"), "versao anterior");
    f.storage.setCutAfter(50000);
    EXPECT_FALSE(BaixarArquivoAWS(guid, f.work, QStringLiteral("laudo.pdf"), QString(), true));
    EXPECT_EQ(readFile(f.work + QStringLiteral("/laudo.pdf")), "versao anterior");
    EXPECT_EQ(QDir(f.work).entryList(QDir::Files), QStringList{QStringLiteral("laudo.pdf")}); // no partial file left
    EXPECT_TRUE(f.desktop.opened.isEmpty());

    // A negative value switches the cut off, and the same GUID then downloads fully. This shows
    // that the failed attempt left nothing behind that blocks the next one.
    f.storage.setCutAfter(-1);
    ASSERT_TRUE(BaixarArquivoAWS(guid, f.work, QStringLiteral("laudo.pdf"), QString(), false));
    EXPECT_EQ(readFile(f.work + QStringLiteral("/laudo.pdf")), QByteArray(200000, 'n'));
}

TEST(Armazenamento, ServerNamesAndArchiveEntriesStayInTheirFolder)
{
    Fixture f;
    // A zip whose entry climbs out of the folder is not unpacked; the body is kept as the target.
    const QString guid = NovoGuid();
    const QString zip = f.dir.filePath(QStringLiteral("mau.zip"));
    {
        // The writer has to be closed before the archive is read below, since a zip's directory of
        // entries is written at its end.
        qv::io::ZipWriter w(zip);
        w.addData(QStringLiteral("../fora.txt"), "escapou");
        w.close();
    }
    writeFile(QDir(f.mainDir).filePath(objectName(guid)), readFile(zip));
    ASSERT_TRUE(BaixarArquivoAWS(guid, f.work, QStringLiteral("dentro.zip"), QString(), false));
    // The work folder lies directly inside the fixture's folder, so "../fora.txt" would have
    // landed exactly here.
    EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("fora.txt"))));
    EXPECT_TRUE(QFile::exists(f.work + QStringLiteral("/dentro.zip")));

    // A name with folders keeps only its last part.
    ASSERT_TRUE(BaixarArquivoAWS(guid, f.work, QStringLiteral("..\\..\\sub/evil.zip"), QString(), false));
    EXPECT_TRUE(QFile::exists(f.work + QStringLiteral("/evil.zip")));

    // Both slashes and backslashes separate folders, whatever the platform. Names with nothing
    // usable left, such as "..", blanks or "/etc/" with its empty last part, give an empty string.
    // Control characters are dropped, so "a\nb.txt" becomes "ab.txt", and a final dot is removed.
    const struct {
        const char* in;
        const char* out;
    } names[] = {{"a.pdf", "a.pdf"}, {"../../x.pdf", "x.pdf"}, {"C:\\dir\\y.doc", "y.doc"}, {"..", ""}, {"  ", ""},
        {"/etc/", ""}, {"a\nb.txt", "ab.txt"}, {"rel.pdf.", "rel.pdf"}};
    for (const auto& n : names)
        EXPECT_EQ(NomeArquivoSeguro(QString::fromUtf8(n.in)), QString::fromUtf8(n.out)) << n.in;
}

// The decision is taken from the extension alone, without regard to case: none of the files in the
// table exist on disk. An extension outside the accepted kinds, or no extension, gives false and
// exactly one message.
TEST(Armazenamento, OnlyDocumentsAreOpenedWithTheDesktop)
{
    Fixture f;
    const struct {
        const char* name;
        bool opened;
    } cases[] = {{"laudo.PDF", true}, {"foto.jpeg", true}, {"planilha.xlsx", true}, {"nota.txt", true},
        {"setup.exe", false}, {"script.sh", false}, {"lote.bat", false}, {"macro.js", false}, {"semtipo", false}};
    for (const auto& c : cases) {
        // Both records are cleared on every pass so that the counts below belong to one name only.
        f.desktop.opened.clear();
        f.msgs.clear();
        const QString path = f.work + QLatin1Char('/') + QString::fromLatin1(c.name);
        EXPECT_EQ(AbreDocumentoArmazenado(path), c.opened) << c.name;
        EXPECT_EQ(f.desktop.opened.size(), c.opened ? 1 : 0) << c.name;
        EXPECT_EQ(f.msgs.count(), c.opened ? 0 : 1) << c.name;
    }
    f.msgs.clear();
    AbreDocumentoArmazenado(f.work + QStringLiteral("/setup.exe"));
    EXPECT_TRUE(f.msgs.last().text.contains(QStringLiteral("arquivos do tipo .exe não são abertos")));

    // A stored executable is fetched but not started.
    const QString guid = NovoGuid();
    writeFile(QDir(f.mainDir).filePath(objectName(guid)), "MZ\x90");
    f.desktop.opened.clear();
    f.msgs.clear();
    // The result speaks of the download, not of the opening: it stays true when the desktop is not
    // asked to open the file, and the message tells the user why.
    EXPECT_TRUE(BaixarArquivoAWS(guid, f.work, QStringLiteral("programa.exe"), QString(), true));
    EXPECT_TRUE(f.desktop.opened.isEmpty());
    ASSERT_EQ(f.msgs.count(), 1);
    EXPECT_TRUE(f.msgs.last().text.contains(QStringLiteral(".exe")));
}

TEST(Armazenamento, ServerAnswersAndRefusals)
{
    Fixture f;
    QString ret;
    // Blank GUID: nothing asked of the server.
    EXPECT_FALSE(ExcluirArquivoAWS(QStringLiteral("  ")));
    EXPECT_EQ(f.msgs.texts(), QStringList{QStringLiteral("Arquivo não existe ou não encontrado. Verifique!")});

    const QString guid = NovoGuid();
    writeFile(f.work + QStringLiteral("/a.txt"), "abc");
    // This routine stores the file as it is, without zipping it, so the three bytes can be
    // compared directly below.
    ASSERT_TRUE(SubirArquivoAWS(f.work, QStringLiteral("a.txt"), guid));
    {
        TsmPrincipalClient proxy(f.con.DBXConnection());
        bool ok = false;
        const QJsonValue& answer = proxy.BaixarArquivoAWS(guid, QString(), ret, ok);
        ASSERT_TRUE(ok) << ret.toStdString();
        std::unique_ptr<QBuffer> stream;
        QString nome;
        ASSERT_TRUE(JsonParaArquivo(answer, stream, nome));
        EXPECT_EQ(stream->data(), "abc");
        EXPECT_EQ(nome, guid);
        // The server's answer is an array of text, count and name, where the text lists each byte
        // as a decimal number: "abc" travels as 97, 98 and 99, with count 3. The name is the GUID
        // here, not "a.txt".
        EXPECT_EQ(answer.toArray().at(0).toString(), QStringLiteral("97,98,99"));

        // Not a GUID: refused by the server.
        QBuffer* b = new QBuffer;
        b->setData("x");
        EXPECT_FALSE(proxy.EnviarArquivoAWS(b, QStringLiteral("x"), QStringLiteral("../../x"), QString(), ret));
        EXPECT_TRUE(ret.startsWith(QStringLiteral("GUID inválido")));
    }

    // Another customer's object is out of reach of this session.
    QFile meta(QDir(f.mainDir).filePath(objectName(guid) + QStringLiteral(".meta")));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    // Rewriting the sidecar hands the object to customer 2 while the session belongs to another.
    // The refusal uses the same words as for an object that does not exist, so the answer does not
    // reveal that it is there.
    meta.write("2\nalheio.txt");
    meta.close();
    f.msgs.clear();
    EXPECT_FALSE(ExcluirArquivoAWS(guid));
    EXPECT_EQ(f.msgs.texts(), QStringList{QStringLiteral("Arquivo não encontrado no repositório!")});
    EXPECT_TRUE(QFile::exists(QDir(f.mainDir).filePath(objectName(guid))));

    // Malformed answers.
    const struct {
        QJsonValue answer;
        bool ok;
    } answers[] = {{QJsonArray{"1,2,3", 3, "a"}, true}, {QJsonArray{"1,2,3", 2, "a"}, true},
        {QJsonArray{"1,2,300", 3, "a"}, false}, {QJsonArray{"1,,3", 3, "a"}, false},
        {QJsonArray{"1,2", 5000000, "a"}, false}, {QJsonArray{"1,2"}, false}, {QJsonValue("x"), false}};
    for (const auto& a : answers) {
        std::unique_ptr<QBuffer> stream;
        QString nome;
        EXPECT_EQ(JsonParaArquivo(a.answer, stream, nome), a.ok) << nome.toStdString();
        if (!a.ok) {
            EXPECT_FALSE(nome.isEmpty());
        }
    }
}

namespace {

// Field layout for the local provider, starting with no rows. ARQCODIGO is the key: a row posted
// with 0 gets its number from the provider.
const char* kEmpArquivo = R"({"metadata":{"fields":[
  {"name":"ARQCODIGO","type":"integer","key":true},
  {"name":"EMPCODIGO","type":"integer"}, {"name":"NUCCODIGO","type":"integer"},
  {"name":"ARQGUID","type":"string","size":50}, {"name":"ARQDESCRICAO","type":"string","size":250},
  {"name":"ARQNOME","type":"string","size":250}, {"name":"ARQTIPODOCUMENTO","type":"smallint"},
  {"name":"ARQCHAVEREFERENCIA","type":"integer"}, {"name":"ARQWEB","type":"smallint"},
  {"name":"ASSINA","type":"string","size":23}]},
  "rows":[]})";

// The company documents on a local provider, the stored objects on the stand-ins.
struct Empresa : Fixture {
    qv::data::TestingAppServer local;
    TClientDataSet emp;
    // Plays the user in the dialog about a document of the same name. A test that reaches the
    // dialog must set it first, because calling an empty std::function throws.
    std::function<void(TfrmGerenciamentoArquivo&)> escolha;
    QString documento = work + QStringLiteral("/Laudo.pdf");

    Empresa()
    {
        local.AddProvider(QStringLiteral("dspEmpArquivo"), kEmpArquivo);
        emp.SetRemoteServer(&local);
        emp.SetProviderName(QStringLiteral("dspEmpArquivo"));
        emp.Params().CreateParam(qv::data::FieldType::Integer, QStringLiteral("EMPCODIGO"));
        writeFile(documento, "%PDF nova versao");
        // The wrapper calls `escolha` at the moment the dialog appears, so a test may change its
        // choice between two attachments without defining the context again.
        DefineContextoArmazenamento({[this] { return con.DBXConnection(); }, &arquivos, &emp,
            [this](TfrmGerenciamentoArquivo& f) { escolha(f); }});
        // The server signs only its customer's documents and their analyses: the
        // documents the local list numbers 1, 2, ... are company 7's there too,
        // and the analyses 9 and 12 they come from are that company's.
        Database& d = server->server().db();
        d.exec(QStringLiteral("INSERT INTO EMPRESA (EMPCODIGO, NUCCODIGO) VALUES (7, 1)"));
        // Clears the demo's rows so that codes 1 to 4 are free for company 7. A test that files
        // more than four documents needs more rows here.
        d.exec(QStringLiteral("DELETE FROM EMPARQUIVO"));
        for (int arquivo = 1; arquivo <= 4; ++arquivo)
            d.exec(
                QStringLiteral("INSERT INTO EMPARQUIVO (ARQCODIGO, EMPCODIGO, NUCCODIGO) VALUES (?, 7, 1)"), {arquivo});
        d.exec(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO) VALUES (9, 7), (12, 7)"));
        // The PCMSO of analysis 9 is signed by one professional of the customer.
        d.exec(QStringLiteral("INSERT INTO PROFISSIONAL (PROCODIGO, CLICODIGO, PRONOME) SELECT 20501, CLICODIGO, "
                              "'Signatária' FROM NUCLEO WHERE NUCCODIGO = 1"));
        d.exec(QStringLiteral("INSERT INTO ANAPROFISSIONAL (ANACODIGO, PROCODIGO, TPPCODIGO, APRPCMSO) VALUES "
                              "(9, 20501, 1, 1)"));
    }

    // A stored namesake: object and row.
    QString existente(const QString& descricao, int tipo, int chave)
    {
        const QString guid = NovoGuid();
        writeFile(work + QStringLiteral("/antigo.txt"), "versao antiga");
        EXPECT_TRUE(SubirArquivoAWS(work, QStringLiteral("antigo.txt"), guid));
        emp.Close();
        emp.Open();
        emp.Append();
        emp.FieldByName(QStringLiteral("ARQCODIGO"))->SetAsInteger(0);
        emp.FieldByName(QStringLiteral("EMPCODIGO"))->SetAsInteger(7);
        emp.FieldByName(QStringLiteral("ARQGUID"))->SetAsString(guid);
        emp.FieldByName(QStringLiteral("ARQDESCRICAO"))->SetAsString(descricao);
        emp.FieldByName(QStringLiteral("ARQNOME"))->SetAsString(QStringLiteral("antigo.txt"));
        emp.FieldByName(QStringLiteral("ARQTIPODOCUMENTO"))->SetAsInteger(tipo);
        emp.FieldByName(QStringLiteral("ARQCHAVEREFERENCIA"))->SetAsInteger(chave);
        emp.Post();
        // ApplyUpdates(0) tolerates no failed row and returns the number of errors, so 0 means the
        // row reached the provider.
        EXPECT_EQ(emp.ApplyUpdates(0), 0);
        return guid;
    }
    void anexa(int tipo, int chave)
    {
        AnexarArquivoEmpresa(QStringLiteral("Laudo"), QStringLiteral("Laudo.pdf"), work, QStringLiteral("Laudo.zip"), 7,
            tipo, false, true, chave);
    }
    // Counts every signature row on the server, whichever document it belongs to. Tests can use it
    // as a plain total because each one has its own server.
    int assinaturas()
    {
        Database& d = server->server().db();
        return int(d.scalar(QStringLiteral("SELECT COUNT(*) FROM ARQASSINATURA")).toLongLong());
    }
    bool armazenado(const QString& guid) { return QFile::exists(QDir(mainDir).filePath(objectName(guid))); }
    // The objects stored since the fixture began (the demo's own, such as the
    // document models' annexes, are not counted).
    QStringList objetos()
    {
        QStringList r = todosObjetos();
        r.removeIf([this](const QString& n) { return iniciais.contains(n); });
        return r;
    }
    QStringList todosObjetos() const
    {
        // Object names contain the GUID's hyphens, which is what the pattern selects. The sidecars
        // match it too and are taken out, leaving one entry per object.
        QStringList r = QDir(mainDir).entryList({QStringLiteral("*-*")}, QDir::Files);
        r.removeIf([](const QString& n) { return n.endsWith(QLatin1String(".meta")); });
        return r;
    }
    // Initialised after the base fixture has started the server and before the constructor's body
    // runs, so the list holds what the server itself stored and nothing from the test.
    const QStringList iniciais = todosObjetos();
};

} // namespace

TEST(ArmazenamentoEmpresa, NewDocumentIsFiledAfterTheQuestion)
{
    Empresa f;
    f.escolha = [](TfrmGerenciamentoArquivo&) { ADD_FAILURE() << "no namesake expected"; };
    // This reply serves the first question only. The second attachment below gets none prepared
    // and goes ahead, so both outcomes are seen with the same arguments.
    f.msgs.answer(qv::No);
    f.anexa(4, 9);
    EXPECT_EQ(f.msgs.texts(), QStringList{QStringLiteral("Deseja inserir o documento na empresa?")});
    EXPECT_EQ(f.local.Rows(QStringLiteral("dspEmpArquivo")).size(), 0);
    EXPECT_TRUE(f.objetos().isEmpty());

    f.anexa(4, 9);
    ASSERT_EQ(f.local.Rows(QStringLiteral("dspEmpArquivo")).size(), 1);
    const QString guid = f.local.Value(QStringLiteral("dspEmpArquivo"), 0, QStringLiteral("ARQGUID")).toString();
    EXPECT_TRUE(f.armazenado(guid));
    EXPECT_EQ(f.local.Value(QStringLiteral("dspEmpArquivo"), 0, QStringLiteral("ARQNOME")).toString(),
        QStringLiteral("Laudo.pdf"));
    // One entry after two calls: the declined attachment did not open the document.
    EXPECT_EQ(f.desktop.opened, QStringList{f.documento});
    EXPECT_FALSE(QFile::exists(f.work + QStringLiteral("/Laudo.zip"))); // the archive is deleted after use
    EXPECT_EQ(f.assinaturas(), 1); // kind 4 with a reference key
}

// A description that merely contains the new one counts as a namesake. Keeping both leaves the old
// object and row alone and numbers the new description, "Laudo" becoming "Laudo - (1)", with a
// GUID of its own.
TEST(ArmazenamentoEmpresa, KeepBothStoresANumberedCopyAndAsksForSignatures)
{
    Empresa f;
    const QString antigo = f.existente(QStringLiteral("Laudo Técnico"), 1, 0);
    QString detalhe;
    f.escolha = [&](TfrmGerenciamentoArquivo& d) {
        detalhe = d.mmDetalhe->toPlainText();
        d.btnManter->click();
    };
    f.anexa(1, 0); // substring match: "Laudo" is in "Laudo Técnico"
    EXPECT_EQ(detalhe, QStringLiteral("O destino já tem um arquivo chamado \"Laudo\""));
    const QJsonArray rows = f.local.Rows(QStringLiteral("dspEmpArquivo"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(f.local.Value(QStringLiteral("dspEmpArquivo"), 1, QStringLiteral("ARQDESCRICAO")).toString(),
        QStringLiteral("Laudo - (1)"));
    EXPECT_TRUE(f.armazenado(antigo));
    EXPECT_TRUE(f.armazenado(f.local.Value(QStringLiteral("dspEmpArquivo"), 1, QStringLiteral("ARQGUID")).toString()));
    EXPECT_EQ(f.assinaturas(), 0); // kind 1 carries no reference: nobody is to sign it
    EXPECT_FALSE(QFile::exists(f.work + QStringLiteral("/Laudo.zip")));
}

// Replacing must store the new object before it touches the row or the old object. The refused
// upload in the middle shows why: with the opposite order, the company would be left with a row
// and no document.
TEST(ArmazenamentoEmpresa, ReplaceUploadsFirstAndIgnoreStoresNothing)
{
    Empresa f;
    const QString antigo = f.existente(QStringLiteral("Laudo"), 5, 0);
    f.escolha = [](TfrmGerenciamentoArquivo& d) { d.btnIgnorar->click(); };
    f.anexa(5, 0);
    EXPECT_EQ(f.local.Rows(QStringLiteral("dspEmpArquivo")).size(), 1);
    EXPECT_EQ(f.objetos(), QStringList{objectName(antigo)});

    // A refused upload leaves the old object and the row as they were.
    const_cast<Config&>(f.server->server().config()).maxStoredFileBytes = 10;
    f.escolha = [](TfrmGerenciamentoArquivo& d) { d.btnSubstituir->click(); };
    f.anexa(5, 0);
    EXPECT_TRUE(f.armazenado(antigo));
    EXPECT_EQ(f.local.Value(QStringLiteral("dspEmpArquivo"), 0, QStringLiteral("ARQGUID")).toString(), antigo);
    EXPECT_TRUE(f.msgs.last().text.startsWith(QStringLiteral("Arquivo maior que o limite")));

    // Accepted: the row names the new object and the old one is gone.
    const_cast<Config&>(f.server->server().config()).maxStoredFileBytes = 1 << 20;
    f.anexa(5, 0);
    const QString novo = f.local.Value(QStringLiteral("dspEmpArquivo"), 0, QStringLiteral("ARQGUID")).toString();
    EXPECT_NE(novo, antigo);
    EXPECT_EQ(f.objetos(), QStringList{objectName(novo)});
    EXPECT_EQ(f.local.Value(QStringLiteral("dspEmpArquivo"), 0, QStringLiteral("ARQNOME")).toString(),
        QStringLiteral("Laudo.pdf"));
    EXPECT_EQ(f.assinaturas(), 0); // reference key 0: nothing asked about signatures
    // The target folder "b" does not exist yet, so the download has to create it. The content is
    // the plain document again, unpacked from the stored archive.
    ASSERT_TRUE(
        BaixarArquivoAWS(novo, f.dir.filePath(QStringLiteral("b")), QStringLiteral("Laudo.pdf"), QString(), false));
    EXPECT_EQ(readFile(f.dir.filePath(QStringLiteral("b/Laudo.pdf"))), "%PDF nova versao");
}

TEST(ArmazenamentoEmpresa, ReplacingASignedDocumentAnsweredNoKeepsTheDialogOpen)
{
    Empresa f;
    const QString antigo = f.existente(QStringLiteral("Laudo"), 3, 12);
    Database& d = f.server->server().db();
    // The server's signature row must carry the code the local provider gave the document, since
    // the server is asked about signatures by that code.
    const int codigo = f.local.Value(QStringLiteral("dspEmpArquivo"), 0, QStringLiteral("ARQCODIGO")).toInt();
    d.exec(
        QStringLiteral("INSERT INTO ARQASSINATURA (ASSCODIGO, ARQCODIGO, ASSASSINADO) VALUES (20501, ?, 1)"), {codigo});
    bool aberto = false;
    // Answering no to the warning must leave the choice unset, which is read while the dialog is
    // still open. The second click then ends the dialog; without it the attachment would have no
    // decision to go on with.
    f.escolha = [&](TfrmGerenciamentoArquivo& dlg) {
        f.msgs.answer(qv::No);
        dlg.btnSubstituir->click();
        aberto = dlg.escolha() == TfrmGerenciamentoArquivo::Escolha::Nenhuma;
        dlg.btnIgnorar->click();
    };
    f.anexa(3, 12);
    EXPECT_TRUE(aberto);
    ASSERT_GE(f.msgs.count(), 1);
    EXPECT_EQ(f.msgs.shown().first().text,
        QStringLiteral("O documento já foi assinado digitalmente pelos responsáveis.\r\n\r\nTem certeza que deseja "
                       "substituir o documento?"));
    EXPECT_EQ(f.objetos(), QStringList{objectName(antigo)});
    EXPECT_EQ(f.assinaturas(), 1);
}

TEST(ArmazenamentoLista, NewViewAndDeleteFromTheAttachmentList)
{
    Fixture f;
    // The access rules are global, so the current ones are kept and put back at the end of the
    // test.
    const TAcessoTelas antes = AcessoTelas();
    TAcessoTelas acesso;
    acesso.Suporte = [] { return true; };
    SetAcessoTelas(acesso);
    const QString origem = f.work + QStringLiteral("/exame.pdf");
    writeFile(origem, "%PDF exame");
    // The parameters select the list's rows and are read on opening, hence the close and open
    // around them. They match the values given to the form below; otherwise the new row would not
    // be found when the list is read again.
    f.arquivos.Close();
    f.arquivos.Params().ParamByName(QStringLiteral("CLICODIGO")).SetAsInteger(1);
    f.arquivos.Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(1);
    f.arquivos.Params().ParamByName(QStringLiteral("ARQTABELA")).SetAsString(QStringLiteral("ADMFUNEXAMECLINICO"));
    f.arquivos.Params().ParamByName(QStringLiteral("CHAVE1")).SetAsInteger(5);
    f.arquivos.Open();
    {
        TfrmRelacionaArquivoAWS form;
        form.CliCodigo = 1;
        form.NucCodigo = 1;
        form.Tabela = QStringLiteral("ADMFUNEXAMECLINICO");
        form.Chave1 = 5;
        const auto escolhe = TfrmRelacionaArquivoAWS::EscolheArquivo();
        TfrmRelacionaArquivoAWS::EscolheArquivo() = [&](QWidget*) { return origem; };
        form.btnIncluirClick();
        TfrmRelacionaArquivoAWS::EscolheArquivo() = escolhe;
        ASSERT_EQ(f.arquivos.RecordCount(), 1);
        const QString guid = f.arquivos.FieldByName(QStringLiteral("ARQGUID"))->AsString();
        EXPECT_EQ(f.arquivos.FieldByName(QStringLiteral("ARQDESCRICAO"))->AsString(), QStringLiteral("exame.pdf"));
        EXPECT_EQ(f.arquivos.FieldByName(QStringLiteral("ARQWEB"))->AsInteger(), 1); // "Exibir Web" checked
        EXPECT_TRUE(readFile(QDir(f.mainDir).filePath(objectName(guid))).startsWith("PK\x03\x04")); // zipped

        form.btnVisAnexoClick();
        ASSERT_EQ(f.desktop.opened.size(), 1);
        // The object is stored zipped, yet the file handed to the desktop holds the plain
        // document, so viewing unpacks it first.
        EXPECT_EQ(readFile(f.desktop.opened.first()), "%PDF exame");

        // A failed download: the list's message.
        f.storage.stop();
        f.msgs.clear();
        form.btnVisAnexoClick();
        EXPECT_EQ(f.msgs.texts(), QStringList{QStringLiteral("Ocorreu um erro ao visualizar o arquivo!")});
        EXPECT_EQ(f.msgs.last().caption, QStringLiteral("Atenção"));

        // Deleting removes the row, not the stored object.
        f.msgs.clear();
        form.btnExcluirClick();
        EXPECT_EQ(f.msgs.texts(), QStringList{QStringLiteral("Deseja apagar o arquivo?")});
        f.arquivos.Close();
        f.arquivos.Open();
        EXPECT_EQ(f.arquivos.RecordCount(), 0);
        EXPECT_TRUE(QFile::exists(QDir(f.mainDir).filePath(objectName(guid))));
    }
    SetAcessoTelas(antes);
}

namespace {

// A fixed seed gives the same bytes on every run, and the xorshift steps keep them from repeating
// in blocks, so a lost, doubled or swapped piece of a transfer shows in the comparison. The seed
// must not be zero, because zero would stay zero at every step.
QByteArray bytesDe(qint64 n)
{
    QByteArray b(qsizetype(n), Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < b.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// Files left in the server's spool folder (none once a call ended, whatever its end).
QStringList restosDeRecebimento(const QString& store)
{
    // A spool folder that was never created also lists as empty, so callers need not check for it.
    return QDir(QDir(store).filePath(QStringLiteral(".recebendo"))).entryList(QDir::Files);
}

// The parameter is the protocol name handed to the fixture, which chooses the port from it.
class ArmazenamentoFluxo : public ::testing::TestWithParam<const char*> { };

} // namespace

// A file above the inline limit travels after the call's document, over both
// transports: stored byte for byte, with the transfer window's bar moving to the end.
TEST_P(ArmazenamentoFluxo, LargeUploadsStreamAndReachTheStorageWhole)
{
    Fixture f(QString::fromLatin1(GetParam()));
    // 3,145,745 bytes: the odd 17 make the last block a partial one, where a mistake in the
    // remaining length would show.
    const QByteArray dados = bytesDe(3 * 1024 * 1024 + 17);
    writeFile(QDir(f.work).filePath("grande.pdf"), dados);
    const QString guid = NovoGuid();
    qint64 maiorAvanco = 0;
    int avisos = 0;
    {
        // Each notice must carry the full size as its total and never go backwards, though it may
        // repeat a figure. Returning true lets the transfer continue. The observer lives only
        // inside this block, so it does not see the download below.
        qv::remote::TTransferProgressScope observa([&](qint64 enviados, qint64 total) {
            EXPECT_EQ(total, dados.size());
            EXPECT_GE(enviados, maiorAvanco);
            maiorAvanco = enviados;
            ++avisos;
            return true;
        });
        ASSERT_TRUE(SubirArquivoAWS(f.work, "grande.pdf", guid)) << f.msgs.texts().join('|').toStdString();
    }
    EXPECT_GT(avisos, 2);
    EXPECT_GT(maiorAvanco, dados.size() / 2);
    EXPECT_EQ(readFile(QDir(f.mainDir).filePath(objectName(guid))), dados);
    EXPECT_TRUE(restosDeRecebimento(f.mainDir).isEmpty());

    // The same object read back straight from the storage, streamed to a file.
    ASSERT_TRUE(BaixarArquivoAWS(guid, f.work, "de-volta.pdf", "", false));
    EXPECT_EQ(readFile(QDir(f.work).filePath("de-volta.pdf")), dados);

    // The connection goes on: a plain call after the streamed one.
    TsmPrincipalClient proxy(f.con.DBXConnection());
    EXPECT_FALSE(proxy.Ping().isEmpty());
}

// "Cancelar" in the transfer window stops the upload: the server stores nothing,
// keeps no partial file, and the session answers the next call.
TEST_P(ArmazenamentoFluxo, ACancelledUploadStoresNothingAndTheSessionGoesOn)
{
    Fixture f(QString::fromLatin1(GetParam()));
    writeFile(QDir(f.work).filePath("grande.pdf"), bytesDe(8 * 1024 * 1024));
    const QString guid = NovoGuid();
    {
        // Passes the figures on to the transfer window and returns the window's own answer, so the
        // button click is what ends the upload. The click comes after 1 MiB of 8, when part of the
        // file is already on its way. Without a window the transfer simply goes on.
        qv::remote::TTransferProgressScope observa([](qint64 enviados, qint64) {
            if (enviados > 1024 * 1024 && frmGerenciamentoArquivo)
                frmGerenciamentoArquivo->btnCancelar->click();
            return frmGerenciamentoArquivo ? frmGerenciamentoArquivo->Progresso(enviados, 0) : true;
        });
        EXPECT_FALSE(SubirArquivoAWS(f.work, "grande.pdf", guid));
    }
    EXPECT_EQ(f.msgs.texts().value(0), QStringLiteral("Envio do arquivo cancelado. Nada foi gravado."));
    EXPECT_FALSE(QFile::exists(QDir(f.mainDir).filePath(objectName(guid))));
    EXPECT_EQ(frmGerenciamentoArquivo, nullptr);
    // The server notices the broken request within its read; then nothing is left.
    for (int i = 0; i < 100 && !restosDeRecebimento(f.mainDir).isEmpty(); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(restosDeRecebimento(f.mainDir).isEmpty());
    TsmPrincipalClient proxy(f.con.DBXConnection());
    EXPECT_FALSE(proxy.Ping().isEmpty());
    // And a new upload of the same file under that GUID is whole.
    EXPECT_TRUE(SubirArquivoAWS(f.work, "grande.pdf", guid));
    EXPECT_EQ(QFileInfo(QDir(f.mainDir).filePath(objectName(guid))).size(), 8 * 1024 * 1024);
}

// A file above the server's limit is refused before it is read, in words.
TEST_P(ArmazenamentoFluxo, AFileAboveTheServersLimitIsRefusedWithItsSize)
{
    Fixture f(QString::fromLatin1(GetParam()), 1024 * 1024);
    writeFile(QDir(f.work).filePath("grande.pdf"), bytesDe(2 * 1024 * 1024));
    const QString guid = NovoGuid();
    try {
        SubirArquivoAWS(f.work, "grande.pdf", guid);
        ADD_FAILURE() << "no refusal";
    } catch (const qv::data::EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("maior que o aceito pelo servidor")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(QDir(f.mainDir).filePath(objectName(guid))));
    EXPECT_TRUE(restosDeRecebimento(f.mainDir).isEmpty());
}

// Runs each of the three streaming tests once per protocol, six runs in all. A new TEST_P of this
// class is covered for both without further work.
INSTANTIATE_TEST_SUITE_P(Protocolos, ArmazenamentoFluxo, ::testing::Values("http", "tcp/ip"));
