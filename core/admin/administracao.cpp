#include "core/admin/administracao.h"

#include "core/admin/grupoacesso.h"
#include "core/admin/nivelacesso.h"
#include "core/admin/usuariomaster.h"
#include "core/main/telas.h"

namespace qv::core {

void RegistraAdministracao()
{
    RegistraTela<TfrmGrupoAcessoCadastro>("TfrmGrupoAcessoCadastro");
    RegistraTela<TfrmNivelAcesso>("TfrmNivelAcesso");
}

} // namespace qv::core
