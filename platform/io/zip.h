#pragma once
// Zip archives over libzip.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qv::io {

// Reads an archive from a file or from bytes in memory. Raises IoError with a
// Portuguese text for a missing, damaged or non-zip input.
class ZipReader {
public:
    explicit ZipReader(const QString& path);
    static ZipReader fromData(const QByteArray& data);
    ~ZipReader();
    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;

    int count() const;
    QStringList entryNames() const; // in archive order, directories included
    bool contains(const QString& name) const;
    qint64 size(const QString& name) const; // uncompressed size; -1 when missing
    // An entry's bytes; raises when it is missing or damaged, or when it holds
    // more than maxBytes (checked as it inflates, whatever the archive declares).
    static constexpr qint64 kDefaultMaxRead = qint64(1) << 30;
    QByteArray read(const QString& name, qint64 maxBytes = kDefaultMaxRead) const;
    QByteArray read(int index, qint64 maxBytes = kDefaultMaxRead) const;
    // The same, handed to sink chunk by chunk as it inflates (same checks).
    void readChunks(const QString& name, qint64 maxBytes, const std::function<void(const char*, qint64)>& sink) const;
    // The same, inflated straight into `dest` (room for `capacity` bytes), with
    // the checks of read() and `capacity` as the cap; returns the entry's size.
    // `progress` is told the count written so far after each stretch of bytes.
    qint64 readInto(
        const QString& name, char* dest, qint64 capacity, const std::function<void(qint64)>& progress = nullptr) const;
    // An entry read piece by piece as it inflates, with the checks of read():
    // never past what the entry declares nor past maxBytes, and its size and
    // CRC compared with the archive's once it ends. It reads from the archive
    // it came from, which must outlive it.
    class Stream {
    public:
        ~Stream();
        Stream(Stream&&) noexcept;
        Stream& operator=(Stream&&) noexcept;
        // Up to `room` more bytes into dest; 0 once the entry is whole and
        // checked. With no room left it only checks that the entry ends there.
        qint64 read(char* dest, qint64 room);
        qint64 declaredSize() const; // -1 when the archive does not say

    private:
        friend class ZipReader;
        struct Impl;
        explicit Stream(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> d;
    };
    Stream open(const QString& name, qint64 maxBytes = kDefaultMaxRead) const;
    // Extracts every entry below `folder` (created when missing) and returns the
    // paths written. Entries are inflated straight to disk, never whole in
    // memory. The extraction fails before anything is written when an entry
    // name is absolute or climbs out of the folder (".."), when the entries
    // declare more than maxBytes in all, or when a path below the folder goes
    // through a symbolic link already there; it fails part-way when an entry
    // inflates to more than it declares or the total passes maxBytes, or when a
    // write fails. Entries are inflated into a scratch folder inside the target
    // and moved into place only when all of them are whole, so a failure while
    // inflating leaves the folder as it was; a failure while moving removes the
    // files and folders moved or made so far.
    static constexpr qint64 kDefaultMaxExtract = qint64(1) << 30;
    QStringList extractAll(const QString& folder, qint64 maxBytes = kDefaultMaxExtract) const;
    // Whether an entry name stays inside the folder it is extracted to.
    static bool isSafeEntryName(const QString& name);

private:
    ZipReader();
    Stream open(int index, qint64 maxBytes) const;
    // Inflates an entry chunk by chunk into sink; raises past maxBytes.
    void stream(int index, qint64 maxBytes, const std::function<void(const char*, qint64)>& sink) const;
    qint64 readInto(int index, char* dest, qint64 capacity, const std::function<void(qint64)>& progress) const;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Writes an archive; entries are deflated. Nothing reaches the disk until
// close() (also called by the destructor, which swallows its errors).
class ZipWriter {
public:
    enum class Mode { Create, Truncate, Append };
    explicit ZipWriter(const QString& path, Mode mode = Mode::Truncate);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void addFile(const QString& entryName, const QString& sourcePath);
    void addData(const QString& entryName, const QByteArray& data);
    void addDirectory(const QString& entryName);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::io
