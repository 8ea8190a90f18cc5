/*
 * Checks a certificate against trusted authorities and revocation lists read from files, and
 * returns the chain and the lists as DER. Small helpers turn a setting into file paths, a file
 * into bytes and bytes into OpenSSL objects; VerificaCadeia loads these into an X509_STORE built
 * anew on each call, so a changed file counts from the next call on. The certificate's own dates
 * are tested first, then the settings, then the chain, and a failed test raises CertificadoError
 * with a message for the user.
 */
#include "platform/cert/cadeia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

namespace qv::cert {

namespace {

constexpr int kMaximoArquivosConfianca = 200;
constexpr qint64 kMaximoLcr = 32 * 1024 * 1024;

template <class T, void (*F)(T*)> struct LiberaCadeia {
    void operator()(T* p) const { F(p); }
};
using StorePtr = std::unique_ptr<X509_STORE, LiberaCadeia<X509_STORE, X509_STORE_free>>;
using CtxPtr = std::unique_ptr<X509_STORE_CTX, LiberaCadeia<X509_STORE_CTX, X509_STORE_CTX_free>>;
// Frees the stack alone, because the certificates in it still belong to the caller of
// VerificaCadeia.
void liberaPilha(STACK_OF(X509) * p)
{
    sk_X509_free(p);
}

// A file gives itself, a folder gives its readable files in name order without entering
// subfolders, and a path that does not exist gives an empty list.
QStringList arquivos(const QString& caminho)
{
    QFileInfo i(caminho);
    if (i.isFile())
        return {i.absoluteFilePath()};
    QStringList r;
    if (i.isDir())
        for (const QFileInfo& f : QDir(caminho).entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
            if (r.size() >= kMaximoArquivosConfianca)
                break;
            r << f.absoluteFilePath();
        }
    return r;
}

// An oversized or unreadable file gives empty bytes, from which objetos gets no object, so one
// such file does not stop the loading of the others.
QByteArray le(const QString& arquivo, qint64 maximo)
{
    QFile f(arquivo);
    if (f.size() > maximo || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Every certificate (or CRL) of a PEM file, or the one of a DER file.
template <class T, T* (*Pem)(BIO*, T**, pem_password_cb*, void*), T* (*Der)(T**, const unsigned char**, long)>
QList<T*> objetos(const QByteArray& dados)
{
    QList<T*> r;
    if (dados.contains("-----BEGIN")) {
        BIO* bio = BIO_new_mem_buf(dados.constData(), int(dados.size()));
        // Ends at the first null, which comes at the end of the data or at a block that cannot be
        // parsed; the objects read before it are kept, and the caller must free them.
        while (T* x = Pem(bio, nullptr, nullptr, nullptr))
            r << x;
        BIO_free(bio);
    } else {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.constData());
        if (T* x = Der(nullptr, &p, long(dados.size())))
            r << x;
    }
    // Reaching the end of a PEM file leaves a "no start line" error in the thread's OpenSSL queue,
    // which later code could take for its own.
    ERR_clear_error();
    return r;
}

QString dia(const ASN1_TIME* t)
{
    struct tm m { };
    if (!t || ASN1_TIME_to_tm(t, &m) != 1)
        return {};
    // tm_year counts from 1900 and tm_mon from 0: 125, 0 and 9 give 09/01/2025.
    return QDate(m.tm_year + 1900, m.tm_mon + 1, m.tm_mday).toString(QStringLiteral("dd/MM/yyyy"));
}

QByteArray der(X509* x)
{
    unsigned char* p = nullptr;
    const int n = i2d_X509(x, &p);
    QByteArray r = n > 0 ? QByteArray(reinterpret_cast<const char*>(p), n) : QByteArray();
    OPENSSL_free(p);
    return r;
}

QByteArray der(X509_CRL* x)
{
    unsigned char* p = nullptr;
    const int n = i2d_X509_CRL(x, &p);
    QByteArray r = n > 0 ? QByteArray(reinterpret_cast<const char*>(p), n) : QByteArray();
    OPENSSL_free(p);
    return r;
}

} // namespace

Confianca Confianca::DoAmbiente()
{
    return {qEnvironmentVariable("QUILVANE_ASSINATURA_CONFIANCA"), qEnvironmentVariable("QUILVANE_ASSINATURA_LCR")};
}

CadeiaVerificada VerificaCadeia(
    X509* certificado, const QList<X509*>& intermediarias, const QDateTime& momento, const Confianca& confianca)
{
    if (!certificado)
        throw CertificadoError(QStringLiteral("Certificado digital não carregado."));
    const QString sujeito = Descreve(certificado).sujeito;
    // Validity first: the reason the user can act upon.
    const time_t agora = time_t(momento.toSecsSinceEpoch());
    // X509_cmp_time returns a negative number also when both times are equal, so the certificate
    // counts as expired at the very second of notAfter, while the test of notBefore below accepts
    // its very second.
    if (X509_cmp_time(X509_get0_notAfter(certificado), const_cast<time_t*>(&agora)) < 0)
        throw CertificadoError(QStringLiteral("O certificado digital de %1 está vencido desde %2.")
                                   .arg(sujeito, dia(X509_get0_notAfter(certificado))));
    if (X509_cmp_time(X509_get0_notBefore(certificado), const_cast<time_t*>(&agora)) > 0)
        throw CertificadoError(QStringLiteral("O certificado digital de %1 só é válido a partir de %2.")
                                   .arg(sujeito, dia(X509_get0_notBefore(certificado))));
    const QStringList raizes = arquivos(confianca.autoridades);
    if (raizes.isEmpty())
        throw CertificadoError(QStringLiteral("As autoridades certificadoras confiáveis não estão configuradas "
                                              "(QUILVANE_ASSINATURA_CONFIANCA): a assinatura não pode ser conferida."));
    StorePtr loja(X509_STORE_new());
    int ancoras = 0;
    for (const QString& a : raizes)
        for (X509* x : objetos<X509, PEM_read_bio_X509, d2i_X509>(le(a, kTamanhoMaximoCertificado))) {
            // The store takes its own reference, so x is freed here whether it was added or not.
            // The comparison adds 1 or 0, which makes ancoras the number of accepted certificates.
            ancoras += X509_STORE_add_cert(loja.get(), x) == 1;
            X509_free(x);
        }
    if (ancoras == 0)
        throw CertificadoError(QStringLiteral("Nenhuma autoridade certificadora confiável pôde ser lida de %1.")
                                   .arg(confianca.autoridades));
    QList<QByteArray> lcrs;
    for (const QString& a : arquivos(confianca.revogacao))
        for (X509_CRL* c : objetos<X509_CRL, PEM_read_bio_X509_CRL, d2i_X509_CRL>(le(a, kMaximoLcr))) {
            // Having no list is not an error yet: the verification below reports it as
            // X509_V_ERR_UNABLE_TO_GET_CRL.
            if (X509_STORE_add_crl(loja.get(), c) == 1)
                lcrs << der(c);
            X509_CRL_free(c);
        }
    ERR_clear_error();
    std::unique_ptr<STACK_OF(X509), decltype(&liberaPilha)> outras(sk_X509_new_null(), liberaPilha);
    for (X509* x : intermediarias)
        sk_X509_push(outras.get(), x);
    // Declared after loja and outras so that it is destroyed before them, since it points to both.
    // The certificates in outras only help to build the path; trust comes from loja.
    CtxPtr ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), loja.get(), certificado, outras.get()) != 1)
        throw CertificadoError(QStringLiteral("Não foi possível conferir a cadeia do certificado digital."));
    X509_VERIFY_PARAM* p = X509_STORE_CTX_get0_param(ctx.get());
    // The chain is judged at the same moment as the certificate's own dates above, not at the
    // current time. Parameters must be set after X509_STORE_CTX_init, which sets them up anew, and
    // before X509_verify_cert.
    X509_VERIFY_PARAM_set_time(p, agora);
    // Every certificate of the chain is checked against its authority's list.
    X509_VERIFY_PARAM_set_flags(p, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL | X509_V_FLAG_X509_STRICT);
    const bool ok = X509_verify_cert(ctx.get()) == 1;
    const int erro = X509_STORE_CTX_get_error(ctx.get());
    ERR_clear_error();
    if (!ok) {
        switch (erro) {
        case X509_V_ERR_CERT_REVOKED:
            throw CertificadoError(
                QStringLiteral("O certificado digital de %1 foi revogado pela autoridade certificadora.").arg(sujeito));
        case X509_V_ERR_CERT_HAS_EXPIRED:
            throw CertificadoError(
                QStringLiteral("Um certificado da cadeia de %1 está vencido (autoridade certificadora).").arg(sujeito));
        case X509_V_ERR_CERT_NOT_YET_VALID:
            throw CertificadoError(
                QStringLiteral("Um certificado da cadeia de %1 ainda não é válido (autoridade certificadora).")
                    .arg(sujeito));
        case X509_V_ERR_UNABLE_TO_GET_CRL:
            throw CertificadoError(QStringLiteral("Não há lista de revogação (LCR) da autoridade certificadora de %1 "
                                                  "configurada (QUILVANE_ASSINATURA_LCR): a assinatura não pode ser "
                                                  "conferida.")
                                       .arg(sujeito));
        case X509_V_ERR_CRL_HAS_EXPIRED:
        case X509_V_ERR_CRL_NOT_YET_VALID:
            throw CertificadoError(
                QStringLiteral("A lista de revogação (LCR) da autoridade certificadora de %1 está fora da validade.")
                    .arg(sujeito));
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_CERT_UNTRUSTED:
            throw CertificadoError(
                QStringLiteral("O certificado digital de %1 não foi emitido por uma autoridade certificadora "
                               "confiável.")
                    .arg(sujeito));
        default:
            throw CertificadoError(QStringLiteral("O certificado digital de %1 não pôde ser validado: %2.")
                                       .arg(sujeito, QString::fromUtf8(X509_verify_cert_error_string(erro))));
        }
    }
    CadeiaVerificada r;
    // The chain belongs to ctx, so each certificate is copied out as DER before ctx is destroyed;
    // index 0 is the certificate that was checked.
    STACK_OF(X509)* cadeia = X509_STORE_CTX_get0_chain(ctx.get());
    for (int i = 0; i < sk_X509_num(cadeia); ++i)
        r.certificados << der(sk_X509_value(cadeia, i));
    // These are all the lists the store accepted, whether or not this chain needed them.
    r.lcrs = lcrs;
    return r;
}

} // namespace qv::cert
