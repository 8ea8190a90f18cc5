#pragma once
// A self-signed A1 certificate made in memory (RSA 2048, valid for an hour) as
// PKCS#12 bytes, for benches and fuzz targets that sign documents without the
// openssl tool or any file.
#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace qv::xml::teste {

inline QByteArray a1EmMemoria(const char* nomeComum, const char* senha)
{
    EVP_PKEY* chave = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, chave);
    X509_NAME* nome = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nomeComum), -1, -1, 0);
    X509_set_issuer_name(cert, nome);
    X509_sign(cert, chave, EVP_sha256());
    PKCS12* p12 = PKCS12_create(senha, nullptr, chave, cert, nullptr, 0, 0, 0, 0, 0);
    unsigned char* buf = nullptr;
    const int n = i2d_PKCS12(p12, &buf);
    QByteArray dados(reinterpret_cast<const char*>(buf), n);
    OPENSSL_free(buf);
    PKCS12_free(p12);
    X509_free(cert);
    EVP_PKEY_free(chave);
    return dados;
}

} // namespace qv::xml::teste
