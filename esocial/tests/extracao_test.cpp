// The schema files written beside the executable: the archive as the marker,
// nothing overwritten, nothing outside the folder, failures silent.
#include "esocial/gerenciar/extracao.h"
#include "platform/io/zip.h"
#include "resources/esocial/esquemas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::esocial;

namespace {

// A file that cannot be opened reads as empty, the same as an empty file, so a comparison with
// non-empty text also proves the file is there. Where both sides could be missing, existence has
// to be asserted first.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders and replaces what was there. The ASSERT leaves only this helper, so a
// test carries on after a failed write, though it is marked as failed.
void grava(const QString& caminho, const QByteArray& dados)
{
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

class ExtracaoEsquemas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The writer is a replaceable function shared by the whole process; it is kept here so
        // that a test's own lambda does not reach the next test.
        original_ = GravaEsquemasESocial();
        programa = dir.filePath(QStringLiteral("programa"));
        // The program folder sits one level below the temporary one, so an entry climbing out of
        // it still lands where the test can look and where it is cleaned up.
        QDir().mkpath(programa);
    }
    void TearDown() override { GravaEsquemasESocial() = original_; }
    QString zip() const { return QDir(programa).filePath(QStringLiteral("SchemasESocial.zip")); }
    QString esquema(const QString& nome) const
    {
        return QDir(programa).filePath(QStringLiteral("eSocial/Schemas/") + nome);
    }
    QTemporaryDir dir;
    QString programa;

private:
    GravaArquivoEsquemas original_;
};

} // namespace

TEST_F(ExtracaoEsquemas, TheArchiveIsWrittenOnceAndUnpackedIntoTheFolder)
{
    ExtrairEsquemasESocial(programa);
    ASSERT_TRUE(QFileInfo::exists(zip()));
    const QStringList carregados = qv::resources::esquemasESocial();
    ASSERT_FALSE(carregados.isEmpty());
    // The name "x" only serves to get the parent folder. entryList sorts by name, so the resource
    // list has to come in that order too.
    EXPECT_EQ(QDir(QFileInfo(esquema(QStringLiteral("x"))).path()).entryList(QDir::Files), carregados);
    QFile recurso(QStringLiteral(":/quilvane/esocial/Schemas/evtTabAmbiente-v02_05_00.xsd"));
    ASSERT_TRUE(recurso.open(QIODevice::ReadOnly));
    EXPECT_EQ(le(esquema(QStringLiteral("evtTabAmbiente-v02_05_00.xsd"))), recurso.readAll());

    // A second opening rewrites nothing: not the archive, not a changed schema.
    const QByteArray arquivo = le(zip());
    // One schema is changed and another deleted, which tells "not overwritten" apart from "not put
    // back": with the archive present neither may happen.
    grava(esquema(QStringLiteral("evtTabAmbiente-v02_05_00.xsd")), "mudado");
    QFile::remove(esquema(QStringLiteral("evtCAT-v02_05_00.xsd")));
    ExtrairEsquemasESocial(programa);
    EXPECT_EQ(le(zip()), arquivo);
    EXPECT_EQ(le(esquema(QStringLiteral("evtTabAmbiente-v02_05_00.xsd"))), QByteArray("mudado"));
    EXPECT_FALSE(QFileInfo::exists(esquema(QStringLiteral("evtCAT-v02_05_00.xsd"))));

    // With the archive there and the folder deleted, nothing is unpacked.
    QDir(QDir(programa).filePath(QStringLiteral("eSocial"))).removeRecursively();
    ExtrairEsquemasESocial(programa);
    EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("eSocial"))));
}

TEST_F(ExtracaoEsquemas, AFileAlreadyThereIsKept)
{
    // Here there is no archive yet, so unpacking does run; the existing schema must survive it
    // while its missing neighbours are written.
    grava(esquema(QStringLiteral("xmldsig-core-schema.xsd")), "meu");
    ExtrairEsquemasESocial(programa);
    EXPECT_EQ(le(esquema(QStringLiteral("xmldsig-core-schema.xsd"))), QByteArray("meu"));
    EXPECT_TRUE(QFileInfo::exists(esquema(QStringLiteral("evtMonit-v02_05_00.xsd"))));
}

TEST_F(ExtracaoEsquemas, NoEntryLandsOutsideTheFolder)
{
    // Entries resolve against programa/eSocial: "../fora.xsd" would reach programa,
    // "Schemas/../../fora2.xsd" also programa, and "Schemas/../../../fora3.xsd" the folder above
    // it. The good entry comes last, so the refused ones must not stop the unpacking.
    GravaEsquemasESocial() = [](const QString& caminho) {
        qv::io::ZipWriter z(caminho, qv::io::ZipWriter::Mode::Create);
        z.addData(QStringLiteral("../fora.xsd"), "fora");
        z.addData(QStringLiteral("Schemas/../../fora2.xsd"), "fora");
        z.addData(QStringLiteral("Schemas/../../../fora3.xsd"), "fora");
        z.addData(QStringLiteral("/tmp/absoluto-h.xsd"), "fora");
        z.addData(QStringLiteral("Schemas/ok.xsd"), "dentro");
        z.close();
        return true;
    };
    ExtrairEsquemasESocial(programa);
    EXPECT_EQ(le(esquema(QStringLiteral("ok.xsd"))), QByteArray("dentro"));
    EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("fora.xsd"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("fora2.xsd"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("fora3.xsd"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absoluto-h.xsd")));
    EXPECT_EQ(QDir(programa).entryList(QDir::Files), QStringList({QStringLiteral("SchemasESocial.zip")}));
}

TEST_F(ExtracaoEsquemas, FailuresAreSilent)
{
    // The archive cannot be written: nothing is left.
    GravaEsquemasESocial() = [](const QString&) { return false; };
    // The missing archive is also what the second half needs: were one left behind, the next call
    // would take the unpacking as done and never use the new writer.
    ExtrairEsquemasESocial(programa);
    EXPECT_FALSE(QFileInfo::exists(zip()));
    // An archive that is no zip: nothing unpacked, nothing raised.
    GravaEsquemasESocial() = [](const QString& caminho) {
        // This writer reports success, so the extraction goes past the writing step and meets the
        // unreadable archive when it opens it.
        QFile f(caminho);
        return f.open(QIODevice::WriteOnly) && f.write("isto nao e zip") > 0;
    };
    ExtrairEsquemasESocial(programa);
    EXPECT_FALSE(QFileInfo::exists(QDir(programa).filePath(QStringLiteral("eSocial/Schemas"))));
}
