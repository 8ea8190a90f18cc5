/*
 * Copies the NFS-e schemas and INI files from the compiled-in resources to disk, and reads one INI
 * file straight from them. Both writers create the folder, then go through copia and stop at the
 * first file that fails.
 */
#include "resources/nfse/nfse.h"

#include "resources/esocial/esquemas.h"

#include <QDir>
#include <QFile>

static void iniciaNFSe()
{
    Q_INIT_RESOURCE(nfse);
}

namespace qv::resources {

namespace {

bool copia(const QString& origem, const QString& destino, bool substitui)
{
    // A file that is kept counts as success, so a second gravaIniNFSe without `substitui` returns
    // true and changes nothing.
    if (!substitui && QFile::exists(destino))
        return true;
    QFile de(origem);
    QFile para(destino);
    if (!de.open(QIODevice::ReadOnly) || !para.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray dados = de.readAll();
    // write may just fill the buffer; flush brings out an error such as a full disk while it can
    // still be returned.
    return para.write(dados) == dados.size() && para.flush();
}

} // namespace

bool gravaEsquemasNFSe(const QString& pasta)
{
    iniciaNFSe();
    // Called for its side effect of registering the eSocial resource; the list is dropped.
    esquemasESocial(); // the signature's schema is carried with eSocial's
    if (!QDir().mkpath(pasta))
        return false;
    const QDir d(pasta);
    return copia(QStringLiteral(":/quilvane/nfse/Schemas/nfse-v2_02.xsd"), d.filePath(QStringLiteral("nfse-v2_02.xsd")),
               true)
        && copia(QStringLiteral(":/quilvane/esocial/Schemas/xmldsig-core-schema.xsd"),
            d.filePath(QStringLiteral("xmldsig-core-schema.xsd")), true);
}

bool gravaIniNFSe(const QString& pasta, bool substitui)
{
    iniciaNFSe();
    if (!QDir().mkpath(pasta))
        return false;
    const QDir d(pasta);
    for (const char* nome : {"Cidades.ini", "ABRASF.ini"})
        if (!copia(QStringLiteral(":/quilvane/nfse/ArqINI/") + QLatin1String(nome), d.filePath(QLatin1String(nome)),
                substitui))
            return false;
    return true;
}

QByteArray iniNFSe(const QString& nome)
{
    iniciaNFSe();
    QFile f(QStringLiteral(":/quilvane/nfse/ArqINI/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace qv::resources
