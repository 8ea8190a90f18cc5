#include "registry/subsistema.h"

#include "core/report/vinculos.h"

namespace qv::registry {

void RegistraSubsistema()
{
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
