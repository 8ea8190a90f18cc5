#include "platform/io/zip.h"

#include "platform/io/ioerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace qv::io {

namespace {

QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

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

ZipReader::ZipReader() : d(std::make_unique<Impl>()) {}

ZipReader::ZipReader(const QString& path) : d(std::make_unique<Impl>())
{
    d->label = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile())
        throw IoError(QStringLiteral("Arquivo não localizado: \"%1\".").arg(path));
    int code = 0;
    d->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!d->archive)
        failRead(d->label, code == ZIP_ER_NOZIP ? QStringLiteral("não é um arquivo zip") : openErrorText(code));
}

ZipReader ZipReader::fromData(const QByteArray& data)
{
    ZipReader reader;
    reader.d->label = QStringLiteral("(memória)");
    reader.d->data = data;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(reader.d->data.constData(),
                                                    zip_uint64_t(reader.d->data.size()), 0, &error);
    if (!source) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        failRead(reader.d->label, text);
    }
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

ZipReader::~ZipReader() = default;
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;

int ZipReader::count() const
{
    return int(zip_get_num_entries(d->archive, 0));
}

QStringList ZipReader::entryNames() const
{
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

qint64 ZipReader::size(const QString& name) const
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    zip_stat_t st;
    if (index < 0 || zip_stat_index(d->archive, zip_uint64_t(index), 0, &st) != 0)
        return -1;
    return (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
}

QByteArray ZipReader::read(const QString& name) const
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        failRead(d->label, QStringLiteral("não contém \"%1\"").arg(name));
    return read(int(index));
}

QByteArray ZipReader::read(int index) const
{
    zip_stat_t st;
    if (index < 0 || index >= count() || zip_stat_index(d->archive, zip_uint64_t(index), 0, &st) != 0)
        failRead(d->label, QStringLiteral("entrada %1 inexistente").arg(index));
    zip_file_t* file = zip_fopen_index(d->archive, zip_uint64_t(index), 0);
    if (!file)
        failRead(d->label, zipErrorText(zip_get_error(d->archive)));
    QByteArray out;
    // The declared size is only a hint: a damaged archive may lie about it.
    if ((st.valid & ZIP_STAT_SIZE) && st.size < (zip_uint64_t(1) << 31))
        out.reserve(qsizetype(st.size));
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            const QString text = zipErrorText(zip_file_get_error(file));
            zip_fclose(file);
            failRead(d->label, text);
        }
        if (got == 0)
            break;
        out.append(buffer, qsizetype(got));
    }
    zip_fclose(file);
    return out;
}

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

QStringList ZipReader::extractAll(const QString& folder) const
{
    const QStringList names = entryNames();
    for (const QString& name : names) {
        if (!isSafeEntryName(name))
            throw IoError(QStringLiteral("O arquivo compactado \"%1\" contém uma entrada que sairia da pasta de destino: \"%2\". Nada foi extraído.")
                              .arg(d->label, name));
    }
    QDir target(folder);
    if (!target.exists() && !QDir().mkpath(folder))
        throw IoError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(folder));
    const QString root = QDir::cleanPath(target.absolutePath());
    QStringList written;
    for (int i = 0; i < names.size(); ++i) {
        QString rel = names.at(i);
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + rel);
        if (path != root && !path.startsWith(root + QLatin1Char('/')))
            throw IoError(QStringLiteral("Entrada inválida no arquivo compactado: \"%1\".").arg(names.at(i)));
        if (rel.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray bytes = read(i);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            throw IoError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(path, out.errorString()));
        written << path;
    }
    return written;
}

struct ZipWriter::Impl {
    zip_t* archive = nullptr;
    QString path;
    QList<QByteArray> buffers; // kept alive until close: libzip reads them then
};

ZipWriter::ZipWriter(const QString& path, Mode mode) : d(std::make_unique<Impl>())
{
    d->path = path;
    int flags = ZIP_CREATE;
    if (mode == Mode::Truncate)
        flags |= ZIP_TRUNCATE;
    else if (mode == Mode::Create)
        flags |= ZIP_EXCL;
    int code = 0;
    d->archive = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!d->archive)
        throw IoError(QStringLiteral("Não foi possível criar o arquivo compactado \"%1\": %2.").arg(path, openErrorText(code)));
}

ZipWriter::~ZipWriter()
{
    try {
        close();
    } catch (...) {
    }
}

namespace {
void addSource(zip_t* archive, const QString& path, const QString& name, zip_source_t* source)
{
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source,
                                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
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
    if (zip_dir_add(d->archive, entryName.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        throw IoError(QStringLiteral("Não foi possível incluir a pasta \"%1\" em \"%2\".").arg(entryName, d->path));
}

void ZipWriter::close()
{
    if (!d->archive)
        return;
    zip_t* archive = d->archive;
    if (zip_close(archive) != 0) {
        const QString text = zipErrorText(zip_get_error(archive));
        zip_discard(archive);
        d->archive = nullptr;
        d->buffers.clear();
        throw IoError(QStringLiteral("Não foi possível gravar o arquivo compactado \"%1\": %2.").arg(d->path, text));
    }
    d->archive = nullptr;
    d->buffers.clear();
}

} // namespace qv::io
