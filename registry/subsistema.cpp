#include "registry/subsistema.h"

#include "core/main/telas.h"
#include "core/report/vinculos.h"
#include "registry/nucleo/cnaecadastro.h"
#include "registry/nucleo/nucleocadastro.h"

namespace qv::registry {

void RegistraSubsistema()
{
    qv::core::RegistraTela<TfrmNucleoCadastro>("TfrmNucleoCadastro");
    qv::core::RegistraTela<TfrmCnaeCadastro>("TfrmCnaeCadastro");
    qv::core::RegistraTela<TfrmOcupacaoCadastro>("TfrmOcupacaoCadastro");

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
