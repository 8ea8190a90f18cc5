#include "esocial/componente/acbresocial.h"

#include "esocial/componente/eventos.h"

#include "platform/xml/assinatura.h"
#include "platform/xml/esquema.h"

namespace qv::esocial {

void TDFeSSL::CarregarCertificado(const QByteArray& pfx, const QByteArray& senha)
{
    m_credencial = qv::cert::AbrePkcs12(pfx, senha);
}

QString TDFeSSL::Assinar(const QString& xml, const QString& elemento) const
{
    return QString::fromUtf8(qv::xml::AssinaXml(xml.toUtf8(), elemento, m_credencial));
}

TACBreSocial::TACBreSocial() : m_eventos(std::make_unique<TEventos>(this))
{
}

TACBreSocial::~TACBreSocial() = default;

bool TDFeSSL::Validar(const QString& xml, const QString& pasta, const QString& arquivo, QString& mensagem) const
{
    try {
        mensagem = qv::xml::ValidaEsquema(xml.toUtf8(), pasta, arquivo);
    } catch (const qv::xml::XmlError& e) {
        mensagem = e.message();
    }
    return mensagem.isEmpty();
}

} // namespace qv::esocial
