#pragma once
// PDF signatures: a visible PAdES signature added to a PDF as an incremental
// update (PoDoFo), so that the signatures already in the file stay valid, with
// a detached CAdES signature (CMS SignedData over SHA-256, with the
// signing-certificate-v2 attribute; OpenSSL) in its /Contents. The key signs
// through a function, so that an A1 key in memory and an A3 key on its token
// go the same way.
#include "platform/sys/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <openssl/types.h>

#include <functional>

namespace qv::pdf {

class PdfError : public qv::sys::Error {
public:
    using qv::sys::Error::Error;
};

// The largest PDF signed (the file is read whole).
constexpr qint64 kTamanhoMaximoPdf = 256LL * 1024 * 1024;

struct Assinante {
    X509* certificado = nullptr;
    QList<QByteArray> cadeia; // DER certificates carried with the signature (the signer's authorities)
    QList<QByteArray> lcrs; // DER revocation lists carried with it
    // RSA PKCS#1 v1.5 signature of the SHA-256 digest of the bytes given.
    std::function<QByteArray(const QByteArray&)> assina;
};

// The visible box: on every page (or the first only), its lower left corner
// at (x, y) points from the page's lower left corner.
struct Aparencia {
    QString autor; // the signer's name, shown and kept as /Name
    QDateTime momento; // the signing time (UTC), shown and kept as /M
    QString razao; // /Reason (empty: none)
    double x = 20, y = 20, largura = 230, altura = 40;
    // With a place (0, 1, ...): the box stands at x + place × width on the row
    // of y, and the places that would leave the page go on rows above it.
    int posicao = -1;
    double espacoLinhas = 4;
    double fonteTitulo = 4.5, fonteTexto = 4.0;
    QString legenda = QStringLiteral("Assinador por");
    bool todasPaginas = true;
    QString filtro = QStringLiteral("Adobe.PPKMS");
};

// The DER CMS SignedData (detached) of the content, signed by the signer.
QByteArray AssinaturaCades(const QByteArray& conteudo, const Assinante& assinante);

// Signs the PDF at `caminho`: the update is written beside it and takes its
// place only when whole. Raises PdfError (or the signer's own error).
void AssinaPdf(const QString& caminho, const Assinante& assinante, const Aparencia& aparencia);

// The signature fields the PDF already has.
int ContaAssinaturas(const QString& caminho);

} // namespace qv::pdf
