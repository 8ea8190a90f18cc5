#include "core/admin/administracao.h"

#include "core/admin/grupoacesso.h"
#include "core/admin/historicoacesso.h"
#include "core/admin/nivelacesso.h"
#include "core/admin/usuariocadastro.h"
#include "core/admin/usuariomanut.h"
#include "core/admin/usuariomaster.h"
#include "core/registro/telas.h"

namespace qv::core {

void RegistraAdministracao()
{
    RegistraTela<TfrmGrupoAcessoCadastro>();
    RegistraTela<TfrmNivelAcesso>();
    RegistraTela<TfrmUsuarioCadastro>();
    RegistraTela<TfrmUsuarioManut>();
    RegistraTela<TfrmHistoricoAcesso>();
}

} // namespace qv::core
