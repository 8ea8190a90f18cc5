#include "esocial/subsistema.h"

#include "core/contratos/esocial.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "esocial/datamodules/ArqeSocial.h"
#include "esocial/gerenciar/gerenciar.h"
#include "esocial/importacao/importa1060.h"

namespace qv::esocial {

void RegistraSubsistema()
{
    // The eSocial module: its code tables do not depend on the user, so a
    // logoff keeps it.
    RegistraModuloDados<TdmArqeSocial>(QStringLiteral("Criando Modulo do eSocial"), QStringLiteral("TdmArqeSocial"),
        QStringLiteral("dmArqeSocial"), &dmArqeSocial, false);
    // "Gerenciamento > Monitoramento".
    qv::core::RegistraTela<TfrmControleeSocialGerenciar>();
    // The S-1060 import of the risk-analysis list's "Opções".
    qv::contratos::Registra<qv::contratos::esocial::ImportaS1060>(
        [](qv::contratos::esocial::ImportaS1060& i) { return ImportaS1060(i.EMPCODIGO); });
}

} // namespace qv::esocial
