#pragma once

// What the stand-ins of the government's and the municipalities' web services
// read of a signed request: an element as a document of its own, and the
// taxpayer number an ICP-Brasil style client certificate carries.

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>
#include <openssl/crypto.h>
#include <openssl/x509.h>

namespace qv::standin {

// An element as a document of its own: the batches' elements declare the
// namespaces they use themselves. Empty for no element.
inline QByteArray ElementoComoTexto(xmlNodePtr elemento)
{
    if (!elemento)
        return {};
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, elemento->doc, elemento, 0, 0);
    QByteArray texto(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}

// The ASCII digits of a text.
inline QString Digitos(const QString& s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

// The subject's common name of a certificate; empty without one.
inline QString NomeComum(X509* cert)
{
    X509_NAME* nome = cert ? X509_get_subject_name(cert) : nullptr;
    const int i = nome ? X509_NAME_get_index_by_NID(nome, NID_commonName, -1) : -1;
    if (i < 0)
        return {};
    ASN1_STRING* dado = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, dado);
    if (n < 0)
        return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return s;
}

// The number an ICP-Brasil style common name carries after its last ":".
inline QString InscricaoDoNomeComum(const QString& cn)
{
    const int i = cn.lastIndexOf(QLatin1Char(':'));
    return i >= 0 ? Digitos(cn.mid(i + 1)) : QString();
}

} // namespace qv::standin
