#pragma once
// What the component's tests share: a component set up as the program sets it
// (layout 02_05_00, OpenSSL and libxml2, schema messages on) with the shipped
// schemas unpacked into a folder of the test's own, and the throw-away
// authority whose A1 certificate signs.
#include "esocial/componente/acbresocial.h"
#include "platform/xml/testing/autoridadeteste.h"
#include "resources/esocial/esquemas.h"

#include <QDir>
#include <QTemporaryDir>

namespace qv::esocial::teste {

inline qv::xml::teste::AutoridadeTeste& autoridadeESocial()
{
    static qv::xml::teste::AutoridadeTeste a;
    return a;
}

struct ComponenteTeste {
    QTemporaryDir dir;
    TACBreSocial componente;
    ComponenteTeste()
    {
        componente.Configuracoes.Geral.VersaoDF = ve02_05_00;
        componente.Configuracoes.Geral.SSLCryptLib = cryOpenSSL;
        componente.Configuracoes.Geral.SSLXmlSignLib = xsLibXml2;
        componente.Configuracoes.Arquivos.PathSchemas = dir.filePath(QStringLiteral("Schemas")) + QLatin1Char('/');
        qv::resources::gravaEsquemasESocial(componente.Configuracoes.Arquivos.PathSchemas);
    }
    // Loads the valid A1 certificate; false when openssl is missing.
    bool carregaCertificado(const QString& qual = QStringLiteral("valido"))
    {
        auto& ac = autoridadeESocial();
        if (!ac.pronta())
            return false;
        componente.SSL.CarregarCertificado(ac.pfx(qual), qv::xml::teste::AutoridadeTeste::senha());
        return true;
    }
    QString arquivo(const QString& nome) const { return dir.filePath(nome); }
};

} // namespace qv::esocial::teste
