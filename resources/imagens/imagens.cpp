#include "resources/imagens/imagens.h"

#include <QFile>

static void iniciaRecursos() { Q_INIT_RESOURCE(imagens); }

namespace qv::resources {

QByteArray logoDemonstracao()
{
    iniciaRecursos();
    QFile f(QStringLiteral(":/quilvane/imagens/LogoDemo.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace qv::resources
