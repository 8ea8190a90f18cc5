/*
 * Answers geocoding requests over loopback HTTP from a table in memory that maps the digits of an
 * address to a JSON array of locations. The constructor seeds the table and registers the one
 * route, so a request can be answered as soon as start() is called. The handler runs on the
 * server's side while callers use the other methods, so the table and the last address are shared
 * under one mutex.
 */
#include "server/geocoding-standin/geocoding_standin.h"

#include "server/common/loopback_http.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <mutex>

namespace qv::standin {

struct GeocodingStandin::Impl {
    LoopbackHttpServer http;
    QString key;
    // Atomic because the handler increments it and requestCount() reads it without taking the
    // mutex.
    std::atomic<int> requests{0};
    mutable std::mutex mutex;
    QHash<QString, QJsonArray> results;
    QString last;
};

GeocodingStandin::GeocodingStandin(const QString& key) : d(std::make_unique<Impl>())
{
    d->key = key;
    addLocation(QStringLiteral("01042000"), -23.5446, -46.6388);
    addLocation(QStringLiteral("01310100"), -23.5614, -46.6559);
    addLocation(QStringLiteral("01318002"), -23.5622, -46.6452);
    d->http.server().Get("/maps/api/geocode/json", [this](const httplib::Request& req, httplib::Response& res) {
        // Counted before the checks, so refused requests count too.
        ++d->requests;
        const QString key = QString::fromStdString(req.get_param_value("key"));
        const QString address = QString::fromStdString(req.get_param_value("address")).trimmed();
        QJsonObject answer;
        {
            std::lock_guard lock(d->mutex);
            // Stored before the key is checked, so lastAddress() also shows the trimmed address of
            // a denied or invalid request.
            d->last = address;
            if (key != d->key) {
                answer = {{"status", "REQUEST_DENIED"}, {"results", QJsonArray()},
                    {"error_message", "The provided API key is invalid."}};
            } else if (address.isEmpty() || address.size() > 200) {
                answer = {{"status", "INVALID_REQUEST"}, {"results", QJsonArray()}};
            } else {
                // Only the digits are looked up: "01310-100, Brasil" becomes "01310100", a seeded
                // entry. An address given to addLocation() must therefore be digits only to be
                // found.
                QString digits;
                for (QChar c : address)
                    if (c.isDigit())
                        digits += c;
                // value() gives an empty array for an unknown key and adds nothing to the table;
                // the empty array then selects ZERO_RESULTS.
                const QJsonArray r = d->results.value(digits);
                answer = {{"status", r.isEmpty() ? "ZERO_RESULTS" : "OK"}, {"results", r}};
            }
        }
        res.set_content(
            QJsonDocument(answer).toJson(QJsonDocument::Indented).toStdString(), "application/json; charset=UTF-8");
    });
}

GeocodingStandin::~GeocodingStandin()
{
    // Stops the server while d still exists, since the handler reaches the key, table and mutex
    // through it.
    stop();
}

void GeocodingStandin::addLocation(const QString& address, double lat, double lng)
{
    std::lock_guard lock(d->mutex);
    QJsonObject location{{"lat", lat}, {"lng", lng}};
    // operator[] creates an empty array for a new address, so a second call for the same address
    // adds a second result instead of replacing the first.
    d->results[address].append(
        QJsonObject{{"geometry", QJsonObject{{"location", location}}}, {"formatted_address", address}});
}

int GeocodingStandin::start(int port)
{
    return d->http.start(port);
}
void GeocodingStandin::stop()
{
    d->http.stop();
}
QUrl GeocodingStandin::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(d->http.port()));
}
int GeocodingStandin::requestCount() const
{
    return d->requests.load();
}

QString GeocodingStandin::lastAddress() const
{
    std::lock_guard lock(d->mutex);
    return d->last;
}

} // namespace qv::standin
