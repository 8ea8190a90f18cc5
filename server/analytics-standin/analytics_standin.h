#pragma once
// Stand-in for the analytics collection endpoint: accepts Measurement Protocol
// form posts at /collect on the loopback interface and keeps them for the
// tests to read (what a real collector does with the hits is its own concern).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace qv::standin {

struct AnalyticsHit {
    QByteArray body; // as posted
    QByteArray contentType;
    QList<QPair<QString, QString>> fields; // decoded, in the order posted
    bool has(const QString& name) const;
    QString value(const QString& name) const;
    QStringList names() const;
};

class AnalyticsStandin {
public:
    AnalyticsStandin();
    ~AnalyticsStandin();
    AnalyticsStandin(const AnalyticsStandin&) = delete;
    AnalyticsStandin& operator=(const AnalyticsStandin&) = delete;

    int start(int port = 0); // loopback; 0 picks a free port; returns the port
    void stop();
    QUrl collectUrl() const; // "http://127.0.0.1:<port>/collect"
    void setDelayMs(int ms); // answers that late (a slow network)

    QList<AnalyticsHit> hits() const;
    // Waits until at least `count` hits arrived; false on timeout.
    bool waitForHits(int count, int timeoutMs) const;

    // Decodes a URL-encoded form; the bytes are taken as UTF-8 when the content
    // type says so and as the Windows ANSI code page otherwise.
    static QList<QPair<QString, QString>> decodeForm(const QByteArray& body, bool utf8);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::standin
