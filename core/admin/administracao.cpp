/*
 * Makes the administration area reachable from the rest of the program. Five screens are
 * registered by their form type, and two requests get a handler keyed by the type of the request.
 * A handler receives the request object by reference and can write its answer into it.
 */
#include "core/admin/administracao.h"

#include "core/admin/grupoacesso.h"
#include "core/admin/historicoacesso.h"
#include "core/admin/nivelacesso.h"
#include "core/admin/usuariocadastro.h"
#include "core/admin/usuariomanut.h"
#include "core/admin/usuariomaster.h"
#include "core/contratos/administracao.h"
#include "core/registro/telas.h"

namespace qv::core {

void RegistraAdministracao()
{
    RegistraTela<TfrmGrupoAcessoCadastro>();
    RegistraTela<TfrmNivelAcesso>();
    RegistraTela<TfrmUsuarioCadastro>();
    RegistraTela<TfrmUsuarioManut>();
    RegistraTela<TfrmHistoricoAcesso>();
    // The consent and the reason the subsystems' screens ask for by name.
    qv::contratos::Registra<qv::contratos::administracao::AutenticaUsuarioMaster>(
        [](qv::contratos::administracao::AutenticaUsuarioMaster&) { return AutenticaUsuarioMaster(); });
    qv::contratos::Registra<qv::contratos::administracao::EmpMovMotivo>(
        [](qv::contratos::administracao::EmpMovMotivo& m) {
            // The dialog lives on the stack, so bMotivo is copied out before it is destroyed. The
            // handler returns true however the dialog closes; only bMotivo carries the outcome.
            TfrmEmpMovMotivo dialogo(nullptr);
            dialogo.ShowModal();
            m.bMotivo = dialogo.bMotivo;
            return true;
        });
}

} // namespace qv::core
