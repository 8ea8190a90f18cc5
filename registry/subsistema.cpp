#include "registry/subsistema.h"

#include "core/main/telas.h"
#include "core/report/vinculos.h"
#include "registry/prestador/integracao.h"
#include "registry/prestador/prestadorcadastro.h"
#include "registry/profissional/gerenciarmedicos.h"
#include "registry/profissional/tipoprofissional.h"

namespace qv::registry {

void RegistraSubsistema()
{
    // Professionals and service providers.
    qv::core::RegistraTela<TfrmTipoProfissionalCadastro>("TfrmTipoProfissionalCadastro");
    qv::core::RegistraTela<TfrmGerenciarMedicos>("TfrmGerenciarMedicos");
    qv::core::RegistraTela<TfrmProfissionalCadastro>("TfrmProfissionalCadastro");
    qv::core::RegistraTela<TfrmIntegracaoGerenciar>("TfrmIntegracaoGerenciar");

    // The datasets of the subsystem's modules and forms that report templates
    // show, by their user names.
    RegistraDataSetsRelatorio({
        {"dsEmpFaturamentoRel", "dmArqAdmCadEmpresa", "cdsEmpFaturamentoRel"},
        {"dsEmpContFaturamentoRel", "dmArqAdmCadEmpresa", "cdsEmpContFaturamentoRel"},
        {"dsDadosEmpresa", "dmArqAdmCadEmpresa", "cdsEmpRel"},
        {"dsEmpExame", "dmArqAdmCadEmpresa", "cdsEmpExameRel"},
        {"dsEmpFaturamentoFixoRel", "dmArqAdmCadEmpresa", "cdsEmpFaturamentoFixo"},
        {"dsEmpresas", "dmArqAdmCadEmpresa", "cdsEmpresa"},
    });
}

} // namespace qv::registry
