#pragma once
// The e-mail that tells a web-portal requester their request was answered, sent
// from the answering user's own account. The sending goes through a seam so that
// a test can watch it; the program sends through the SMTP client of platform/net
// (port 587, STARTTLS required, certificate checked).
#include <QString>

#include <functional>

struct EmailResposta {
    QString host; // the user's SMTP server (else the installation's)
                  // the port is the installation's (QUILVANE_SMTP_PORTA, 587 when unset)
    QString usuario; // the account: login and sender
    QString senha;
    QString remetente;
    QString destinatario;
    QString assunto;
    QString corpo;
};

// Sends one message; raises qv::sys::Error with the reason (in Portuguese) on any failure.
using EnvioEmail = std::function<void(const EmailResposta&)>;
void DefineEnvioEmail(EnvioEmail envio); // empty restores the SMTP client
void EnviaEmailResposta(const EmailResposta& email);
