#pragma once
// Digital certificates as the screens see them: serial number (upper-case
// hexadecimal, two digits per byte), subject and issuer common names and the
// validity. A1 certificates are PKCS#12 files opened with their password; the
// user's personal certificate store ("My" on Windows) is, on this platform, a
// folder of PKCS#12 (.pfx, .p12) and certificate (.crt, .cer, .pem) files, and an
// NSS database where one is configured and the certutil tool is installed.
#include "platform/sys/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <openssl/types.h>

#include <memory>

namespace qv::cert {

class CertificadoError : public qv::sys::Error {
public:
    using qv::sys::Error::Error;
};

struct Certificado {
    QString serie; // "0A1B..."
    QString sujeito; // subject common name
    QString emissor; // issuer common name
    QDateTime validoAte;
    QDateTime validoDe;
    QString origem; // the file or NSS nickname it came from
    QByteArray der; // the certificate itself
};

// The description of an OpenSSL certificate.
Certificado Descreve(const X509* x);

// The largest certificate file read (PKCS#12 files are a few kilobytes).
constexpr qint64 kTamanhoMaximoCertificado = 256 * 1024;

// The certificate of a PKCS#12 file's bytes opened with its password; raises
// CertificadoError ("Senha do certificado inválida ou arquivo corrompido.") when
// it cannot be opened, and for data over kTamanhoMaximoCertificado.
Certificado LePkcs12(const QByteArray& dados, const QByteArray& senha);
// An A1 certificate opened for signing: the private key, the signer's
// certificate and the rest of the chain the file carries, held in memory only
// (nothing is written to disk). Copies share the same keys; the last copy frees
// them. The pointers stay owned by the object.
class CredencialA1 {
public:
    const Certificado& certificado() const { return m_certificado; }
    EVP_PKEY* chave() const;
    X509* x509() const;
    // The other certificates of the file (the authorities), in the file's order.
    QList<X509*> cadeia() const;
    bool valida() const { return bool(m_dados); }
    // The RSA PKCS#1 v1.5 (or ECDSA) signature of the SHA-256 digest of `dados`.
    QByteArray assina(const QByteArray& dados) const;

    struct Dados;

private:
    friend CredencialA1 AbrePkcs12(const QByteArray&, const QByteArray&);
    std::shared_ptr<Dados> m_dados;
    Certificado m_certificado;
};

// Opens a PKCS#12 file's bytes with its password for signing; fails as LePkcs12
// does, and also when the file holds no private key.
CredencialA1 AbrePkcs12(const QByteArray& dados, const QByteArray& senha);
// A certificate in PEM or DER form.
Certificado LeCertificado(const QByteArray& dados);

// Where the store is: the folder (QUILVANE_CERTIFICADOS_PASTA) and the NSS
// database folder (QUILVANE_CERTIFICADOS_NSS), both settings.
struct LocalLoja {
    QString pasta;
    QString nss;
    static LocalLoja DoAmbiente();
};

// The certificates of the store in a fixed order (the folder's files by name,
// then the NSS database's by nickname). Files that cannot be read without a
// password, or at all, are left out; a missing folder is an empty store.
QList<Certificado> CertificadosPessoais(const LocalLoja& local = LocalLoja::DoAmbiente());

} // namespace qv::cert
