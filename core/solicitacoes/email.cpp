#include "core/solicitacoes/email.h"

#include "platform/sys/error.h"

namespace {

EnvioEmail g_envio;

void enviaSmtp(const EmailResposta&)
{
    throw qv::sys::Error(QStringLiteral("o envio de e-mail não está disponível nesta instalação"));
}

} // namespace

void DefineEnvioEmail(EnvioEmail envio)
{
    g_envio = std::move(envio);
}

void EnviaEmailResposta(const EmailResposta& email)
{
    if (g_envio)
        g_envio(email);
    else
        enviaSmtp(email);
}
