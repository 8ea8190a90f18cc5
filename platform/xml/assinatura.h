#pragma once
// XML-DSig enveloped signatures: the element of a document that carries an
// `Id` attribute is signed with the A1 certificate's RSA key (RSA-SHA256, its
// reference digested with SHA-256 after the enveloped-signature and the
// canonical XML 1.0 transforms), and the Signature element, holding the
// signer's certificate in its KeyInfo, is added as the last child of the
// document element.
#include "platform/cert/certificados.h"
#include "platform/xml/documento.h"

#include <QByteArray>
#include <QString>

namespace qv::xml {

// The signed document: the XML declaration (version 1.0, UTF-8, standalone
// "no") followed by the document element, with no line break between them.
// `elemento` is the local name of the signed element (the first of that name);
// raises XmlError when the document cannot be read, the element or its `Id` is
// missing, or the signature cannot be made.
QByteArray AssinaXml(const QByteArray& xml, const QString& elemento, const qv::cert::CredencialA1& credencial);

// Checks the enveloped signature of a document signed as AssinaXml signs: one
// reference, naming the first child element of the document element by its
// `Id`, verified with the public key of `certificado` (the certificate the
// signature carries is not trusted for it). An empty text when the signature
// holds; otherwise the reason. Raises XmlError when the document cannot be read.
QString VerificaAssinaturaXml(const QByteArray& xml, X509* certificado);

// Checks every enveloped signature of a document in which each Signature
// element directly follows the element it signs (the shape of the NFS-e
// layouts, where an RPS's signature sits inside the signed batch): each one's
// single reference must name that element's `Id`, verified with the public key
// of `certificado`. An empty text when all hold (`quantas` counts them);
// otherwise the first reason. Raises XmlError when the document cannot be read.
QString VerificaAssinaturasIrmasXml(const QByteArray& xml, X509* certificado, int* quantas = nullptr);

} // namespace qv::xml
