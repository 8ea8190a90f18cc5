/*
 * Runs a loopback HTTP server whose /collect handler decodes each posted form and appends it to a
 * list. The handler fills that list on the server's side while callers read it through hits() or
 * block in waitForHits(), so one mutex guards it and a condition variable announces arrivals.
 */
#include "server/analytics-standin/analytics_standin.h"

#include "platform/sys/codepage.h"
#include "server/common/loopback_http.h"

#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::standin {

bool AnalyticsHit::has(const QString& name) const
{
    for (const auto& f : fields)
        if (f.first == name)
            return true;
    return false;
}

// The first of duplicate names wins. A missing name and a field posted without "=" both give a
// null string; has() tells them apart.
QString AnalyticsHit::value(const QString& name) const
{
    for (const auto& f : fields)
        if (f.first == name)
            return f.second;
    return {};
}

QStringList AnalyticsHit::names() const
{
    QStringList out;
    for (const auto& f : fields)
        out << f.first;
    return out;
}

struct AnalyticsStandin::Impl {
    LoopbackHttpServer http;
    std::atomic<int> delayMs{0};
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    QList<AnalyticsHit> hits;
};

QList<QPair<QString, QString>> AnalyticsStandin::decodeForm(const QByteArray& body, bool utf8)
{
    QList<QPair<QString, QString>> out;
    auto decode = [utf8](QByteArray part) {
        // Must precede percent-decoding, or an escaped plus would turn into a space: "a%2Bb+c"
        // gives "a+b c".
        part.replace('+', ' ');
        const QByteArray bytes = QByteArray::fromPercentEncoding(part);
        return utf8 ? QString::fromUtf8(bytes) : qv::sys::fromWindows1252(bytes);
    };
    // Splitting comes before decoding, so an escaped "&" or "=" stays inside its value.
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        // Only the first "=" separates: "a=b=c" gives "a" and "b=c".
        out.append({decode(eq < 0 ? pair : pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1))});
    }
    return out;
}

AnalyticsStandin::AnalyticsStandin() : d(std::make_unique<Impl>())
{
    d->http.server().Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
        // Sleeps before recording and without the mutex, so a delayed hit stays unseen until the
        // delay ends and readers are not held up.
        if (const int ms = d->delayMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        AnalyticsHit hit;
        hit.body = QByteArray::fromStdString(req.body);
        hit.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        hit.fields = decodeForm(hit.body, hit.contentType.toLower().contains("utf-8"));
        {
            std::lock_guard lock(d->mutex);
            d->hits.append(hit);
        }
        d->arrived.notify_all();
        res.status = 200;
        res.set_content("GIF89a", "image/gif");
    });
}

AnalyticsStandin::~AnalyticsStandin()
{
    stop();
}

int AnalyticsStandin::start(int port)
{
    return d->http.start(port);
}
void AnalyticsStandin::stop()
{
    d->http.stop();
}

QUrl AnalyticsStandin::collectUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/collect").arg(d->http.port()));
}
void AnalyticsStandin::setDelayMs(int ms)
{
    d->delayMs.store(ms);
}

QList<AnalyticsHit> AnalyticsStandin::hits() const
{
    std::lock_guard lock(d->mutex);
    return d->hits;
}

bool AnalyticsStandin::waitForHits(int count, int timeoutMs) const
{
    std::unique_lock lock(d->mutex);
    // Counts every hit kept since construction, not just new ones: after two hits, wait for 3 to
    // catch the next.
    return d->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return d->hits.size() >= count; });
}

} // namespace qv::standin
