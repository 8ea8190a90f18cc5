#pragma once
// The stand-in application server: DataSnap-style HTTP (context "datasnap/") and
// length-framed TCP/IP on loopback, HTTP Basic authentication, sessions with
// expiry, the generic providers of the catalog and the server methods, all on one
// SQLite database. Tests start it in-process on ephemeral ports (port 0) and steer
// it through control(); the program quilvane-appserver wraps it (main.cpp).

#include "server/appserver/database.h"
#include "server/appserver/methods.h"
#include "server/appserver/providers.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>

namespace qv::catalog {
class Catalog;
}

namespace qv::appserver {

// A support login allowed by AutenticarAPIQV: the login (without "QV."), the salt
// and the salted SHA-1 of its password (as TCrypt makes them).
struct SupportLogin {
    QString login;
    QString salt;
    QString hash;
};

struct Config {
    QString host = QStringLiteral("127.0.0.1");
    int httpPort = 1213; // 0: any free port; -1: no HTTP
    int tcpPort = 211; // 0: any free port; -1: no TCP/IP
    bool tcpOptional = false; // a TCP/IP port that cannot be bound only warns
    QString context = QStringLiteral("datasnap/");
    QString dsUser; // DataSnap authentication (required)
    QString dsPassword;
    QString dbPath = QStringLiteral(":memory:");
    bool demo = false; // seed the demo data into an empty database
    int sessionTimeoutSeconds = 1200;
    int maxLoginAttempts = 5; // refused authentications before the account is blocked
    QString serviceVersion = QStringLiteral(QUILVANE_VERSION);
    QVector<SupportLogin> supportLogins;
    QString cepServiceUrl; // base address of the postal-code service ConsultarCEP asks
    QString fileStoreDir; // folder of the stored files (EnviarArquivoAWS); empty: no storage
    qint64 maxStoredFileBytes
        = qint64(512) * 1024 * 1024; // an upload; the JSON download (BaixarArquivoAWS) is bounded by maxRequestBytes
    int threads = 8; // workers kept for database work (the pools grow to maxConnections)
    // Read-only connections for the calls that only read, which run beside each
    // other and beside the one call that writes (a database file in WAL mode).
    int readConnections = 8;
    int maxConnections = 256; // connections served at once per transport; more wait
    // Connections open at once per transport, in all and from one peer address; at
    // either bound the oldest one that had no admitted request makes room.
    int maxOpenConnections = 16000;
    int maxConnectionsPerPeer = 2000;
    int requestTimeoutSeconds = 10; // a request's headers (and a TCP/IP frame) must arrive within it
    int keepAliveSeconds = 5; // an idle HTTP keep-alive connection is closed after it
    qint64 maxRequestBytes = 64ll * 1024 * 1024; // largest request body or frame accepted
    int maxSessionsPerCredential = 2000; // open sessions per DataSnap user (the installation's)
    // Sessions with a logged-in user, per user and per customer: at either cap a
    // new login ends the oldest one of that user (or of that customer).
    int maxSessionsPerUser = 10;
    int maxSessionsPerCustomer = 200;
};

// Reads a config file (INI, sections [server], [datasnap], [support]); faults are
// appended to errors. Command-line options given afterwards override it.
bool loadConfigFile(const QString& path, Config* config, QStringList* errors);
// An http:// or https:// address with a host (the CEP service's base address).
bool cepServiceUrlValid(const QString& url);

// Switches for tests.
enum class Fault { None, Close, Reset };

struct Control {
    std::atomic<int> delayMs{0};
    std::atomic<int> fault{int(Fault::None)};
    std::atomic<int> faultCount{-1}; // -1: every request; n: the next n requests
    std::atomic<bool> refuseLogins{false}; // AutenticaUsuario refuses every login
    std::atomic<bool> blockLogins{false}; // ... and says the account is blocked
    std::atomic<bool> versionKnown{true}; // VersaoServico answers false when off
    std::atomic<long long> requests{0}; // requests received over HTTP and TCP/IP (round trips)
    // How far the server's clock runs from the machine's, in milliseconds: a test
    // or a demo puts the server on its own day (setNow) and the clock goes on from there.
    std::atomic<long long> clockOffsetMs{0};
    void setNow(const QDateTime& moment);
    void setFault(Fault f, int count = -1)
    {
        faultCount = count;
        fault = int(f);
    }
    // Consumes one faulted request; the fault to apply to this one.
    Fault take();
};

struct Session {
    QString id;
    QString credential; // the DataSnap user that opened it
    QDateTime created;
    quint64 serial = 0; // order of opening (several may open within a millisecond)
    QDateTime lastUsed;
    QString login; // set by SessaoUsuarioIni
    QString nucleo;
    int userCode = -1; // set by AutenticaUsuario (0: a support login)
    qint64 customer = -1; // the logged-in user's customer (CLICODIGO); -1 none
    bool support = false; // a support login: not bound to one customer
    QString supportLogin; // which one
    QString lastStoredGuid; // the last file EnviarArquivoAWS stored (RetornaArqCodigo)
    // The keys the server assigned to the rows this session inserted last, per
    // "class.provider.FIELD" (the template just created of SelecionaModCodigo).
    QHash<QString, QJsonValue> lastAssigned;
    bool loggedIn() const { return userCode >= 0; }
};

// What a request's session id or credentials allow: a session, or the refusal
// (status and text as both transports answer them).
struct Admission {
    std::shared_ptr<Session> session;
    int status = 200;
    QString error;
    bool expired = false;
};

class AppServer {
public:
    AppServer(Config config, const qv::catalog::Catalog& catalog);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    // Opens the database, creates the tables, seeds the demo data when asked and
    // starts listening; raises std::runtime_error when it cannot.
    void start();
    void stop();

    int httpPort() const { return httpPort_; }
    // -1 when TCP/IP is off (or optional and its port could not be bound).
    int tcpPort() const { return tcpPort_; }
    const Config& config() const { return config_; }
    Control& control() { return control_; }
    // The server's own time: what AcertaDataHora answers and what the methods
    // stamp their rows with (the machine's time unless control().setNow moved it).
    QDateTime now() const;
    MethodRegistry& methods() { return methods_; }
    // The connection of the call this thread serves: a read-only one (taken from the
    // pool at its first use) for a call that only reads, else the one that writes,
    // which outside a call is used under dbMutex().
    Database& db();
    ProviderEngine& providers() { return *providers_; }
    const qv::catalog::Catalog& catalog() const { return catalog_; }
    // Held by the call that writes, and by whoever uses the writing connection
    // outside a call.
    std::recursive_mutex& dbMutex() { return dbMutex_; }

    void setServiceVersion(const QString& v);
    QString serviceVersion() const;
    // Moves every session's last use back (tests of expiry).
    void ageSessions(int seconds);
    int sessionCount() const;

    // One request of either transport, after authentication: the server class, the
    // method (AS_GetRecords, AS_GetNextPacket, AS_ApplyUpdates, AS_RowRequest or a server method) and
    // its parameters; returns the "result" array or raises MethodError.
    QJsonArray dispatch(const QString& serverClass, const QString& method, const QJsonArray& params, Session* session,
        const QStringList& streamFiles = {});
    // Where streamed calls spool their streams (inside the file store, so that a
    // stored upload is a rename).
    QString spoolDir() const;

    // Session handling shared by both transports. Returns nullptr and sets expired
    // when the id is unknown or its session expired; an empty id opens a new session
    // for the configured DataSnap user (nullptr when its sessions are at the cap).
    std::shared_ptr<Session> session(const QString& id, bool* expired);
    // A known session by its id, or a new one for valid credentials ("Basic ...").
    Admission admit(const QString& sessionId, const QString& authorization);
    bool checkCredentials(const QString& user, const QString& password) const;
    bool checkAuthorization(const QString& basicHeader) const; // "Basic base64(user:password)"
    void endSession(const QString& id);
    // Binds a session to the user who logged in on it (a support login: its name,
    // user code 0, no customer) and keeps that user and his customer within their caps.
    void bindUser(Session* session, int userCode, qint64 customer, const QString& supportLogin = {});
    // Counts a refused login of an account that does not exist (key: customer and
    // login); the count after this one. Kept in memory, for a bounded number of keys.
    int unknownLoginAttempt(const QString& key);

private:
    class HttpServer;
    class TcpServer;
    class Writer;

    Config config_;
    const qv::catalog::Catalog& catalog_;
    std::unique_ptr<Writer> writer_;
    Control control_;
    MethodRegistry methods_;
    std::unique_ptr<QTemporaryDir> scratch_; // the database file of ":memory:"
    std::unique_ptr<Database> db_;
    std::unique_ptr<ReadPool> readers_;
    std::unique_ptr<ProviderEngine> providers_;
    std::unique_ptr<HttpServer> http_;
    std::unique_ptr<TcpServer> tcp_;
    int httpPort_ = -1;
    int tcpPort_ = -1;
    std::shared_ptr<Session> openSession(const QString& credential);
    QJsonArray run(const QString& serverClass, const QString& method, const QJsonArray& params, Session* session,
        const CustomerScope& scope, const QStringList& streamFiles);
    void sweepSessions(const QDateTime& now);
    void dropSession(QHash<QString, std::shared_ptr<Session>>::iterator it);
    // Ends a session that a newer login pushed past a cap, keeping why for its
    // next call (at most kEndedSessionsKept ids; the oldest reason goes first).
    void endForCap(QHash<QString, std::shared_ptr<Session>>::iterator it, const QString& reason);
    static constexpr int kEndedSessionsKept = 10000;

    mutable std::mutex sessionMutex_;
    QHash<QString, std::shared_ptr<Session>> sessions_;
    QHash<QString, int> sessionsPerCredential_;
    QHash<QString, QString> endedSessions_; // id -> why a cap ended it
    QList<QString> endedOrder_; // those ids, oldest first
    quint64 sessionsOpened_ = 0;
    QDateTime lastSweep_;
    std::recursive_mutex dbMutex_;
    std::mutex unknownLoginsMutex_;
    QHash<QString, int> unknownLogins_;
    mutable std::mutex versionMutex_;
    QString version_;
};

// Seeds the demo data into an empty database (customer, núcleo with a post, an access
// group with every screen code, the user of the README). True when it seeded.
bool seedDemo(Database& db);
// The demo rows of the registers whose lists the first screens open (seedDemo calls it).
void seedDemoCadastros(Database& db);
// The demo third party's logo, after the catalog's rows (impressaoaso.cpp).
void seedDemoImpressaoAso(Database& db);

// Adds the report templates the program ships (qv::resources::modelosRelatorio())
// to the report table as general rows (no núcleo), each unless a general row of
// its name is there already; the number added. The demo seeds them at every start.
int seedReportTemplates(Database& db);
// The demo's document models get the shipped template of their MODCAMINHO as
// their own, and their annexes' stored files are written into the storage
// folder (when set) unless there; the number written.
int seedDocumentosRisco(Database& db, const QString& storeDir);
// The demo rows of the catalog's tables (docs/catalog.md, "demoRows"), in file
// order; returns the rows inserted.
int seedCatalogRows(Database& db, const qv::catalog::Catalog& catalog);

// The salted hash as TCrypt makes it: lower-case hex SHA-1 of password + salt.
QString hashPassword(const QString& password, const QString& salt);
// A new salt: eight random numbers below 256 in decimal, concatenated.
QString newSalt();

} // namespace qv::appserver
