/*
 * Draws a hearing chart straight onto a QImage in two stages: a grid call replaces the picture,
 * then measurement calls paint symbols and curves over it. The grid must come first, because it
 * discards what was there, while a measurement call erases nothing and returns at once on a null
 * image. Shapes pass through the tracos functions, which decide pixel by pixel in integer
 * arithmetic and paint with fillRect, so the painter's pen does not affect them. The column table
 * and the threshold-to-row function from the header tie the two stages together.
 */
#include "medicine/audiograma/audiograma.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace qv::medicine {

namespace {

using i64 = std::int64_t;

const QColor kPreto(0, 0, 0);
const QColor kBranco(255, 255, 255);

// floor(a / b) for b > 0.
i64 divPiso(i64 a, i64 b)
{
    // C++ division truncates towards zero, so negative values are negated, rounded up and negated
    // back: -7 / 4 gives -((7 + 3) / 4) = -2, not -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// n/d rounded to the nearest integer, a half upwards.
i64 arredonda(i64 n, i64 d)
{
    // The sign moves to the numerator because divPiso needs a positive divisor; linhaFina passes
    // negative ones for lines running left or up.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Adding half before the floor sends ties upwards for both signs: 3/2 gives floor(8/4) = 2,
    // while -3/2 gives floor(-4/4) = -1.
    return divPiso(2 * n + d, 2 * d);
}

// A point in half-pixel units: the pixel's centre for odd widths, its top-left
// corner for even ones.
struct Meio {
    i64 x, y;
};
Meio meio(QPoint p, int largura)
{
    // For pixel 10 a width of 3 gives 21, its centre, and a width of 2 gives 20, its left edge.
    // Doubling keeps half pixels exact in integers.
    const i64 o = largura % 2;
    return {2 * i64(p.x()) + o, 2 * i64(p.y()) + o};
}

// Paints the pixels of the box [x0, x1] x [y0, y1] for which `cobre` holds,
// one run of a row at a time.
void pintaCobertos(
    QPainter& p, const QColor& cor, int x0, int y0, int x1, int y1, const std::function<bool(i64, i64)>& cobre)
{
    for (int y = y0; y <= y1; ++y) {
        // A negative value means no open run, so columns left of 0 are never painted and a run
        // crossing the left edge starts at column 0.
        int inicio = -1;
        // The loop goes one column past x1, where dentro is forced to false, so that a run
        // reaching x1 is still closed and painted.
        for (int x = x0; x <= x1 + 1; ++x) {
            const bool dentro = x <= x1 && cobre(2 * i64(x) + 1, 2 * i64(y) + 1);
            if (dentro && inicio < 0)
                inicio = x;
            if (!dentro && inicio >= 0) {
                p.fillRect(QRect(inicio, y, x - inicio, 1), cor);
                inicio = -1;
            }
        }
    }
}

// Whether the centre c lies within r (half-units) of the segment a-b.
bool pertoDoSegmento(Meio a, Meio b, i64 cx, i64 cy, i64 r)
{
    const i64 dx = b.x - a.x, dy = b.y - a.y;
    const i64 vx = cx - a.x, vy = cy - a.y;
    const i64 comprimento = dx * dx + dy * dy;
    // t is the projection of c on the segment, scaled by the squared length: up to 0 the nearest
    // point is a, from comprimento on it is b. A segment of zero length becomes a disc around a.
    const i64 t = vx * dx + vy * dy;
    if (comprimento == 0 || t <= 0)
        return vx * vx + vy * vy <= r * r;
    if (t >= comprimento) {
        const i64 wx = cx - b.x, wy = cy - b.y;
        return wx * wx + wy * wy <= r * r;
    }
    // The distance to the line is |cruz| / sqrt(comprimento). Comparing squares, with the length
    // multiplied across, avoids both the root and the division.
    const i64 cruz = vx * dy - vy * dx;
    return cruz * cruz <= r * r * comprimento;
}

void linhaFina(QPainter& p, const QColor& cor, QPoint a, QPoint b, bool pontilhada)
{
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    // One pixel per step of the longer axis leaves no gaps. When a and b coincide passos is 0 and
    // a single pixel is drawn.
    const int passos = std::max(std::abs(dx), std::abs(dy));
    for (int k = 0; k <= passos; ++k) {
        if (pontilhada && k % 6 >= 3)
            continue;
        int x, y;
        if (std::abs(dx) >= std::abs(dy)) {
            x = a.x() + (dx >= 0 ? k : -k);
            // The zero check guards the division, as dx is 0 here only when both points coincide.
            // From (0,0) to (4,2), step 1 gives 2/4, which rounds to y 1. The other branch has dy
            // nonzero, since |dy| > |dx|.
            y = passos == 0 ? a.y() : a.y() + int(arredonda(i64(x - a.x()) * dy, dx));
        } else {
            y = a.y() + (dy >= 0 ? k : -k);
            x = a.x() + int(arredonda(i64(y - a.y()) * dx, dy));
        }
        p.fillRect(QRect(x, y, 1, 1), cor);
    }
}

} // namespace

QColor CorOuvido(const QString& ouvido)
{
    // Any value other than "OE" yields red, so callers must validate the ear themselves, as
    // DesenhaMedicaoAudiograma does first.
    return ouvido == QLatin1String("OE") ? QColor(0, 0, 255) : QColor(255, 0, 0);
}

QFont FonteAudiograma()
{
    // The family of the Debian package the build installs, so that labels come
    // out the same on every machine; loaded by file when fontconfig lacks it.
    static const bool carregada = [] {
        // QFontInfo reports the family actually matched, not the one requested, which reveals a
        // substitution. The static initialiser runs this test, and any file load, once per
        // process.
        if (QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family() == QLatin1String("DejaVu Sans"))
            return true;
        return QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
            >= 0;
    }();
    Q_UNUSED(carregada);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

namespace tracos {

void Linha(QPainter& p, const QColor& cor, QPoint a, QPoint b, int largura, bool pontilhada)
{
    if (largura <= 1) {
        linhaFina(p, cor, a, b, pontilhada);
        return;
    }
    // The box is widened by a full largura on each side, more than the w/2 reach of the stroke, so
    // round ends are not cut off.
    const Meio ma = meio(a, largura), mb = meio(b, largura);
    const i64 r = largura; // w/2 pixels in half-units
    const int m = largura;
    pintaCobertos(p, cor, std::min(a.x(), b.x()) - m, std::min(a.y(), b.y()) - m, std::max(a.x(), b.x()) + m,
        std::max(a.y(), b.y()) + m, [&](i64 cx, i64 cy) { return pertoDoSegmento(ma, mb, cx, cy, r); });
}

void Elipse(QPainter& p, const QColor& cor, QPoint canto1, QPoint canto2, int largura)
{
    const Meio m1 = meio(canto1, largura), m2 = meio(canto2, largura);
    const i64 ex = (m1.x + m2.x) / 2, ey = (m1.y + m2.y) / 2; // both even or both odd: exact
    const i64 a = std::abs(m2.x - m1.x) / 2, b = std::abs(m2.y - m1.y) / 2;
    const i64 w = std::max(1, largura);
    // Outer and inner semi-axes in half-units. A 20-pixel box with width 3 has a = 20, hence 23
    // and 17: a ring between radii 11.5 and 8.5 pixels.
    const i64 ae = a + w, be = b + w, ai = a - w, bi = b - w;
    const int m = largura + 1;
    pintaCobertos(p, cor, std::min(canto1.x(), canto2.x()) - m, std::min(canto1.y(), canto2.y()) - m,
        std::max(canto1.x(), canto2.x()) + m, std::max(canto1.y(), canto2.y()) + m, [&](i64 cx, i64 cy) {
            const i64 X = cx - ex, Y = cy - ey;
            if (X * X * be * be + Y * Y * ae * ae > ae * ae * be * be)
                return false;
            // When the stroke is at least as wide as a semi-axis there is no hole left, and the
            // shape is filled solid.
            if (ai <= 0 || bi <= 0)
                return true;
            return X * X * bi * bi + Y * Y * ai * ai >= ai * ai * bi * bi;
        });
}

void Retangulo(QPainter& p, const QColor& cor, QPoint canto1, QPoint canto2, int largura)
{
    const QPoint c2(canto2.x(), canto1.y()), c4(canto1.x(), canto2.y());
    Linha(p, cor, canto1, c2, largura);
    Linha(p, cor, c2, canto2, largura);
    Linha(p, cor, canto2, c4, largura);
    Linha(p, cor, c4, canto1, largura);
}

void Texto(QPainter& p, int x, int y, const QString& texto)
{
    const QFont f = FonteAudiograma();
    p.setFont(f);
    p.setPen(kPreto);
    p.setBackgroundMode(Qt::TransparentMode);
    // drawText expects the baseline, so the ascent is added to make y the top of the line. The
    // font, pen and background mode set here stay on the painter afterwards.
    p.drawText(QPoint(x, y + QFontMetrics(f).ascent()), texto);
}

} // namespace tracos

void DesenhaGradeAudiograma(QImage& imagem, const QString& titulo, const OpcoesAudiograma& opcoes)
{
    // The size is read before the image is replaced. The layout below uses fixed coordinates and
    // does not scale with it.
    const QSize tamanho = imagem.isNull() ? QSize(kLarguraAudiograma, kAlturaAudiogramaRelatorio) : imagem.size();
    imagem = QImage(tamanho, QImage::Format_RGB32);
    imagem.fill(kBranco);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    using tracos::Linha;
    using tracos::Texto;
    // Border, header and bottom lines, the dB axis.
    Linha(p, kPreto, {0, 0}, {324, 0}, 1);
    // In a picture 324 wide the last column is 323, so this line is clipped and the one at x 323
    // forms the visible right edge.
    Linha(p, kPreto, {324, 0}, {324, 324}, 1);
    Linha(p, kPreto, {0, 0}, {0, 296}, 1);
    Linha(p, kPreto, {323, 0}, {323, 296}, 1);
    Linha(p, kPreto, {0, 36}, {324, 36}, 1);
    Linha(p, kPreto, {0, 296}, {324, 296}, 1);
    Linha(p, kPreto, {31, 36}, {31, 296}, 1);
    // The level lines, 0 to 120 dB, each with its label below it.
    for (int k = 1; k <= 12; ++k)
        Linha(p, kPreto, {31, 36 + 20 * k}, {324, 36 + 20 * k}, 1);
    Texto(p, 24, 40, QStringLiteral("0"));
    // Two pixels per dB, the same scale as TopoLimiar: 10 dB is written at y 60, four below the
    // line at 56. The x moves left as digits are added, so the labels end near the axis.
    for (int nivel = 10; nivel <= 90; nivel += 10)
        Texto(p, 17, 40 + 2 * nivel, QString::number(nivel));
    Texto(p, 11, 240, QStringLiteral("100"));
    Texto(p, 11, 260, QStringLiteral("110"));
    if (opcoes.relatorio)
        Texto(p, 17, 280, QStringLiteral("dB"));
    else
        Texto(p, 11, 280, QStringLiteral("120"));
    Texto(p, 149, 10, titulo);
    Texto(p, 310, 23, QStringLiteral("Hz"));
    for (std::size_t i = 0; i < kColunasAudiograma.size(); ++i) {
        Texto(p, kRotulosAudiogramaX[i], 23, QString::fromLatin1(kRotulosAudiograma[i]));
        Linha(p, kPreto, {kColunasAudiograma[i], 36}, {kColunasAudiograma[i], 296}, 1);
    }
}

namespace {

// The absent-response arrow: the shaft (xa, s)-(xa, s + 20) and the two head
// strokes to its lower end.
void seta(QPainter& p, const QColor& cor, int xa, int s)
{
    // s is the row where the shaft begins; the caller picks it to touch the symbol it belongs to.
    tracos::Linha(p, cor, {xa, s}, {xa, s + 20}, 2);
    tracos::Linha(p, cor, {xa - 5, s + 10}, {xa, s + 20}, 2);
    tracos::Linha(p, cor, {xa + 5, s + 10}, {xa, s + 20}, 2);
}

// x is the frequency column and y the top of the symbol's 20-pixel box. Air symbols are centred on
// the column; bone symbols sit to its left for the right ear and to its right for the left ear.
void simbolo(QPainter& p, const QColor& cor, bool direita, bool aerea, bool mascarado, bool ausente, int x, int y)
{
    using tracos::Linha;
    if (direita && aerea) {
        if (mascarado) {
            Linha(p, cor, {x, y}, {x - 10, y + 20}, 2);
            Linha(p, cor, {x - 10, y + 20}, {x + 10, y + 20}, 2);
            Linha(p, cor, {x + 10, y + 20}, {x, y}, 2);
        } else {
            tracos::Elipse(p, cor, {x - 10, y}, {x + 10, y + 20}, 3);
        }
        if (ausente)
            seta(p, cor, x, y + 20);
    } else if (direita) {
        if (mascarado) {
            Linha(p, cor, {x - 10, y}, {x, y}, 2);
            Linha(p, cor, {x - 10, y}, {x - 10, y + 20}, 2);
            Linha(p, cor, {x - 10, y + 20}, {x, y + 20}, 2);
        } else {
            Linha(p, cor, {x - 10, y}, {x - 20, y + 10}, 2);
            Linha(p, cor, {x - 20, y + 10}, {x - 10, y + 20}, 2);
        }
        // The arrow hangs from the middle of the bracket's lower bar when masked (x - 5), or from
        // the lower end of the angle when not (x - 10).
        if (ausente)
            seta(p, cor, mascarado ? x - 5 : x - 10, y + 20);
    } else if (aerea) {
        if (mascarado) {
            tracos::Retangulo(p, cor, {x - 10, y}, {x + 10, y + 20}, 2);
        } else {
            Linha(p, cor, {x - 10, y}, {x + 10, y + 20}, 3);
            Linha(p, cor, {x + 10, y}, {x - 10, y + 20}, 3);
        }
        // An unmasked cross has its arrow start at the crossing, y + 10; the masked square has it
        // start at the bottom edge, y + 20.
        if (ausente)
            seta(p, cor, x, y + 10 + (mascarado ? 10 : 0));
    } else {
        if (mascarado) {
            Linha(p, cor, {x, y}, {x + 10, y}, 2);
            Linha(p, cor, {x + 10, y}, {x + 10, y + 20}, 2);
            Linha(p, cor, {x, y + 20}, {x + 10, y + 20}, 2);
        } else {
            Linha(p, cor, {x + 5, y}, {x + 15, y + 10}, 2);
            Linha(p, cor, {x + 15, y + 10}, {x + 5, y + 20}, 2);
        }
        if (ausente)
            seta(p, cor, x + 5, y + 20);
    }
}

} // namespace

void DesenhaMedicaoAudiograma(QImage& imagem, const QVector<int>& valores, const QVector<int>& ausentes,
    const QVector<int>& mascaramentos, const QString& ouvido, const QString& via, const OpcoesAudiograma& opcoes)
{
    const bool direita = ouvido == QLatin1String("OD");
    if (!direita && ouvido != QLatin1String("OE"))
        return;
    const bool aerea = via == QLatin1String("A");
    if (!aerea && via != QLatin1String("O"))
        return;
    if (imagem.isNull())
        return;
    // Air: the eight columns; bone: 500 Hz to 4 kHz.
    const int primeira = aerea ? 0 : 1;
    const int entradas = aerea ? 8 : 5;
    const QColor cor = CorOuvido(ouvido);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < entradas; ++i) {
        // value() with a default tolerates vectors shorter than entradas; entries beyond it are
        // ignored.
        const int v = valores.value(i, kLimiarVazio);
        if (!LimiarPlotado(v))
            continue;
        const bool mascarado = !opcoes.relatorio && mascaramentos.value(i, 0) == 1;
        // For bone the column index is shifted by one: entry 0 lands on x 116 (500 Hz) and entry 4
        // on x 235 (4 kHz).
        simbolo(p, cor, direita, aerea, mascarado, ausentes.value(i, -1) == 1, kColunasAudiograma[primeira + i],
            TopoLimiar(v));
    }
    if (!aerea)
        return;
    // The curve: a segment between two neighbours both drawn and both present.
    for (int i = 0; i + 1 < entradas; ++i) {
        const int v1 = valores.value(i, kLimiarVazio), v2 = valores.value(i + 1, kLimiarVazio);
        // The flag must be exactly 0 here, whereas the arrow needs exactly 1. A missing flag (-1)
        // therefore gives a symbol without an arrow and still breaks the curve on both sides.
        if (!LimiarPlotado(v1) || !LimiarPlotado(v2) || ausentes.value(i, -1) != 0 || ausentes.value(i + 1, -1) != 0)
            continue;
        // Adding 10 reaches the middle of the symbol's box: 30 dB has its top at 106 and its curve
        // point at 116. The left ear's curve is dotted, and the pattern restarts with each
        // segment.
        tracos::Linha(p, cor, {kColunasAudiograma[i], TopoLimiar(v1) + 10},
            {kColunasAudiograma[i + 1], TopoLimiar(v2) + 10}, 1, !direita);
    }
}

void GeraGrafico(QImage& imagem, const QString& titulo)
{
    // The default options select the screen variant. The caller sets the height by passing an
    // image already sized.
    DesenhaGradeAudiograma(imagem, titulo);
}

void GeraGraficoRelatorio(QImage& imagem, const QString& titulo)
{
    OpcoesAudiograma relatorio;
    relatorio.relatorio = true;
    DesenhaGradeAudiograma(imagem, titulo, relatorio);
}

void ImpMedicao(QImage& Imagem, const QVector<int>& Valor, const QVector<int>& Ausente,
    const QVector<int>& Mascaramento, const QString& Ouvido, const QString& Via)
{
    DesenhaMedicaoAudiograma(Imagem, Valor, Ausente, Mascaramento, Ouvido, Via);
}

void ImpMedicaoRelatorio(QImage& imagem, const QVector<int>& valores, const QVector<int>& ausentes,
    const QString& ouvido, const QString& via)
{
    OpcoesAudiograma relatorio;
    // The image does not record which variant its grid used, so the report flag has to be set
    // again for the symbols. It also makes the empty masking vector irrelevant.
    relatorio.relatorio = true;
    DesenhaMedicaoAudiograma(imagem, valores, ausentes, {}, ouvido, via, relatorio);
}

} // namespace qv::medicine
