// The loading of event files and texts into the containers: the file read in
// every encoding and loaded in the reading mode (every reader runs), and the
// text loaded in the component's mode (unsigned documents signed with an A1
// certificate made in memory at start and checked against the shipped
// schemas), saving off.
#include "esocial/componente/eventos.h"
#include "fuzz/esocial_support.h"
#include "platform/sys/error.h"

#include <QDir>

namespace {

qv::esocial::TACBreSocial* componenteCarga = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static qv::esocial::TACBreSocial componente;
    qv::fuzz::preparaComponenteESocial(componente);
    componente.Configuracoes.Arquivos.PathSalvar = QDir(qv::fuzz::scratchFolder()).filePath(QStringLiteral("eSocial"));
    componente.Configuracoes.Arquivos.Salvar = false;
    componenteCarga = &componente;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::esocial::TEventos& eventos = componenteCarga->Eventos();
    try {
        eventos.Clear();
        eventos.LoadFromFile(
            qv::fuzz::writeInput(data, size, QStringLiteral("eventos.xml")), true, qv::esocial::mcSomenteLeitura);
    } catch (const qv::sys::Error&) {
    }
    try {
        eventos.Clear();
        eventos.LoadFromString(QString::fromUtf8(qv::fuzz::bytes(data, size)));
    } catch (const qv::sys::Error&) {
    }
    eventos.Clear();
    return 0;
}
