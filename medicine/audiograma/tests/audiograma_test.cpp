// The audiogram pictures against references drawn here, from the grid's and the
// symbols' coordinates, by a plain floating-point rasteriser of the pixel rules
// (thin lines rounded per step, wide pens as the pixels within half the width,
// ellipses as rings); labels are laid over the reference with the same font.
// Every picture is compared pixel for pixel and saved under
// build/test-output/audiograma/ with the reference and the differences.
#include "medicine/audiograma/audiograma.h"
#include "platform/testing/testing.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using qv::medicine::OpcoesAudiograma;

namespace {

// The pictures are compared by exact colour, so these must be the very values the audiogram code
// draws with: black for grid and labels, red for the right ear, blue for the left.
const QColor kPreto(0, 0, 0);
const QColor kVermelho(255, 0, 0);
const QColor kAzul(0, 0, 255);

// One shape of the reference, in the Part's own terms.
struct Forma {
    // Linha runs from a to b; Elipse takes a and b as opposite corners of its box; Texto takes a
    // as the top left of the text and leaves b unused.
    enum Tipo { Linha, Elipse, Texto } tipo;
    QColor cor;
    QPoint a, b;
    int largura = 1;
    // Honoured by rasteriza for lines of width 1; a wider line comes out solid whatever this says.
    bool pontilhada = false;
    QString texto;
};

// The shapes are painted in the order they were added, so a later one covers an earlier one: the
// grid has to be added before the symbols, or its black lines would cut through them.
struct Referencia {
    std::vector<Forma> formas;
    void linha(QColor c, QPoint a, QPoint b, int w, bool pont = false)
    {
        formas.push_back({Forma::Linha, c, a, b, w, pont, {}});
    }
    void elipse(QColor c, QPoint a, QPoint b, int w) { formas.push_back({Forma::Elipse, c, a, b, w, false, {}}); }
    // Four separate strokes from corner to corner; the inside is not filled, so grid lines go on
    // showing through it.
    void retangulo(QColor c, QPoint a, QPoint b, int w)
    {
        linha(c, a, {b.x(), a.y()}, w);
        linha(c, {b.x(), a.y()}, b, w);
        linha(c, b, {a.x(), b.y()}, w);
        linha(c, {a.x(), b.y()}, a, w);
    }
    void texto(int x, int y, const QString& t) { formas.push_back({Forma::Texto, kPreto, {x, y}, {}, 1, false, t}); }
};

// Where a point of a pen of width w sits, in pixel coordinates.
QPointF lugar(QPoint p, int w)
{
    // An odd pen is centred on the middle of a pixel, an even one on the edge between two. At x 10
    // a pen of 3 is centred on 10.5 and covers columns 9 to 11; a pen of 2 is centred on 10.0 and
    // covers columns 9 and 10.
    const double o = w % 2 ? 0.5 : 0.0;
    return {p.x() + o, p.y() + o};
}

// Projects c onto the line through a and b and measures to the nearest point of the segment.
// Clamping t to 0..1 makes points beyond an end measure to that end, which gives wide strokes
// their round caps.
double distanciaSegmento(QPointF c, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double l = dx * dx + dy * dy;
    // A segment of no length would divide by zero; t = 0 turns it into the distance to the point
    // a.
    double t = l == 0 ? 0 : ((c.x() - a.x()) * dx + (c.y() - a.y()) * dy) / l;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(c.x() - (a.x() + t * dx), c.y() - (a.y() + t * dy));
}

// Drops what falls outside the picture. The reference needs this: the grid's lines run to x 324,
// one past the last column of a picture 324 wide.
void pinta(QImage& img, int x, int y, QColor c)
{
    if (img.rect().contains(x, y))
        img.setPixelColor(x, y, c);
}

void rasteriza(QImage& img, const Forma& f)
{
    switch (f.tipo) {
    case Forma::Linha:
        if (f.largura == 1) {
            const int dx = f.b.x() - f.a.x(), dy = f.b.y() - f.a.y();
            const bool horizontal = std::abs(dx) >= std::abs(dy);
            // One pixel per step along the longer axis, both ends included, so a line of n steps
            // paints n + 1 pixels and has no gaps.
            const int n = std::max(std::abs(dx), std::abs(dy));
            for (int k = 0; k <= n; ++k) {
                // Three pixels on, three off, counted from a: steps 0 to 2 are painted, 3 to 5
                // skipped. Swapping the ends of a line would therefore shift its dots.
                if (f.pontilhada && k % 6 >= 3)
                    continue;
                if (horizontal) {
                    const int x = f.a.x() + (dx >= 0 ? k : -k);
                    // When both ends coincide dx is 0 and this branch is the one taken, hence the
                    // test on n before dividing. Below, floor(y + 0.5) sends halves downwards on
                    // the screen.
                    const double y = n == 0 ? f.a.y() : f.a.y() + double(x - f.a.x()) * dy / dx;
                    pinta(img, x, int(std::floor(y + 0.5)), f.cor);
                } else {
                    const int y = f.a.y() + (dy >= 0 ? k : -k);
                    // No zero test is needed here: this branch runs when dy is larger than dx in
                    // absolute value, so dy cannot be 0.
                    const double x = f.a.x() + double(y - f.a.y()) * dx / dy;
                    pinta(img, int(std::floor(x + 0.5)), y, f.cor);
                }
            }
        } else {
            // Each pixel of the picture is tested by its centre, at +0.5, against half the pen's
            // width. It is slow but leaves no rounding of outlines to argue about.
            const QPointF a = lugar(f.a, f.largura), b = lugar(f.b, f.largura);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (distanciaSegmento({x + 0.5, y + 0.5}, a, b) <= f.largura / 2.0)
                        pinta(img, x, y, f.cor);
        }
        break;
    case Forma::Elipse: {
        const QPointF a = lugar(f.a, f.largura), b = lugar(f.b, f.largura);
        const QPointF c = (a + b) / 2;
        // The ring lies between the radii grown and shrunk by half the pen. For the symbol's box
        // of 20 by 20 and a pen of 3, that is between 8.5 and 11.5 from the centre. The radii must
        // be larger than h, or the inner ellipse makes no sense.
        const double rx = std::abs(b.x() - a.x()) / 2, ry = std::abs(b.y() - a.y()) / 2, h = f.largura / 2.0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const double X = x + 0.5 - c.x(), Y = y + 0.5 - c.y();
                const double fora = std::pow(X / (rx + h), 2) + std::pow(Y / (ry + h), 2);
                const double dentro = std::pow(X / (rx - h), 2) + std::pow(Y / (ry - h), 2);
                if (fora <= 1 && dentro >= 1)
                    pinta(img, x, y, f.cor);
            }
        break;
    }
    case Forma::Texto: {
        // The painter lives for this case alone, so it has let go of the image before the next
        // shape sets pixels directly. drawText places the baseline, while the shapes give the top
        // of the text, hence the ascent added below.
        QPainter p(&img);
        const QFont fonte = qv::medicine::FonteAudiograma();
        p.setFont(fonte);
        p.setPen(f.cor);
        p.drawText(QPoint(f.a.x(), f.a.y() + QFontMetrics(fonte).ascent()), f.texto);
        break;
    }
    }
}

QImage desenha(QSize tamanho, const Referencia& r)
{
    QImage img(tamanho, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (const Forma& f : r.formas)
        rasteriza(img, f);
    return img;
}

// The grid as the Part lays it out.
void grade(Referencia& r, const QString& titulo, bool relatorio)
{
    r.linha(kPreto, {0, 0}, {324, 0}, 1);
    // Column 324 lies outside a picture 324 wide, so pinta drops this line; the right border that
    // shows is the one at x 323.
    r.linha(kPreto, {324, 0}, {324, 324}, 1);
    r.linha(kPreto, {0, 0}, {0, 296}, 1);
    r.linha(kPreto, {323, 0}, {323, 296}, 1);
    r.linha(kPreto, {0, 36}, {324, 36}, 1);
    r.linha(kPreto, {0, 296}, {324, 296}, 1);
    r.linha(kPreto, {31, 36}, {31, 296}, 1);
    // Ten decibels are 20 pixels, with y = 2 * dB + 56: 0 dB falls on 56 and 110 dB on 276. The
    // lines at 36 and 296 drawn above are -10 and 120 dB.
    for (int y = 56; y <= 276; y += 20)
        r.linha(kPreto, {31, y}, {324, y}, 1);
    r.texto(24, 40, "0");
    // A label's top is 16 pixels above its line: "10" is drawn at y 60 for the line at 76, and
    // "100" at 240 for the line at 256.
    for (int n = 10, y = 60; n <= 90; n += 10, y += 20)
        r.texto(17, y, QString::number(n));
    r.texto(11, 240, "100");
    r.texto(11, 260, "110");
    if (relatorio)
        r.texto(17, 280, "dB");
    else
        r.texto(11, 280, "120");
    r.texto(149, 10, titulo);
    r.texto(310, 23, "Hz");
    // The same columns as in medicao, which must agree for the symbols to sit on the lines. The
    // labels in lx start 7 pixels left of the column for three characters and 5 for two.
    const int xs[] = {74, 116, 154, 192, 213, 235, 256, 278};
    const int lx[] = {67, 109, 149, 187, 208, 230, 251, 273};
    const char* rotulos[] = {"250", "500", "1K", "2K", "3K", "4K", "6K", "8K"};
    for (int i = 0; i < 8; ++i) {
        r.texto(lx[i], 23, rotulos[i]);
        r.linha(kPreto, {xs[i], 36}, {xs[i], 296}, 1);
    }
}

// A shaft 20 pixels long from (xa, s) down to its tip at s + 20, with two barbs that start halfway
// down, 5 pixels to either side.
void seta(Referencia& r, QColor c, int xa, int s)
{
    r.linha(c, {xa, s}, {xa, s + 20}, 2);
    r.linha(c, {xa - 5, s + 10}, {xa, s + 20}, 2);
    r.linha(c, {xa + 5, s + 10}, {xa, s + 20}, 2);
}

// The symbols of one ear and route from the Part's table.
void medicao(Referencia& r, const QVector<int>& v, const QVector<int>& aus, const QVector<int>& masc,
    const QString& ouvido, const QString& via, bool relatorio)
{
    const int ar[] = {74, 116, 154, 192, 213, 235, 256, 278};
    // Bone starts at 500 Hz, so osso[i] is the column of ar[i + 1].
    const int osso[] = {116, 154, 192, 213, 235};
    const bool aerea = via == "A";
    const bool od = ouvido == "OD";
    const QColor c = od ? kVermelho : kAzul;
    const int n = aerea ? 8 : 5;
    // -1 marks an empty entry although it lies inside the plotted range, which starts at -10. 0 is
    // a measured value and is drawn.
    auto plotado = [](int t) { return t >= -10 && t != -1; };
    for (int i = 0; i < n; ++i) {
        if (!plotado(v[i]))
            continue;
        const int x = aerea ? ar[i] : osso[i];
        // The top of a symbol 20 pixels high whose middle, y + 10, falls on the threshold's own
        // level: 40 dB gives y 126 and a middle of 136, which is 2 * 40 + 56.
        const int y = 2 * v[i] + 46;
        // value(i) yields 0 past the end, so the report case can pass an empty list. v and aus are
        // indexed directly and need n entries.
        const bool m = !relatorio && masc.value(i) == 1;
        const bool a = aus[i] == 1;
        if (od && aerea) {
            if (m) {
                r.linha(c, {x, y}, {x - 10, y + 20}, 2);
                r.linha(c, {x - 10, y + 20}, {x + 10, y + 20}, 2);
                r.linha(c, {x + 10, y + 20}, {x, y}, 2);
            } else
                r.elipse(c, {x - 10, y}, {x + 10, y + 20}, 3);
            if (a)
                seta(r, c, x, y + 20);
        } else if (od) {
            if (m) {
                r.linha(c, {x - 10, y}, {x, y}, 2);
                r.linha(c, {x - 10, y}, {x - 10, y + 20}, 2);
                r.linha(c, {x - 10, y + 20}, {x, y + 20}, 2);
            } else {
                r.linha(c, {x - 10, y}, {x - 20, y + 10}, 2);
                r.linha(c, {x - 20, y + 10}, {x - 10, y + 20}, 2);
            }
            // The arrow hangs from the middle of the masked bracket, which spans x - 10 to x, but
            // from the open ends of the unmasked angle, at x - 10.
            if (a)
                seta(r, c, m ? x - 5 : x - 10, y + 20);
        } else if (aerea) {
            if (m)
                r.retangulo(c, {x - 10, y}, {x + 10, y + 20}, 2);
            else {
                r.linha(c, {x - 10, y}, {x + 10, y + 20}, 3);
                r.linha(c, {x + 10, y}, {x - 10, y + 20}, 3);
            }
            // Under the unmasked cross the arrow starts at its centre, y + 10; under the masked
            // square it starts at the lower edge, y + 20.
            if (a)
                seta(r, c, x, y + 10 + (m ? 10 : 0));
        } else {
            if (m) {
                r.linha(c, {x, y}, {x + 10, y}, 2);
                r.linha(c, {x + 10, y}, {x + 10, y + 20}, 2);
                r.linha(c, {x, y + 20}, {x + 10, y + 20}, 2);
            } else {
                r.linha(c, {x + 5, y}, {x + 15, y + 10}, 2);
                r.linha(c, {x + 15, y + 10}, {x + 5, y + 20}, 2);
            }
            if (a)
                seta(r, c, x + 5, y + 20);
        }
    }
    if (!aerea)
        return;
    // A curve joins two neighbouring frequencies when both are plotted and both are flagged 0, so
    // one empty or absent entry removes the segments on both its sides. It runs through the
    // symbols' middles, 2 * dB + 56, and is dotted for the left ear.
    for (int i = 0; i < 7; ++i)
        if (plotado(v[i]) && plotado(v[i + 1]) && aus[i] == 0 && aus[i + 1] == 0)
            r.linha(c, {ar[i], 2 * v[i] + 56}, {ar[i + 1], 2 * v[i + 1] + 56}, 1, !od);
}

QString saida(const QString& nome)
{
    return QDir(qv::testing::outputDir(QStringLiteral("audiograma"))).filePath(nome + QStringLiteral(".png"));
}

// Pixel for pixel; on a difference the reference and the differences (magenta)
// are saved beside the picture.
void confere(const QImage& obtida, const QImage& esperada, const QString& nome)
{
    // Saved before the first check, so that a picture of the wrong size can still be looked at.
    obtida.save(saida(nome));
    // The loops below read both images at the same coordinates, so a difference in size has to end
    // the comparison here.
    ASSERT_EQ(obtida.size(), esperada.size()) << nome.toStdString();
    QImage dif = esperada.convertToFormat(QImage::Format_RGB32);
    int diferentes = 0;
    QString primeiras;
    for (int y = 0; y < obtida.height(); ++y)
        for (int x = 0; x < obtida.width(); ++x)
            if (obtida.pixel(x, y) != esperada.pixel(x, y)) {
                // The count goes on to the end, but the message lists just the first eight
                // positions.
                if (++diferentes <= 8)
                    primeiras += QStringLiteral(" (%1,%2)").arg(x).arg(y);
                dif.setPixelColor(x, y, QColor(255, 0, 255));
            }
    if (diferentes) {
        esperada.save(saida(nome + QStringLiteral("-referencia")));
        dif.save(saida(nome + QStringLiteral("-diferencas")));
    }
    EXPECT_EQ(diferentes, 0) << nome.toStdString() << ":" << primeiras.toStdString();
}

QImage imagem(int altura)
{
    // Black on purpose: the reference starts white, so a pixel the grid drawing fails to clear
    // shows up as a difference.
    QImage img(qv::medicine::kLarguraAudiograma, altura, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

} // namespace

TEST(Audiograma, GridsOfTheScreenAndOfTheReport)
{
    struct Caso {
        const char* nome;
        int altura;
        bool relatorio;
    };
    // The grid is the same at each height; what changes is the white margin under the bottom line
    // at 296: 31, 30 and 11 rows.
    for (const Caso& c :
        {Caso{"grade-tela-od", 328, false}, Caso{"grade-tela-oe", 327, false}, Caso{"grade-relatorio", 308, true}}) {
        SCOPED_TRACE(c.nome);
        QImage img = imagem(c.altura); // whatever it held is dropped
        OpcoesAudiograma o;
        o.relatorio = c.relatorio;
        qv::medicine::DesenhaGradeAudiograma(img, QStringLiteral("Orelha Direita"), o);
        Referencia r;
        grade(r, QStringLiteral("Orelha Direita"), c.relatorio);
        confere(img, desenha({324, c.altura}, r), QLatin1String(c.nome));
    }
    // A bare image without a size becomes a report-sized picture.
    QImage nula;
    qv::medicine::GeraGrafico(nula, QStringLiteral("OE"));
    EXPECT_EQ(nula.size(), QSize(324, 308));
}

TEST(Audiograma, EachEarAndRouteUnmaskedAndMaskedWithArrowsAndCurveBreaks)
{
    // Air: an empty 1 kHz, an absent 3 kHz, -10 dB at 250 Hz above the 0 line,
    // 120 and 130 dB under the grid's bottom; 0 dB at 6 kHz.
    const QVector<int> ar{-10, 25, -1, 40, 55, 120, 0, 130};
    // Goes index by index with ar. The empty 1 kHz and the absent 3 kHz leave three curve
    // segments: 250 to 500 Hz, 4 to 6 kHz and 6 to 8 kHz.
    const QVector<int> arAus{0, 0, -1, 0, 1, 0, 0, 0};
    // Bone: an absent 1 kHz and 4 kHz, an empty 2 kHz.
    const QVector<int> osso{10, 30, -1, 45, 60};
    const QVector<int> ossoAus{0, 1, -1, 0, 1};
    for (const char* ouvido : {"OD", "OE"})
        for (const char* via : {"A", "O"})
            for (int mascara : {0, 1}) {
                const QString nome = QStringLiteral("simbolos-%1-%2-%3")
                                         .arg(QLatin1String(ouvido), QLatin1String(via))
                                         .arg(mascara ? "mascarado" : "sem-mascara");
                SCOPED_TRACE(nome.toStdString());
                const bool aerea = QLatin1String(via) == QLatin1String("A");
                const QVector<int>& v = aerea ? ar : osso;
                const QVector<int>& a = aerea ? arAus : ossoAus;
                // The empty entry gets the masking flag too, and must still draw nothing.
                const QVector<int> m(v.size(), mascara);
                QImage img = imagem(328);
                qv::medicine::GeraGrafico(img, QLatin1String(ouvido));
                qv::medicine::ImpMedicao(img, v, a, m, QLatin1String(ouvido), QLatin1String(via));
                Referencia r;
                grade(r, QLatin1String(ouvido), false);
                medicao(r, v, a, m, QLatin1String(ouvido), QLatin1String(via), false);
                confere(img, desenha({324, 328}, r), nome);
            }
}

TEST(Audiograma, PositionsTheEdgeCasesName)
{
    // Plots a single threshold, at index 1: 500 Hz (x 116) by air or 1 kHz (x 154) by bone. The
    // other entries are empty, so no curve can colour the pixels read.
    auto um = [](const char* ouvido, const char* via, int limiar, int ausente, int mascara) {
        QImage img = imagem(328);
        qv::medicine::GeraGrafico(img, QString());
        const int n = QLatin1String(via) == QLatin1String("A") ? 8 : 5;
        QVector<int> v(n, -1), a(n, -1), m(n, 0);
        v[1] = limiar;
        a[1] = ausente;
        m[1] = mascara;
        qv::medicine::ImpMedicao(img, v, a, m, QLatin1String(ouvido), QLatin1String(via));
        return img;
    };
    // -10 dB: the circle's box starts at y 26, its pen reaching one row above.
    const QImage menos10 = um("OD", "A", -10, 0, 0);
    // The circle's centre is at 36.5 and its ring reaches 11.5 further up, to 25.0: row 25 is
    // painted and row 24 is not.
    EXPECT_EQ(menos10.pixelColor(116, 25), kVermelho);
    EXPECT_EQ(menos10.pixelColor(116, 24), Qt::white);
    // A masked left-ear air arrow is 10 pixels lower: its tip at y + 40, not y + 30.
    const int y = 2 * 40 + 46;
    const QImage oe = um("OE", "A", 40, 1, 0), oeMasc = um("OE", "A", 40, 1, 1);
    // The pen of 2 covers columns 115 and 116. Column 115 is read because 116 also carries the
    // grid's black line, which would defeat the test for white.
    EXPECT_EQ(oe.pixelColor(116 - 1, y + 30), kAzul);
    EXPECT_EQ(oe.pixelColor(116 - 1, y + 40), Qt::white);
    EXPECT_EQ(oeMasc.pixelColor(116 - 1, y + 40), kAzul);
    // A masked right-ear bone arrow stands 5 pixels further right (x - 5, not x - 10).
    const QImage odo = um("OD", "O", 40, 1, 0), odoMasc = um("OD", "O", 40, 1, 1);
    const int xo = 154; // the second bone entry is 1 kHz
    // Row y + 25 crosses the shaft alone, since the barbs start at y + 30, so the coloured column
    // tells exactly where the arrow stands.
    EXPECT_EQ(odo.pixelColor(xo - 10 - 1, y + 25), kVermelho);
    EXPECT_NE(odo.pixelColor(xo - 5 - 1, y + 25), kVermelho);
    EXPECT_EQ(odoMasc.pixelColor(xo - 5 - 1, y + 25), kVermelho);
    EXPECT_NE(odoMasc.pixelColor(xo - 10 - 1, y + 25), kVermelho);
    // Unknown codes draw nothing.
    QImage vazia = imagem(328);
    qv::medicine::GeraGrafico(vazia, QString());
    const QImage antes = vazia;
    qv::medicine::ImpMedicao(vazia, {10, 10, 10, 10, 10, 10, 10, 10}, QVector<int>(8, 0), QVector<int>(8, 0),
        QStringLiteral("od"), QStringLiteral("A"));
    qv::medicine::ImpMedicao(
        vazia, {10, 10, 10, 10, 10}, QVector<int>(5, 0), QVector<int>(5, 0), QStringLiteral("OE"), QStringLiteral("X"));
    EXPECT_EQ(vazia, antes);
    // Short arrays count as empty entries: no crash, nothing past them.
    qv::medicine::ImpMedicao(vazia, {20}, {}, {}, QStringLiteral("OD"), QStringLiteral("A"));
    EXPECT_EQ(vazia.pixelColor(116, 2 * 20 + 56), Qt::black); // the 500 Hz column line, untouched
}

TEST(Audiograma, ReportVariantTakesNoMaskingAndDrawsZeroDecibels)
{
    // Empty (-1) and 0 dB told apart: 0 dB is normal hearing and is drawn.
    const QVector<int> v{0, -1, 15, 20, 25, 30, 35, 40};
    // The empty 500 Hz has the flag 0 here, so it must be left out on account of its value alone.
    // The 1 at 2 kHz draws an arrow and breaks the curve.
    const QVector<int> a{0, 0, 0, 1, 0, 0, 0, 0};
    for (const char* ouvido : {"OD", "OE"}) {
        SCOPED_TRACE(ouvido);
        QImage img(324, 308, QImage::Format_RGB32);
        OpcoesAudiograma o;
        o.relatorio = true;
        qv::medicine::DesenhaGradeAudiograma(img, QStringLiteral("Audiograma"), o);
        qv::medicine::ImpMedicaoRelatorio(img, v, a, QLatin1String(ouvido), QStringLiteral("A"));
        qv::medicine::ImpMedicaoRelatorio(
            img, {5, 10, 15, 20, 25}, QVector<int>(5, 0), QLatin1String(ouvido), QStringLiteral("O"));
        Referencia r;
        grade(r, QStringLiteral("Audiograma"), true);
        medicao(r, v, a, {}, QLatin1String(ouvido), "A", true);
        medicao(r, {5, 10, 15, 20, 25}, QVector<int>(5, 0), {}, QLatin1String(ouvido), "O", true);
        confere(img, desenha({324, 308}, r), QStringLiteral("relatorio-%1").arg(QLatin1String(ouvido)));
        // 0 dB puts the symbol's box at rows 46 to 66: the ring reaches up to row 45 and the
        // cross's strokes meet at row 56. As 500 Hz is empty, no curve starts here that could
        // colour either pixel instead.
        const QColor cor = QLatin1String(ouvido) == QLatin1String("OD") ? kVermelho : kAzul;
        // 0 dB at 250 Hz: its symbol is there (circle's top, or the cross's centre).
        if (cor == kVermelho)
            EXPECT_EQ(img.pixelColor(74, 45), cor);
        else
            EXPECT_EQ(img.pixelColor(74, 56), cor);
        // Nothing drawn at the empty 500 Hz around its would-be 0 dB box.
        for (int yy = 30; yy < 70; ++yy)
            EXPECT_NE(img.pixelColor(116 - 6, yy), cor) << yy;
    }
    // Masking flags passed to the core are ignored by the report variant.
    QImage com(324, 308, QImage::Format_RGB32), sem(324, 308, QImage::Format_RGB32);
    OpcoesAudiograma o;
    o.relatorio = true;
    qv::medicine::DesenhaGradeAudiograma(com, {}, o);
    qv::medicine::DesenhaGradeAudiograma(sem, {}, o);
    // The two calls differ in the masking flags alone, so equal pictures prove that the flags had
    // no effect.
    qv::medicine::DesenhaMedicaoAudiograma(com, v, a, QVector<int>(8, 1), QStringLiteral("OD"), "A", o);
    qv::medicine::DesenhaMedicaoAudiograma(sem, v, a, QVector<int>(8, 0), QStringLiteral("OD"), "A", o);
    EXPECT_EQ(com, sem);
}

TEST(Audiograma, FullPairAsTheScreenShowsIt)
{
    // A noise-induced notch at 4 kHz, the left ear masked by bone, one absent response.
    QImage od = imagem(328), oe = imagem(327);
    qv::medicine::GeraGrafico(od, QStringLiteral("Orelha Direita"));
    qv::medicine::ImpMedicao(od, {10, 10, 15, 20, 35, 50, 30, 20}, QVector<int>(8, 0), QVector<int>(8, 0), "OD", "A");
    qv::medicine::ImpMedicao(od, {5, 10, 15, 30, 45}, QVector<int>(5, 0), QVector<int>(5, 0), "OD", "O");
    qv::medicine::GeraGrafico(oe, QStringLiteral("Orelha Esquerda"));
    qv::medicine::ImpMedicao(
        oe, {15, 15, 20, 30, 45, 60, 40, 120}, {0, 0, 0, 0, 0, 0, 0, 1}, QVector<int>(8, 0), "OE", "A");
    qv::medicine::ImpMedicao(oe, {10, 15, 25, 40, 55}, QVector<int>(5, 0), QVector<int>(5, 1), "OE", "O");
    QImage par(324 * 2 + 8, 328, QImage::Format_RGB32);
    par.fill(QColor(240, 240, 240));
    {
        // The painter must be gone before the picture is saved, hence the block.
        QPainter p(&par);
        p.drawImage(0, 0, od);
        p.drawImage(324 + 8, 0, oe);
    }
    ASSERT_TRUE(par.save(saida(QStringLiteral("par-tela"))));
    // The curves are there: red between 250 and 500 Hz, dotted blue on the left.
    EXPECT_EQ(od.pixelColor(95, 2 * 10 + 56), kVermelho);
    // Row 86 has no grid line, so blue there comes from the curve and the symbols. Of the 41
    // columns read, the dots cover 20 and the crosses add a few near the end; a solid curve would
    // cover all 41.
    int azuis = 0;
    for (int x = 75; x < 116; ++x)
        azuis += oe.pixelColor(x, 2 * 15 + 56) == kAzul;
    EXPECT_GT(azuis, 10);
    EXPECT_LT(azuis, 35); // dotted, not solid
}
