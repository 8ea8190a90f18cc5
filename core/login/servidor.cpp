/*
 * Keeps the process-wide server pointer without owning it; Servidor() throws while none is set, so
 * TemServidor() allows asking first.
 */
#include "core/login/servidor.h"

#include <stdexcept>

namespace qv::core {

namespace {
ServidorAplicacao* g_servidor = nullptr;
} // namespace

ServidorAplicacao& Servidor()
{
    if (!g_servidor)
        throw std::runtime_error("SQLConnection property required for this operation");
    return *g_servidor;
}

bool TemServidor()
{
    return g_servidor != nullptr;
}

void DefineServidor(ServidorAplicacao* servidor)
{
    g_servidor = servidor;
}

QString CodigoTela(int tag)
{
    // 42 becomes 00000042; longer numbers aren't cut.
    return QStringLiteral("%1").arg(tag, 8, 10, QLatin1Char('0'));
}

} // namespace qv::core
