#pragma once
// What the eSocial fuzz targets share: a component with the shipped schemas
// written to the scratch folder and an A1 certificate made in memory, so that
// documents can be signed and checked.
#include "esocial/componente/acbresocial.h"
#include "fuzz/support.h"
#include "platform/xml/testing/a1emmemoria.h"
#include "resources/esocial/esquemas.h"

#include <QDir>

namespace qv::fuzz {

// Layout 02_05_00 with the supported libraries, the schemas in the scratch
// folder and the certificate loaded.
inline void preparaComponenteESocial(qv::esocial::TACBreSocial& componente)
{
    auto& geral = componente.Configuracoes.Geral;
    geral.VersaoDF = qv::esocial::ve02_05_00;
    geral.SSLCryptLib = qv::esocial::cryOpenSSL;
    geral.SSLXmlSignLib = qv::esocial::xsLibXml2;
    const QString pasta = QDir(scratchFolder()).filePath(QStringLiteral("Schemas")) + QLatin1Char('/');
    qv::resources::gravaEsquemasESocial(pasta);
    componente.Configuracoes.Arquivos.PathSchemas = pasta;
    componente.SSL.CarregarCertificado(qv::xml::teste::a1EmMemoria("FUZZ", "fuzz"), "fuzz");
}

} // namespace qv::fuzz
