/*
 * Signs data with an RSA private key held in a PKCS#11 device, without reading the key out.
 * AbreChaveToken loads a module, goes through the slots that hold a token and picks the key whose
 * modulus equals that of the given certificate, asking for the PIN if the token requires a login.
 * Module, session, login and key handle live in one Sessao, which ends up inside the returned
 * ChaveToken; its destructor undoes the steps, also when opening fails halfway. ChaveToken::assina
 * uses that same session for each signature.
 */
#include "platform/cert/pkcs11.h"

#include <QFileInfo>
#include <QLibrary>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <p11-kit/pkcs11.h>

#include <vector>

namespace qv::cert {

namespace {

constexpr CK_ULONG kMaximoSlots = 64;
constexpr CK_ULONG kMaximoChaves = 256;
constexpr int kMaximoModulo = 1024; // bytes of an RSA modulus (8192 bits)

// The code is shown with eight hexadecimal digits: CKR_DEVICE_ERROR, 0x30, appears as 0x00000030.
QString erroPkcs11(const char* passo, CK_RV rv)
{
    return QStringLiteral("Erro do dispositivo do certificado A3 (%1: 0x%2).")
        .arg(QString::fromLatin1(passo))
        .arg(qulonglong(rv), 8, 16, QLatin1Char('0'));
}

// PKCS#11 text fields are padded with blanks and have no closing zero, hence the explicit length
// and the trim.
QString textoFixo(const unsigned char* p, int n)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(p), n).trimmed();
}

// The big-endian modulus of the certificate's RSA key; empty for other keys.
QByteArray moduloRsa(X509* x)
{
    EVP_PKEY* chave = X509_get0_pubkey(x);
    BIGNUM* n = nullptr;
    if (!chave || EVP_PKEY_get_base_id(chave) != EVP_PKEY_RSA
        || EVP_PKEY_get_bn_param(chave, OSSL_PKEY_PARAM_RSA_N, &n) != 1)
        return {};
    QByteArray r(BN_num_bytes(n), '\0');
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(r.data()));
    BN_free(n);
    return r;
}

// Brings moduli to one form for comparison, as leading zeros do not change the number: 00 00 C1
// becomes C1. Empty input stays empty, which AbreChaveToken relies on to refuse keys that are not
// RSA.
QByteArray semZeros(QByteArray b)
{
    while (b.size() > 1 && b.front() == '\0')
        b.remove(0, 1);
    return b;
}

} // namespace

struct ChaveToken::Sessao {
    QLibrary biblioteca;
    CK_FUNCTION_LIST_PTR f = nullptr;
    // True only if this object's C_Initialize returned CKR_OK. C_Finalize ends the module for the
    // whole process, so it is not called when the module was already initialised.
    bool iniciado = false;
    CK_SESSION_HANDLE sessao = CK_INVALID_HANDLE;
    CK_OBJECT_HANDLE chave = CK_INVALID_HANDLE;
    // Stays false when the user was already logged in, so that earlier login is left standing.
    bool logado = false;
    QString token;
    ~Sessao()
    {
        if (f && sessao != CK_INVALID_HANDLE) {
            if (logado)
                f->C_Logout(sessao);
            f->C_CloseSession(sessao);
        }
        if (f && iniciado)
            f->C_Finalize(nullptr);
    }
};

// Defaulted here because Sessao is a complete type only from this point on.
ChaveToken::ChaveToken() = default;
ChaveToken::~ChaveToken() = default;
// After a move the source has an empty sessao_: token gives an empty string and assina raises an
// error.
ChaveToken::ChaveToken(ChaveToken&&) noexcept = default;
ChaveToken& ChaveToken::operator=(ChaveToken&&) noexcept = default;

QString ChaveToken::token() const
{
    return sessao_ ? sessao_->token : QString();
}

QByteArray ChaveToken::assina(const QByteArray& dados) const
{
    if (!sessao_)
        throw CertificadoError(QStringLiteral("Chave do certificado A3 não aberta."));
    // DigestInfo of SHA-256 (RFC 8017, 9.2) followed by the digest: the token pads and signs.
    static const unsigned char prefixo[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03,
        0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
    QByteArray info(reinterpret_cast<const char*>(prefixo), sizeof prefixo);
    unsigned char resumo[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size()), resumo);
    // The 19 bytes of prefix and 32 of digest make the 51 bytes handed to the token.
    info.append(reinterpret_cast<const char*>(resumo), sizeof resumo);
    CK_MECHANISM mecanismo{CKM_RSA_PKCS, nullptr, 0};
    Sessao& s = *sessao_;
    CK_RV rv = s.f->C_SignInit(s.sessao, &mecanismo, s.chave);
    if (rv != CKR_OK)
        throw CertificadoError(erroPkcs11("C_SignInit", rv));
    CK_ULONG tamanho = 0;
    // Without an output buffer C_Sign only reports the size needed and leaves the operation begun
    // by C_SignInit open, so the second call can sign without a new C_SignInit.
    rv = s.f->C_Sign(s.sessao, reinterpret_cast<CK_BYTE_PTR>(info.data()), CK_ULONG(info.size()), nullptr, &tamanho);
    if (rv != CKR_OK || tamanho == 0 || tamanho > CK_ULONG(kMaximoModulo))
        throw CertificadoError(erroPkcs11("C_Sign", rv));
    QByteArray assinatura(int(tamanho), '\0');
    rv = s.f->C_Sign(s.sessao, reinterpret_cast<CK_BYTE_PTR>(info.data()), CK_ULONG(info.size()),
        reinterpret_cast<CK_BYTE_PTR>(assinatura.data()), &tamanho);
    if (rv != CKR_OK)
        throw CertificadoError(erroPkcs11("C_Sign", rv));
    assinatura.resize(int(tamanho));
    return assinatura;
}

QString ModuloPkcs11()
{
    const QString modulo = qEnvironmentVariable("QUILVANE_PKCS11_MODULO");
    if (!modulo.isEmpty())
        return modulo;
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so", "/usr/lib/aarch64-linux-gnu/p11-kit-proxy.so",
             "/usr/lib/p11-kit-proxy.so"})
        if (QFileInfo::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    // A bare name leaves the search to the system's library paths.
    return QStringLiteral("p11-kit-proxy.so");
}

ChaveToken AbreChaveToken(X509* certificado, const PedePin& pedePin, const QString& modulo)
{
    const QByteArray alvo = semZeros(moduloRsa(certificado));
    if (alvo.isEmpty())
        throw CertificadoError(QStringLiteral("O certificado A3 não tem uma chave RSA."));
    // Held by a smart pointer from the start: a throw below runs the destructor of Sessao, which
    // undoes just the steps taken so far.
    auto s = std::make_unique<ChaveToken::Sessao>();
    s->biblioteca.setFileName(modulo);
    if (!s->biblioteca.load())
        throw CertificadoError(
            QStringLiteral("Não foi possível carregar o módulo do dispositivo do certificado A3 (%1).").arg(modulo));
    auto lista = reinterpret_cast<CK_C_GetFunctionList>(s->biblioteca.resolve("C_GetFunctionList"));
    if (!lista || lista(&s->f) != CKR_OK || !s->f)
        throw CertificadoError(QStringLiteral("O módulo %1 não é um módulo PKCS#11.").arg(modulo));
    CK_RV rv = s->f->C_Initialize(nullptr);
    if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED)
        throw CertificadoError(erroPkcs11("C_Initialize", rv));
    s->iniciado = rv == CKR_OK;
    CK_ULONG n = 0;
    rv = s->f->C_GetSlotList(CK_TRUE, nullptr, &n);
    if (rv != CKR_OK)
        throw CertificadoError(erroPkcs11("C_GetSlotList", rv));
    // The count goes in as the capacity of vagas and comes back as the number filled in. CK_TRUE
    // limits the list to slots with a token present.
    n = std::min(n, kMaximoSlots);
    std::vector<CK_SLOT_ID> vagas(n);
    if (n > 0 && s->f->C_GetSlotList(CK_TRUE, vagas.data(), &n) != CKR_OK)
        n = 0;
    if (n == 0)
        throw CertificadoError(
            QStringLiteral("Nenhum dispositivo de certificado A3 (cartão ou token) foi encontrado neste computador."));
    for (CK_ULONG i = 0; i < std::min(n, kMaximoSlots); ++i) {
        CK_SESSION_HANDLE sessao = CK_INVALID_HANDLE;
        if (s->f->C_OpenSession(vagas[i], CKF_SERIAL_SESSION, nullptr, nullptr, &sessao) != CKR_OK)
            continue;
        CK_TOKEN_INFO info{};
        s->f->C_GetTokenInfo(vagas[i], &info);
        const QString nome = textoFixo(info.label, sizeof info.label);
        // The private keys are seen only after the login on most tokens: the
        // public keys (or certificates) tell first whether the key is here.
        auto procura = [&](CK_OBJECT_CLASS classe) {
            // Searches the current slot's session for the RSA key whose modulus is alvo, and gives
            // CK_INVALID_HANDLE if there is none. Keys come up to 16 at a time, so 16 full batches
            // reach the limit of 256.
            CK_KEY_TYPE tipo = CKK_RSA;
            CK_ATTRIBUTE modelo[] = {{CKA_CLASS, &classe, sizeof classe}, {CKA_KEY_TYPE, &tipo, sizeof tipo}};
            CK_OBJECT_HANDLE achado = CK_INVALID_HANDLE;
            if (s->f->C_FindObjectsInit(sessao, modelo, 2) != CKR_OK)
                return achado;
            CK_OBJECT_HANDLE objetos[16];
            CK_ULONG vistos = 0, total = 0;
            while (achado == CK_INVALID_HANDLE && total < kMaximoChaves
                && s->f->C_FindObjects(sessao, objetos, 16, &vistos) == CKR_OK && vistos > 0) {
                total += vistos;
                for (CK_ULONG k = 0; k < vistos && achado == CK_INVALID_HANDLE; ++k) {
                    QByteArray mod(kMaximoModulo, '\0');
                    CK_ATTRIBUTE a{CKA_MODULUS, mod.data(), CK_ULONG(mod.size())};
                    // The length test matters before the resize: PKCS#11 marks an attribute it
                    // cannot give with the largest CK_ULONG as its length.
                    if (s->f->C_GetAttributeValue(sessao, objetos[k], &a, 1) == CKR_OK
                        && a.ulValueLen <= CK_ULONG(kMaximoModulo)) {
                        mod.resize(int(a.ulValueLen));
                        if (semZeros(mod) == alvo)
                            achado = objetos[k];
                    }
                }
            }
            // A session allows one object search at a time, so this one must end before procura
            // runs again.
            s->f->C_FindObjectsFinal(sessao);
            return achado;
        };
        const bool publica = procura(CKO_PUBLIC_KEY) != CK_INVALID_HANDLE;
        CK_OBJECT_HANDLE chave = procura(CKO_PRIVATE_KEY);
        if (!publica && chave == CK_INVALID_HANDLE) {
            // The Sessao does not own this session yet, so it is closed by hand before the next
            // slot.
            s->f->C_CloseSession(sessao);
            continue;
        }
        // From here on the destructor of Sessao closes the session, also for the throws below.
        s->sessao = sessao;
        s->token = nome;
        if (info.flags & CKF_LOGIN_REQUIRED) {
            if (info.flags & CKF_USER_PIN_LOCKED)
                throw CertificadoError(QStringLiteral("O PIN do dispositivo \"%1\" está bloqueado.").arg(nome));
            const QString pin = pedePin ? pedePin(nome) : QString();
            if (pin.isEmpty())
                throw CertificadoError(
                    QStringLiteral("Assinatura cancelada: o PIN do certificado A3 não foi informado."));
            QByteArray p = pin.toUtf8();
            rv = s->f->C_Login(sessao, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(p.data()), CK_ULONG(p.size()));
            // Overwritten before the result is looked at, because the branches below can throw.
            p.fill('\0');
            if (rv == CKR_PIN_INCORRECT)
                throw CertificadoError(QStringLiteral("PIN do certificado A3 incorreto."));
            if (rv == CKR_PIN_LOCKED)
                throw CertificadoError(QStringLiteral("O PIN do dispositivo \"%1\" está bloqueado.").arg(nome));
            if (rv != CKR_OK && rv != CKR_USER_ALREADY_LOGGED_IN)
                throw CertificadoError(erroPkcs11("C_Login", rv));
            s->logado = rv == CKR_OK;
            // Searched again because the login makes private keys visible; the result replaces the
            // earlier handle, which may have been invalid.
            chave = procura(CKO_PRIVATE_KEY);
        }
        if (chave == CK_INVALID_HANDLE)
            throw CertificadoError(
                QStringLiteral("A chave privada do certificado A3 não foi encontrada no dispositivo \"%1\".")
                    .arg(nome));
        s->chave = chave;
        ChaveToken t;
        t.sessao_ = std::move(s);
        return t;
    }
    throw CertificadoError(QStringLiteral("A chave do certificado A3 não está em nenhum dispositivo conectado a este "
                                          "computador."));
}

} // namespace qv::cert
