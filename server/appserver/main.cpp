// quilvane-appserver: the stand-in application server as a program.
#include "platform/catalog/builtin.h"
#include "server/appserver/appserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <iostream>

using namespace qv::appserver;

// Builds a Config from an optional INI file and the command line, runs an AppServer with it and
// sleeps until SIGINT or SIGTERM. File values come first and options overwrite them; configuration
// mistakes gather in one list, printed before the server is built. The signals must be blocked
// before that point, and the test switches set before the server starts. The exit code is 0 after
// a normal stop or --hash-password, 2 for options it cannot use and 1 for an exception.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Every descriptor the system allows: the bounds on connections are set from it.
    if (rlimit nofile{}; getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur < nofile.rlim_max) {
        // Only the soft limit moves, up to the hard one, which a process may do without
        // privileges. If setrlimit fails, the program goes on with the old limit.
        nofile.rlim_cur = nofile.rlim_max;
        setrlimit(RLIMIT_NOFILE, &nofile);
    }
    QCoreApplication::setApplicationName(QStringLiteral("quilvane-appserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILVANE_VERSION));

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Servidor de aplicação local do Quilvane (HTTP e TCP/IP em loopback, SQLite)."));
    p.addHelpOption();
    const QCommandLineOption config({QStringLiteral("c"), QStringLiteral("config")},
        QStringLiteral("Arquivo de configuração (INI)."), QStringLiteral("file"));
    const QCommandLineOption host(
        QStringLiteral("host"), QStringLiteral("Endereço de escuta (padrão 127.0.0.1)."), QStringLiteral("address"));
    const QCommandLineOption port(QStringLiteral("port"),
        QStringLiteral("Porta HTTP (padrão 1213; 0: qualquer; -1: sem HTTP)."), QStringLiteral("port"));
    const QCommandLineOption tcpPort(QStringLiteral("tcp-port"),
        QStringLiteral("Porta TCP/IP (padrão 211; 0: qualquer; -1: sem TCP/IP)."), QStringLiteral("port"));
    const QCommandLineOption db(
        QStringLiteral("db"), QStringLiteral("Banco de dados SQLite: arquivo ou :memory:."), QStringLiteral("path"));
    const QCommandLineOption user(
        QStringLiteral("user"), QStringLiteral("Usuário da autenticação DataSnap."), QStringLiteral("user"));
    const QCommandLineOption password(
        QStringLiteral("password"), QStringLiteral("Senha da autenticação DataSnap."), QStringLiteral("password"));
    const QCommandLineOption demo(
        QStringLiteral("demo"), QStringLiteral("Grava os dados de demonstração num banco vazio."));
    const QCommandLineOption timeout(QStringLiteral("session-timeout"),
        QStringLiteral("Expiração das sessões, em segundos."), QStringLiteral("seconds"));
    const QCommandLineOption attempts(QStringLiteral("max-attempts"),
        QStringLiteral("Tentativas de login antes do bloqueio (0: sem bloqueio)."), QStringLiteral("n"));
    const QCommandLineOption support(QStringLiteral("support"),
        QStringLiteral("Login de suporte: LOGIN:salt:hash (repetível)."), QStringLiteral("entry"));
    const QCommandLineOption hash(QStringLiteral("hash-password"),
        QStringLiteral("Mostra salt:hash de uma senha e termina."), QStringLiteral("password"));
    const QCommandLineOption version(QStringLiteral("service-version"),
        QStringLiteral("Versão informada por VersaoServico."), QStringLiteral("text"));
    const QCommandLineOption noVersion(
        QStringLiteral("no-version"), QStringLiteral("Teste: VersaoServico responde falso."));
    const QCommandLineOption refuse(QStringLiteral("refuse-login"), QStringLiteral("Teste: recusa todo login."));
    const QCommandLineOption block(
        QStringLiteral("block-login"), QStringLiteral("Teste: recusa todo login como conta bloqueada."));
    const QCommandLineOption fault(QStringLiteral("fault"),
        QStringLiteral("Teste: close (fecha sem resposta) ou reset (RST) em cada pedido."), QStringLiteral("kind"));
    const QCommandLineOption faultCount(QStringLiteral("fault-count"),
        QStringLiteral("Teste: só os próximos N pedidos sofrem a falha."), QStringLiteral("n"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"),
        QStringLiteral("Teste: atraso de cada resposta em milissegundos."), QStringLiteral("ms"));
    const QCommandLineOption cepUrl(QStringLiteral("cep-url"),
        QStringLiteral("Endereço base do serviço de CEP (ConsultarCEP)."), QStringLiteral("url"));
    const QCommandLineOption storeDir(QStringLiteral("storage-dir"),
        QStringLiteral("Pasta dos arquivos armazenados (EnviarArquivoAWS)."), QStringLiteral("dir"));
    // The demo núcleo's NFS-e record (scripts/run.sh): its folders under DIR (the
    // schemas and ArqINI there), its A1 certificate and the file of its password,
    // in the municipality of the NFS-e stand-in.
    const QCommandLineOption nfseDir(QStringLiteral("demo-nfse-dir"),
        QStringLiteral("Demonstração: pastas de NFS-e do núcleo 1."), QStringLiteral("dir"));
    const QCommandLineOption nfsePfx(QStringLiteral("demo-nfse-pfx"),
        QStringLiteral("Demonstração: certificado A1 do núcleo 1."), QStringLiteral("file"));
    const QCommandLineOption nfseSenha(QStringLiteral("demo-nfse-senha"),
        QStringLiteral("Demonstração: arquivo com a senha do certificado do núcleo 1."), QStringLiteral("file"));
    // An option declared above has to be in this list too, or process() refuses it as unknown.
    p.addOptions({storeDir, config, host, port, tcpPort, db, user, password, demo, timeout, attempts, support, hash,
        version, cepUrl, noVersion, refuse, block, fault, faultCount, delay, nfseDir, nfsePfx, nfseSenha});
    // This call ends the program itself for --help or an unknown option, so the code below sees
    // only known ones.
    p.process(app);

    // Handled before the configuration is read, so it needs no credentials. The printed salt:hash
    // is what follows the login in a --support entry.
    if (p.isSet(hash)) {
        const QString salt = newSalt();
        std::cout << (salt + QLatin1Char(':') + hashPassword(p.value(hash), salt)).toStdString() << std::endl;
        return 0;
    }

    Config c;
    QStringList errors;
    QString configFile = p.value(config);
    // --demo without credentials takes the demo settings installed beside the program.
    const QString demoFile = QCoreApplication::applicationDirPath() + QStringLiteral("/appserver-demo.ini");
    // The demo file steps in only when neither credential is given: --demo with --user alone
    // leaves configFile empty.
    if (configFile.isEmpty() && p.isSet(demo) && !p.isSet(user) && !p.isSet(password) && QFile::exists(demoFile))
        configFile = demoFile;
    // Loaded before the options are applied, so that a given option overrides the file. Errors
    // found in the file join those of the options.
    if (!configFile.isEmpty())
        loadConfigFile(configFile, &c, &errors);
    // An absent option leaves the target alone, which keeps the loaded or default value. For
    // --port abc toInt stores 0 and clears ok; that 0 is not used, because the recorded error ends
    // the program first.
    auto intOpt = [&](const QCommandLineOption& o, int* target) {
        if (!p.isSet(o))
            return;
        bool ok = false;
        *target = p.value(o).toInt(&ok);
        if (!ok)
            errors << QStringLiteral("--%1: número inválido").arg(o.names().last());
    };
    // Looks at the command line alone: a port from the configuration file still counts as
    // optional, one given with --tcp-port does not.
    c.tcpOptional = !p.isSet(tcpPort);
    if (p.isSet(host))
        c.host = p.value(host);
    intOpt(port, &c.httpPort);
    intOpt(tcpPort, &c.tcpPort);
    // Three cases: --db wins, a configuration file (the demo one included) leaves the path as
    // loaded, and with neither the database is a file in the working directory.
    if (p.isSet(db))
        c.dbPath = p.value(db);
    else if (configFile.isEmpty())
        c.dbPath = QStringLiteral("quilvane-appserver.db");
    if (p.isSet(user))
        c.dsUser = p.value(user);
    if (p.isSet(password))
        c.dsPassword = p.value(password);
    // The option can only switch demo on; without it the loaded value stays.
    if (p.isSet(demo))
        c.demo = true;
    intOpt(timeout, &c.sessionTimeoutSeconds);
    intOpt(attempts, &c.maxLoginAttempts);
    if (p.isSet(version))
        c.serviceVersion = p.value(version);
    if (p.isSet(cepUrl))
        c.cepServiceUrl = p.value(cepUrl).trimmed();
    // Checks the final address, whether it came from the file or from --cep-url. An empty one
    // passes.
    if (!c.cepServiceUrl.isEmpty() && !cepServiceUrlValid(c.cepServiceUrl))
        errors << QStringLiteral("Endereço do serviço de CEP inválido (http:// ou https://): %1").arg(c.cepServiceUrl);
    if (p.isSet(storeDir))
        c.fileStoreDir = p.value(storeDir).trimmed();
    // An entry must split into exactly three parts, so neither login nor salt can contain a colon:
    // ANA:x:y:hash has four and is refused. The hash must have 40 characters and is kept in lower
    // case.
    for (const QString& s : p.values(support)) {
        const QStringList parts = s.split(QLatin1Char(':'));
        if (parts.size() != 3 || parts[2].size() != 40)
            errors << QStringLiteral("--support deve ser LOGIN:salt:hash");
        else
            c.supportLogins.append({parts[0], parts[1], parts[2].toLower()});
    }
    // Checked once file and options are merged, so the user may come from one and the password
    // from the other.
    if (c.dsUser.isEmpty() || c.dsPassword.isEmpty())
        errors << QStringLiteral("Informe a autenticação DataSnap (--user e --password) ou --config com um arquivo de "
                                 "configuração (appserver-demo.ini traz a de demonstração).");
    if (!errors.isEmpty()) {
        for (const QString& e : errors)
            std::cerr << e.toStdString() << std::endl;
        return 2;
    }

    // Signals end the program; they are waited for below, not handled asynchronously.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this has to precede the
    // AppServer. Otherwise a server thread could receive SIGINT, and its default action would kill
    // the process without server.stop(). A signal that arrives during start-up stays pending until
    // sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    // The server is local to this block, so when something throws, its destructor has run before
    // the handler prints.
    try {
        AppServer server(c, qv::catalog::builtin());
        // Set before start(), so the first request already meets these switches. versionKnown is
        // the inverse of its option.
        Control& ctl = server.control();
        ctl.versionKnown = !p.isSet(noVersion);
        ctl.refuseLogins = p.isSet(refuse);
        ctl.blockLogins = p.isSet(block);
        if (p.isSet(delay))
            ctl.delayMs = p.value(delay).toInt();
        if (p.isSet(fault)) {
            const QString f = p.value(fault);
            // --fault close --fault-count 3 gives setFault(Fault::Close, 3); without a count -1 is
            // passed. A count without --fault is ignored.
            const int n = p.isSet(faultCount) ? p.value(faultCount).toInt() : -1;
            if (f == QLatin1String("close"))
                ctl.setFault(Fault::Close, n);
            else if (f == QLatin1String("reset"))
                ctl.setFault(Fault::Reset, n);
            else {
                std::cerr << "--fault: close ou reset" << std::endl;
                return 2;
            }
        }
        server.start();
        // Demo mode and all three options are needed; if one is missing, the record is left as it
        // is, with no message.
        if (c.demo && p.isSet(nfseDir) && p.isSet(nfsePfx) && p.isSet(nfseSenha)) {
            QFile senha(p.value(nfseSenha));
            if (!senha.open(QIODevice::ReadOnly)) {
                std::cerr << "--demo-nfse-senha: " << senha.fileName().toStdString() << std::endl;
                return 2;
            }
            // The schema folder is DIR itself and the others lie below it: /tmp/nfse gives
            // /tmp/nfse/ and, for instance, /tmp/nfse/Salvar/.
            const QString pasta = p.value(nfseDir) + QLatin1Char('/');
            // The server is already running, so requests may want the database too; the lock is
            // held to the end of this block.
            std::lock_guard<std::recursive_mutex> trava(server.dbMutex());
            // The six values must stay in the order of the six question marks. COALESCE keeps a
            // municipal registration already there, while the other columns are overwritten. The
            // password is the whole content of its file, so a line break at the end would become
            // part of it.
            server.db().exec(QStringLiteral("UPDATE NUCLEO SET NUCNUMSERIECERTIFICADO = ?, NUCSENHACERTIFICADO = ?, "
                                            "NUCDIRXML = ?, NUCDIRXMLSCHEMA = ?, NUCDIRXMLNOTA = ?, NUCDIRXMLRPS = ?, "
                                            "NUCAMBIENTENOTA = 'H', NUCINSCMUNICIPAL = COALESCE(NUCINSCMUNICIPAL, "
                                            "'998877'), NUCCIDADE = 'Guarulhos', NUCESTADO = 'SP' WHERE NUCCODIGO = 1"),
                {p.value(nfsePfx), QString::fromUtf8(senha.readAll()), pasta + QStringLiteral("Salvar/"), pasta,
                    pasta + QStringLiteral("NFSe/"), pasta + QStringLiteral("RPS/")});
        }
        if (!configFile.isEmpty())
            std::cout << "Configuração: " << configFile.toStdString() << std::endl;
        std::cout << "Banco de dados: " << c.dbPath.toStdString() << std::endl;
        // Asks the server and not c, because port 0 means any port and the number is known only
        // after start().
        if (server.httpPort() > 0)
            std::cout << "Escutando HTTP em http://" << c.host.toStdString() << ':' << server.httpPort() << '/'
                      << server.config().context.toStdString() << std::endl;
        // Three outcomes: a positive port is announced, a port wanted but not obtained is
        // explained, and -1 prints nothing.
        if (server.tcpPort() > 0)
            std::cout << "Escutando TCP/IP em " << c.host.toStdString() << ':' << server.tcpPort() << std::endl;
        else if (c.tcpPort >= 0)
            std::cout << "TCP/IP desligado: a porta " << c.tcpPort << " não pôde ser usada (use --tcp-port)"
                      << std::endl;
        std::cout.flush();
        int sig = 0;
        // The main thread sleeps here and no Qt event loop runs, so timers or queued signals that
        // belong to this thread would not fire.
        sigwait(&set, &sig);
        // Runs as ordinary code and not inside a signal handler, so it may lock and allocate.
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
