#pragma once
// The component's web services: the sending of the events as a signed batch
// (`TEnvioLote`) over SOAP 1.1 and HTTPS with the A1 certificate as TLS client
// certificate, and their set (`TWebServices`). The call blocks until the
// answer or the time-out.
//
// The request cycle: the address from the service table; the batch of the
// component's events checked against the batch schema; the batch text (and,
// with WebServices.Salvar, the whole envelope) saved under the clock's prefix
// "yymmddhhnnss"; the certificate's validity; the post; the reply read by
// TRetEnvioLote and saved as "<prefix>-rec.xml" (and "-rec-soap.xml"). A
// failure of the post, the reading or the reply file raises "WebService: "
// with the service, a line break and "- Inativo ou Inoperante tente novamente."
#include "esocial/componente/acbresocial.h"
#include "esocial/componente/lote.h"
#include "esocial/componente/retorno.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace qv::esocial {

// A failure of the post or the reply: the message is the service text; the
// transport's own reason comes with it for the log.
class EACBreSocialWebServiceException : public EACBreSocialException {
public:
    EACBreSocialWebServiceException(const QString& mensagem, const QString& causa)
        : EACBreSocialException(mensagem, qv::sys::ErrorCategory::Transport), m_causa(causa)
    {
    }
    const QString& causa() const { return m_causa; }

private:
    QString m_causa;
};

class TEnvioLote {
public:
    explicit TEnvioLote(TACBreSocial* AACBreSocial);
    ~TEnvioLote();

    int Grupo = 0;
    QString Versao;
    TLoteEventos& Lote() { return *m_lote; }
    TRetEnvioLote& RetEnvioLote() { return *m_retEnvioLote; }

    // Status stEnvLoteEventos, layout LayEnvioLoteEventos, the file suffixes,
    // the version cleared, a new reply.
    void Clear();
    // Runs the request cycle; true, or raises.
    bool Executar();
    // Builds the batch and its envelope without posting.
    void GerarLote();

    // What the last cycle used and received.
    QString URL, Servico, SoapAction;
    QString DadosMsg; // the batch text
    QString EnvelopeSoap;
    QByteArray RetornoWS; // the whole answer
    int StatusHttp = 0;
    QString RetWS; // the reply extracted from the answer
    QString Msg; // the log text of the reply
    QString ArqEnv, ArqResp;
    // The files the last cycle wrote, in order.
    QStringList ArquivosGravados;

private:
    void DefinirURL();
    void DefinirServicoEAction();
    void DefinirDadosMsg();
    void DefinirEnvelopeSoap();
    void Salvar(const QString& nome, const QByteArray& dados);
    void TratarResposta();
    QString GerarMsgLog() const;
    QString GerarMsgErro() const;

    TACBreSocial* m_componente;
    std::unique_ptr<TLoteEventos> m_lote;
    std::unique_ptr<TRetEnvioLote> m_retEnvioLote;
    TLayOut m_layout = LayEnvioLoteEventos;
};

class TWebServices {
public:
    explicit TWebServices(TACBreSocial* AACBreSocial) : EnvioLote(AACBreSocial) { }

    TEnvioLote EnvioLote;

    // EnvioLote.Clear, the group, the request cycle; true, or raises.
    bool Envia(int grupo);
};

// The content of "EnviarLoteEventosResult" of the service's answer: its
// element (the reply document) or, when the service wrote it as text, that text
// with its character references decoded. Empty when the answer is not XML (read
// by the safe reader, at most 8 MB) or has no such element.
QString ResultadoEnvioLoteESocial(const QByteArray& resposta);

// The SOAP envelope of a batch text.
QString EnvelopeEnvioLoteESocial(const QString& lote);

} // namespace qv::esocial
