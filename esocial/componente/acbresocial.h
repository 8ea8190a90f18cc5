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
#include <QDate>
#include <QString>

#include <memory>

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

class TEventos;

class TACBreSocial {
public:
    TACBreSocial();
    ~TACBreSocial();
    TACBreSocial(const TACBreSocial&) = delete;
    TACBreSocial& operator=(const TACBreSocial&) = delete;

    struct TGeral {
        TVersaoeSocial VersaoDF = ve02_04_01;
        TEmpregador TipoEmpregador = tePessoaJuridica;
        bool ExibirErroSchema = true;
        bool Salvar = true;
        TSSLCryptLib SSLCryptLib = cryNone;
        TSSLXmlSignLib SSLXmlSignLib = xsNone;
        // The employer's CNPJ or CPF.
        QString IdEmpregador;
    };
    struct TArquivos {
        // Ends with a path delimiter when set.
        QString PathSchemas;
        // Where event files are saved: PatheSocial, or PathSalvar when that is empty.
        QString PathSalvar, PatheSocial;
        // Loaded events are saved after each document.
        bool Salvar = true;
        // The folder for the event files of an employer at a date (no
        // splitting by employer or date); empty when neither folder is set.
        QString GetPatheSocial(const QString& CNPJ, const QDate& data) const
        {
            Q_UNUSED(CNPJ)
            Q_UNUSED(data)
            return PatheSocial.isEmpty() ? PathSalvar : PatheSocial;
        }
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
    // The events of a run, created and freed with the component.
    TEventos& Eventos() { return *m_eventos; }

private:
    std::unique_ptr<TEventos> m_eventos;
};

} // namespace qv::esocial
