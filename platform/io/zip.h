#pragma once
// Zip archives over libzip.
#include <QByteArray>
#include <QString>
#include <QStringList>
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
    QStringList entryNames() const;         // in archive order, directories included
    bool contains(const QString& name) const;
    qint64 size(const QString& name) const;  // uncompressed size; -1 when missing
    QByteArray read(const QString& name) const;  // raises when missing or damaged
    QByteArray read(int index) const;
    // Extracts every entry below `folder` (created when missing) and returns the
    // paths written. An entry whose name is absolute or climbs out of the folder
    // ("..") makes the whole extraction fail before anything is written.
    QStringList extractAll(const QString& folder) const;
    // Whether an entry name stays inside the folder it is extracted to.
    static bool isSafeEntryName(const QString& name);

private:
    ZipReader();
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
