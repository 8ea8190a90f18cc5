#include "core/solicitacoes/email.h"

#include "platform/net/smtp.h"
#include "platform/sys/error.h"

namespace {

EnvioEmail g_envio;

// Through the SMTP client: the user's server and account where the user register
// has them, the installation's settings otherwise (port, CA bundle, and the host,
// account and sender when the user has none).
void enviaSmtp(const EmailResposta& e)
{
    qv::net::SmtpSettings s = qv::net::smtpSettingsFromEnvironment();
    if (!e.host.isEmpty())
        s.host = e.host;
    if (!e.usuario.isEmpty()) {
        s.user = e.usuario;
        s.sender = e.remetente.isEmpty() ? e.usuario : e.remetente;
    }
    s.password = e.senha;
    qv::net::MailMessage m;
    m.to << e.destinatario;
    m.subject = e.assunto;
    m.body = e.corpo;
    qv::net::SmtpClient(s).send(m);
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
