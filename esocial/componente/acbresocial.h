#pragma once
// The eSocial component: the settings the event documents take (layout
// version, employer type, environment, schema folder, schema message switch,
// the cryptographic and XML-signature library choices) and the signing and
// schema-check service over the A1 certificate loaded in memory. The batch and
// the web services build on it.
#include "esocial/componente/tabelas.h"
#include "platform/cert/certificados.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QString>

namespace qv::esocial {

class EACBreSocialException : public qv::sys::Error {
public:
    using qv::sys::Error::Error;
};

enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };

// The signing and schema-validation service.
class TDFeSSL {
public:
    // Opens the A1 certificate (PKCS#12 bytes and password) in memory; raises
    // qv::cert::CertificadoError when it cannot be opened.
    void CarregarCertificado(const QByteArray& pfx, const QByteArray& senha);
    bool CertificadoCarregado() const { return m_credencial.valida(); }
    const qv::cert::CredencialA1& Credencial() const { return m_credencial; }

    // The enveloped signature of the element `elemento` (its `Id` names it);
    // the result starts with the declaration of version 1.0, UTF-8, standalone "no".
    QString Assinar(const QString& xml, const QString& elemento) const;
    // True when the document follows `pasta`/`arquivo`; otherwise false with
    // the validator's message.
    bool Validar(const QString& xml, const QString& pasta, const QString& arquivo, QString& mensagem) const;

private:
    qv::cert::CredencialA1 m_credencial;
};

class TACBreSocial {
public:
    struct TGeral {
        TVersaoeSocial VersaoDF = ve02_04_01;
        TEmpregador TipoEmpregador = tePessoaJuridica;
        bool ExibirErroSchema = true;
        bool Salvar = true;
        TSSLCryptLib SSLCryptLib = cryNone;
        TSSLXmlSignLib SSLXmlSignLib = xsNone;
    };
    struct TArquivos {
        // Ends with a path delimiter when set.
        QString PathSchemas;
    };
    struct TWebServices {
        TpcnTipoAmbiente Ambiente = taHomologacao;
    };
    struct TConfiguracoes {
        TGeral Geral;
        TArquivos Arquivos;
        TWebServices WebServices;
    };

    TConfiguracoes Configuracoes;
    TDFeSSL SSL;
};

} // namespace qv::esocial
