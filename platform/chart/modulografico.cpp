// The chart module: the charts over Qt Charts (modulografico.h).
#include "platform/chart/modulografico.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qv::chart {

namespace {

// Whole values lose their decimals and others keep two: 3 gives "3", 2.5 gives "2.50". The
// tolerance lets a sum that came out as 2.9999999999 still read "3".
QString texto(double v)
{
    return std::abs(v - std::round(v)) < 1e-9 ? QString::number(qint64(std::llround(v))) : QString::number(v, 'f', 2);
}

void preparaGrafico(QChart& g, const QString& titulo)
{
    // desenhaGrafico renders without waiting for the event loop, so an animated chart would be
    // caught at the start of its movement.
    g.setAnimationOptions(QChart::NoAnimation);
    g.setBackgroundBrush(Qt::white);
    g.setTheme(QChart::ChartThemeLight);
    g.setBackgroundRoundness(0);
    if (!titulo.isEmpty())
        g.setTitle(titulo);
}

// Replaces the values inside the existing series and axes, so a view already showing the chart
// follows without being rebuilt. A chart whose first series is not a bar series is left as it is.
void preencheBarras(QChart& g, const QVector<Valor>& valores)
{
    auto* serie = qobject_cast<QBarSeries*>(g.series().value(0));
    if (!serie)
        return;
    QBarSet* barras = serie->barSets().value(0);
    // The set is emptied first because the loop below appends.
    barras->remove(0, barras->count());
    QStringList rotulos;
    double maior = 0;
    for (const Valor& v : valores) {
        *barras << v.valor;
        rotulos << v.rotulo;
        maior = std::max(maior, v.valor);
    }
    const auto eixosX = g.axes(Qt::Horizontal);
    if (auto* x = qobject_cast<QBarCategoryAxis*>(eixosX.value(0))) {
        x->clear();
        x->append(rotulos);
    }
    const auto eixosY = g.axes(Qt::Vertical);
    if (auto* y = qobject_cast<QValueAxis*>(eixosY.value(0))) {
        // Room above the tallest bar for its mark; whole numbers for counts.
        const double topo = maior <= 0 ? 1 : std::ceil(maior * 1.15);
        // A tallest bar of 4 gives ceil(4.6) = 5, so the axis runs from 0 to 5 with six ticks, one
        // per unit. A tallest of 30 gives ceil(34.5) = 35 and goes to the branch that rounds. With
        // no value above 0 the axis is 0 to 1, so that the range never collapses.
        y->setRange(0, topo);
        if (topo <= 10) {
            // One tick per unit: the labels are the whole counts they show.
            y->setTickCount(int(topo) + 1);
            y->setLabelFormat(QStringLiteral("%d"));
        } else {
            // This may widen the range just set and choose another tick count, so that the ticks
            // fall on round numbers.
            y->applyNiceNumbers();
            y->setLabelFormat(QStringLiteral("%.0f"));
        }
    }
}

// Rebuilds all the slices. Values of 0 or less are skipped, so the slice count can be lower than
// the value count and slices must not be matched to values by index.
void preenchePizza(QChart& g, const QVector<Valor>& valores)
{
    auto* serie = qobject_cast<QPieSeries*>(g.series().value(0));
    if (!serie)
        return;
    serie->clear();
    for (const Valor& v : valores) {
        if (v.valor <= 0)
            continue;
        QPieSlice* fatia = serie->append(QStringLiteral("%1: %2").arg(v.rotulo, texto(v.valor)), v.valor);
        fatia->setLabelVisible(true);
    }
}

// The unique_ptr holds the chart until release, so an error on the way destroys it with the series
// and axes already added. The caller then owns the raw pointer and gives it back through
// liberaGrafico.
QObject* graficoBarras(const QVector<Valor>& valores, const QColor& cor, const QString& titulo)
{
    auto g = std::make_unique<QChart>();
    preparaGrafico(*g, titulo);
    auto* serie = new QBarSeries;
    auto* barras = new QBarSet(titulo.isEmpty() ? QStringLiteral("Quantidade") : titulo);
    barras->setColor(cor);
    barras->setBorderColor(cor.darker(130));
    barras->setLabelColor(Qt::black);
    serie->append(barras);
    serie->setLabelsVisible(true);
    serie->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    g->addSeries(serie);
    auto* x = new QBarCategoryAxis;
    auto* y = new QValueAxis;
    g->addAxis(x, Qt::AlignBottom);
    g->addAxis(y, Qt::AlignLeft);
    // attachAxis works only when the series and the axis both belong to the chart already, which
    // is why the additions come first.
    serie->attachAxis(x);
    serie->attachAxis(y);
    g->legend()->hide();
    // Filled last, since preencheBarras finds the series and the axes through the chart.
    preencheBarras(*g, valores);
    return g.release();
}

QObject* graficoPizza(const QVector<Valor>& valores, const QString& titulo)
{
    auto g = std::make_unique<QChart>();
    preparaGrafico(*g, titulo);
    auto* serie = new QPieSeries;
    serie->setPieSize(0.6);
    g->addSeries(serie);
    g->legend()->setAlignment(Qt::AlignRight);
    preenchePizza(*g, valores);
    return g.release();
}

// The kind is told by the first series, so the caller need not say which chart it holds. The
// object must be a QChart, as the cast is not checked.
void atualizaGrafico(QObject* objeto, const QVector<Valor>& valores)
{
    QChart& grafico = *static_cast<QChart*>(objeto);
    if (qobject_cast<QPieSeries*>(grafico.series().value(0)))
        preenchePizza(grafico, valores);
    else
        preencheBarras(grafico, valores);
}

void desenhaGrafico(QObject* objeto, QPainter& pintor, const QSize& tamanho)
{
    QChart& grafico = *static_cast<QChart*>(objeto);
    const QSize s = tamanho.isValid() && !tamanho.isEmpty() ? tamanho : QSize(400, 300);
    // A chart shown in a view belongs to that view's scene: it is drawn where it
    // is, at the size asked for, and put back as it was.
    QGraphicsScene* cena = grafico.scene();
    std::unique_ptr<QGraphicsScene> propria;
    if (!cena) {
        propria = std::make_unique<QGraphicsScene>();
        cena = propria.get();
        cena->addItem(&grafico);
    }
    const QRectF antes = grafico.geometry();
    grafico.setGeometry(QRectF(QPointF(0, 0), QSizeF(s)));
    // A layout is normally worked out when the event loop runs; activating it here puts the plot
    // area and labels in place for the new size before the render.
    if (QGraphicsLayout* l = grafico.layout())
        l->activate();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    cena->render(&pintor, QRectF(QPointF(0, 0), QSizeF(s)), grafico.sceneBoundingRect());
    grafico.setGeometry(antes);
    if (QGraphicsLayout* l = grafico.layout())
        l->activate();
    // A scene deletes the items it still holds, so the chart has to leave the temporary scene
    // before that scene is destroyed.
    if (propria)
        propria->removeItem(&grafico);
}

// The view takes ownership of the chart and puts it in its own scene, so deleting the view deletes
// the chart too.
QWidget* vistaGrafico(QObject* objeto, QWidget* pai)
{
    auto* v = new QChartView(static_cast<QChart*>(objeto), pai);
    v->setRenderHint(QPainter::Antialiasing);
    return v;
}

void liberaGrafico(QObject* objeto, QWidget* vista)
{
    // A view owns the chart it shows: it is given an empty one in its place.
    if (auto* v = qobject_cast<QChartView*>(vista); v && v->chart() == objeto)
        v->setChart(new QChart);
    // setChart hands the replaced chart back to the caller, so it must be deleted here; the same
    // holds for a chart that never had a view.
    delete static_cast<QChart*>(objeto);
}

} // namespace

} // namespace qv::chart

// The table is built once and lives as long as the module. Only the address of its header is
// returned, which carries the version and the size of the whole table.
extern "C" __attribute__((visibility("default"))) const qv::sys::CabecalhoModulo* QUILVANE_MODULO_ENTRADA()
{
    static const qv::chart::FuncoesModuloGrafico funcoes = [] {
        qv::chart::FuncoesModuloGrafico f;
        f.barras = &qv::chart::graficoBarras;
        f.pizza = &qv::chart::graficoPizza;
        f.atualiza = &qv::chart::atualizaGrafico;
        f.desenha = &qv::chart::desenhaGrafico;
        f.vista = &qv::chart::vistaGrafico;
        f.libera = &qv::chart::liberaGrafico;
        return f;
    }();
    return &funcoes.cabecalho;
}
