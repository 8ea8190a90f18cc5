#include "platform/io/ioerror.h"
#include "platform/io/zip.h"
#include "platform/sys/biblioteca.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <functional>

using namespace qv::io;

namespace {
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive of one entry kept as it is (stored, not deflated).
void storedZip(const QString& path, const char* name, const QByteArray& bytes)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    const zip_int64_t at
        = zip_file_add(z, name, zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0), ZIP_FL_ENC_RAW);
    ASSERT_GE(at, 0);
    ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_STORE, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// An archive written with libzip directly, so that any entry name can be given.
void rawZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& e : entries) {
        zip_source_t* s = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        ASSERT_GE(zip_file_add(z, e.first.constData(), s, ZIP_FL_ENC_RAW), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}
} // namespace

TEST(Zip, RoundTripOfFilesDataAndFoldersKeepsNamesAndBytes)
{
    QTemporaryDir dir;
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += QByteArray::number(i) + ';';
    writeFile(dir.filePath("src/relatório.txt"), big);
    const QString archive = dir.filePath("a.zip");
    {
        ZipWriter w(archive);
        w.addFile(QStringLiteral("relatório.txt"), dir.filePath("src/relatório.txt"));
        w.addData(QStringLiteral("pasta/dados.bin"), QByteArray("\x00\x01\x02", 3));
        w.addDirectory(QStringLiteral("vazia/"));
        w.close();
    }
    EXPECT_LT(QFileInfo(archive).size(), big.size() / 2); // deflated
    ZipReader r(archive);
    EXPECT_EQ(r.entryNames(), (QStringList{"relatório.txt", "pasta/dados.bin", "vazia/"}));
    EXPECT_EQ(r.read(QStringLiteral("relatório.txt")), big);
    EXPECT_EQ(r.size(QStringLiteral("pasta/dados.bin")), 3);
    EXPECT_EQ(r.size(QStringLiteral("nada")), -1);
    const QStringList written = r.extractAll(dir.filePath("out"));
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(readFile(dir.filePath("out/relatório.txt")), big);
    EXPECT_EQ(readFile(dir.filePath("out/pasta/dados.bin")), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(QDir(dir.filePath("out/vazia")).exists());

    const ZipReader mem = ZipReader::fromData(readFile(archive));
    EXPECT_EQ(mem.read(0), big);
}

TEST(Zip, EntriesThatWouldLeaveTheTargetFolderAreRefusedAndNothingIsWritten)
{
    const QList<QByteArray> bad{"../fora.txt", "a/../../fora.txt", "/etc/fora.txt", "..\\fora.txt", "C:/fora.txt"};
    for (const QByteArray& name : bad) {
        SCOPED_TRACE(name.constData());
        QTemporaryDir dir;
        const QString archive = dir.filePath("slip.zip");
        rawZip(archive, {{"bom.txt", "ok"}, {name, "mal"}});
        ZipReader r(archive);
        try {
            r.extractAll(dir.filePath("alvo/sub"));
            FAIL() << "extraction should have been refused";
        } catch (const IoError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("sairia da pasta de destino")))
                << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath("alvo/sub/bom.txt")));
        EXPECT_FALSE(QFile::exists(dir.filePath("alvo/fora.txt")));
        EXPECT_FALSE(QFile::exists(dir.filePath("fora.txt")));
    }
    EXPECT_TRUE(ZipReader::isSafeEntryName(QStringLiteral("a/b..c/d.txt")));
}

TEST(Zip, MissingDamagedAndNonZipInputsRaiseClearErrors)
{
    QTemporaryDir dir;
    EXPECT_THROW(ZipReader(dir.filePath("nao-existe.zip")), IoError);
    writeFile(dir.filePath("texto.zip"), "isto não é um zip");
    try {
        ZipReader r(dir.filePath("texto.zip"));
        FAIL();
    } catch (const IoError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não é um arquivo zip"))) << e.message().toStdString();
    }
    // A good archive cut in half.
    const QString good = dir.filePath("bom.zip");
    {
        ZipWriter w(good);
        QByteArray data;
        for (int i = 0; i < 5000; ++i)
            data += QByteArray::number(i * 7919);
        w.addData(QStringLiteral("x.txt"), data);
    }
    QByteArray bytes = readFile(good);
    writeFile(dir.filePath("cortado.zip"), bytes.left(bytes.size() / 2));
    EXPECT_THROW(ZipReader(dir.filePath("cortado.zip")), IoError);
    EXPECT_THROW(ZipReader::fromData(QByteArray("PK\x03\x04garbage")), IoError);
    ZipReader r(good);
    EXPECT_THROW(r.read(QStringLiteral("faltando.txt")), IoError);
    EXPECT_THROW(r.read(7), IoError);
}

namespace {
QString extractError(const ZipReader& r, const QString& folder, qint64 maxBytes = ZipReader::kDefaultMaxExtract)
{
    try {
        r.extractAll(folder, maxBytes);
    } catch (const IoError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Every file and folder below dir, relative to it, links included.
QStringList listing(const QString& dir)
{
    QStringList out;
    QDirIterator it(
        dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Sets the uncompressed size the archive declares for its entry `index` (in the
// local header and in the central directory alike).
void patchDeclaredSize(QByteArray& zip, int index, quint32 size)
{
    for (const QByteArray& sig : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        qsizetype at = -1;
        for (int i = 0; i <= index; ++i)
            at = zip.indexOf(sig, at + 1);
        ASSERT_GE(at, 0);
        const qsizetype field = at + (sig[2] == 3 ? 22 : 24);
        for (int b = 0; b < 4; ++b)
            zip[field + b] = char((size >> (8 * b)) & 0xFF);
    }
}
} // namespace

// A link already inside the destination is never followed: not as a folder on
// the way, not as the file itself.
TEST(Zip, ExtractionNeverFollowsALinkInsideTheDestination)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath("fora");
    QDir().mkpath(outside);
    writeFile(outside + "/alvo.txt", "original");
    const QString dest = dir.filePath("destino");
    QDir().mkpath(dest);
    ASSERT_TRUE(QFile::link(outside, dest + "/pasta"));
    ASSERT_TRUE(QFile::link(outside + "/alvo.txt", dest + "/arquivo.txt"));
    const QString archive = dir.filePath("links.zip");
    for (const QByteArray& name : {QByteArray("pasta/novo.txt"), QByteArray("pasta/sub/novo.txt"),
             QByteArray("arquivo.txt"), QByteArray("pasta/alvo.txt")}) {
        SCOPED_TRACE(name.constData());
        rawZip(archive, {{"antes.txt", "ok"}, {name, "escrito"}});
        const QString why = extractError(ZipReader(archive), dest);
        EXPECT_TRUE(why.contains("link simbólico")) << why.toStdString();
        EXPECT_EQ(listing(outside), QStringList{"alvo.txt"});
        EXPECT_EQ(readFile(outside + "/alvo.txt"), "original");
        EXPECT_EQ(listing(dest), (QStringList{"arquivo.txt", "pasta"}));
    }
}

// A failure part-way leaves the destination as it was; sizes are capped as the
// bytes inflate, whatever the archive declares.
TEST(Zip, FailedExtractionRemovesWhatItWroteAndSizesAreCapped)
{
    QTemporaryDir dir;
    const QString dest = dir.filePath("destino");
    writeFile(dest + "/existente.txt", "antigo");
    const QByteArray big(8 << 20, 'z');

    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        qint64 max;
        const char* want;
    };
    const Case cases[] = {
        {"damaged second entry",
            [&](const QString& p) {
                rawZip(p, {{"a/um.txt", "1"}, {"existente.txt", "novo"}, {"b/grande.bin", big}});
                QByteArray z = readFile(p);
                const qsizetype at = z.lastIndexOf("b/grande.bin", z.indexOf("PK\x01\x02")) + 12;
                for (int i = 0; i < 64; ++i)
                    z[at + 40 + i] = char(z[at + 40 + i] ^ 0x5A);
                writeFile(p, z);
            },
            ZipReader::kDefaultMaxExtract, "Não foi possível ler"},
        {"declared total over the cap",
            [&](const QString& p) {
                rawZip(p, {{"a/um.txt", "1"}, {"b/grande.bin", big}});
            },
            4 << 20, "grande demais para extrair"},
        {"entry inflating past what it declares",
            [&](const QString& p) {
                rawZip(p, {{"a/um.txt", "1"}, {"b/grande.bin", big}});
                QByteArray z = readFile(p);
                patchDeclaredSize(z, 1, 1 << 20);
                writeFile(p, z);
            },
            4 << 20, "maior do que declara"},
        {"a folder where a file goes",
            [&](const QString& p) {
                QDir().mkpath(dest + "/ocupado");
                rawZip(p, {{"a/um.txt", "1"}, {"existente.txt", "novo"}, {"ocupado", "x"}});
            },
            ZipReader::kDefaultMaxExtract, "já existe uma pasta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.filePath("falha.zip");
        c.make(archive);
        const QStringList before = listing(dest);
        const QString why = extractError(ZipReader(archive), dest, c.max);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.want))) << why.toStdString();
        EXPECT_EQ(listing(dest), before);
        EXPECT_EQ(readFile(dest + "/existente.txt"), "antigo");
    }
    // In memory too, a read stops at its cap.
    rawZip(dir.filePath("grande.zip"), {{"grande.bin", big}});
    const ZipReader r(dir.filePath("grande.zip"));
    EXPECT_THROW(r.read(QStringLiteral("grande.bin"), 1 << 20), IoError);
    EXPECT_EQ(r.read(QStringLiteral("grande.bin")).size(), big.size());
    // A big entry within the cap is inflated to disk whole.
    const QStringList written = r.extractAll(dir.filePath("ok"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(QFileInfo(written[0]).size(), big.size());
    EXPECT_EQ(listing(dir.filePath("ok")), QStringList{"grande.bin"});
}

namespace {
// Sets a 32-bit field of the index-th entry in both its local and its central
// header (offsets from each header's signature).
void patchBothHeaders(QByteArray& zip, int index, int localOffset, int centralOffset, quint32 value)
{
    for (const QByteArray& sig : {QByteArray("PK\x03\x04"), QByteArray("PK\x01\x02")}) {
        qsizetype at = -1;
        for (int i = 0; i <= index; ++i)
            at = zip.indexOf(sig, at + 1);
        ASSERT_GE(at, 0);
        const qsizetype field = at + (sig[2] == 3 ? localOffset : centralOffset);
        for (int b = 0; b < 4; ++b)
            zip[field + b] = char((value >> (8 * b)) & 0xFF);
    }
}
} // namespace

// Entries are inflated into a buffer of the size the archive declares: more
// bytes, fewer bytes, a wrong CRC or damaged deflate data fail the read, as
// does a declared size over the caller's room; stored entries read the same.
TEST(Zip, ReadsIntoABufferCheckSizeAndCrcAgainstTheArchive)
{
    QTemporaryDir dir;
    QByteArray big;
    for (int i = 0; i < 400000; ++i)
        big += QByteArray::number(i * 7) + ',';
    const QString good = dir.filePath("bom.zip");
    rawZip(good, {{"um.txt", "1"}, {"dados.csv", big}});
    const QByteArray bytes = readFile(good);

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const char* want;
    };
    const Case cases[] = {
        {"declares less than it holds", [](QByteArray& z) { patchBothHeaders(z, 1, 22, 24, 1 << 20); },
            "maior do que declara"},
        {"declares more than it holds",
            [&](QByteArray& z) { patchBothHeaders(z, 1, 22, 24, quint32(big.size() + 10)); }, "danificada"},
        {"wrong CRC", [](QByteArray& z) { patchBothHeaders(z, 1, 14, 16, 0x12345678); }, "CRC"},
        {"damaged deflate data",
            [](QByteArray& z) {
                for (qsizetype i = z.size() / 2; i < z.size() / 2 + 64; ++i)
                    z[i] = char(z[i] ^ 0x5A);
            },
            "Não foi possível ler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray z = bytes;
        c.damage(z);
        const QString path = dir.filePath("ruim.zip");
        writeFile(path, z);
        QString why;
        try {
            (void)ZipReader(path).read(QStringLiteral("dados.csv"));
        } catch (const IoError& e) {
            why = e.message();
        }
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.want))) << why.toStdString();
    }

    const ZipReader r(good);
    QByteArray into(big.size(), '\0');
    qint64 last = 0;
    int calls = 0;
    EXPECT_EQ(r.readInto(QStringLiteral("dados.csv"), into.data(), into.size(),
                  [&](qint64 n) {
                      EXPECT_GT(n, last);
                      last = n;
                      ++calls;
                  }),
        big.size());
    EXPECT_EQ(into, big);
    EXPECT_EQ(last, big.size());
    EXPECT_GT(calls, 1); // told as it goes, not once at the end
    QByteArray small(1000, '\0');
    EXPECT_THROW(r.readInto(QStringLiteral("dados.csv"), small.data(), small.size()), IoError);
    EXPECT_THROW(r.readInto(QStringLiteral("nada.csv"), small.data(), small.size()), IoError);

    // A stored (not deflated) entry goes through libzip, with the same results.
    const QString stored = dir.filePath("guardado.zip");
    storedZip(stored, "dados.csv", big);
    const ZipReader s(stored);
    EXPECT_EQ(s.read(QStringLiteral("dados.csv")), big);
    EXPECT_THROW(s.readInto(QStringLiteral("dados.csv"), small.data(), small.size()), IoError);
}

// libzip is not linked: the first archive opens it.
TEST(Zip, LibzipIsOpenedByTheFirstArchive)
{
    if (qv::sys::BibliotecaMapeada("libzip.so"))
        GTEST_SKIP() << "an earlier case of this process opened an archive";
    QTemporaryDir dir;
    const QString path = dir.filePath("um.zip");
    rawZip(path, {{"a.txt", "um"}});
    EXPECT_TRUE(qv::sys::BibliotecaMapeada("libzip.so"));
    EXPECT_EQ(ZipReader(path).read(QStringLiteral("a.txt")), QByteArray("um"));
}

// An entry read piece by piece gives its bytes whatever room each read has,
// deflated or stored, and the archive's checks hold at its end.
TEST(Zip, EntriesReadPieceByPieceGiveTheirBytesAndChecks)
{
    QTemporaryDir dir;
    QByteArray big;
    for (int i = 0; i < 60000; ++i)
        big += QByteArray::number(i * 13) + ';';
    const QString deflated = dir.filePath("d.zip");
    rawZip(deflated, {{"dados.csv", big}, {"vazio.txt", {}}});
    const QString stored = dir.filePath("s.zip");
    storedZip(stored, "dados.csv", big);
    for (const QString& path : {deflated, stored}) {
        for (const qint64 room : {qint64(5), qint64(4096), qint64(65536), qint64(1) << 22}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QFileInfo(path).fileName()).arg(room).toStdString());
            const ZipReader zip(path);
            ZipReader::Stream entry = zip.open(QStringLiteral("dados.csv"));
            EXPECT_EQ(entry.declaredSize(), big.size());
            QByteArray got;
            QByteArray piece(int(room), '\0');
            while (const qint64 n = entry.read(piece.data(), room)) {
                ASSERT_GT(n, 0);
                ASSERT_LE(n, room);
                got.append(piece.constData(), n);
            }
            EXPECT_EQ(got, big);
            EXPECT_EQ(entry.read(piece.data(), room), 0); // and stays at its end
        }
    }
    {
        const ZipReader zip(deflated);
        ZipReader::Stream empty = zip.open(QStringLiteral("vazio.txt"));
        char c;
        EXPECT_EQ(empty.read(&c, 1), 0);
        // Capped below what it declares: refused before anything is read.
        EXPECT_THROW(zip.open(QStringLiteral("dados.csv"), 1000), IoError);
        EXPECT_THROW(zip.open(QStringLiteral("nada.csv")), IoError);
    }
    // A wrong CRC comes out at the entry's end, with its last bytes.
    QByteArray bytes = readFile(deflated);
    patchBothHeaders(bytes, 0, 14, 16, 0x12345678);
    const QString bad = dir.filePath("crc.zip");
    writeFile(bad, bytes);
    const ZipReader zip(bad);
    ZipReader::Stream entry = zip.open(QStringLiteral("dados.csv"));
    QByteArray piece(65536, '\0');
    QString why;
    qint64 total = 0;
    try {
        while (const qint64 n = entry.read(piece.data(), piece.size()))
            total += n;
    } catch (const IoError& e) {
        why = e.message();
    }
    EXPECT_TRUE(why.contains(QStringLiteral("CRC"))) << why.toStdString();
    EXPECT_GE(total, big.size() - piece.size());
}
