// The event readers (S-1060, S-2210, S-2220, S-2230, S-2240): a document read
// into each event, then written again from what was read.
#include "esocial/componente/s1060.h"
#include "esocial/componente/s2210.h"
#include "esocial/componente/s2220.h"
#include "esocial/componente/s2230.h"
#include "esocial/componente/s2240.h"
#include "fuzz/support.h"
#include "platform/sys/error.h"

namespace {

// The event with the document handed over as it is (no intake).
template <class E> class LidoFuzz : public E {
public:
    using E::E;
    using qv::esocial::TeSocialEvento::AtribuiXML;
};

qv::esocial::TACBreSocial* componenteLeitura()
{
    static qv::esocial::TACBreSocial componente;
    return &componente;
}

// Reads `texto` into a new event, copies what `copia` takes into another and
// writes that one.
template <class E, class Copia> void leEReescreve(const QString& texto, Copia&& copia)
{
    try {
        LidoFuzz<E> evento(componenteLeitura());
        evento.AtribuiXML(texto);
        evento.LerXML();
        LidoFuzz<E> novo(componenteLeitura());
        novo.Sequencial = 1;
        copia(evento, novo);
        novo.GerarXML();
    } catch (const qv::sys::Error&) {
    }
}

template <class E> void copiaIdentificacao(const E& de, E& para)
{
    para.IdeEvento = de.IdeEvento;
    para.IdeEmpregador = de.IdeEmpregador;
    para.IdeVinculo = de.IdeVinculo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qv::esocial;
    const QString texto = QString::fromUtf8(qv::fuzz::bytes(data, size));
    leEReescreve<TEvtTabAmbiente>(texto, [](const TEvtTabAmbiente& de, TEvtTabAmbiente& para) {
        para.ModoLancamento = de.ModoLancamento;
        para.ideEvento = de.ideEvento;
        para.ideEmpregador = de.ideEmpregador;
        para.infoAmbiente.ideAmbiente = de.infoAmbiente.ideAmbiente;
        if (de.infoAmbiente.dadosAmbienteInst())
            para.infoAmbiente.dadosAmbiente() = const_cast<TEvtTabAmbiente&>(de).infoAmbiente.dadosAmbiente();
    });
    leEReescreve<TEvtCAT>(texto, [](const TEvtCAT& de, TEvtCAT& para) {
        copiaIdentificacao(de, para);
        para.Cat = de.Cat;
    });
    leEReescreve<TevtMonit>(texto, [](const TevtMonit& de, TevtMonit& para) {
        copiaIdentificacao(de, para);
        para.exMedOcup = de.exMedOcup;
    });
    leEReescreve<TEvtAfastTemp>(texto, [](const TEvtAfastTemp& de, TEvtAfastTemp& para) {
        copiaIdentificacao(de, para);
        para.infoAfastamento = de.infoAfastamento;
    });
    leEReescreve<TEvtExpRisco>(texto, [](const TEvtExpRisco& de, TEvtExpRisco& para) {
        copiaIdentificacao(de, para);
        para.infoExpRisco = de.infoExpRisco;
    });
    return 0;
}
