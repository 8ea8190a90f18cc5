#pragma once
// The chart module's table of functions (platform/sys/modulo.h): the code over
// Qt Charts is built into the module quilvane_grafico; grafico.cpp forwards to it.
#include "platform/chart/grafico.h"
#include "platform/sys/modulo.h"

namespace qv::chart {

struct FuncoesModuloGrafico {
    static constexpr int kVersao = 1;
    qv::sys::CabecalhoModulo cabecalho{kVersao, sizeof(FuncoesModuloGrafico)};
    QObject* (*barras)(const QVector<Valor>&, const QColor&, const QString&) = nullptr;
    QObject* (*pizza)(const QVector<Valor>&, const QString&) = nullptr;
    void (*atualiza)(QObject* grafico, const QVector<Valor>&) = nullptr;
    void (*desenha)(QObject* grafico, QPainter&, const QSize&) = nullptr;
    // A chart view of the chart, a child of pai.
    QWidget* (*vista)(QObject* grafico, QWidget* pai) = nullptr;
    // Deletes the chart; a view (or null) still showing it gets an empty one.
    void (*libera)(QObject* grafico, QWidget* vista) = nullptr;
};

} // namespace qv::chart
