// The photo import of sectors and GHE with a 6000 x 4000 JPEG: the
// fixed-point bilinear resample to 240 x 160 beside Qt's smooth scaling of
// the same 24-bit bitmap (target: at most 1.5x), and the whole import (the
// file copied to the working file, decoded, resampled, written at quality 100
// and read back into the photo field) beside Qt's decode, smooth scale and
// encode of the same file (target: at most 1.2x). Interleaved pairs (pairs.h).
#include "platform/data/dataset.h"
#include "registry/prestador/imagem.h"
#include "risk/cadastros/foto.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "pairs.h"

#include <cstdio>

namespace {

volatile qint64 g_fotoSink = 0;

// A photo-like picture: smooth gradients with some grain, so that the JPEG
// has the size and decoding cost of a camera's.
QImage fotoDeTeste(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rnd(4242);
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int g = int(rnd.bounded(24));
            p[x] = qRgb((x * 255 / w + g) & 255, (y * 255 / h + g) & 255, ((x + y) * 255 / (w + h) + g) & 255);
        }
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int pairs = qvbench::pairCount(7);
    QTemporaryDir pasta;
    qputenv("TEMP", QDir::toNativeSeparators(pasta.filePath(QStringLiteral("temp"))).toLocal8Bit());
    QDir().mkpath(pasta.filePath(QStringLiteral("temp")));
    const QString arquivo = pasta.filePath(QStringLiteral("camera.jpg"));
    if (!fotoDeTeste(6000, 4000).save(arquivo, "JPEG", 90)) {
        std::fprintf(stderr, "could not write the test photo\n");
        return 1;
    }
    std::printf("6000 x 4000 JPEG of %.1f MB, %d pairs\n", QFileInfo(arquivo).size() / 1048576.0, pairs);

    // The resample alone: the decoded picture as the 24-bit bitmap both get.
    const QImage origem = QImage(arquivo).convertToFormat(QImage::Format_BGR888);
    const int altura = qv::risk::MulDiv(240, origem.height(), origem.width());
    qvbench::report("ReamostrarBitmap / QImage::scaled smooth",
        qvbench::interleave(
            [&] {
                QImage destino(240, altura, QImage::Format_BGR888);
                qv::risk::ReamostrarBitmap(origem, destino);
                g_fotoSink = destino.constBits()[0];
            },
            [&] {
                const QImage destino = origem.scaled(240, altura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                g_fotoSink = destino.constBits()[0];
            },
            pairs * 3),
        1.5);

    // The whole import into a photo field, beside Qt's decode, scale, encode.
    qv::data::TClientDataSet cds;
    cds.FieldDefs().Add(qv::data::fieldDef(QStringLiteral("FOTO"), qv::data::FieldType::Blob));
    cds.CreateDataSet();
    cds.Append();
    qv::data::TField* campo = cds.FieldByName(QStringLiteral("FOTO"));
    qv::registry::DefineEscolhaArquivo([&](QWidget*, const QString&, const QString&) { return arquivo; });
    qvbench::report("ImportarFoto / Qt decode, smooth scale, encode",
        qvbench::interleave(
            [&] {
                if (!qv::risk::ImportarFoto(campo))
                    std::abort();
                g_fotoSink = campo->AsBytes().size();
            },
            [&] {
                QImageReader leitor(arquivo, "JPEG");
                const QImage lida = leitor.read();
                const QImage menor = lida.scaled(240, altura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                QImageWriter escritor(&buffer, "JPEG");
                escritor.setQuality(100);
                escritor.write(menor);
                g_fotoSink = bytes.size();
            },
            pairs),
        1.2);
    return 0;
}
