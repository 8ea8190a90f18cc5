#include "esocial/subsistema.h"

#include "core/datamodules/modulodados.h"
#include "esocial/datamodules/ArqeSocial.h"

namespace qv::esocial {

void RegistraSubsistema()
{
    // The eSocial module: its code tables do not depend on the user, so a
    // logoff keeps it.
    RegistraModuloDados<TdmArqeSocial>(QStringLiteral("Criando Modulo do eSocial"), QStringLiteral("TdmArqeSocial"),
        QStringLiteral("dmArqeSocial"), &dmArqeSocial, false);
}

} // namespace qv::esocial
