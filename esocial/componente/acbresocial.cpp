/*
 * Holds the certificate that signs and the component that takes a run of events from generated XML
 * to a sent batch. The certificate has to be loaded before anything is signed. AssinarEventos
 * prepares the event containers; Enviar and GerarLote then share one EnvioLote and clear it first,
 * so each starts from an empty batch.
 */
#include "esocial/componente/acbresocial.h"

#include "esocial/componente/eventos.h"
#include "esocial/componente/webservices.h"

#include "platform/xml/assinatura.h"
#include "platform/xml/esquema.h"

namespace qv::esocial {

void TDFeSSL::CarregarCertificado(const QByteArray& pfx, const QByteArray& senha)
{
    // Opened before the bytes and password are stored: if this throws, the certificate loaded
    // earlier stays in use.
    m_credencial = qv::cert::AbrePkcs12(pfx, senha);
    m_pfx = pfx;
    m_senha = senha;
}

QDateTime TDFeSSL::DataVenctoCertificado() const
{
    return m_credencial.valida() ? m_credencial.certificado().validoAte : QDateTime();
}

QString TDFeSSL::Assinar(const QString& xml, const QString& elemento) const
{
    return QString::fromUtf8(qv::xml::AssinaXml(xml.toUtf8(), elemento, m_credencial));
}

bool TDFeSSL::Validar(const QString& xml, const QString& pasta, const QString& arquivo, QString& mensagem) const
{
    try {
        mensagem = qv::xml::ValidaEsquema(xml.toUtf8(), pasta, arquivo);
    } catch (const qv::xml::XmlError& e) {
        mensagem = e.message();
    }
    return mensagem.isEmpty();
}

TACBreSocial::TACBreSocial()
    : m_eventos(std::make_unique<TEventos>(this)), m_webServices(std::make_unique<TWebServices>(this))
{
}

void TACBreSocial::AssinarEventos()
{
    m_eventos->GerarXMLs();
    if (Configuracoes.Geral.Salvar)
        m_eventos->SaveToFiles();
}

// Defined here because the header only declares TEventos and TWebServices, and unique_ptr needs
// the complete types to delete them.
TACBreSocial::~TACBreSocial() = default;

void TACBreSocial::SetStatus(TStatusACBreSocial status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (OnStatusChange)
        OnStatusChange(status);
}

bool TACBreSocial::Enviar(int grupo)
{
    WebServices().EnvioLote.Clear();
    return WebServices().Envia(grupo);
}

QString TACBreSocial::GerarLote(int grupo)
{
    TEnvioLote& envio = WebServices().EnvioLote;
    envio.Clear();
    envio.Grupo = grupo;
    envio.GerarLote();
    return envio.EnvelopeSoap;
}

bool TACBreSocial::LerServicoDeParams(TLayOut servico, double& versao, QString& url) const
{
    // The version is filled in even when the result is false; only the address decides the result.
    versao = VersaoComoNumero(Configuracoes.Geral.VersaoDF);
    url = LeEnderecoServicoESocial(
        Configuracoes.WebServices.TabelaServicos(), Configuracoes.WebServices.Ambiente, servico);
    return !url.isEmpty();
}

} // namespace qv::esocial
