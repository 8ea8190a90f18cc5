// A large stored file (100 MB by default, --size=N in MiB) uploaded and
// downloaded through the program's own routines against the stand-ins, beside a
// plain libcurl transfer of the same file to and from the same storage stand-in
// in the same run. Targets: at least 0.8x the plain transfer's throughput, and a
// peak memory growth of the client below twice its largest transfer buffer.
//
// The application server and the storage stand-in run as child processes
// (build/bin), so the memory figures are the client's own.
#include "core/arquivos/armazenamento.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/util/mensagens.h"
#include "platform/remote/connection.h"
#include "platform/remote/proxybase.h"

#include "pairs.h"

#include <curl/curl.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The client's largest buffer of its own: a piece of a TCP upload (an HTTP upload
// goes in libcurl's 64 KiB pieces, a download in its 16 KiB ones).
constexpr qint64 kLargestBuffer = 256 * 1024;

// Finds the line that begins with the key and a colon, so a longer key with the same beginning
// doesn't match. stoll skips the blanks before the number and stops at the unit: "VmRSS:   2048
// kB" gives 2048. Without such a line the result is -1.
qint64 statusKiB(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line)) {
        if (line.rfind(k, 0) == 0)
            return std::stoll(line.substr(k.size()));
    }
    return -1;
}

// Peak resident memory above what was resident before `f` ran, in KiB.
template <class F> qint64 peakGrowthKiB(F&& f)
{
    {
        // On Linux, writing 5 here sets VmHWM back to the present resident size. The stream is a
        // temporary, so it is flushed and closed at the end of the statement, before VmRSS is
        // read.
        std::ofstream("/proc/self/clear_refs") << "5";
    } // the peak starts again from now
    const qint64 before = statusKiB("VmRSS");
    f();
    return statusKiB("VmHWM") - before;
}

// A child process that lasts as long as this object. The destructor asks it to end, waits up to 5
// s, then kills it, so each way out of main, early returns included, stops the children already
// started.
struct Child {
    QProcess p;
    QByteArray seen; // what it printed so far
    ~Child()
    {
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            if (!p.waitForFinished(5000))
                p.kill();
            p.waitForFinished(2000);
        }
    }
    // The first match of `re` in what the child prints, within 20 s.
    QString waitFor(const QRegularExpression& re)
    {
        // Up to 200 waits of at most 100 ms. A wait returns as soon as output arrives, so with a
        // child that prints a lot the loop can end before 20 s.
        for (int i = 0; i < 200; ++i) {
            p.waitForReadyRead(100);
            // The pattern is tried on everything printed so far, because a line can arrive in
            // pieces. Since seen is kept between calls, a second waitFor also finds text that came
            // in during the first, as with the HTTP and TCP ports of the server.
            seen += p.readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(seen));
            if (m.hasMatch())
                return m.captured(1);
        }
        // Nothing matched: show what the child printed on both channels and return an empty
        // string, which main takes as a failed start.
        std::fprintf(stderr, "%s\n", (seen + p.readAllStandardError()).constData());
        return {};
    }
};

// Claims the whole body as consumed. A smaller count would make libcurl abort the transfer, and
// without a callback it would write the answer to standard output.
size_t discardBody(char*, size_t s, size_t n, void*)
{
    return s * n;
}
// libcurl passes an item size of 1, so the item count from fwrite is also the byte count it
// expects back. A short write, as on a full disk, makes it stop with an error.
size_t writeToFile(char* d, size_t s, size_t n, void* f)
{
    return std::fwrite(d, s, n, static_cast<FILE*>(f));
}

// The plain upload used as baseline. Each call has its own handle, so it also pays for a new
// connection.
bool curlPut(const std::string& url, const QString& path)
{
    FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in)
        return false;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // With no read callback set, libcurl reads this FILE itself with fread; the file must stay
    // open until the transfer ends.
    curl_easy_setopt(c, CURLOPT_READDATA, in);
    // With the size known, the upload carries a Content-Length instead of being sent in chunks.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(QFileInfo(path).size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    std::fclose(in);
    // Both tests are needed: libcurl reports CURLE_OK for an HTTP error answer too, unless told
    // otherwise.
    return rc == CURLE_OK && status == 200;
}

// The download counterpart of curlPut. The file is closed before returning, so its buffered end is
// written within the time measured. An error answer's body also lands in the file, but the result
// is then false.
bool curlGet(const std::string& url, const QString& path)
{
    QFile::remove(path); // a new file each time, as the program's download writes one
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, out);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    std::fclose(out);
    return rc == CURLE_OK && status == 200;
}

// Two logins in a row: the connection's own user and password, which must match those given to the
// server child, then the demo user through AutenticaUsuario. On success con stays open for the
// caller; on a refusal the server's text is printed.
bool logIn(qv::remote::TSQLConnection& con, const QString& protocol, const QString& port, const QString& password)
{
    con.HostName = QStringLiteral("127.0.0.1");
    con.CommunicationProtocol = protocol;
    con.Port = port;
    con.DSAuthenticationUser = QStringLiteral("bench");
    con.DSAuthenticationPassword = password;
    con.Open();
    TsmPrincipalClient proxy(con.DBXConnection());
    QString retorno;
    bool bloqueado = false, autentica = false;
    proxy.AutenticaUsuario(QStringLiteral("demo"), QStringLiteral("demo123"), 0, 1, retorno, bloqueado, autentica);
    if (!autentica)
        std::fprintf(stderr, "login: %s\n", retorno.toUtf8().constData());
    return autentica;
}

} // namespace

int main(int argc, char** argv)
{
    const long mib = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_ARQUIVO_MIB", 100);
    const int pairs = qvbench::pairCount(5);
    QApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    qv::ScopedMessageRecorder mensagens; // a refusal is printed below, not shown in a box
    QTemporaryDir dir;
    const QString mainDir = dir.filePath(QStringLiteral("principal"));
    const QString companyDir = dir.filePath(QStringLiteral("empresas"));
    const QString work = dir.filePath(QStringLiteral("trabalho"));
    QDir().mkpath(mainDir);
    QDir().mkpath(companyDir);
    QDir().mkpath(work);
    const QString file = QDir(work).filePath(QStringLiteral("dados.bin"));
    {
        // The block closes the file, so the size read below includes all that was written.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1024 * 1024, Qt::Uninitialized);
        for (long i = 0; i < mib; ++i) {
            // fillRange counts 32-bit words, hence the division: 1048576 bytes are 262144 words.
            // Random content hardly compresses, so no transfer can gain from compression.
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            f.write(chunk);
        }
    }
    const qint64 bytes = QFileInfo(file).size();

    const QString bin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    // Both children are declared after dir, so they are stopped before the temporary directory
    // they work in is removed.
    Child storage;
    // Asks for port 0 and learns the chosen port from the first output line that begins with
    // digits.
    storage.p.start(QDir(bin).filePath(QStringLiteral("storage-standin")),
        {mainDir, companyDir, QStringLiteral("0"), QStringLiteral("--aceita-envio")});
    const QString storagePort
        = storage.waitFor(QRegularExpression(QStringLiteral("^(\\d+)"), QRegularExpression::MultilineOption));
    // Made anew for each run and handed to both the server child and logIn.
    const QString password = QString::number(QRandomGenerator::global()->generate64(), 36);
    Child server;
    server.p.start(QDir(bin).filePath(QStringLiteral("quilvane-appserver")),
        {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
            QStringLiteral("--tcp-port"), QStringLiteral("0"), QStringLiteral("--db"),
            dir.filePath(QStringLiteral("bench.db")), QStringLiteral("--demo"), QStringLiteral("--user"),
            QStringLiteral("bench"), QStringLiteral("--password"), password, QStringLiteral("--storage-dir"), mainDir});
    const QString httpPort
        = server.waitFor(QRegularExpression(QStringLiteral("HTTP em http://127\\.0\\.0\\.1:(\\d+)/")));
    const QString tcpPort = server.waitFor(QRegularExpression(QStringLiteral("TCP/IP em 127\\.0\\.0\\.1:(\\d+)")));
    if (storagePort.isEmpty() || httpPort.isEmpty() || tcpPort.isEmpty()) {
        std::fprintf(stderr, "os stand-ins não iniciaram\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(storagePort);
    DefineEnderecosArmazenamento({QUrl(base + QStringLiteral("principal/")), QUrl(base + QStringLiteral("empresas/"))});

    std::printf("file %.1f MiB, %d pairs\n", double(bytes) / (1024 * 1024), pairs);
    bool allMet = true;
    // One object name for all plain transfers: each upload replaces the last, and the plain
    // downloads read what the uploads left. mid(1, 36) keeps the 36 characters of the GUID and
    // leaves out the braces around it.
    const std::string curlObject
        = (base + QStringLiteral("principal/") + NovoGuid().mid(1, 36).toLower()).toStdString();
    // The HTTP pass measures upload and download, the TCP/IP pass only the upload.
    for (const QString& protocol : {QStringLiteral("http"), QStringLiteral("tcp/ip")}) {
        qv::remote::TSQLConnection con;
        if (!logIn(con, protocol, protocol == QLatin1String("http") ? httpPort : tcpPort, password))
            return 1;
        // The function holds a reference to this pass's con, so it must be set again in each pass,
        // before the first transfer.
        DefineContextoArmazenamento({[&con] { return con.DBXConnection(); }, nullptr});
        const QString guid = NovoGuid();
        bool failed = false;
        auto ours = [&] {
            if (!SubirArquivoAWS(work, QStringLiteral("dados.bin"), guid)) {
                failed = true;
                std::fprintf(stderr, "envio: %s\n", mensagens.texts().join('|').toUtf8().constData());
            }
        };
        // curlPut stands before failed on purpose: the other way round, an earlier failure would
        // skip the transfer and the pair would time nothing. plainDown and the allMet lines keep
        // the same order for the same reason.
        auto plain = [&] { failed = !curlPut(curlObject, file) || failed; };
        const qvbench::Ratios up = qvbench::interleave(ours, plain, pairs);
        const std::string label = "upload " + protocol.toStdString() + " (time, ours/plain libcurl)";
        // A throughput of at least 0.8 times the plain one is the same as a time of at most 1 /
        // 0.8 = 1.25 times its time.
        allMet = qvbench::report(label.c_str(), up, 1.0 / 0.8) && allMet;
        // The file size cancels out of the ratio, leaving plain time over ours: 0.45 s against
        // 0.50 s gives 0.90x.
        std::printf("    throughput: ours %.0f MB/s, plain %.0f MB/s = %.2fx (target >= 0.80)\n",
            double(bytes) / 1e6 / up.medianA, double(bytes) / 1e6 / up.medianB, up.medianB / up.medianA);
        // Measured with one extra transfer each, after the timed pairs, so what is loaded or
        // allocated once on first use is already resident and doesn't count as growth.
        const qint64 memOurs = peakGrowthKiB(ours);
        const qint64 memPlain = peakGrowthKiB(plain);
        // The growth is in KiB, the buffer in bytes. The limit is 512 KiB and is itself a miss:
        // 511 passes, 512 does not.
        const bool memOk = memOurs * 1024 < 2 * kLargestBuffer;
        allMet = memOk && allMet;
        std::printf(
            "    memory: peak +%lld KiB (plain libcurl +%lld KiB), largest buffer %lld KiB, target < %lld KiB: %s\n",
            memOurs, memPlain, kLargestBuffer / 1024, 2 * kLargestBuffer / 1024, memOk ? "met" : "NOT MET");
        // The stored object is looked up under the lower-case GUID without braces. Only its size
        // is compared, not its content. A failed or incomplete transfer ends the run with 1,
        // unlike a missed target.
        if (failed || QFileInfo(QDir(mainDir).filePath(guid.mid(1, 36).toLower())).size() != bytes) {
            std::fprintf(stderr, "o envio não chegou inteiro ao armazenamento\n");
            return 1;
        }
        if (protocol == QLatin1String("tcp/ip"))
            break;
        // Downloads (the direct read from the storage, the same for either protocol).
        const QString target = QDir(work).filePath(QStringLiteral("baixado"));
        // Fetches the object the upload pairs left under the same guid, so it depends on the check
        // above having passed.
        auto oursDown = [&] {
            if (!BaixarArquivoAWS(guid, target, QStringLiteral("saida.bin"), QString(), false))
                failed = true;
        };
        auto plainDown
            = [&] { failed = !curlGet(curlObject, QDir(work).filePath(QStringLiteral("curl.bin"))) || failed; };
        const qvbench::Ratios down = qvbench::interleave(oursDown, plainDown, pairs);
        allMet = qvbench::report("download (time, ours/plain libcurl)", down, 1.0 / 0.8) && allMet;
        std::printf("    throughput: ours %.0f MB/s, plain %.0f MB/s = %.2fx (target >= 0.80)\n",
            double(bytes) / 1e6 / down.medianA, double(bytes) / 1e6 / down.medianB, down.medianB / down.medianA);
        const qint64 memDown = peakGrowthKiB(oursDown);
        const qint64 memPlainDown = peakGrowthKiB(plainDown);
        const bool memDownOk = memDown * 1024 < 2 * kLargestBuffer;
        allMet = memDownOk && allMet;
        std::printf("    memory: peak +%lld KiB (plain libcurl +%lld KiB), target < %lld KiB: %s\n", memDown,
            memPlainDown, 2 * kLargestBuffer / 1024, memDownOk ? "met" : "NOT MET");
        // The last download is checked by size, and failed also covers each earlier one, ours and
        // plain.
        if (failed || QFileInfo(QDir(target).filePath(QStringLiteral("saida.bin"))).size() != bytes) {
            std::fprintf(stderr, "o download não chegou inteiro\n");
            return 1;
        }
    }
    // The con that the context refers to was destroyed with the loop, so the context is emptied
    // before anything could use it again.
    DefineContextoArmazenamento({});
    (void)allMet; // verdicts are printed; a miss is not a failure of the run
    return 0;
}
