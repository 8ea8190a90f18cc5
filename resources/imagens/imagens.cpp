/*
 * Hands out four JPEG pictures compiled into the program as raw bytes. Each function registers the
 * resource, then reads its own file, and returns an empty array if the file cannot be opened.
 */
#include "resources/imagens/imagens.h"

#include <QFile>

// Stays outside qv::resources because Q_INIT_RESOURCE cannot be used inside a namespace.
static void iniciaImagens()
{
    Q_INIT_RESOURCE(imagens);
}

namespace qv::resources {

QByteArray logoDemonstracao()
{
    iniciaImagens();
    QFile f(QStringLiteral(":/quilvane/imagens/LogoDemo.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray anexoDemonstracao()
{
    iniciaImagens();
    QFile f(QStringLiteral(":/quilvane/imagens/AnexoDemo.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray logoParceira()
{
    iniciaImagens();
    QFile f(QStringLiteral(":/quilvane/imagens/LogoParceira.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray mapaDemonstracao()
{
    iniciaImagens();
    QFile f(QStringLiteral(":/quilvane/imagens/MapaDemo.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace qv::resources
