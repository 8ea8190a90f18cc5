/*
 * Serves published executables and their SHA-256 digests over HTTP or HTTPS, with a mode for each
 * version that can spoil the answer on purpose. publica() fills a table keyed by folder name, and
 * the route handlers look the folder up there and shape the reply by its mode. start() creates a
 * server, registers the routes on it and only then runs it on a thread. The table and the list of
 * recorded requests are shared with the handlers under one mutex, so versions can be published
 * while the server runs.
 */
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "server/installer-standin/installer_standin.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include "server/common/loopback_http.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace qv::standin {

// A published version. Not file-local: Impl, which has linkage, holds it.
struct PublicacaoInstalador {
    // Shared and constant: a handler and its content provider keep their own reference, so
    // publishing the version again neither frees nor changes bytes still being sent.
    std::shared_ptr<const std::string> dados;
    InstallerStandin::Modo modo;
};

namespace {
// Once this many requests are stored, later ones are dropped and the earliest stay, which bounds
// the memory of a long run.
constexpr int kMaxPedidosGuardados = 1000;
} // namespace

// Ignores case, as HTTP header names do, and returns the first match. An absent header and one
// with an empty value both give an empty result.
QByteArray InstallerStandin::Pedido::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

struct InstallerStandin::Impl {
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    std::thread thread;
    int port = 0;
    QString host;
    // Guards versoes and pedidos. The server, thread, port, host and tls fields are set by start()
    // without it.
    mutable std::mutex mutex;
    QHash<QString, PublicacaoInstalador> versoes; // by the folder name ("3_0_8_279")
    QList<Pedido> pedidos;

    void registra(const httplib::Request& req)
    {
        // The record is built before the lock is taken, so the mutex is held only for the append.
        Pedido p;
        p.path = QString::fromStdString(req.path);
        for (const auto& [name, value] : req.headers)
            p.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        std::lock_guard lock(mutex);
        if (pedidos.size() < kMaxPedidosGuardados)
            pedidos.append(p);
    }

    bool busca(const std::string& pasta, PublicacaoInstalador& out)
    {
        std::lock_guard lock(mutex);
        const auto it = versoes.constFind(QString::fromStdString(pasta));
        // A version published as Ausente looks the same as one never published, so both routes
        // answer 404 for it.
        if (it == versoes.constEnd() || it->modo == Modo::Ausente)
            return false;
        // Copied out under the lock, so the handler can go on without holding the mutex during a
        // download.
        out = *it;
        return true;
    }
};

InstallerStandin::InstallerStandin() : d(std::make_unique<Impl>())
{
}

InstallerStandin::~InstallerStandin()
{
    stop();
}

// Needs d->server to exist and must run again for each server start() creates, because the routes
// belong to the server object.
void InstallerStandin::rotas()
{
    httplib::Server& server = *d->server;
    // An idle connection occupies a worker thread until this timeout, so one second keeps stopping
    // the server quick.
    server.set_keep_alive_timeout(1);
    server.set_payload_max_length(64 * 1024); // GETs only: a client has nothing to send
    auto naoEncontrado = [](httplib::Response& res) {
        res.status = 404;
        res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
    };
    // The pattern must match the whole path, so a request ending in .sha256 does not land here.
    // The folder has no dots, which is why publica() replaces them.
    server.Get(R"(/([0-9A-Za-z_-]{1,64})/Quilvane\.ex_)",
        [this, naoEncontrado](const httplib::Request& req, httplib::Response& res) {
            d->registra(req);
            PublicacaoInstalador p;
            if (!d->busca(req.matches[1], p)) {
                naoEncontrado(res);
                return;
            }
            auto dados = p.dados;
            if (p.modo == Modo::SemTamanho) {
                // Chunked, so no Content-Length is sent. The provider is called with a growing
                // offset until done(): 150000 bytes go out as 65536, 65536 and 18928.
                res.set_chunked_content_provider(
                    "application/octet-stream", [dados](size_t offset, httplib::DataSink& sink) {
                        if (offset >= dados->size()) {
                            sink.done();
                            return true;
                        }
                        const size_t n = std::min<size_t>(64 * 1024, dados->size() - offset);
                        return sink.write(dados->data() + offset, n);
                    });
                return;
            }
            // Normal, SemResumo and ResumoErrado all send the whole executable here; the last two
            // differ only in the digest route.
            if (p.modo != Modo::Truncado) {
                res.set_content(*dados, "application/octet-stream");
                return;
            }
            // Announces the full size but stops at half, rounded down: for 1001 bytes it sends
            // 500, and the next call, at offset 500, returns false, which ends the connection
            // early.
            res.set_content_provider(
                dados->size(), "application/octet-stream", [dados](size_t offset, size_t, httplib::DataSink& sink) {
                    const size_t metade = dados->size() / 2;
                    if (offset >= metade)
                        return false; // drops the connection
                    sink.write(dados->data() + offset, metade - offset);
                    return true;
                });
        });
    server.Get(R"(/([0-9A-Za-z_-]{1,64})/Quilvane\.ex_\.sha256)",
        [this, naoEncontrado](const httplib::Request& req, httplib::Response& res) {
            d->registra(req);
            PublicacaoInstalador p;
            if (!d->busca(req.matches[1], p) || p.modo == Modo::SemResumo) {
                naoEncontrado(res);
                return;
            }
            // One extra byte before hashing gives a well-formed digest that does not belong to the
            // served executable.
            QByteArray conteudo = QByteArray::fromStdString(*p.dados);
            if (p.modo == Modo::ResumoErrado)
                conteudo.append('!');
            // The sha256sum form: hex digest, two spaces, file name, newline.
            const QByteArray linha
                = QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex() + "  Quilvane.ex_\n";
            res.set_content(linha.toStdString(), "text/plain");
        });
    server.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (res.status == 404) {
            d->registra(req);
            res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
        }
    });
}

void InstallerStandin::publica(const QString& versao, const QByteArray& executavel, Modo modo)
{
    QString pasta = versao;
    pasta.replace(QLatin1Char('.'), QLatin1Char('_'));
    std::lock_guard lock(d->mutex);
    // insert() replaces an earlier publication of the same version, so its mode can be changed
    // between requests.
    d->versoes.insert(pasta, {std::make_shared<const std::string>(executavel.toStdString()), modo});
}

int InstallerStandin::start(int port, const QString& host, const QString& certFile, const QString& keyFile)
{
    // A joinable thread means the server is already running: the current port is returned and the
    // new arguments are ignored.
    if (d->thread.joinable())
        return d->port;
    if (!certFile.isEmpty())
        d->server = std::make_unique<httplib::SSLServer>(
            QFile::encodeName(certFile).constData(), QFile::encodeName(keyFile).constData());
    else
        d->server = std::make_unique<httplib::Server>();
    // An HTTPS server is invalid when its certificate or key cannot be loaded. No thread has been
    // started yet, so start() can be called again.
    if (!d->server->is_valid())
        return -1;
    d->tls = !certFile.isEmpty();
    d->host = host;
    // The routes must be in place before the thread starts accepting requests.
    rotas();
    d->port = runOnThread(*d->server, d->thread, host.toStdString(), port);
    return d->port;
}

void InstallerStandin::stop()
{
    // Without a previous start() there is no server, and the destructor's call does nothing.
    if (d->server)
        stopOnThread(*d->server, d->thread);
}

QUrl InstallerStandin::baseUrl() const
{
    return QUrl(QStringLiteral("%1://%2:%3/")
                    .arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"), d->host, QString::number(d->port)));
}

QList<InstallerStandin::Pedido> InstallerStandin::pedidos() const
{
    std::lock_guard lock(d->mutex);
    return d->pedidos;
}

} // namespace qv::standin
