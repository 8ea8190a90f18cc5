#pragma once
// A3 certificates: the key stays on its token (a smart card or USB token) and
// signs there, through the token's PKCS#11 module. The module is a setting
// (QUILVANE_PKCS11_MODULO; p11-kit's proxy, which reaches every module the
// system registers, when unset); the token's PIN is asked of the user by the
// caller's function, never stored.
#include "platform/cert/certificados.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace qv::cert {

// The PIN of the token named; an empty answer (the user cancelled) stops the signing.
using PedePin = std::function<QString(const QString& token)>;

// A key on a token found for a certificate: it signs SHA-256 digests with
// RSA PKCS#1 v1.5 on the token. The module stays loaded and the session open
// while the object lives.
class ChaveToken {
public:
    ChaveToken();
    ~ChaveToken();
    ChaveToken(ChaveToken&&) noexcept;
    ChaveToken& operator=(ChaveToken&&) noexcept;
    // The RSA signature of the SHA-256 digest of `dados`; raises CertificadoError.
    QByteArray assina(const QByteArray& dados) const;
    QString token() const;

    struct Sessao;

private:
    friend ChaveToken AbreChaveToken(X509*, const PedePin&, const QString&);
    std::unique_ptr<Sessao> sessao_;
};

// The module of the setting (or the proxy's path when unset).
QString ModuloPkcs11();
// Finds, on the tokens of `modulo`, the private key of the certificate (the
// token whose key has the certificate's public key) and logs in with the PIN
// asked. Raises CertificadoError with the reason (module missing, no token,
// key not on any token, wrong or blocked PIN, cancelled).
ChaveToken AbreChaveToken(X509* certificado, const PedePin& pedePin, const QString& modulo = ModuloPkcs11());

} // namespace qv::cert
