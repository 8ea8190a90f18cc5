// The charts go through the chart module, which the first chart loads: drawn on
// a picture, shown in a view and let go in either order; a program whose copy
// of the module is missing says so at the first chart and goes on.
#include "platform/chart/grafico.h"
#include "platform/sys/biblioteca.h"
#include "platform/sys/error.h"
#include "platform/sys/modulo.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

// The module's resource, taken out of this process and put back (outside any
// namespace, as its functions are).
static void retiraRecursoModuloGrafico()
{
    Q_CLEANUP_RESOURCE(quilvane_grafico);
}
static void devolveRecursoModuloGrafico()
{
    Q_INIT_RESOURCE(quilvane_grafico);
}

namespace {

// Pixels of the picture that are neither white nor near it.
int pintados(const QImage& imagem)
{
    int n = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            n += qGray(imagem.pixel(x, y)) < 200;
    return n;
}

TEST(Grafico, AMissingModuleIsNamedAtTheFirstChartThenTheChartsDrawShowAndGo)
{
    if (qv::chart::ModuloGrafico().carregado())
        GTEST_SKIP() << "an earlier case of this process loaded the module";
    retiraRecursoModuloGrafico();
    try {
        qv::chart::GraficoBarras({{QStringLiteral("Normal"), 3}}, Qt::red);
        ADD_FAILURE() << "a chart without the module";
    } catch (const qv::sys::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O módulo quilvane_grafico não está neste programa")))
            << e.what();
    }
    EXPECT_FALSE(qv::sys::BibliotecaMapeada("libQt6Charts.so"));
    devolveRecursoModuloGrafico();

    // Drawn: the bars' colour and the labels' ink on the white picture.
    auto barras = qv::chart::GraficoBarras(
        {{QStringLiteral("Normal"), 3}, {QStringLiteral("Alterado"), 4}}, Qt::red, QStringLiteral("Audiometrias"));
    EXPECT_TRUE(qv::chart::ModuloGrafico().carregado());
    EXPECT_TRUE(qv::sys::BibliotecaMapeada("memfd:quilvane_grafico"));
    EXPECT_TRUE(qv::sys::BibliotecaMapeada("libQt6Charts.so"));
    const QImage vazio = qv::chart::Desenha(*qv::chart::GraficoPizza({}), QSize(200, 150));
    const QImage imagem = qv::chart::Desenha(*barras, QSize(300, 200));
    ASSERT_EQ(imagem.size(), QSize(300, 200));
    EXPECT_GT(pintados(imagem), 1000);
    EXPECT_LT(pintados(vazio), pintados(imagem));
    const QByteArray png = qv::chart::Png(imagem);
    EXPECT_TRUE(png.startsWith("\x89PNG"));

    // Shown: one view per chart, which names its chart.
    QWidget tela;
    QWidget* vista = qv::chart::Vista(*barras, &tela);
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->parent(), &tela);
    EXPECT_EQ(qv::chart::Vista(*barras, &tela), vista);
    EXPECT_EQ(qv::chart::GraficoDe(vista), barras.get());
    EXPECT_EQ(qv::chart::GraficoDe(&tela), nullptr);
    qv::chart::AtualizaValores(*barras, {{QStringLiteral("Normal"), 9}});
    EXPECT_GT(pintados(qv::chart::Desenha(*barras, QSize(300, 200))), 1000);

    // The chart let go first: its view stays, empty, and no longer names it.
    barras.reset();
    EXPECT_EQ(qv::chart::GraficoDe(vista), nullptr);
    tela.resize(320, 240);
    tela.show();
    QApplication::processEvents();
    EXPECT_FALSE(tela.grab().isNull());

    // The view let go first (its scene takes the chart down): the chart says so.
    auto pizza = qv::chart::GraficoPizza({{QStringLiteral("Leve"), 1}});
    delete qv::chart::Vista(*pizza, &tela);
    try {
        qv::chart::Desenha(*pizza, QSize(100, 100));
        ADD_FAILURE() << "a chart drawn after its view took it down";
    } catch (const qv::sys::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O gráfico não existe mais"))) << e.what();
    }
}

} // namespace
