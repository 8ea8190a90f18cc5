#pragma once
// The audiogram drawing: one picture per ear, 324 pixels wide, drawn straight
// on a QImage with lines, ellipses and rectangles (no chart component): the
// empty grid with its title (GeraGrafico), then the symbols of one ear and one
// route with their absent-response arrows and, by air, the curve joining the
// thresholds (ImpMedicao). The tonal audiometry screen draws its two pictures
// live; the printing routines draw report images (324 x 308) with the report
// variant (ImpMedicaoRelatorio, and the grid whose 120 dB label reads "dB").
//
// How coordinates become pixels, the same for every shape:
// - A pen 1 pixel wide draws a thin line: both end points and one pixel per
//   step along the longer axis, the other coordinate rounded to the nearest
//   pixel (a half rounds down the picture or to the right). A dotted pen draws
//   3 of those pixels and skips 3, counted from the segment's start.
// - A wider pen of width w covers every pixel whose centre lies within w/2 of
//   the segment (round ends and joins). The coordinates name the centre of a
//   pixel for an odd width and the top-left corner of a pixel for an even one,
//   so a 2-pixel line at y covers the rows y-1 and y.
// - An ellipse in the box (x1, y1)-(x2, y2) is the ring between the ellipses of
//   semi-axes (x2-x1)/2 +- w/2 and (y2-y1)/2 +- w/2 around the box's centre,
//   the corners placed as a line's end points; a rectangle is its four sides.
// - Labels are DejaVu Sans (fonts-dejavu-core), 11 pixels, not antialiased,
//   with the top of their line at the given y, over a transparent background.
// Nothing is antialiased; what falls outside the picture is clipped.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QVector>

#include <array>

class QPainter;

namespace qv::medicine {

// The picture's width, and the height of a report image.
constexpr int kLarguraAudiograma = 324;
constexpr int kAlturaAudiogramaRelatorio = 308;

// The frequency columns, 250 Hz to 8 kHz, and their labels' left x (at y 23).
constexpr std::array<int, 8> kColunasAudiograma{74, 116, 154, 192, 213, 235, 256, 278};
constexpr std::array<int, 8> kRotulosAudiogramaX{67, 109, 149, 187, 208, 230, 251, 273};
inline const std::array<const char*, 8> kRotulosAudiograma{"250", "500", "1K", "2K", "3K", "4K", "6K", "8K"};

// The empty threshold the callers pass.
constexpr int kLimiarVazio = -1;

// The top of a threshold's 20-pixel box: 2 x v + 46 (-10 dB: 26, above the
// 0 dB line; 120 dB: 286).
constexpr int TopoLimiar(int limiar)
{
    return 2 * limiar + 46;
}
// Whether a threshold is drawn: -10 dB and up, but for -1, the empty mark.
constexpr bool LimiarPlotado(int limiar)
{
    return limiar >= -10 && limiar != kLimiarVazio;
}

// The ears' colours: OD red, OE blue.
QColor CorOuvido(const QString& ouvido);

// The labels' font.
QFont FonteAudiograma();

struct OpcoesAudiograma {
    // Report images: the 120 dB label reads "dB" at x 17; symbols take no
    // masking (every one drawn as unmasked).
    bool relatorio = false;
};

// Drops what the picture held and draws the empty grid with its title on a new
// white picture of the same size (a null image becomes 324 x 308).
void DesenhaGradeAudiograma(QImage& imagem, const QString& titulo, const OpcoesAudiograma& opcoes = {});

// The symbols of one ear ("OD", "OE") and route ("A" air, eight entries from
// 250 Hz to 8 kHz; "O" bone, five entries from 500 Hz to 4 kHz); any other
// pair draws nothing. Missing entries count as empty (threshold and absent flag
// -1, masking 0); masking 1 draws the masked symbol, absent 1 the arrow.
void DesenhaMedicaoAudiograma(QImage& imagem, const QVector<int>& valores, const QVector<int>& ausentes,
    const QVector<int>& mascaramentos, const QString& ouvido, const QString& via, const OpcoesAudiograma& opcoes = {});

// The screen's pair: GeraGrafico (image, title) and ImpMedicao.
void GeraGrafico(QImage& imagem, const QString& titulo);
void ImpMedicao(QImage& Imagem, const QVector<int>& Valor, const QVector<int>& Ausente,
    const QVector<int>& Mascaramento, const QString& Ouvido, const QString& Via);
// The report images' pair: their grid (the 120 dB label reads "dB") and symbols.
void GeraGraficoRelatorio(QImage& imagem, const QString& titulo);
void ImpMedicaoRelatorio(QImage& imagem, const QVector<int>& valores, const QVector<int>& ausentes,
    const QString& ouvido, const QString& via);

// The pixel rules above, one shape at a time.
namespace tracos {
void Linha(QPainter& p, const QColor& cor, QPoint a, QPoint b, int largura, bool pontilhada = false);
void Elipse(QPainter& p, const QColor& cor, QPoint canto1, QPoint canto2, int largura);
void Retangulo(QPainter& p, const QColor& cor, QPoint canto1, QPoint canto2, int largura);
void Texto(QPainter& p, int x, int y, const QString& texto);
} // namespace tracos

} // namespace qv::medicine
