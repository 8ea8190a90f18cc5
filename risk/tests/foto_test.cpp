// The photo import of sectors and GHE: the fixed-point bilinear resample
// against values worked out by hand from its formulas, the stored sizes of the
// resize, the import into a photo field through the file-choice seam, and the
// files it refuses (not a JPEG, over the size limits) leaving the field as it was.
#include "core/testing/textos.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/sys/error.h"
#include "platform/testing/testing.h"
#include "registry/prestador/imagem.h"
#include "risk/cadastros/foto.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qv::risk::MulDiv;
using qv::risk::ReamostrarBitmap;

namespace {

// A 24-bit bitmap from rows of (blue, green, red) pixels.
QImage bitmapDe(const QVector<QVector<std::array<int, 3>>>& linhas)
{
    QImage img(int(linhas[0].size()), int(linhas.size()), QImage::Format_BGR888);
    for (int y = 0; y < img.height(); ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            for (int c = 0; c < 3; ++c)
                p[x * 3 + c] = uchar(linhas[y][x][c]);
    }
    return img;
}

std::array<int, 3> pixel(const QImage& img, int x, int y)
{
    const uchar* p = img.constScanLine(y) + x * 3;
    return {p[0], p[1], p[2]};
}

// A JPEG of that size: a gradient, so that the picture has content.
void gravaJPEG(const QString& arquivo, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 255) / qMax(1, w - 1), (y * 255) / qMax(1, h - 1), 90));
    ASSERT_TRUE(img.save(arquivo, "JPEG", 95)) << arquivo.toStdString();
}

QSize tamanhoDe(const QString& arquivo)
{
    QImageReader r(arquivo, "JPEG");
    return r.size();
}

class FotoImportacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        qputenv("TEMP", QDir::toNativeSeparators(pasta.filePath(QStringLiteral("temp"))).toLocal8Bit());
        QDir().mkpath(pasta.filePath(QStringLiteral("temp")));
        cds.FieldDefs().Add(qv::data::fieldDef(QStringLiteral("FOTO"), qv::data::FieldType::Blob));
        cds.CreateDataSet();
        cds.Append();
    }
    void TearDown() override
    {
        qv::registry::DefineEscolhaArquivo({});
        qunsetenv("TEMP");
    }
    void escolhe(const QString& arquivo)
    {
        qv::registry::DefineEscolhaArquivo([arquivo](QWidget*, const QString&, const QString& filtro) {
            EXPECT_EQ(filtro, QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
            return arquivo;
        });
    }
    QByteArray foto() { return cds.FieldByName(QStringLiteral("FOTO"))->AsBytes(); }
    QString caminho(const char* nome) { return pasta.filePath(QLatin1String(nome)); }

    QTemporaryDir pasta;
    qv::data::TClientDataSet cds;
    qv::ScopedMessageRecorder caixas;
};

} // namespace

TEST(FotoMulDiv, ArredondaAoInteiroMaisProximoComMetadesParaLongeDoZero)
{
    const struct {
        int a, b, c, r;
    } casos[] = {{5, 1, 2, 3}, {-5, 1, 2, -3}, {5, -1, 2, -3}, {7, 1, 3, 2}, {8, 1, 3, 3}, {1, 65536, 3, 21845},
        {239, 65536, 240, 65263}, {0, 9, 4, 0}, {240, 4000, 6000, 160}, {240, 1, 1, 240}, {3, 4, 0, -1},
        {2147483647, 2, 4, 1073741824}};
    for (const auto& k : casos)
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.r) << k.a << " * " << k.b << " / " << k.c;
}

// A 3 x 2 source enlarged to 4 x 3: xStep 32768, yStep 21845, every pixel
// from the four weights of its position (worked out by hand).
TEST(FotoReamostragem, PixelsCalculadosPelasFormulasDePesos)
{
    const QImage origem
        = bitmapDe({{{0, 0, 0}, {100, 50, 200}, {255, 255, 255}}, {{10, 20, 30}, {40, 80, 120}, {250, 0, 5}}});
    QImage destino(4, 3, QImage::Format_BGR888);
    ReamostrarBitmap(origem, destino);
    const std::array<int, 3> esperado[3][4] = {{{0, 0, 0}, {50, 25, 100}, {100, 50, 200}, {177, 152, 227}},
        {{3, 6, 10}, {41, 33, 91}, {80, 60, 173}, {166, 115, 172}},
        {{6, 13, 20}, {33, 41, 83}, {60, 70, 146}, {155, 77, 117}}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(destino, x, y), esperado[y][x]) << x << "," << y;

    // Reduced to 2 x 1: the steps are whole pixels, so the first row's
    // pixels 0 and 1 themselves.
    QImage menor(2, 1, QImage::Format_RGB32);
    ReamostrarBitmap(origem, menor);
    EXPECT_EQ(menor.format(), QImage::Format_BGR888);
    EXPECT_EQ(pixel(menor, 0, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(menor, 1, 0), (std::array<int, 3>{100, 50, 200}));
}

TEST(FotoReamostragem, MesmoTamanhoCopiaPixelAPixelEFontesDe32BitsECinza)
{
    QImage origem(7, 5, QImage::Format_BGR888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                origem.scanLine(y)[x * 3 + c] = uchar(x * 31 + y * 17 + c * 5);
    QImage igual(7, 5, QImage::Format_BGR888);
    ReamostrarBitmap(origem, igual);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(0, memcmp(igual.constScanLine(y), origem.constScanLine(y), 7 * 3)) << y;

    // The decoder's 32-bit and grey bitmaps give what their 24-bit copy gives.
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_Grayscale8, QImage::Format_RGB16}) {
        const QImage outra = origem.convertToFormat(f);
        QImage a(11, 3, QImage::Format_BGR888), b(11, 3, QImage::Format_BGR888);
        ReamostrarBitmap(outra, a);
        ReamostrarBitmap(outra.convertToFormat(QImage::Format_BGR888), b);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(0, memcmp(a.constScanLine(y), b.constScanLine(y), 11 * 3)) << int(f) << " row " << y;
    }
}

// A source one pixel wide has no second column: each destination row is the
// colour of its source row, and nothing past the row is read (the bytes after
// each one-pixel row are set to a colour that would show).
TEST(FotoReamostragem, OrigemDeUmPixelDeLarguraNaoLeAlemDaLinha)
{
    QImage origem(1, 4, QImage::Format_BGR888);
    for (int y = 0; y < 4; ++y) {
        uchar* p = origem.scanLine(y);
        p[0] = uchar(10 * y);
        p[1] = uchar(20 * y);
        p[2] = uchar(30 * y);
        // The scan line's padding after the one pixel.
        for (qsizetype i = 3; i < origem.bytesPerLine(); ++i)
            p[i] = 0xFF;
    }
    QImage destino(240, 4, QImage::Format_BGR888);
    ReamostrarBitmap(origem, destino);
    // 4 rows to 4 rows: yStep MulDiv(3, 65536, 4) = 49152, so rows mix; the
    // columns never do.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(pixel(destino, x, y), pixel(destino, 0, y)) << x << "," << y;
    EXPECT_EQ(pixel(destino, 0, 0), (std::array<int, 3>{0, 0, 0}));
    // Row 3: source rows 2 and 3 at fy 16384, weights 49152 and 16385.
    EXPECT_EQ(pixel(destino, 239, 3), (std::array<int, 3>{22, 45, 67}));
}

TEST_F(FotoImportacao, TamanhosGravadosPorOrientacaoEOrigensMenoresOuIguais)
{
    const struct {
        const char* nome;
        int w, h;
        QSize esperado;
    } casos[] = {{"paisagem.jpg", 600, 400, {240, 160}}, {"retrato.jpg", 300, 400, {240, 320}},
        {"menor.jpg", 120, 90, {240, 180}}, {"igual.jpg", 240, 100, {240, 100}}, {"estreita.jpg", 1, 3, {240, 720}},
        {"arredonda.jpg", 700, 333, {240, 114}}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString arquivo = caminho(k.nome);
        gravaJPEG(arquivo, k.w, k.h);
        qv::risk::RedimensionarFoto(arquivo, 240);
        EXPECT_EQ(tamanhoDe(arquivo), k.esperado);
        EXPECT_FALSE(QFile::exists(QFileInfo(arquivo).path() + QLatin1Char('/') + QFileInfo(arquivo).completeBaseName()
            + QStringLiteral(".$$$")));
    }
}

TEST_F(FotoImportacao, ImportaDuasVezesGuardandoSoOJPEGRedimensionado)
{
    const QString primeira = caminho("fachada.jpg");
    const QString segunda = caminho("bancada.jpeg");
    gravaJPEG(primeira, 800, 600);
    gravaJPEG(segunda, 200, 400);
    const QByteArray original = [&] {
        QFile f(primeira);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    escolhe(primeira);
    QImage mostrada;
    ASSERT_TRUE(qv::risk::ImportarFoto(cds.FieldByName(QStringLiteral("FOTO")), nullptr, &mostrada))
        << caixas.texts().join(QLatin1Char('|')).toStdString();
    QImage guardada;
    ASSERT_TRUE(guardada.loadFromData(foto(), "JPEG"));
    EXPECT_EQ(guardada.size(), QSize(240, 180));
    EXPECT_EQ(mostrada.size(), QSize(240, 180));
    EXPECT_NE(foto(), original);
    // The working file in the temporary folder, the picked file left alone.
    EXPECT_EQ(qv::risk::ArquivoTrabalhoFoto(), QDir(PastaTemporaria()).filePath(QStringLiteral("Imagem.JPG")));
    EXPECT_TRUE(qv::risk::ArquivoTrabalhoFoto().startsWith(pasta.path()));
    EXPECT_EQ(tamanhoDe(qv::risk::ArquivoTrabalhoFoto()), QSize(240, 180));
    EXPECT_EQ(tamanhoDe(primeira), QSize(800, 600));

    escolhe(segunda);
    ASSERT_TRUE(qv::risk::ImportarFoto(cds.FieldByName(QStringLiteral("FOTO"))));
    ASSERT_TRUE(guardada.loadFromData(foto(), "JPEG"));
    EXPECT_EQ(guardada.size(), QSize(240, 480));
    EXPECT_EQ(caixas.count(), 0);

    // Cancelling the dialog changes nothing.
    const QByteArray antes = foto();
    escolhe(QString());
    EXPECT_FALSE(qv::risk::ImportarFoto(cds.FieldByName(QStringLiteral("FOTO"))));
    EXPECT_EQ(foto(), antes);
}

TEST_F(FotoImportacao, ArquivoQueNaoEJPEGOuAcimaDosLimitesERecusadoSemTocarNoCampo)
{
    gravaJPEG(caminho("valida.jpg"), 64, 48);
    escolhe(caminho("valida.jpg"));
    ASSERT_TRUE(qv::risk::ImportarFoto(cds.FieldByName(QStringLiteral("FOTO"))));
    const QByteArray antes = foto();

    // A PNG named .jpg, a text file, an empty file.
    QImage png(30, 20, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(caminho("disfarce.jpg"), "PNG"));
    {
        QFile t(caminho("texto.jpg"));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("isto não é uma foto");
        QFile v(caminho("vazio.jpg"));
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    }
    for (const char* nome : {"disfarce.jpg", "texto.jpg", "vazio.jpg"}) {
        SCOPED_TRACE(nome);
        caixas.clear();
        escolhe(caminho(nome));
        EXPECT_FALSE(qv::risk::ImportarFoto(cds.FieldByName(QStringLiteral("FOTO"))));
        EXPECT_EQ(caixas.texts(),
            QStringList{QStringLiteral("O arquivo \"%1\" não é uma imagem JPEG válida.").arg(QLatin1String(nome))});
        EXPECT_EQ(foto(), antes);
        EXPECT_FALSE(QFile::exists(QDir(PastaTemporaria()).filePath(QStringLiteral("Imagem.$$$"))));
    }

    // Wider than the registry's limit: refused from its header, before decoding;
    // and a picture whose resized height would pass the limit.
    for (const auto& [nome, w, h] : {std::tuple{"larga.jpg", qv::registry::kLadoMaximoImagem + 1, 2},
             std::tuple{"fina.jpg", 1, qv::registry::kLadoMaximoImagem}}) {
        SCOPED_TRACE(nome);
        gravaJPEG(caminho(nome), w, h);
        caixas.clear();
        escolhe(caminho(nome));
        EXPECT_FALSE(qv::risk::ImportarFoto(cds.FieldByName(QStringLiteral("FOTO"))));
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_TRUE(caixas.texts().first().contains(QStringLiteral("excede o tamanho máximo")))
            << caixas.texts().first().toStdString();
        EXPECT_EQ(foto(), antes);
    }

    // A file that is missing.
    caixas.clear();
    escolhe(caminho("sumiu.jpg"));
    EXPECT_FALSE(qv::risk::ImportarFoto(cds.FieldByName(QStringLiteral("FOTO"))));
    EXPECT_EQ(caixas.count(), 1);
    EXPECT_EQ(foto(), antes);
}

// An encoding or writing error reaches the caller.
TEST_F(FotoImportacao, ErroAoGravarOJPEGChegaAoChamador)
{
    QImage img(10, 10, QImage::Format_BGR888);
    img.fill(Qt::blue);
    EXPECT_TRUE(qv::risk::GravarJPEG(img, caminho("nova/pasta"), QStringLiteral("a.jpg")));
    EXPECT_EQ(tamanhoDe(caminho("nova/pasta/a.jpg")), QSize(10, 10));
    // A folder that is a file, and a null picture.
    EXPECT_THROW(qv::risk::GravarJPEG(img, caminho("nova/pasta/a.jpg"), QStringLiteral("b.jpg")), qv::sys::Error);
    EXPECT_THROW(qv::risk::GravarJPEG(QImage(), caminho("nova"), QStringLiteral("c.jpg")), qv::sys::Error);
}

// Without TEMP (nor TMP) the working file is in the system's temporary folder,
// never at the root of the disk.
TEST(FotoArquivoTrabalho, SemTEMPFicaNaPastaTemporariaDoSistema)
{
    const QByteArray temp = qgetenv("TEMP"), tmp = qgetenv("TMP");
    qunsetenv("TEMP");
    qunsetenv("TMP");
    const QString arquivo = qv::risk::ArquivoTrabalhoFoto();
    if (!temp.isNull())
        qputenv("TEMP", temp);
    if (!tmp.isNull())
        qputenv("TMP", tmp);
    EXPECT_EQ(QFileInfo(arquivo).fileName(), QStringLiteral("Imagem.JPG"));
    EXPECT_EQ(QDir::cleanPath(QFileInfo(arquivo).absolutePath()), QDir::cleanPath(QDir::tempPath()));
    EXPECT_NE(QFileInfo(arquivo).absolutePath(), QStringLiteral("/"));
}
