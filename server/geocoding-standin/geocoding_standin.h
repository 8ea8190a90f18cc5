#pragma once
// Stand-in for the geocoding web service the provider registry asks for the
// coordinates of a postal code: GET <base>maps/api/geocode/json?key=K&address=A,
// answered as that service does: {"status": "OK", "results": [{"geometry":
// {"location": {"lat": ..., "lng": ...}}}]}, "ZERO_RESULTS" with no results for
// an address it does not know, "REQUEST_DENIED" for a key other than its own and
// "INVALID_REQUEST" without an address.
#include <QString>
#include <QUrl>

#include <memory>

namespace qv::standin {

class GeocodingStandin {
public:
    explicit GeocodingStandin(const QString& key); // seeded with a few postal codes
    ~GeocodingStandin();
    GeocodingStandin(const GeocodingStandin&) = delete;
    GeocodingStandin& operator=(const GeocodingStandin&) = delete;

    // One more location for an address (several make several results).
    void addLocation(const QString& address, double lat, double lng);
    // Listens on the loopback interface; 0 picks a free port. Returns the port.
    int start(int port = 0);
    void stop();
    QUrl baseUrl() const; // "http://127.0.0.1:<port>/"
    int requestCount() const;
    QString lastAddress() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::standin
