// The charts as the program links them: each call forwards to the chart module
// (modulografico.h), loaded by the first chart, so that Qt Charts and what it
// pulls in are not loaded at start-up.
#include "platform/chart/grafico.h"

#include "platform/chart/modulografico.h"
#include "platform/sys/error.h"

#include <QBuffer>
#include <QPainter>
#include <QVariant>
#include <QWidget>

// The module's bytes are a resource of this library (quilvane_module); the
// call keeps them in every program that links it. (Outside any namespace, as
// the resource's function is.)
static void registraRecursoModuloGrafico()
{
    Q_INIT_RESOURCE(quilvane_grafico);
}

namespace qv::chart {

namespace {

// The view's property naming the chart it shows.
constexpr char kPropriedadeGrafico[] = "qv_chart_grafico";

const FuncoesModuloGrafico& funcoesGrafico()
{
    return ModuloGrafico().funcoes<FuncoesModuloGrafico>();
}

} // namespace

qv::sys::ModuloSobDemanda& ModuloGrafico()
{
    static qv::sys::ModuloSobDemanda modulo = [] {
        registraRecursoModuloGrafico();
        return qv::sys::ModuloSobDemanda(
            "quilvane_grafico", QStringLiteral(":/quilvane/modulos/quilvane_grafico"), "quilvane_modulo_grafico");
    }();
    return modulo;
}

Grafico::~Grafico()
{
    if (m_vista)
        m_vista->setProperty(kPropriedadeGrafico, QVariant());
    if (m_grafico)
        funcoesGrafico().libera(m_grafico, m_vista);
}

QObject* Grafico::objeto() const
{
    if (!m_grafico)
        throw qv::sys::Error(QStringLiteral("O gráfico não existe mais: a tela que o mostrava foi fechada."));
    return m_grafico;
}

std::unique_ptr<Grafico> GraficoBarras(const QVector<Valor>& valores, const QColor& cor, const QString& titulo)
{
    return std::make_unique<Grafico>(funcoesGrafico().barras(valores, cor, titulo));
}

std::unique_ptr<Grafico> GraficoPizza(const QVector<Valor>& valores, const QString& titulo)
{
    return std::make_unique<Grafico>(funcoesGrafico().pizza(valores, titulo));
}

QWidget* Vista(Grafico& grafico, QWidget* pai)
{
    if (grafico.m_vista)
        return grafico.m_vista;
    QWidget* v = funcoesGrafico().vista(grafico.objeto(), pai);
    v->setProperty(kPropriedadeGrafico, QVariant::fromValue(static_cast<void*>(&grafico)));
    grafico.m_vista = v;
    return v;
}

Grafico* GraficoDe(const QWidget* vista)
{
    return vista ? static_cast<Grafico*>(vista->property(kPropriedadeGrafico).value<void*>()) : nullptr;
}

void AtualizaValores(Grafico& grafico, const QVector<Valor>& valores)
{
    funcoesGrafico().atualiza(grafico.objeto(), valores);
}

void Desenha(Grafico& grafico, QPainter& pintor, const QSize& tamanho)
{
    funcoesGrafico().desenha(grafico.objeto(), pintor, tamanho);
}

QImage Desenha(Grafico& grafico, const QSize& tamanho)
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
