/*
 * Reads, extracts and writes zip archives, with libzip handling the container and zlib inflating
 * plain deflated entries directly. On the reading side, by-name calls look up an index, and entry
 * contents flow through one Stream opened by open(index, maxBytes), where the limits, declared
 * size and CRC are enforced; read, readChunks, readInto and extractAll are loops over it.
 * Extraction works in phases: check names and declared sizes, resolve paths, inflate into a
 * scratch folder, then move into place under an undo guard. On the writing side, entries are only
 * registered with libzip, which reads their bytes during close(), so the sources have to last
 * until then. Failures are raised as IoError, with libzip's own error text where it has one.
 */
#include "platform/io/zip.h"

#include "platform/io/ioerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace qv::io {

namespace {

// libzip stores the message inside the error object, so it is copied into a QString here and stays
// valid after the caller's zip_error_fini.
QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// zip_open reports a bare integer rather than an error object, so a temporary one is built around
// the code to get its text.
QString openErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
}

[[noreturn]] void failRead(const QString& what, const QString& detail)
{
    throw IoError(QStringLiteral("Não foi possível ler o arquivo compactado \"%1\": %2.").arg(what, detail));
}

} // namespace

// Held by pointer, so moving a ZipReader leaves this object and the bytes in data where they are;
// libzip keeps raw pointers to both. The destructor body runs before the members are destroyed, so
// the archive is let go while data is still alive.
struct ZipReader::Impl {
    zip_t* archive = nullptr;
    QString label;
    QByteArray data; // the bytes libzip reads from, for archives in memory
    ~Impl()
    {
        if (archive)
            zip_discard(archive);
    }
};

// Leaves archive null, so it is private and serves fromData, which fills in the rest before
// handing the reader out.
ZipReader::ZipReader() : d(std::make_unique<Impl>())
{
}

ZipReader::ZipReader(const QString& path) : d(std::make_unique<Impl>())
{
    d->label = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile())
        throw IoError(QStringLiteral("Arquivo não localizado: \"%1\".").arg(path));
    int code = 0;
    // Opened read-only, with libzip's extra consistency checks, so an archive whose directory and
    // entry headers disagree is refused here instead of at the first read.
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!d->archive)
        failRead(d->label, code == ZIP_ER_NOZIP ? QStringLiteral("não é um arquivo zip") : openErrorText(code));
}

ZipReader ZipReader::fromData(const QByteArray& data)
{
    ZipReader reader;
    reader.d->label = QStringLiteral("(memória)");
    // Shares the caller's bytes and keeps a reference to them. If the caller changes its
    // QByteArray later, that one detaches, and the pointer given to libzip below still sees the
    // old content.
    reader.d->data = data;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip that it does not own the buffer and must not free it; reader.d->data
    // does.
    zip_source_t* source
        = zip_source_buffer_create(reader.d->data.constData(), zip_uint64_t(reader.d->data.size()), 0, &error);
    if (!source) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        failRead(reader.d->label, text);
    }
    // On success the archive takes over the source and frees it with itself. On failure the source
    // still belongs to this function, hence the zip_source_free below. The text is taken before
    // the error object is finished.
    reader.d->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!reader.d->archive) {
        const bool notZip = zip_error_code_zip(&error) == ZIP_ER_NOZIP;
        const QString text = notZip ? QStringLiteral("não é um arquivo zip") : zipErrorText(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        failRead(reader.d->label, text);
    }
    zip_error_fini(&error);
    return reader;
}

// Defaulted here and not in the header because unique_ptr needs the complete Impl to destroy it. A
// moved-from reader has a null d, so it can only be destroyed or assigned to.
ZipReader::~ZipReader() = default;
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;

int ZipReader::count() const
{
    return int(zip_get_num_entries(d->archive, 0));
}

QStringList ZipReader::entryNames() const
{
    // The position in this list is the entry's index in the archive. extractAll relies on that
    // when it passes list positions to zip_stat_index and stream, so nothing may be skipped or
    // sorted here.
    QStringList names;
    const int n = count();
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(zip_get_name(d->archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    return names;
}

bool ZipReader::contains(const QString& name) const
{
    return zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

// Gives -1 for a missing entry and also for one whose size the archive does not record; contains()
// tells the two apart.
qint64 ZipReader::size(const QString& name) const
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    zip_stat_t st;
    if (index < 0 || zip_stat_index(d->archive, zip_uint64_t(index), 0, &st) != 0)
        return -1;
    return (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
}

QByteArray ZipReader::read(const QString& name, qint64 maxBytes) const
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        failRead(d->label, QStringLiteral("não contém \"%1\"").arg(name));
    return read(int(index), maxBytes);
}

void ZipReader::readChunks(
    const QString& name, qint64 maxBytes, const std::function<void(const char*, qint64)>& sink) const
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        failRead(d->label, QStringLiteral("não contém \"%1\"").arg(name));
    stream(int(index), maxBytes, sink);
}

// Entries that go to a sink pass through here. The buffer is reused, so the sink must consume or
// copy the bytes before it returns. An exception from the sink unwinds through the Stream, which
// closes the entry.
void ZipReader::stream(int index, qint64 maxBytes, const std::function<void(const char*, qint64)>& sink) const
{
    Stream entry = open(index, maxBytes);
    char buffer[65536];
    while (const qint64 got = entry.read(buffer, sizeof buffer))
        sink(buffer, got);
}

QByteArray ZipReader::read(int index, qint64 maxBytes) const
{
    // Two ways to the same bytes: an entry declaring at most 64 MiB, and no more than maxBytes, is
    // inflated straight into a buffer of its size; others grow the buffer by chunks. With the
    // default limit, 10 MiB takes the first way and 200 MiB the second. A bad index or a declared
    // size past maxBytes also falls to the second, where open() raises.
    QByteArray out;
    zip_stat_t st;
    // The declared size is only a hint for the buffer: a damaged archive may lie
    // about it, and the entry may not inflate to more than it declares.
    if (index >= 0 && index < count() && zip_stat_index(d->archive, zip_uint64_t(index), 0, &st) == 0
        && (st.valid & ZIP_STAT_SIZE) && st.size <= zip_uint64_t(qMin(maxBytes, qint64(64) << 20))) {
        out.resize(qsizetype(st.size));
        // The capacity passed is the declared size, so the limit is tighter than maxBytes. The
        // second resize trims the buffer to what really came, should a stored entry be shorter.
        out.resize(qsizetype(readInto(index, out.data(), qint64(st.size), nullptr)));
        return out;
    }
    stream(index, maxBytes, [&](const char* data, qint64 n) { out.append(data, qsizetype(n)); });
    return out;
}

qint64 ZipReader::readInto(
    const QString& name, char* dest, qint64 capacity, const std::function<void(qint64)>& progress) const
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        failRead(d->label, QStringLiteral("não contém \"%1\"").arg(name));
    return readInto(int(index), dest, capacity, progress);
}

qint64 ZipReader::readInto(int index, char* dest, qint64 capacity, const std::function<void(qint64)>& progress) const
{
    Stream entry = open(index, capacity);
    // Told after each stretch of bytes, not after each of zlib's steps.
    constexpr qint64 kStretch = qint64(256) << 10;
    qint64 written = 0;
    // The loop does not stop when dest is full: it calls read once more with no room, which is
    // what verifies the end of the entry. With a capacity of 600 KiB and full reads, the rooms
    // offered are 256, 256, 88 and then 0 KiB.
    while (const qint64 n = entry.read(dest + written, std::min(capacity - written, kStretch))) {
        written += n;
        if (progress)
            progress(written);
    }
    return written;
}

// State of one open entry. Both ways of reading advance written and set done at the end; the zlib
// fields and the packed counters matter only when deflated is true.
struct ZipReader::Stream::Impl {
    QString label, name;
    int index = 0;
    zip_file_t* file = nullptr;
    // Deflated entries are inflated here from their stored bytes; the rest
    // (stored, encrypted, otherwise compressed) go through libzip.
    bool deflated = false;
    // Set after inflateInit2 succeeds, so the destructor does not end a zlib state that was never
    // set up.
    bool zlibReady = false;
    // zlib's state keeps a pointer back to this struct, so it must not change address. Living in
    // the heap-held Impl, it stays put when a Stream is moved.
    z_stream z{};
    std::unique_ptr<unsigned char[]> input;
    static constexpr unsigned kInput = 65536;
    // Packed bytes taken from the archive so far, and how many the entry should have; reading past
    // the second counts as damage.
    zip_uint64_t readIn = 0, packedSize = 0;
    uLong crc = 0, expectedCrc = 0;
    // When false, size is -1 and must not be compared with written; only maxBytes then bounds the
    // entry.
    bool declared = false;
    qint64 size = -1; // what the entry declares
    qint64 maxBytes = 0;
    qint64 written = 0;
    bool done = false;

    ~Impl()
    {
        if (zlibReady)
            inflateEnd(&z);
        if (file)
            zip_fclose(file);
    }

    [[noreturn]] void damaged(const QString& why) const
    {
        failRead(label, QStringLiteral("a entrada \"%1\" está danificada (%2)").arg(name, why));
    }
    [[noreturn]] void larger() const
    {
        failRead(label, QStringLiteral("a entrada %1 é maior do que declara").arg(index));
    }
    [[noreturn]] void tooLarge() const
    {
        failRead(
            label, QStringLiteral("a entrada \"%1\" é grande demais (o limite é %2 MB)").arg(name).arg(maxBytes >> 20));
    }

    // For entries that libzip decodes itself. The bytes are in dest before the limits are checked,
    // but at most room of them, so dest cannot overflow; what exceeds a limit raises instead of
    // being returned.
    qint64 readStored(char* dest, qint64 room)
    {
        const zip_int64_t got = zip_fread(file, dest, zip_uint64_t(room));
        if (got < 0)
            failRead(label, zipErrorText(zip_file_get_error(file)));
        if (got == 0) {
            done = true;
            return 0;
        }
        written += got;
        // More bytes than the entry declares: a damaged or hostile archive.
        if (declared && written > size)
            larger();
        if (written > maxBytes)
            tooLarge();
        return got;
    }

    // Inflates until there is some output to return or the stream ends. maxBytes is not checked
    // here because open() has already refused a declared size above it, and output is held to the
    // declared size.
    qint64 readDeflated(char* dest, qint64 room)
    {
        for (;;) {
            // Refilled only once zlib has used up the previous block, since next_in points into
            // the same buffer. Running out of packed bytes before the stream's end marker means
            // the entry was cut short.
            if (z.avail_in == 0) {
                const zip_int64_t got = zip_fread(file, input.get(), kInput);
                if (got < 0)
                    failRead(label, zipErrorText(zip_file_get_error(file)));
                if (got == 0)
                    damaged(QStringLiteral("dados incompletos"));
                readIn += zip_uint64_t(got);
                if (readIn > packedSize)
                    damaged(QStringLiteral("dados além do tamanho compactado"));
                z.next_in = input.get();
                z.avail_in = uInt(got);
            }
            // Never past what the entry declares: with all of it written, one
            // byte more is asked for, and the stream must end there.
            const qint64 fits = std::min(room, size - written);
            unsigned char probe;
            z.next_out = fits > 0 ? reinterpret_cast<unsigned char*>(dest) : &probe;
            // avail_out is a 32-bit count, so one step is capped at 1 GiB to keep the cast from
            // wrapping. The probe stands in for dest when the declared size is used up, as zlib
            // needs some output space to go on to the end marker.
            z.avail_out = fits > 0 ? uInt(std::min<qint64>(fits, qint64(1) << 30)) : 1;
            const uInt asked = z.avail_out;
            const int rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR is let through here because it only says that no progress was possible,
            // which is normal when input has run out; it is judged further down.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                damaged(QString::fromLatin1(z.msg ? z.msg : "inflate"));
            qint64 n = 0;
            // Example: an entry declares 100 bytes and they are all written, so fits is 0. If the
            // stream ends with the probe untouched, the entry is whole; if the probe gets filled,
            // there is a 101st byte and the entry is refused. The probe byte is not counted in crc
            // or written.
            if (fits <= 0) {
                if (z.avail_out == 0)
                    larger();
            } else {
                n = qint64(asked - z.avail_out);
                crc = crc32(crc, reinterpret_cast<const unsigned char*>(dest), uInt(n));
                written += n;
            }
            // The last bytes may arrive together with the end marker, so n can be above 0 here;
            // done makes the next call return 0. Size and CRC are compared before those last bytes
            // are returned, but earlier pieces have already gone to the caller.
            if (rc == Z_STREAM_END) {
                done = true;
                if (written != size)
                    damaged(QStringLiteral("tamanho diferente do declarado"));
                if (crc != expectedCrc)
                    damaged(QStringLiteral("CRC"));
                return n;
            }
            // No progress although input remains and there was output space: another round would
            // loop forever, so it counts as damage.
            if (rc == Z_BUF_ERROR && z.avail_in > 0)
                damaged(QStringLiteral("inflate"));
            // With no output yet, zlib has only consumed headers or tables; returning 0 would look
            // like the end of the entry, so the loop goes on.
            if (n > 0)
                return n;
        }
    }
};

ZipReader::Stream::Stream(std::unique_ptr<Impl> impl) : d(std::move(impl))
{
}
ZipReader::Stream::~Stream() = default;
ZipReader::Stream::Stream(Stream&&) noexcept = default;
ZipReader::Stream& ZipReader::Stream::operator=(Stream&&) noexcept = default;

qint64 ZipReader::Stream::declaredSize() const
{
    return d->declared ? d->size : -1;
}

qint64 ZipReader::Stream::read(char* dest, qint64 room)
{
    if (d->done)
        return 0;
    // Asking libzip for 0 bytes would return 0 and pass for the end of the entry, so one byte is
    // requested into a throwaway variable. The real end still gives 0, while one more byte goes
    // past the cap and raises.
    char probe;
    if (room <= 0) {
        // Nothing may come any more: a byte more is past the cap.
        dest = &probe;
        room = 1;
    }
    return d->deflated ? d->readDeflated(dest, room) : d->readStored(dest, room);
}

ZipReader::Stream ZipReader::open(const QString& name, qint64 maxBytes) const
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        failRead(d->label, QStringLiteral("não contém \"%1\"").arg(name));
    return open(int(index), maxBytes);
}

ZipReader::Stream ZipReader::open(int index, qint64 maxBytes) const
{
    zip_stat_t st;
    if (index < 0 || index >= count() || zip_stat_index(d->archive, zip_uint64_t(index), 0, &st) != 0)
        failRead(d->label, QStringLiteral("entrada %1 inexistente").arg(index));
    // Filled step by step: if anything below raises, the destructor closes the file and ends zlib
    // according to what was set up so far.
    auto s = std::make_unique<Stream::Impl>();
    s->label = d->label;
    s->name = QString::fromUtf8(st.name ? st.name : "");
    s->index = index;
    s->maxBytes = maxBytes;
    s->declared = st.valid & ZIP_STAT_SIZE;
    s->size = s->declared ? qint64(st.size) : -1;
    // Refused before inflating anything. Sizes are shown in whole MB by shifting: 1.5 GiB against
    // a 1 GiB limit reads as 1536 and 1024.
    if (s->declared && st.size > zip_uint64_t(maxBytes))
        failRead(d->label,
            QStringLiteral("a entrada \"%1\" é grande demais (%2 MB; o limite é %3 MB)")
                .arg(s->name)
                .arg(qint64(st.size >> 20))
                .arg(maxBytes >> 20));
    // Inflating here depends on these fields for the bounds, the CRC and the choice of method, so
    // an entry lacking one of them goes through libzip.
    constexpr zip_uint64_t kKnown
        = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    s->deflated
        = (st.valid & kKnown) == kKnown && st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE;
    // The deflated bytes as they are in the archive, inflated by zlib here.
    s->file = zip_fopen_index(d->archive, zip_uint64_t(index), s->deflated ? ZIP_FL_COMPRESSED : 0);
    if (!s->file)
        failRead(d->label, zipErrorText(zip_get_error(d->archive)));
    if (s->deflated) {
        // Negative window bits select raw deflate: zip entries carry no zlib header or trailer.
        // The stream therefore has no checksum of its own, and the CRC from the archive has to be
        // compared by hand.
        if (inflateInit2(&s->z, -MAX_WBITS) != Z_OK)
            failRead(d->label, QStringLiteral("memória insuficiente"));
        s->zlibReady = true;
        s->input.reset(new unsigned char[Stream::Impl::kInput]);
        s->packedSize = st.comp_size;
        s->expectedCrc = st.crc;
        s->crc = crc32(0, nullptr, 0);
    }
    return Stream(std::move(s));
}

// A check on the text alone, without touching the disk. Backslashes count as separators, so "..\x"
// is refused like "../x". "a/../b" is refused too, although it would stay inside, while "a..b"
// passes because only a whole ".." part counts.
bool ZipReader::isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')))
        return false;
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':')) // drive letter
        return false;
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

namespace {

// The first path from root (exclusive) down to path (inclusive) that exists as
// a symbolic link; empty when there is none.
QString linkOnTheWay(const QString& root, const QString& path)
{
    // Expects path to lie below root and to be cleaned, with no ".." left. For root "/t/out" and
    // path "/t/out/a/b", it looks at "/t/out/a" and then "/t/out/a/b".
    const QStringList parts = path.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = root;
    for (const QString& part : parts) {
        at += QLatin1Char('/') + part;
        const QFileInfo info(at);
        // Tested before exists(), which follows links and would report a dangling link as missing.
        // Once a level is missing, nothing below it can exist, so the walk stops.
        if (info.isSymLink())
            return at;
        if (!info.exists())
            break;
    }
    return {};
}

[[noreturn]] void failLink(const QString& label, const QString& link)
{
    throw IoError(QStringLiteral(
        "Não foi possível extrair \"%1\": a pasta de destino contém um link simbólico em \"%2\". Nada foi extraído.")
                      .arg(label, link));
}

} // namespace

QStringList ZipReader::extractAll(const QString& folder, qint64 maxBytes) const
{
    const QStringList names = entryNames();
    for (const QString& name : names) {
        if (!isSafeEntryName(name))
            throw IoError(QStringLiteral("O arquivo compactado \"%1\" contém uma entrada que sairia da pasta de "
                                         "destino: \"%2\". Nada foi extraído.")
                              .arg(d->label, name));
    }
    // What the entries declare, before anything is written.
    zip_uint64_t declared = 0;
    // Entries without a recorded size add nothing here; they are held to the limit later, as they
    // inflate.
    for (int i = 0; i < names.size(); ++i) {
        zip_stat_t st;
        if (zip_stat_index(d->archive, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            declared += st.size;
        if (declared > zip_uint64_t(maxBytes))
            throw IoError(QStringLiteral(
                "O arquivo compactado \"%1\" é grande demais para extrair (o limite é %2 MB). Nada foi extraído.")
                              .arg(d->label)
                              .arg(maxBytes >> 20));
    }
    QDir target(folder);
    // Remembered before mkpath so that a failure removes the target only if this call made it.
    const bool created = !target.exists();
    if (created && !QDir().mkpath(folder))
        throw IoError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(folder));
    const QString root = QDir::cleanPath(target.absolutePath());
    // Takes back the extraction when an exception leaves the function while active is true. Files
    // go first and folders after them from the innermost out, because rmdir removes only empty
    // folders; one that holds something else therefore stays.
    struct Undo {
        bool active = true;
        bool created;
        QString root;
        QStringList files; // moved into place
        QStringList dirs; // made, outer first
        ~Undo()
        {
            if (!active)
                return;
            for (const QString& f : files)
                QFile::remove(f);
            for (auto it = dirs.crbegin(); it != dirs.crend(); ++it)
                QDir().rmdir(*it);
            if (created)
                QDir().rmdir(root);
        }
    } undo{true, created, root, {}, {}};

    QStringList paths;
    for (const QString& name : names) {
        QString rel = name;
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // cleanPath drops a trailing slash, so it is put back at the end of the loop: from here
        // on, a path ending in "/" means a folder entry. An entry such as "." resolves to root
        // itself and is skipped later.
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + rel);
        // A second check, on the resolved path. The slash in the prefix matters: without it
        // "/t/out2/x" would pass as being below "/t/out".
        if (path != root && !path.startsWith(root + QLatin1Char('/')))
            throw IoError(QStringLiteral("Entrada inválida no arquivo compactado: \"%1\".").arg(name));
        const QString link = path == root ? QString() : linkOnTheWay(root, path);
        if (!link.isEmpty())
            failLink(d->label, link);
        paths << (rel.endsWith(QLatin1Char('/')) ? path + QLatin1Char('/') : path);
    }

    // Inflated into a scratch folder beside the entries' places (one file
    // system: the moves are renames), removed with whatever it holds on failure.
    QTemporaryDir stage(root + QStringLiteral("/.extraindo-XXXXXX"));
    if (!stage.isValid())
        throw IoError(QStringLiteral("Não foi possível gravar na pasta \"%1\": %2.").arg(root, stage.errorString()));
    qint64 total = 0;
    // Parallel to paths. Scratch files are named by index, so entries with equal or nested names
    // do not collide; folder entries keep an empty string.
    QStringList staged(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        if (paths[i].endsWith(QLatin1Char('/')) || paths[i] == root)
            continue;
        staged[i] = stage.filePath(QString::number(i));
        QFile out(staged[i]);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw IoError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(paths[i], out.errorString()));
        // The entry's limit is what remains of the total: with a limit of 100 MB and 60 already
        // written, the next entry may give 40. This also bounds entries that declare no size.
        stream(i, maxBytes - total, [&](const char* data, qint64 n) {
            if (out.write(data, n) != n)
                throw IoError(
                    QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(paths[i], out.errorString()));
        });
        total += out.size();
        // QFile buffers writes, so a full disk may show only when close() flushes; the error is
        // therefore looked at after closing.
        out.close();
        if (out.error() != QFileDevice::NoError)
            throw IoError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(paths[i], out.errorString()));
    }

    auto makeDirs = [&](const QString& dir) {
        // Each missing level, outer first, so that a failure can take them back.
        QStringList missing;
        // For "/t/out/a/b" with only "/t/out" present, missing becomes "/t/out/a", "/t/out/a/b".
        // Each folder is recorded in undo as soon as it is made, so a failure on the second still
        // removes the first.
        for (QString at = dir; at.size() > root.size() && !QFileInfo::exists(at); at = QFileInfo(at).path())
            missing.prepend(at);
        for (const QString& m : missing) {
            if (!QDir().mkdir(m))
                throw IoError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(m));
            undo.dirs << m;
        }
        // Reached when a file holds the folder's name. The check before the moves sees only what
        // was on disk then; an archive with both a file "a" and an entry "a/b" is caught here, and
        // undo removes "a".
        if (!QFileInfo(dir).isDir())
            throw IoError(
                QStringLiteral("Não foi possível criar a pasta \"%1\": já existe um arquivo com esse nome.").arg(dir));
    };
    // A folder where a file goes, or a file where a folder goes: refused before
    // anything is moved.
    for (const QString& path : paths) {
        const bool folder = path.endsWith(QLatin1Char('/'));
        const QFileInfo there(folder ? path.chopped(1) : path);
        if (folder && there.exists() && !there.isDir())
            throw IoError(QStringLiteral(
                "Não foi possível criar a pasta \"%1\": já existe um arquivo com esse nome. Nada foi extraído.")
                              .arg(there.filePath()));
        if (!folder && path != root && there.isDir())
            throw IoError(QStringLiteral(
                "Não foi possível gravar o arquivo \"%1\": já existe uma pasta com esse nome. Nada foi extraído.")
                              .arg(path));
    }
    QStringList written;
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        if (path == root)
            continue;
        if (path.endsWith(QLatin1Char('/'))) {
            makeDirs(path.chopped(1));
            continue;
        }
        // Checked again right before the move: nothing may have become a link.
        const QString link = linkOnTheWay(root, path);
        if (!link.isEmpty())
            failLink(d->label, link);
        makeDirs(QFileInfo(path).path());
        // Covers a folder made by an earlier entry of the same archive, such as "a/" followed by a
        // file "a".
        if (QFileInfo(path).isDir())
            throw IoError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": já existe uma pasta com esse nome.")
                              .arg(path));
        // QFile::rename does not overwrite, so an existing file has to go first. This also lets a
        // later entry with the same path replace an earlier one.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw IoError(QStringLiteral("Não foi possível substituir o arquivo \"%1\".").arg(path));
        if (!QFile::rename(staged[i], path))
            throw IoError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
        undo.files << path;
        // Two entries with the same path leave one file, so it is listed once.
        if (!written.contains(path))
            written << path;
    }
    // Last step before returning: from here on the moved files stay.
    undo.active = false;
    return written;
}

struct ZipWriter::Impl {
    zip_t* archive = nullptr;
    QString path;
    // Holding a reference keeps the bytes at a fixed address even when the list grows, because the
    // QByteArray handles move but their heap data does not.
    QList<QByteArray> buffers; // kept alive until close: libzip reads them then
};

ZipWriter::ZipWriter(const QString& path, Mode mode) : d(std::make_unique<Impl>())
{
    d->path = path;
    // With ZIP_CREATE alone, the Append case, an existing archive is opened and kept, or a new one
    // is started. Truncate ignores the old content, and Create fails if the file exists.
    int flags = ZIP_CREATE;
    if (mode == Mode::Truncate)
        flags |= ZIP_TRUNCATE;
    else if (mode == Mode::Create)
        flags |= ZIP_EXCL;
    int code = 0;
    d->archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!d->archive)
        throw IoError(
            QStringLiteral("Não foi possível criar o arquivo compactado \"%1\": %2.").arg(path, openErrorText(code)));
}

// An exception leaving a destructor would end the program, so errors are dropped here. Callers who
// need to know whether the archive was written must call close() themselves.
ZipWriter::~ZipWriter()
{
    try {
        close();
    } catch (...) {
    }
}

namespace {
// Takes charge of source in both outcomes: libzip owns it once added, and it is freed here if
// adding fails. An entry with the same name is replaced.
void addSource(zip_t* archive, const QString& path, const QString& name, zip_source_t* source)
{
    const zip_int64_t index
        = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw IoError(QStringLiteral("Não foi possível incluir \"%1\" em \"%2\": %3.")
                          .arg(name, path, zipErrorText(zip_get_error(archive))));
    }
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
}
} // namespace

void ZipWriter::addFile(const QString& entryName, const QString& sourcePath)
{
    if (!d->archive)
        throw IoError(QStringLiteral("Arquivo compactado já fechado."));
    if (!QFileInfo(sourcePath).isFile())
        throw IoError(QStringLiteral("Arquivo não localizado: \"%1\".").arg(sourcePath));
    zip_error_t error;
    zip_error_init(&error);
    // Offset 0 and length -1 mean the whole file. libzip reads the content during close(), so the
    // source file must stay in place and unchanged until then.
    zip_source_t* source = zip_source_file_create(QFile::encodeName(sourcePath).constData(), 0, -1, &error);
    if (!source) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw IoError(QStringLiteral("Não foi possível ler \"%1\": %2.").arg(sourcePath, text));
    }
    zip_error_fini(&error);
    addSource(d->archive, d->path, entryName, source);
}

void ZipWriter::addData(const QString& entryName, const QByteArray& data)
{
    if (!d->archive)
        throw IoError(QStringLiteral("Arquivo compactado já fechado."));
    // Stored before the source is made, so that libzip points at the kept bytes and not at the
    // caller's, which may be gone by close().
    d->buffers.append(data);
    const QByteArray& kept = d->buffers.last();
    zip_source_t* source = zip_source_buffer(d->archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        throw IoError(QStringLiteral("Não foi possível incluir \"%1\" em \"%2\".").arg(entryName, d->path));
    addSource(d->archive, d->path, entryName, source);
}

void ZipWriter::addDirectory(const QString& entryName)
{
    if (!d->archive)
        throw IoError(QStringLiteral("Arquivo compactado já fechado."));
    // No overwrite flag here, unlike addSource: adding a folder name that is already in the
    // archive raises.
    if (zip_dir_add(d->archive, entryName.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        throw IoError(QStringLiteral("Não foi possível incluir a pasta \"%1\" em \"%2\".").arg(entryName, d->path));
}

// Calling it again does nothing, and adding entries afterwards raises, because archive is null by
// then.
void ZipWriter::close()
{
    if (!d->archive)
        return;
    zip_t* archive = d->archive;
    // When zip_close fails, the archive stays open and still owned here, so it must be discarded,
    // after its error text is copied. Setting archive to null before raising keeps the destructor
    // from closing it a second time.
    if (zip_close(archive) != 0) {
        const QString text = zipErrorText(zip_get_error(archive));
        zip_discard(archive);
        d->archive = nullptr;
        d->buffers.clear();
        throw IoError(QStringLiteral("Não foi possível gravar o arquivo compactado \"%1\": %2.").arg(d->path, text));
    }
    d->archive = nullptr;
    // Only now may the bytes go: zip_close was still reading them.
    d->buffers.clear();
}

} // namespace qv::io
