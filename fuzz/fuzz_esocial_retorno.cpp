// The reply of the eSocial reception service: the result element taken out of
// the SOAP answer, then the reply document read.
#include "esocial/componente/webservices.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray resposta = qv::fuzz::bytes(data, size);
    qv::esocial::TRetEnvioLote retorno;
    retorno.XML = qv::esocial::ResultadoEnvioLoteESocial(resposta);
    retorno.LerXml();
    // The answer read as the reply document itself.
    qv::esocial::TRetEnvioLote direto;
    direto.XML = QString::fromUtf8(resposta);
    direto.LerXml();
    return 0;
}
