/*
 * Turns PKCS#12, PEM or DER bytes into Certificado values, signs with the key of a PKCS#12 file,
 * and lists the certificates of a folder and an NSS database. abrePkcs12Em fills a Dados with the
 * OpenSSL objects: LePkcs12 drops it after describing the certificate, while AbrePkcs12 keeps it
 * behind a shared pointer for CredencialA1 to sign with. CertificadosPessoais sends file contents
 * and certutil output through LePkcs12 and LeCertificado, and takes their CertificadoError as a
 * sign to skip the entry.
 */
#include "platform/cert/certificados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <memory>

namespace qv::cert {

namespace {

const QString kInvalido = QStringLiteral("Senha do certificado inválida ou arquivo corrompido.");
constexpr int kMaximoArquivos = 500;
constexpr int kMaximoNss = 200;

// F must return void, which is why BioPtr takes BIO_free_all: BIO_free returns int.
template <class T, void (*F)(T*)> struct Libera {
    void operator()(T* p) const { F(p); }
};
using X509Ptr = std::unique_ptr<X509, Libera<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Libera<BIO, BIO_free_all>>;

// Takes the first common name, and gives an empty string when the name is null, has none or cannot
// be converted to UTF-8.
QString nomeComum(const X509_NAME* nome)
{
    if (!nome)
        return {};
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0)
        return {};
    const ASN1_STRING* dado = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, dado);
    if (n < 0)
        return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return s;
}

Certificado descreve(const X509* x)
{
    Certificado c;
    if (const ASN1_INTEGER* serie = X509_get0_serialNumber(x)) {
        BIGNUM* bn = ASN1_INTEGER_to_BN(serie, nullptr);
        if (bn) {
            // The bytes of the number, highest first, become two digits each: 2571 is 0x0A0B and
            // gives "0A0B". Zero takes no bytes at all, hence the "00" below.
            QByteArray bytes(BN_num_bytes(bn), '\0');
            BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
            BN_free(bn);
            c.serie = QString::fromLatin1(bytes.toHex().toUpper());
            if (c.serie.isEmpty())
                c.serie = QStringLiteral("00");
        }
    }
    c.sujeito = nomeComum(X509_get_subject_name(x));
    c.emissor = nomeComum(X509_get_issuer_name(x));
    // A null or unreadable time gives an invalid QDateTime; the others are in UTC.
    auto momento = [](const ASN1_TIME* a) {
        struct tm t { };
        if (!a || ASN1_TIME_to_tm(a, &t) != 1)
            return QDateTime();
        return QDateTime(
            QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
    };
    c.validoAte = momento(X509_get0_notAfter(x));
    c.validoDe = momento(X509_get0_notBefore(x));
    unsigned char* der = nullptr;
    const int n = i2d_X509(x, &der);
    if (n > 0)
        c.der = QByteArray(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return c;
}

// The BIO reads the bytes in place without copying them, so dados must outlive it.
BioPtr memoria(const QByteArray& dados)
{
    return BioPtr(BIO_new_mem_buf(dados.constData(), int(dados.size())));
}

} // namespace

Certificado Descreve(const X509* x)
{
    return descreve(x);
}

// Owns the opened key and certificates, those inside outros included. Fields may stay null after a
// failed parse, as the destructor copes with that.
struct CredencialA1::Dados {
    EVP_PKEY* chave = nullptr;
    X509* x509 = nullptr;
    STACK_OF(X509) * outros = nullptr;
    ~Dados()
    {
        EVP_PKEY_free(chave);
        X509_free(x509);
        if (outros)
            sk_X509_pop_free(outros, X509_free);
    }
};

EVP_PKEY* CredencialA1::chave() const
{
    return m_dados ? m_dados->chave : nullptr;
}

X509* CredencialA1::x509() const
{
    return m_dados ? m_dados->x509 : nullptr;
}

QByteArray CredencialA1::assina(const QByteArray& dados) const
{
    if (!m_dados || !m_dados->chave)
        throw CertificadoError(QStringLiteral("Certificado A1 sem chave privada."));
    std::unique_ptr<EVP_MD_CTX, Libera<EVP_MD_CTX, EVP_MD_CTX_free>> ctx(EVP_MD_CTX_new());
    const auto* d = reinterpret_cast<const unsigned char*>(dados.constData());
    size_t n = 0;
    // The first EVP_DigestSign has no output buffer and only reports the largest size the
    // signature can have; the second one signs.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, m_dados->chave) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &n, d, size_t(dados.size())) != 1) {
        ERR_clear_error();
        throw CertificadoError(QStringLiteral("A chave do certificado A1 não pôde assinar."));
    }
    QByteArray r(qsizetype(n), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(r.data()), &n, d, size_t(dados.size())) != 1) {
        ERR_clear_error();
        throw CertificadoError(QStringLiteral("A chave do certificado A1 não pôde assinar."));
    }
    // An ECDSA signature varies in length, so the real size may be below the one announced: with a
    // P-256 key 72 bytes are reserved and 70 or 71 may be used. An RSA 2048 signature takes 256
    // both times.
    r.resize(qsizetype(n));
    return r;
}

QList<X509*> CredencialA1::cadeia() const
{
    QList<X509*> lista;
    if (m_dados && m_dados->outros)
        for (int i = 0; i < sk_X509_num(m_dados->outros); ++i)
            lista << sk_X509_value(m_dados->outros, i);
    return lista;
}

namespace {

// Opens the file into `d`; false when the bytes or the password do not open it.
bool abrePkcs12Em(const QByteArray& dados, const QByteArray& senha, CredencialA1::Dados& d)
{
    // The size limit also keeps the conversion to int in memoria within range.
    if (dados.isEmpty() || dados.size() > kTamanhoMaximoCertificado)
        return false;
    BioPtr bio = memoria(dados);
    PKCS12* p12 = d2i_PKCS12_bio(bio.get(), nullptr);
    if (!p12) {
        ERR_clear_error();
        return false;
    }
    // PKCS12_parse hands what it finds over to d, whose destructor frees it. The fields must be
    // null beforehand, because certificates are appended to a stack that is already there.
    const int ok = PKCS12_parse(p12, senha.constData(), &d.chave, &d.x509, &d.outros);
    PKCS12_free(p12);
    ERR_clear_error();
    return ok == 1 && d.x509;
}

} // namespace

CredencialA1 AbrePkcs12(const QByteArray& dados, const QByteArray& senha)
{
    auto d = std::make_shared<CredencialA1::Dados>();
    if (!abrePkcs12Em(dados, senha, *d) || !d->chave)
        throw CertificadoError(kInvalido);
    CredencialA1 c;
    // Described before the move below, which leaves d empty.
    c.m_certificado = descreve(d->x509);
    c.m_dados = std::move(d);
    return c;
}

Certificado LePkcs12(const QByteArray& dados, const QByteArray& senha)
{
    // A local object, so the private key is freed on return and just the description leaves.
    CredencialA1::Dados d;
    if (!abrePkcs12Em(dados, senha, d))
        throw CertificadoError(kInvalido);
    return descreve(d.x509);
}

Certificado LeCertificado(const QByteArray& dados)
{
    if (dados.isEmpty() || dados.size() > kTamanhoMaximoCertificado)
        throw CertificadoError(QStringLiteral("Arquivo de certificado inválido."));
    BioPtr bio = memoria(dados);
    X509Ptr x(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!x) {
        ERR_clear_error();
        // The PEM attempt has consumed the BIO, so the DER attempt starts again from the bytes
        // themselves.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.constData());
        x.reset(d2i_X509(nullptr, &p, long(dados.size())));
    }
    ERR_clear_error();
    if (!x)
        throw CertificadoError(QStringLiteral("Arquivo de certificado inválido."));
    return descreve(x.get());
}

LocalLoja LocalLoja::DoAmbiente()
{
    return {qEnvironmentVariable("QUILVANE_CERTIFICADOS_PASTA"), qEnvironmentVariable("QUILVANE_CERTIFICADOS_NSS")};
}

QList<Certificado> CertificadosPessoais(const LocalLoja& local)
{
    QList<Certificado> lista;
    if (!local.pasta.isEmpty()) {
        const QFileInfoList arquivos
            = QDir(local.pasta)
                  .entryInfoList({QStringLiteral("*.pfx"), QStringLiteral("*.p12"), QStringLiteral("*.crt"),
                                     QStringLiteral("*.cer"), QStringLiteral("*.pem")},
                      QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& f : arquivos) {
            if (lista.size() >= kMaximoArquivos)
                break;
            if (f.isSymLink() || f.size() > kTamanhoMaximoCertificado)
                continue;
            QFile arq(f.filePath());
            if (!arq.open(QIODevice::ReadOnly))
                continue;
            // One byte over the limit is asked for, so a file that grew after the size test gives
            // 262145 bytes and is refused by the reader instead of being cut at 262144.
            const QByteArray dados = arq.read(kTamanhoMaximoCertificado + 1);
            const QString ext = f.suffix().toLower();
            try {
                Certificado c = (ext == QLatin1String("pfx") || ext == QLatin1String("p12"))
                    ? LePkcs12(dados, QByteArray())
                    : LeCertificado(dados);
                c.origem = f.fileName();
                lista << c;
            } catch (const CertificadoError&) {
                // A file protected by a password (or unreadable) is not listed.
            }
        }
    }
    const QString certutil = QStandardPaths::findExecutable(QStringLiteral("certutil"));
    if (!local.nss.isEmpty() && !certutil.isEmpty() && QFileInfo(local.nss).isDir()) {
        const QString banco = QStringLiteral("sql:") + QDir(local.nss).absolutePath();
        QProcess p;
        p.start(certutil, {QStringLiteral("-L"), QStringLiteral("-d"), banco});
        // A certutil that takes over 10 seconds counts as failed, and the folder's certificates
        // are still returned.
        if (p.waitForFinished(10000) && p.exitCode() == 0) {
            // "Nickname   Trust Attributes": the user's own certificates carry "u".
            static const QRegularExpression linha(QStringLiteral("^(.+?)\\s+([A-Za-z]*,[A-Za-z]*,[A-Za-z]*)\\s*$"));
            int lidos = 0;
            for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
                // A line such as "Meu certificado   u,u,u" gives the nickname and the trust flags;
                // one ending in "CT,," matches too but has no "u" and is passed over.
                const auto m = linha.match(QString::fromUtf8(l));
                // lidos grows only for lines that passed both earlier tests, so the limit counts
                // the user's own certificates and not the lines.
                if (!m.hasMatch() || !m.captured(2).contains(QLatin1Char('u')) || ++lidos > kMaximoNss)
                    continue;
                // A second certutil run per nickname exports that certificate as PEM (-a). The
                // arguments go as a list without a shell, so a nickname with spaces stays one
                // argument.
                QProcess um;
                um.start(certutil,
                    {QStringLiteral("-L"), QStringLiteral("-d"), banco, QStringLiteral("-n"), m.captured(1).trimmed(),
                        QStringLiteral("-a")});
                if (!um.waitForFinished(10000) || um.exitCode() != 0)
                    continue;
                try {
                    Certificado c = LeCertificado(um.readAllStandardOutput().left(kTamanhoMaximoCertificado));
                    c.origem = m.captured(1).trimmed();
                    lista << c;
                } catch (const CertificadoError&) {
                }
            }
        }
    }
    return lista;
}

} // namespace qv::cert
