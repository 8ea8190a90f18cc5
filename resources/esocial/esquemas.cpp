/*
 * Lists the schemas compiled into the program and copies them to a folder on disk. The copy walks
 * the same list, which also registers the resource before the first file is opened.
 */
#include "resources/esocial/esquemas.h"

#include <QDir>
#include <QFile>

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this global helper.
static void iniciaEsquemasESocial()
{
    Q_INIT_RESOURCE(esquemas);
}

namespace qv::resources {

QStringList esquemasESocial()
{
    iniciaEsquemasESocial();
    return QDir(QStringLiteral(":/quilvane/esocial/Schemas")).entryList(QDir::Files, QDir::Name);
}

bool gravaEsquemasESocial(const QString& pasta)
{
    if (!QDir().mkpath(pasta))
        return false;
    for (const QString& nome : esquemasESocial()) {
        QFile origem(QStringLiteral(":/quilvane/esocial/Schemas/") + nome);
        QFile destino(QDir(pasta).filePath(nome));
        if (!origem.open(QIODevice::ReadOnly) || !destino.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const QByteArray dados = origem.readAll();
        // A short write counts as failure; schemas copied before it stay in the folder.
        if (destino.write(dados) != dados.size())
            return false;
    }
    return true;
}

} // namespace qv::resources
