/*
 * Resizes a JPEG file in place to a given width, keeping its proportions, and lets the user choose
 * a file. The new picture is complete in memory before the original is moved aside, so a failed
 * save can put the original back. Choosing goes through an installed function if there is one,
 * otherwise through Qt's dialog.
 */
#include "registry/prestador/imagem.h"

#include "platform/sys/error.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace qv::registry {

namespace {

EscolhaArquivo& escolha()
{
    static EscolhaArquivo e;
    return e;
}

// Bilinear scaling of 24-bit pixels in 16.16 fixed point: each target pixel mixes
// the 2 x 2 source pixels at its stepped position by the fractional parts; the
// second row is the next one except on the last row.
QImage escala(const QImage& origem, int largura, int altura)
{
    const QImage src = origem.convertToFormat(QImage::Format_RGB888);
    if (src.width() == largura && src.height() == altura)
        return src;
    QImage dst(largura, altura, QImage::Format_RGB888);
    const int sw = src.width(), sh = src.height();
    // Stepping over sw - 1 keeps positions inside the source: from 101 pixels to 50 the step is
    // 100 * 65536 / 50 = 131072, two source pixels.
    const qint64 passoX = qint64(sw - 1) * 65536 / largura;
    const qint64 passoY = qint64(sh - 1) * 65536 / altura;
    qint64 y16 = 0;
    for (int y = 0; y < altura; ++y, y16 += passoY) {
        const int sy = int(y16 >> 16);
        const int fy = int(y16 & 0xFFFF);
        const uchar* l1 = src.constScanLine(sy);
        const uchar* l2 = src.constScanLine(sy + 1 < sh ? sy + 1 : sy);
        uchar* out = dst.scanLine(y);
        qint64 x16 = 0;
        for (int x = 0; x < largura; ++x, x16 += passoX) {
            const int sx = int(x16 >> 16);
            const int fx = int(x16 & 0xFFFF);
            const int sx2 = sx + 1 < sw ? sx + 1 : sx;
            for (int c = 0; c < 3; ++c) {
                const qint64 a = l1[sx * 3 + c], b = l1[sx2 * 3 + c];
                const qint64 d = l2[sx * 3 + c], e = l2[sx2 * 3 + c];
                const qint64 topo = a * (65536 - fx) + b * fx;
                const qint64 base = d * (65536 - fx) + e * fx;
                // Each pair of weights adds up to 65536, so both mixes together scale by 2^32,
                // which the shift removes; the sums need 64 bits.
                out[x * 3 + c] = uchar((topo * (65536 - fy) + base * fy) >> 32);
            }
        }
    }
    return dst;
}

} // namespace

void RedimensionaImagem(const QString& arquivo, int largura)
{
    const QString erro
        = QStringLiteral("Não foi possível redimensionar a imagem \"%1\".").arg(QFileInfo(arquivo).fileName());
    if (largura <= 0 || largura > kLadoMaximoImagem)
        throw qv::sys::Error(erro);
    QImageReader leitor(arquivo, "JPEG");
    // Qt takes this limit in megabytes: room for the largest square allowed at 4 bytes a pixel.
    leitor.setAllocationLimit(int((qint64(kLadoMaximoImagem) * kLadoMaximoImagem * 4) / (1024 * 1024)));
    // Asked before read, so an oversized picture is refused without being decoded.
    const QSize tamanho = leitor.size();
    if (!tamanho.isValid() || tamanho.width() > kLadoMaximoImagem || tamanho.height() > kLadoMaximoImagem)
        throw qv::sys::Error(erro);
    const QImage origem = leitor.read();
    if (origem.isNull())
        throw qv::sys::Error(erro);
    // Rounded to the nearest row: 800 x 601 at width 400 gives 481600 / 1600 = 301. A very flat
    // picture still gets one row.
    const int altura = qMax(1, int((qint64(largura) * origem.height() * 2 + origem.width()) / (2 * origem.width())));
    const QImage alvo = escala(origem, largura, altura);
    const QString reserva
        = QFileInfo(arquivo).path() + QLatin1Char('/') + QFileInfo(arquivo).completeBaseName() + QStringLiteral(".$$$");
    // QFile::rename does not overwrite, so a leftover reserve file would block the move.
    QFile::remove(reserva);
    if (!QFile::rename(arquivo, reserva))
        throw qv::sys::Error(erro);
    QDir().mkpath(QFileInfo(arquivo).path());
    if (!alvo.save(arquivo, "JPEG", 100)) {
        // A partly written file must go first, or the original could not take its name back.
        QFile::remove(arquivo);
        QFile::rename(reserva, arquivo);
        throw qv::sys::Error(erro);
    }
    QFile::remove(reserva);
}

void DefineEscolhaArquivo(EscolhaArquivo e)
{
    escolha() = std::move(e);
}

QString EscolheArquivo(QWidget* pai, const QString& titulo, const QString& filtro)
{
    if (escolha())
        return escolha()(pai, titulo, filtro);
    return QFileDialog::getOpenFileName(pai, titulo, QString(), filtro);
}

} // namespace qv::registry
