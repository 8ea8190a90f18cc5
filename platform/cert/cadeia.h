#pragma once
// Whether a signing certificate may sign: its chain up to an authority the
// installation trusts, each certificate valid at the moment given and not
// revoked by the revocation lists the installation keeps. Both are settings:
// QUILVANE_ASSINATURA_CONFIANCA (a file or folder of authority certificates,
// PEM or DER) and QUILVANE_ASSINATURA_LCR (a file or folder of CRLs, PEM or DER).
#include "platform/cert/certificados.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::cert {

struct Confianca {
    QString autoridades;
    QString revogacao;
    static Confianca DoAmbiente();
};

// What the check read, kept for the signature: the chain from the signer's
// issuer up to the root, and the revocation lists (DER) that cover it.
struct CadeiaVerificada {
    QList<QByteArray> certificados; // DER, the signer's first
    QList<QByteArray> lcrs; // DER
};

// Raises CertificadoError with the reason the user reads: expired, not yet
// valid, revoked, issued by an authority not trusted, no revocation list for an
// authority of the chain, or the settings missing. `intermediarias` are the
// other certificates at hand (a PKCS#12 file's).
CadeiaVerificada VerificaCadeia(X509* certificado, const QList<X509*>& intermediarias, const QDateTime& momento,
    const Confianca& confianca = Confianca::DoAmbiente());

} // namespace qv::cert
