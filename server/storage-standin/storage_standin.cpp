/*
 * Serves two folders as object buckets over HTTP, streaming downloads from disk and, when asked,
 * taking uploads. The constructor creates the folders and binds each GET route to serve();
 * acceptUploads() adds the PUT route to store() for the main bucket. Both handlers turn the last
 * path segment into a file name with storageObjectName(), so an object is reached only by its
 * GUID. Counters and limits are atomics and the list of targets has a mutex, because requests are
 * handled while other threads read or change them.
 */
#include "server/storage-standin/storage_standin.h"

#include "server/common/loopback_http.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace qv::standin {

// Strips encoded braces first, then lets the pattern take plain ones: "%7B" and "%7D" are three
// characters each, hence mid(3, size - 6). The result holds only hex digits and hyphens, so it
// names a file directly inside the bucket folder.
QString storageObjectName(const QString& guid)
{
    QString t = guid.trimmed();
    if (t.startsWith(QLatin1String("%7B"), Qt::CaseInsensitive)
        && t.endsWith(QLatin1String("%7D"), Qt::CaseInsensitive))
        t = t.mid(3, t.size() - 6);
    static const QRegularExpression re(
        QStringLiteral("^\\{?([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})\\}?$"));
    const auto m = re.match(t);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// http is declared first and so destroyed last, after the fields its handlers use; the destructor
// therefore has to stop it explicitly.
struct StorageStandin::Impl {
    LoopbackHttpServer http;
    QString mainDir;
    QString companyDir;
    std::atomic<int> requests{0};
    // -1 means no cut; 0 already drops the connection before the first byte of the body.
    std::atomic<qint64> cutAfter{-1};
    std::atomic<qint64> maxUpload{-1};
    mutable std::mutex targetsMutex;
    QStringList targets;

    void store(
        const QString& dir, const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader)
    {
        ++requests;
        const QString name = storageObjectName(QString::fromStdString(req.matches[1]));
        const qint64 limit = maxUpload.load();
        const qint64 length = QByteArray::fromStdString(req.get_header_value("Content-Length")).toLongLong();
        // 403 answers an upload while uploads are off or a name that is no GUID; 413 answers a
        // missing Content-Length or one above the limit.
        if (limit < 0 || name.isEmpty() || !req.has_header("Content-Length") || length > limit) {
            res.status = limit < 0 || name.isEmpty() ? 403 : 413;
            return;
        }
        // Written beside the object and put in its place whole (a rename, as the
        // application server does with an upload).
        const QString target = QDir(dir).filePath(name);
        QFile f(target + QStringLiteral(".parcial"));
        if (!f.open(QIODevice::WriteOnly)) {
            res.status = 500;
            return;
        }
        qint64 got = 0;
        // Counts the bytes as they come and stops at the first one past the announced length or at
        // a short write. With 10 bytes announced and 6 received, got differs from length and the
        // upload ends as 400.
        const bool ok = reader([&](const char* data, size_t n) {
            got += qint64(n);
            return got <= length && f.write(data, qint64(n)) == qint64(n);
        });
        // Closing pushes out QFile's buffer, so it comes before the rename that makes the object
        // visible.
        f.close();
        if (!ok || got != length
            || ::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(f.fileName());
            res.status = 400;
            return;
        }
        res.status = 200;
    }

    void serve(const QString& dir, const httplib::Request& req, httplib::Response& res)
    {
        ++requests;
        {
            std::lock_guard<std::mutex> lock(targetsMutex);
            // Only the list is capped; requests goes on counting past 10000, and also counts
            // uploads and 404 answers.
            if (targets.size() < 10000)
                targets << QString::fromStdString(req.target);
        }
        const QString name = storageObjectName(QString::fromStdString(req.matches[1]));
        const QString path = QDir(dir).filePath(name);
        auto file = std::make_shared<QFile>(path);
        // The name is tested before the open because an empty one makes path the folder itself.
        if (name.isEmpty() || !file->open(QIODevice::ReadOnly)) {
            res.status = 404;
            res.set_content("<Error><Code>NoSuchKey</Code></Error>", "application/xml");
            return;
        }
        const qint64 size = file->size();
        const QByteArray head = file->peek(4);
        const char* type = head.startsWith("PK\x03\x04") ? "application/zip" : "application/octet-stream";
        const qint64 cut = cutAfter.load();
        // The provider runs after serve() has returned, so the lambda shares ownership of the open
        // file.
        res.set_content_provider(
            size_t(size), type, [file, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                if (cut >= 0 && qint64(offset) >= cut)
                    return false; // the connection drops half-way
                // Chunks are at most 256 KiB. With a cut at 300000, a large object goes out as
                // 262144 and then 37856 bytes, and the next call finds offset at the cut and
                // fails.
                qint64 want = qMin<qint64>(qint64(length), 256 * 1024);
                if (cut >= 0)
                    want = qMin(want, cut - qint64(offset));
                QByteArray chunk(want, Qt::Uninitialized);
                if (!file->seek(qint64(offset)))
                    return false;
                const qint64 n = file->read(chunk.data(), want);
                if (n <= 0)
                    return false;
                return sink.write(chunk.constData(), size_t(n));
            });
    }
};

StorageStandin::StorageStandin(const QString& mainDir, const QString& companyDir) : d(std::make_unique<Impl>())
{
    d->mainDir = mainDir;
    d->companyDir = companyDir;
    QDir().mkpath(mainDir);
    QDir().mkpath(companyDir);
    d->http.server().Get(R"(/principal/([^/]+))",
        [this](const httplib::Request& req, httplib::Response& res) { d->serve(d->mainDir, req, res); });
    d->http.server().Get(R"(/empresas/([^/]+))",
        [this](const httplib::Request& req, httplib::Response& res) { d->serve(d->companyDir, req, res); });
}

StorageStandin::~StorageStandin()
{
    stop();
}

void StorageStandin::acceptUploads(qint64 maxBytes)
{
    // While a limit is already in force, another call only swaps the value store() reads, without
    // adding the route twice. A negative value turns uploads off, since store() then answers 403.
    if (d->maxUpload.exchange(maxBytes) >= 0 || maxBytes < 0)
        return;
    d->http.server().set_payload_max_length(size_t(maxBytes));
    d->http.server().Put(R"(/principal/([^/]+))",
        [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& r) {
            d->store(d->mainDir, req, res, r);
        });
}

int StorageStandin::start(int port)
{
    return d->http.start(port);
}
void StorageStandin::stop()
{
    d->http.stop();
}
QUrl StorageStandin::mainUrl() const
{
    // Carries the port in use, so with port 0 it can be asked only after start().
    return QUrl(QStringLiteral("http://127.0.0.1:%1/principal/").arg(d->http.port()));
}
QUrl StorageStandin::companyUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/empresas/").arg(d->http.port()));
}
QStringList StorageStandin::requestTargets() const
{
    std::lock_guard<std::mutex> lock(d->targetsMutex);
    return d->targets;
}

int StorageStandin::requestCount() const
{
    return d->requests.load();
}
void StorageStandin::setCutAfter(qint64 bytes)
{
    d->cutAfter = bytes;
}

} // namespace qv::standin
