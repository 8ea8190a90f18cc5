// The intake of an outside eSocial event document: recognised, signed with an
// A1 certificate made in memory at start, given its identifier and checked
// against the shipped schemas.
#include "esocial/componente/s1060.h"
#include "fuzz/esocial_support.h"
#include "platform/sys/error.h"

namespace {

qv::esocial::TACBreSocial* componenteFuzz = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static qv::esocial::TACBreSocial componente;
    qv::fuzz::preparaComponenteESocial(componente);
    componenteFuzz = &componente;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        qv::esocial::TEvtTabAmbiente evento(componenteFuzz);
        evento.SetXML(QString::fromUtf8(qv::fuzz::bytes(data, size)));
    } catch (const qv::sys::Error&) {
    }
    return 0;
}
