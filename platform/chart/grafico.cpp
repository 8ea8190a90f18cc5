#include "platform/chart/grafico.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qv::chart {

namespace {

QString texto(double v)
{
    return std::abs(v - std::round(v)) < 1e-9 ? QString::number(qint64(std::llround(v))) : QString::number(v, 'f', 2);
}

void preparaGrafico(QChart& g, const QString& titulo)
{
    g.setAnimationOptions(QChart::NoAnimation);
    g.setBackgroundBrush(Qt::white);
    g.setTheme(QChart::ChartThemeLight);
    g.setBackgroundRoundness(0);
    if (!titulo.isEmpty())
        g.setTitle(titulo);
}

void preencheBarras(QChart& g, const QVector<Valor>& valores)
{
    auto* serie = qobject_cast<QBarSeries*>(g.series().value(0));
    if (!serie)
        return;
    QBarSet* barras = serie->barSets().value(0);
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
        y->setRange(0, topo);
        if (topo <= 10) {
            // One tick per unit: the labels are the whole counts they show.
            y->setTickCount(int(topo) + 1);
            y->setLabelFormat(QStringLiteral("%d"));
        } else {
            y->applyNiceNumbers();
            y->setLabelFormat(QStringLiteral("%.0f"));
        }
    }
}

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

} // namespace

std::unique_ptr<QChart> GraficoBarras(const QVector<Valor>& valores, const QColor& cor, const QString& titulo)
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
    serie->attachAxis(x);
    serie->attachAxis(y);
    g->legend()->hide();
    preencheBarras(*g, valores);
    return g;
}

std::unique_ptr<QChart> GraficoPizza(const QVector<Valor>& valores, const QString& titulo)
{
    auto g = std::make_unique<QChart>();
    preparaGrafico(*g, titulo);
    auto* serie = new QPieSeries;
    serie->setPieSize(0.6);
    g->addSeries(serie);
    g->legend()->setAlignment(Qt::AlignRight);
    preenchePizza(*g, valores);
    return g;
}

void AtualizaValores(QChart& grafico, const QVector<Valor>& valores)
{
    if (qobject_cast<QPieSeries*>(grafico.series().value(0)))
        preenchePizza(grafico, valores);
    else
        preencheBarras(grafico, valores);
}

void Desenha(QChart& grafico, QPainter& pintor, const QSize& tamanho)
{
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
    if (QGraphicsLayout* l = grafico.layout())
        l->activate();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    cena->render(&pintor, QRectF(QPointF(0, 0), QSizeF(s)), grafico.sceneBoundingRect());
    grafico.setGeometry(antes);
    if (QGraphicsLayout* l = grafico.layout())
        l->activate();
    if (propria)
        propria->removeItem(&grafico);
}

QImage Desenha(QChart& grafico, const QSize& tamanho)
{
    const QSize s = tamanho.isValid() && !tamanho.isEmpty() ? tamanho : QSize(400, 300);
    QImage imagem(s, QImage::Format_RGB888);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    Desenha(grafico, p, s);
    return imagem;
}

QByteArray Png(const QImage& imagem)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    imagem.save(&b, "PNG");
    return out;
}

} // namespace qv::chart
