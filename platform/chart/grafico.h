#pragma once
// Charts drawn to pictures: a bar chart or a pie chart of labelled values, with
// each value marked on its bar or slice, shown in a chart view on a screen and
// drawn on a white picture of a given size for a report's picture field.
//
// The charts are Qt Charts' own, made and drawn by the module quilvane_grafico
// (platform/sys/modulo.h), which the first chart loads: the program does not
// link Qt Charts.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

QT_BEGIN_NAMESPACE
class QPainter;
class QWidget;
QT_END_NAMESPACE

namespace qv::sys {
class ModuloSobDemanda;
}

namespace qv::chart {

struct Valor {
    QString rotulo;
    double valor = 0;
};

// One chart of the module. Its view, when made, goes with its parent widget;
// the chart itself is this object's, and a view still shown when it goes
// shows an empty chart.
class Grafico {
public:
    explicit Grafico(QObject* grafico) : m_grafico(grafico) { }
    ~Grafico();
    Grafico(const Grafico&) = delete;
    Grafico& operator=(const Grafico&) = delete;

    // The module's chart (a QChart); raises qv::sys::Error when it is gone
    // (its view's scene took it down with the view).
    QObject* objeto() const;

private:
    friend QWidget* Vista(Grafico& grafico, QWidget* pai);
    QPointer<QObject> m_grafico;
    QPointer<QWidget> m_vista;
};

// Bars of one colour, one per value, labelled under the axis.
std::unique_ptr<Grafico> GraficoBarras(const QVector<Valor>& valores, const QColor& cor, const QString& titulo = {});
// One slice per value (values of 0 have none), each labelled with its value.
std::unique_ptr<Grafico> GraficoPizza(const QVector<Valor>& valores, const QString& titulo = {});

// A view showing the chart (antialiased), a child of `pai`; one per chart.
QWidget* Vista(Grafico& grafico, QWidget* pai);
// The chart a view made by Vista shows (null for any other widget).
Grafico* GraficoDe(const QWidget* vista);

// Puts the values into a chart made by GraficoBarras or GraficoPizza (the same kind).
void AtualizaValores(Grafico& grafico, const QVector<Valor>& valores);

// The chart drawn on a white 24-bit picture of that size (no animation, no alpha).
QImage Desenha(Grafico& grafico, const QSize& tamanho);
// The chart drawn by a painter on a device of that size (a picture, a printer).
void Desenha(Grafico& grafico, QPainter& pintor, const QSize& tamanho);
// The picture as PNG, for a picture field.
QByteArray Png(const QImage& imagem);

// The module, loaded by the first chart; ":/quilvane/modulos/quilvane_grafico".
qv::sys::ModuloSobDemanda& ModuloGrafico();

} // namespace qv::chart
