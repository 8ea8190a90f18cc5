#include "esocial/geracao/gerar.h"

#include "esocial/geracao/modelo/s1060.h"
#include "esocial/geracao/modelo/s2210.h"
#include "esocial/geracao/modelo/s2220.h"
#include "esocial/geracao/modelo/s2230.h"
#include "esocial/geracao/modelo/s2240.h"

using namespace qv::esocial::modelo;

TGerareSocial::TGerareSocial(QObject* owner)
    : FOwner(owner),
      FS1060(std::make_unique<TS1060Collection>()),
      FS2210(std::make_unique<TS2210Collection>()),
      FS2220(std::make_unique<TS2220Collection>()),
      FS2230(std::make_unique<TS2230Collection>()),
      FS2240(std::make_unique<TS2240Collection>())
{
}

TGerareSocial::~TGerareSocial() = default;

bool TGerareSocial::Gerar(const QString& pCaminhoCertificado, const QString& pSenha, const QString& pCNPJTransmissor,
    const QString& pCNPJEmpresa, bool pEnviarGoverno, bool pGerarXML, QString& pRetorno)
{
    Q_UNUSED(pCaminhoCertificado);
    Q_UNUSED(pSenha);
    Q_UNUSED(pCNPJTransmissor);
    Q_UNUSED(pCNPJEmpresa);
    Q_UNUSED(pEnviarGoverno);
    Q_UNUSED(pGerarXML);
    pRetorno = QStringLiteral("Geração do eSocial ainda não disponível");
    return false;
}
