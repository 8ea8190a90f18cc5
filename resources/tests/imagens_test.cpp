// The demo pictures as the documents print them.
#include "resources/imagens/imagens.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Where something is drawn on a picture below its top `from` rows: the bounds
// of every pixel darker than the light backgrounds (JPEG noise included).
QRect inked(const QImage& img, int from)
{
    QRect out;
    for (int y = from; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::min({c.red(), c.green(), c.blue()}) < 160)
                out |= QRect(x, y, 1, 1);
        }
    return out;
}

} // namespace

// The risk map the demo models carry as their annex: below its title bar, its
// plan, marks and legend keep the margin the plan keeps on the left on every
// side (a legend run past the plan's right edge is cut by the picture's own
// frame when printed).
TEST(ImagensDemonstracao, TheRiskMapIsWholeInsideItsMargins)
{
    QImage mapa;
    ASSERT_TRUE(mapa.loadFromData(qv::resources::anexoDemonstracao()));
    ASSERT_GE(mapa.width(), 400);
    const QRect desenho = inked(mapa, 70);
    ASSERT_FALSE(desenho.isNull());
    const int margem = desenho.left();
    EXPECT_GE(margem, 20);
    EXPECT_LE(desenho.right(), mapa.width() - 1 - margem + 2) << "drawn to x = " << desenho.right();
    EXPECT_LE(desenho.bottom(), mapa.height() - 1 - 8) << "drawn to y = " << desenho.bottom();
}
