#pragma once
// What the eSocial fuzz targets share: a component with the shipped schemas
// written to the scratch folder and an A1 certificate made in memory, so that
// documents can be signed and checked.
#include "esocial/componente/acbresocial.h"
#include "fuzz/support.h"
#include "resources/esocial/esquemas.h"

#include <QDir>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace qv::fuzz {

// A self-signed certificate and its key as PKCS#12 bytes, password "fuzz".
inline QByteArray pfxEmMemoria()
{
    EVP_PKEY* chave = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, chave);
    X509_NAME* nome = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("FUZZ"), -1, -1, 0);
    X509_set_issuer_name(cert, nome);
    X509_sign(cert, chave, EVP_sha256());
    PKCS12* p12 = PKCS12_create("fuzz", nullptr, chave, cert, nullptr, 0, 0, 0, 0, 0);
    unsigned char* buf = nullptr;
    const int n = i2d_PKCS12(p12, &buf);
    QByteArray dados(reinterpret_cast<const char*>(buf), n);
    OPENSSL_free(buf);
    PKCS12_free(p12);
    X509_free(cert);
    EVP_PKEY_free(chave);
    return dados;
}

// Layout 02_05_00 with the supported libraries, the schemas in the scratch
// folder and the certificate loaded.
inline void preparaComponenteESocial(qv::esocial::TACBreSocial& componente)
{
    auto& geral = componente.Configuracoes.Geral;
    geral.VersaoDF = qv::esocial::ve02_05_00;
    geral.SSLCryptLib = qv::esocial::cryOpenSSL;
    geral.SSLXmlSignLib = qv::esocial::xsLibXml2;
    const QString pasta = QDir(scratchFolder()).filePath(QStringLiteral("Schemas")) + QLatin1Char('/');
    qv::resources::gravaEsquemasESocial(pasta);
    componente.Configuracoes.Arquivos.PathSchemas = pasta;
    componente.SSL.CarregarCertificado(pfxEmMemoria(), "fuzz");
}

} // namespace qv::fuzz
