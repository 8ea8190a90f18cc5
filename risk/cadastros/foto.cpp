/*
 * Turns a chosen JPEG into the reduced picture held in a photo field. An import checks the picked
 * file's size and header, copies it to a fixed working file, has that copy rewritten at the
 * storage width, and reads the result back before touching the field. The rewrite decodes the
 * picture, resamples it through a two-row cache and encodes it under the same name, with the
 * earlier file renamed aside until the encoding succeeds. Failures travel as Error exceptions up
 * to the import, which shows them to the user unless they are aborts.
 */
#include "risk/cadastros/foto.h"

#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/sys/error.h"
#include "registry/prestador/imagem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>

#include <cstdlib>
#include <cstring>
#include <vector>

using qv::sys::Error;

namespace qv::risk {

namespace {

// Three bytes per pixel, blue first; the row converter below writes its bytes in this same order,
// so both kinds of row can feed the same arithmetic.
constexpr QImage::Format kFormato24 = QImage::Format_BGR888;

QString nomeDe(const QString& arquivo)
{
    return QFileInfo(arquivo).fileName();
}

Error foraDosLimites(const QString& arquivo)
{
    return Error(QStringLiteral("A imagem \"%1\" excede o tamanho máximo permitido (%2 MB, %3 x %3 pixels).")
                     .arg(nomeDe(arquivo))
                     .arg(qv::registry::kTamanhoMaximoImagem / (1024 * 1024))
                     .arg(qv::registry::kLadoMaximoImagem));
}

Error naoEhJPEG(const QString& arquivo)
{
    return Error(QStringLiteral("O arquivo \"%1\" não é uma imagem JPEG válida.").arg(nomeDe(arquivo)));
}

// A JPEG by its content whose header gives a size within the registry's limits,
// read before anything is decoded.
void confereCabecalho(QImageReader& leitor, const QString& arquivo)
{
    using qv::registry::kLadoMaximoImagem;
    // With detection off, only the JPEG handler given at construction is tried, so another image
    // format under a .jpg name is refused.
    leitor.setDecideFormatFromContent(false);
    // The limit is in megabytes, taken as four bytes per pixel at the largest allowed square. It
    // is a static setting of QImageReader, so it stays in force for the whole process.
    leitor.setAllocationLimit(int((qint64(kLadoMaximoImagem) * kLadoMaximoImagem * 4) / (1024 * 1024)));
    if (!leitor.canRead())
        throw naoEhJPEG(arquivo);
    const QSize tamanho = leitor.size();
    if (!tamanho.isValid() || tamanho.isEmpty())
        throw naoEhJPEG(arquivo);
    // The second test looks at the height after reduction: a picture 10 wide and 1000 high would
    // become 240 by 24000, although its own sides are small.
    if (tamanho.width() > kLadoMaximoImagem || tamanho.height() > kLadoMaximoImagem
        || MulDiv(kLarguraFoto, tamanho.height(), tamanho.width()) > kLadoMaximoImagem)
        throw foraDosLimites(arquivo);
}

// The source's rows as 24-bit pixels. A 24-bit bitmap gives its own scan
// lines; the decoder's 32-bit and grey bitmaps are converted a row at a time,
// only the rows the resample reads (two per destination row at most); any other
// format is converted whole first.
class LinhasOrigem {
public:
    explicit LinhasOrigem(const QImage& origem)
    {
        // The formats listed can be read row by row as they are, and the assignment shares the
        // pixels instead of copying them.
        switch (origem.format()) {
        case kFormato24:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_Grayscale8:
            img_ = origem;
            break;
        default:
            img_ = origem.convertToFormat(kFormato24);
        }
        direto_ = img_.format() == kFormato24;
        // Row buffers are needed only when rows get converted; a 24-bit image hands out its own
        // memory.
        if (!direto_)
            for (Slot& s : slots_)
                s.bytes.resize(size_t(img_.width()) * 3);
    }

    // Row r, keeping the row `manter` converted (the other one of the pair).
    const uchar* linha(int r, int manter)
    {
        if (direto_)
            return img_.constScanLine(r);
        // Neighbouring destination rows often need the same source row, so a row already converted
        // is returned as it stands.
        for (Slot& s : slots_)
            if (s.linha == r)
                return s.bytes.data();
        // The slot holding `manter` must survive, because the caller may still hold a pointer into
        // it. With rows 0 and 1 cached, asking for row 2 while keeping row 1 overwrites the slot
        // of row 0.
        Slot& s = slots_[0].linha == manter ? slots_[1] : slots_[0];
        converte(r, s.bytes.data());
        s.linha = r;
        return s.bytes.data();
    }

private:
    // Expects grey or 32-bit pixels, which the constructor guarantees whenever `direto_` is false.
    // Alpha is dropped.
    void converte(int r, uchar* out) const
    {
        const int w = img_.width();
        const uchar* in = img_.constScanLine(r);
        if (img_.format() == QImage::Format_Grayscale8) {
            for (int x = 0; x < w; ++x, out += 3)
                out[0] = out[1] = out[2] = in[x];
            return;
        }
        const auto* px = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < w; ++x, out += 3) {
            out[0] = uchar(qBlue(px[x]));
            out[1] = uchar(qGreen(px[x]));
            out[2] = uchar(qRed(px[x]));
        }
    }

    struct Slot {
        // -1 matches no row, so an unused slot is never taken for a converted one.
        int linha = -1;
        std::vector<uchar> bytes;
    };
    QImage img_;
    bool direto_ = false;
    Slot slots_[2];
};

// MulDiv(v, peso, 65536) for the non-negative values of the resample.
inline int pesoDe(int v, int peso)
{
    // The product needs 64 bits: 32768 times 65536 is already past the int range.
    return int((qint64(v) * peso + 32768) >> 16);
}

} // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 p = qint64(a) * b;
    const bool negativo = (p < 0) != (c < 0);
    const qint64 ap = p < 0 ? -p : p;
    const qint64 ac = c < 0 ? -qint64(c) : qint64(c);
    // Signs are removed first so that adding half the divisor rounds away from zero on both sides:
    // 720 / 160 gives (720 + 80) / 160 = 5, and -720 / 160 gives -5.
    const qint64 q = (ap + ac / 2) / ac;
    return int(negativo ? -q : q);
}

void ReamostrarBitmap(const QImage& origem, QImage& destino)
{
    if (destino.format() != kFormato24)
        destino = QImage(destino.size(), kFormato24);
    const int sw = origem.width(), sh = origem.height();
    const int dw = destino.width(), dh = destino.height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    if (sw == dw && sh == dh) {
        destino = origem.convertToFormat(kFormato24);
        return;
    }
    LinhasOrigem linhas(origem);
    // Steps are source pixels in 16.16 fixed point. From 5 columns to 2, the step is 4 * 65536 / 2
    // = 131072, so columns 0 and 2 are sampled.
    const int xStep = MulDiv(sw - 1, 65536, dw);
    const int yStep = MulDiv(sh - 1, 65536, dh);
    const int ultimaLinha = sh - 1;
    const int ultimaColuna = sw - 1;
    qint64 yPos = 0;
    for (int y = 0; y < dh; ++y, yPos += yStep) {
        // The step is rounded, so the sum may drift upwards; the clamp keeps the index inside the
        // image.
        const int l1 = qMin(int(yPos >> 16), ultimaLinha);
        const int l2 = l1 < ultimaLinha ? l1 + 1 : l1;
        const int fy = int(yPos & 0xFFFF);
        const int a = 65536 - fy;
        // The row weights add up to 65537, and 255 * 65537 >> 16 is still 255, so a channel cannot
        // overflow its byte.
        const int b = fy + 1;
        const uchar* row1 = linhas.linha(l1, l2);
        const uchar* row2 = l2 == l1 ? row1 : linhas.linha(l2, l1);
        uchar* out = destino.scanLine(y);
        int xPos = 0;
        for (int x = 0; x < dw; ++x, xPos += xStep, out += 3) {
            const int t = qMin(xPos >> 16, ultimaColuna);
            // A source one pixel wide (or a last column) has no pixel after t:
            // its weight is nothing then, and t itself is read in its place.
            const int t2 = t < ultimaColuna ? t + 1 : t;
            const int fx = xPos & 0xFFFF;
            // Each row's weight is split between its two columns, the first taking the remainder
            // so that the sum stays exact. With fx = 32768 and fy = 0, w1 and w2 are both 32768,
            // and values 100 and 200 in the upper row give 150.
            const int w2 = pesoDe(fx, a);
            const int w1 = a - w2;
            const int w4 = pesoDe(fx, b);
            const int w3 = b - w4;
            const uchar* p1 = row1 + t * 3;
            const uchar* p2 = row1 + t2 * 3;
            const uchar* p3 = row2 + t * 3;
            const uchar* p4 = row2 + t2 * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = uchar(unsigned(p1[c] * w1 + p2[c] * w2 + p3[c] * w3 + p4[c] * w4) >> 16);
        }
    }
}

bool GravarJPEG(const QImage& bitmap, const QString& pasta, const QString& arquivo)
{
    if (!QDir().mkpath(pasta))
        throw Error(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(pasta)));
    const QString caminho = QDir(pasta).filePath(arquivo);
    QImageWriter escritor(caminho, "JPEG");
    escritor.setQuality(100);
    if (!escritor.write(bitmap))
        throw Error(QStringLiteral("Não foi possível gravar a imagem \"%1\": %2")
                        .arg(QDir::toNativeSeparators(caminho), escritor.errorString()));
    return true;
}

void RedimensionarFoto(const QString& arquivo, int largura)
{
    using qv::registry::kLadoMaximoImagem;
    using qv::registry::kTamanhoMaximoImagem;
    if (largura <= 0 || largura > kLadoMaximoImagem)
        throw Error(QStringLiteral("Largura inválida para a imagem: %1.").arg(largura));
    const QFileInfo info(arquivo);
    if (!info.isFile())
        throw Error(QStringLiteral("Arquivo \"%1\" não encontrado.").arg(nomeDe(arquivo)));
    if (info.size() > kTamanhoMaximoImagem)
        throw foraDosLimites(arquivo);
    QImage origem;
    {
        // The block ends the reader's life, and with it its hold on the file, before the rename
        // below; Windows may refuse to rename an open file.
        QImageReader leitor(arquivo, "JPEG");
        confereCabecalho(leitor, arquivo);
        origem = leitor.read();
        if (origem.isNull())
            throw naoEhJPEG(arquivo);
    }
    const int altura = MulDiv(largura, origem.height(), origem.width());
    // Checked again because the header test assumed the storage width, while `largura` can be
    // larger.
    if (altura > kLadoMaximoImagem)
        throw foraDosLimites(arquivo);
    // A very flat picture can round to height 0, as 4000 by 5 does at width 240; one row is kept.
    QImage destino(largura, qMax(1, altura), kFormato24);
    if (destino.isNull())
        throw foraDosLimites(arquivo);
    ReamostrarBitmap(origem, destino);
    origem = QImage(); // the decoded source is not kept while the result is written

    const QString pasta = info.absolutePath();
    const QString reserva = QDir(pasta).filePath(info.completeBaseName() + QStringLiteral(".$$$"));
    // QFile::rename does not overwrite, so a leftover backup would block it.
    QFile::remove(reserva);
    if (!QFile::rename(arquivo, reserva))
        throw Error(QStringLiteral("Não foi possível redimensionar a imagem \"%1\".").arg(nomeDe(arquivo)));
    // A failed write puts the picture back and leaves no backup behind.
    auto restaura = qScopeGuard([&] {
        // The partly written file has to go first, or the backup could not take its name back.
        QFile::remove(arquivo);
        QFile::rename(reserva, arquivo);
    });
    GravarJPEG(destino, pasta, info.fileName());
    // Must come after the write and before the backup is deleted; a guard still armed would remove
    // the new picture.
    restaura.dismiss();
    QFile::remove(reserva);
}

QString ArquivoTrabalhoFoto()
{
    return QDir(PastaTemporaria()).filePath(QStringLiteral("Imagem.JPG"));
}

bool ImportarFoto(qv::data::TField* foto, QWidget* pai, QImage* imagem)
{
    const QString escolhido
        = qv::registry::EscolheArquivo(pai, QStringLiteral("Abrir"), QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
    // A cancelled dialog ends quietly, with no message.
    if (escolhido.isEmpty())
        return false;
    try {
        const QFileInfo info(escolhido);
        if (!info.isFile())
            throw Error(QStringLiteral("Arquivo \"%1\" não encontrado.").arg(nomeDe(escolhido)));
        if (info.size() > qv::registry::kTamanhoMaximoImagem)
            throw foraDosLimites(escolhido);
        {
            // The picked file itself is checked, so that a refusal names it.
            QImageReader leitor(escolhido, "JPEG");
            confereCabecalho(leitor, escolhido);
        }
        const QString trabalho = ArquivoTrabalhoFoto();
        QDir().mkpath(QFileInfo(trabalho).absolutePath());
        // QFile::copy fails when the target exists, and the working name is the same for every
        // import.
        QFile::remove(trabalho);
        if (!QFile::copy(escolhido, trabalho))
            throw Error(QStringLiteral("Não foi possível copiar o arquivo \"%1\".").arg(nomeDe(escolhido)));
        // Only the copy is rewritten; the user's own file keeps its size and content.
        RedimensionarFoto(trabalho, kLarguraFoto);
        QFile arquivo(trabalho);
        if (!arquivo.open(QIODevice::ReadOnly) || arquivo.size() > qv::registry::kTamanhoMaximoImagem)
            throw Error(QStringLiteral("Não foi possível ler a imagem redimensionada."));
        const QByteArray bytes = arquivo.readAll();
        QImage resultado;
        // Decoding the very bytes to be stored proves them readable before the field changes, and
        // gives `imagem` the picture as stored, JPEG loss included.
        if (!resultado.loadFromData(bytes, "JPEG"))
            throw naoEhJPEG(escolhido);
        // Without a field the import still runs and returns true, delivering only `imagem`.
        if (foto)
            foto->SetAsBytes(bytes);
        if (imagem)
            *imagem = resultado;
        return true;
    } catch (const Error& e) {
        // An abort goes on to the caller without a message; other errors are shown here and become
        // false.
        if (e.isAbort())
            throw;
        MsgInformacao(e.message());
        return false;
    }
}

} // namespace qv::risk
