#pragma once
// Charts drawn to pictures: a bar chart or a pie chart of labelled values, with
// each value marked on its bar or slice, shown in a chart view on a screen and
// drawn on a white picture of a given size for a report's picture field.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

QT_BEGIN_NAMESPACE
class QChart;
class QPainter;
QT_END_NAMESPACE

namespace qv::chart {

struct Valor {
    QString rotulo;
    double valor = 0;
};

// Bars of one colour, one per value, labelled under the axis.
std::unique_ptr<QChart> GraficoBarras(const QVector<Valor>& valores, const QColor& cor, const QString& titulo = {});
// One slice per value (values of 0 have none), each labelled with its value.
std::unique_ptr<QChart> GraficoPizza(const QVector<Valor>& valores, const QString& titulo = {});

// Puts the values into a chart made by GraficoBarras or GraficoPizza (the same kind).
void AtualizaValores(QChart& grafico, const QVector<Valor>& valores);

// The chart drawn on a white 24-bit picture of that size (no animation, no alpha).
QImage Desenha(QChart& grafico, const QSize& tamanho);
// The chart drawn by a painter on a device of that size (a picture, a printer).
void Desenha(QChart& grafico, QPainter& pintor, const QSize& tamanho);
// The picture as PNG, for a picture field.
QByteArray Png(const QImage& imagem);

} // namespace qv::chart
