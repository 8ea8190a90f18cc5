#include "platform/io/ioerror.h"
#include "platform/io/zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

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
    for (int i = 0; i < 20000; ++i) big += QByteArray::number(i) + ';';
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
            EXPECT_TRUE(e.message().contains(QStringLiteral("sairia da pasta de destino"))) << e.message().toStdString();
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
        for (int i = 0; i < 5000; ++i) data += QByteArray::number(i * 7919);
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
