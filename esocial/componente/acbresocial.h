#pragma once
// The eSocial component: its settings (configuracoes.h), the signing and
// schema-check service over the A1 certificate loaded in memory, and the web
// services that send the events as a signed batch (webservices.h).
#include "esocial/componente/configuracoes.h"
#include "esocial/componente/tabelas.h"
#include "platform/cert/certificados.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qv::esocial {

class EACBreSocialException : public qv::sys::Error {
public:
    using qv::sys::Error::Error;
};

class TWebServices;

enum TStatusACBreSocial { stIdle, stEnvLoteEventos, stConsultaLote, stConsultaIdentEvt, stDownloadEvt };

// The signing and schema-validation service.
class TDFeSSL {
public:
    // Opens the A1 certificate (PKCS#12 bytes and password) in memory; raises
    // qv::cert::CertificadoError when it cannot be opened.
    void CarregarCertificado(const QByteArray& pfx, const QByteArray& senha);
    bool CertificadoCarregado() const { return m_credencial.valida(); }
    const qv::cert::CredencialA1& Credencial() const { return m_credencial; }
    // The end of the certificate's validity; invalid when none is loaded.
    QDateTime DataVenctoCertificado() const;
    // The file's bytes and password as loaded, for the TLS client certificate
    // of the web services (kept in memory only).
    const QByteArray& DadosPFX() const { return m_pfx; }
    const QByteArray& SenhaPFX() const { return m_senha; }

    // The enveloped signature of the element `elemento` (its `Id` names it);
    // the result starts with the declaration of version 1.0, UTF-8, standalone "no".
    QString Assinar(const QString& xml, const QString& elemento) const;
    // True when the document follows `pasta`/`arquivo`; otherwise false with
    // the validator's message.
    bool Validar(const QString& xml, const QString& pasta, const QString& arquivo, QString& mensagem) const;

private:
    qv::cert::CredencialA1 m_credencial;
    QByteArray m_pfx;
    QByteArray m_senha;
};

class TEventos;

class TACBreSocial {
public:
    using TGeral = TGeralConfeSocial;
    using TArquivos = TArquivosConfeSocial;
    using TConfiguracoes = TConfiguracoeseSocial;

    // The model name and the namespace of the sending service (the text begins with one blank).
    static constexpr char NomeModelo[] = "eSocial";
    static constexpr char NameSpaceEnvioLote[]
        = " http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0";

    TACBreSocial();
    ~TACBreSocial();
    TACBreSocial(const TACBreSocial&) = delete;
    TACBreSocial& operator=(const TACBreSocial&) = delete;

    TConfiguracoes Configuracoes;
    TDFeSSL SSL;
    // The events of a run, created and freed with the component.
    TEventos& Eventos() { return *m_eventos; }
    // Generates, signs and checks every event, then saves them when
    // Geral.Salvar is set.
    void AssinarEventos();

    // The signed documents of the events the component holds, in the
    // component's list order (table events, then non-periodic, then periodic
    // events): what the batch is made of. Unset, the batch takes those of the
    // component's event containers (Eventos().XMLs()).
    std::function<QStringList()> XMLsDosEventos;

    // Raised when Status changes; the batch text before sending (kind 0) and
    // the reply text after it (kind 1). Both optional.
    std::function<void(TStatusACBreSocial)> OnStatusChange;
    std::function<void(const QString& texto, int tipo)> OnTransmissaoEventos;

    TStatusACBreSocial Status() const { return m_status; }
    void SetStatus(TStatusACBreSocial status);

    TWebServices& WebServices() { return *m_webServices; }

    // Sends the events as a batch of `grupo`; true, or raises.
    bool Enviar(int grupo);
    // Builds the batch and its envelope without sending; the envelope.
    QString GerarLote(int grupo);
    // The address and version of a service from the service table: section
    // "eSocial_H" in restricted production, "eSocial_P" otherwise; the
    // version is the number of VersaoDF. False (an empty address) when the
    // table has none.
    bool LerServicoDeParams(TLayOut servico, double& versao, QString& url) const;

private:
    std::unique_ptr<TEventos> m_eventos;
    std::unique_ptr<TWebServices> m_webServices;
    TStatusACBreSocial m_status = stIdle;
};

} // namespace qv::esocial
