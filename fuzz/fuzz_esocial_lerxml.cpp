// The S-1060 reader: a document read into the event, then written again from
// what was read.
#include "esocial/componente/s1060.h"
#include "fuzz/support.h"
#include "platform/sys/error.h"

namespace {

class EventoLidoFuzz : public qv::esocial::TEvtTabAmbiente {
public:
    using TeSocialEvento::AtribuiXML;
    using TEvtTabAmbiente::TEvtTabAmbiente;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qv::esocial::TACBreSocial componente;
    try {
        EventoLidoFuzz evento(&componente);
        evento.AtribuiXML(QString::fromUtf8(qv::fuzz::bytes(data, size)));
        evento.LerXML();
        evento.Sequencial = 1;
        EventoLidoFuzz copia(&componente);
        copia.ModoLancamento = evento.ModoLancamento;
        copia.ideEvento = evento.ideEvento;
        copia.ideEmpregador = evento.ideEmpregador;
        copia.infoAmbiente.ideAmbiente = evento.infoAmbiente.ideAmbiente;
        if (evento.infoAmbiente.dadosAmbienteInst())
            copia.infoAmbiente.dadosAmbiente() = evento.infoAmbiente.dadosAmbiente();
        copia.GerarXML();
    } catch (const qv::sys::Error&) {
    }
    return 0;
}
