#pragma once
// Stand-in for the cloud object storage the stored files are read from directly:
// two buckets (main files and company files), each a folder of objects named by
// their GUID (lower case, no braces). GET <base>principal/<guid> and
// <base>empresas/<guid> answer an object, the GUID written braced, bare or with
// its braces as %7B/%7D; anything else is 404. Objects are streamed from disk.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace qv::standin {

class StorageStandin {
public:
    // The folders of the two buckets (created when missing).
    StorageStandin(const QString& mainDir, const QString& companyDir);
    ~StorageStandin();
    StorageStandin(const StorageStandin&) = delete;
    StorageStandin& operator=(const StorageStandin&) = delete;

    // Listens on the loopback interface; 0 picks a free port. Returns the port, -1 on failure.
    int start(int port = 0);
    void stop();
    QUrl mainUrl() const; // "http://127.0.0.1:<port>/principal/"
    QUrl companyUrl() const; // "http://127.0.0.1:<port>/empresas/"
    int requestCount() const;
    // The request targets of the downloads asked so far, as they came on the wire.
    QStringList requestTargets() const;
    // Tests: answers after this many bytes of each object are cut (the connection
    // closes half-way); -1 serves whole objects.
    void setCutAfter(qint64 bytes);
    // Benchmarks: PUT <base>principal/<guid> stores an object (streamed to disk,
    // up to `maxBytes`), as the real storage takes uploads from the server. Off
    // unless asked for (before start()): clients never write to the storage.
    void acceptUploads(qint64 maxBytes);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The object name of a GUID text ("{...}", bare, or "%7B...%7D"); empty when it is no GUID.
QString storageObjectName(const QString& guid);

} // namespace qv::standin
