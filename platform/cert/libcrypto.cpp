// libcrypto, opened at the first certificate, key or signature
// (platform/sys/biblioteca.h) rather than linked, as the login uses none: the
// functions the client's certificate, signature and eSocial code call, each
// forwarding to the library's own. A function the client starts to call and
// that is not here keeps libcrypto among the client's needed libraries, which
// the test programa_bibliotecas_sob_demanda reports.
#include "platform/sys/biblioteca.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <ctime>

namespace {

// The single handle that the wrappers below share, so the library is named in one place. As a
// static inside the function it is built when the first wrapper is called, not at program start,
// and a static object elsewhere that calls OpenSSL in its constructor still finds it ready, which
// a global variable in this source would not guarantee.
qv::sys::BibliotecaSobDemanda& bibliotecaCrypto()
{
    // C++ builds a static local once even if several threads arrive together; the others wait for
    // it. The name in QUILVANE_CRYPTO_SONAME has to belong to a libcrypto compatible with the
    // OpenSSL headers included above, because the pointers are typed from those headers and
    // nothing in the wrappers compares the two.
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_CRYPTO_SONAME);
    return b;
}

} // namespace

// Defines a function with the name and signature OpenSSL declares, so callers need no change. For
// X509_up_ref it looks up the string "X509_up_ref", types the pointer with decltype from the
// header and ends in "return f(a);". The pointer is a static of each wrapper, so the lookup is
// done at the first call and later calls reuse it. Parameters and arguments come in their own
// parentheses to keep their commas from splitting the macro's arguments, and those around the name
// stop a function-like macro of that name from expanding. Returning a void call is valid C++, so
// void functions fit too.
#define QV_CRYPTO(tipo, nome, parametros, argumentos)                                                                  \
    tipo(nome) parametros                                                                                              \
    {                                                                                                                  \
        static auto* const f = bibliotecaCrypto().funcao<decltype(nome)>(#nome);                                       \
        return f argumentos;                                                                                           \
    }

extern "C" {

// Entries name the real symbols, not the macros callers write: BN_num_bytes becomes BN_num_bits
// (12 bits round up to 2 bytes in the caller), OPENSSL_free becomes CRYPTO_free with a file and
// line, and the sk_X509 calls end in OPENSSL_sk functions. C linkage gives each wrapper the plain
// name that callers link to, and makes the compiler reject parameters that differ from the
// header's. The order in the last argument deserves care, since two swapped arguments of the same
// type would still compile.
QV_CRYPTO(BIGNUM*, ASN1_INTEGER_to_BN, (const ASN1_INTEGER* a, BIGNUM* b), (a, b))
QV_CRYPTO(int, ASN1_STRING_to_UTF8, (unsigned char** a, const ASN1_STRING* b), (a, b))
QV_CRYPTO(int, ASN1_TIME_to_tm, (const ASN1_TIME* a, struct tm* b), (a, b))
QV_CRYPTO(int, BIO_free, (BIO * a), (a))
QV_CRYPTO(void, BIO_free_all, (BIO * a), (a))
QV_CRYPTO(BIO*, BIO_new_mem_buf, (const void* a, int b), (a, b))
QV_CRYPTO(int, BN_bn2bin, (const BIGNUM* a, unsigned char* b), (a, b))
QV_CRYPTO(void, BN_free, (BIGNUM * a), (a))
QV_CRYPTO(int, BN_num_bits, (const BIGNUM* a), (a))
QV_CRYPTO(void, CRYPTO_free, (void* a, const char* b, int c), (a, b, c))
QV_CRYPTO(void, ERR_clear_error, (void), ())
QV_CRYPTO(int, EVP_DigestSign, (EVP_MD_CTX * a, unsigned char* b, size_t* c, const unsigned char* d, size_t e),
    (a, b, c, d, e))
QV_CRYPTO(int, EVP_DigestSignInit, (EVP_MD_CTX * a, EVP_PKEY_CTX** b, const EVP_MD* c, ENGINE* d, EVP_PKEY* e),
    (a, b, c, d, e))
QV_CRYPTO(void, EVP_MD_CTX_free, (EVP_MD_CTX * a), (a))
QV_CRYPTO(EVP_MD_CTX*, EVP_MD_CTX_new, (void), ())
QV_CRYPTO(void, EVP_PKEY_free, (EVP_PKEY * a), (a))
QV_CRYPTO(int, EVP_PKEY_get_base_id, (const EVP_PKEY* a), (a))
QV_CRYPTO(int, EVP_PKEY_get_bn_param, (const EVP_PKEY* a, const char* b, BIGNUM** c), (a, b, c))
QV_CRYPTO(int, EVP_PKEY_up_ref, (EVP_PKEY * a), (a))
QV_CRYPTO(const EVP_MD*, EVP_sha256, (void), ())
QV_CRYPTO(void, OPENSSL_sk_free, (OPENSSL_STACK * a), (a))
QV_CRYPTO(OPENSSL_STACK*, OPENSSL_sk_new_null, (void), ())
QV_CRYPTO(int, OPENSSL_sk_num, (const OPENSSL_STACK* a), (a))
QV_CRYPTO(void, OPENSSL_sk_pop_free, (OPENSSL_STACK * a, void (*b)(void*)), (a, b))
QV_CRYPTO(int, OPENSSL_sk_push, (OPENSSL_STACK * a, const void* b), (a, b))
QV_CRYPTO(void*, OPENSSL_sk_value, (const OPENSSL_STACK* a, int b), (a, b))
QV_CRYPTO(X509*, PEM_read_bio_X509, (BIO * a, X509** b, pem_password_cb* c, void* d), (a, b, c, d))
QV_CRYPTO(X509_CRL*, PEM_read_bio_X509_CRL, (BIO * a, X509_CRL** b, pem_password_cb* c, void* d), (a, b, c, d))
QV_CRYPTO(void, PKCS12_free, (PKCS12 * a), (a))
QV_CRYPTO(int, PKCS12_parse, (PKCS12 * a, const char* b, EVP_PKEY** c, X509** d, STACK_OF(X509) * *e), (a, b, c, d, e))
QV_CRYPTO(unsigned char*, SHA256, (const unsigned char* a, size_t b, unsigned char* c), (a, b, c))
QV_CRYPTO(void, X509_CRL_free, (X509_CRL * a), (a))
QV_CRYPTO(ASN1_STRING*, X509_NAME_ENTRY_get_data, (const X509_NAME_ENTRY* a), (a))
QV_CRYPTO(X509_NAME_ENTRY*, X509_NAME_get_entry, (const X509_NAME* a, int b), (a, b))
QV_CRYPTO(int, X509_NAME_get_index_by_NID, (const X509_NAME* a, int b, int c), (a, b, c))
QV_CRYPTO(void, X509_STORE_CTX_free, (X509_STORE_CTX * a), (a))
QV_CRYPTO(STACK_OF(X509) *, X509_STORE_CTX_get0_chain, (const X509_STORE_CTX* a), (a))
QV_CRYPTO(X509_VERIFY_PARAM*, X509_STORE_CTX_get0_param, (const X509_STORE_CTX* a), (a))
QV_CRYPTO(int, X509_STORE_CTX_get_error, (const X509_STORE_CTX* a), (a))
QV_CRYPTO(int, X509_STORE_CTX_init, (X509_STORE_CTX * a, X509_STORE* b, X509* c, STACK_OF(X509) * d), (a, b, c, d))
QV_CRYPTO(X509_STORE_CTX*, X509_STORE_CTX_new, (void), ())
QV_CRYPTO(int, X509_STORE_add_cert, (X509_STORE * a, X509* b), (a, b))
QV_CRYPTO(int, X509_STORE_add_crl, (X509_STORE * a, X509_CRL* b), (a, b))
QV_CRYPTO(void, X509_STORE_free, (X509_STORE * a), (a))
QV_CRYPTO(X509_STORE*, X509_STORE_new, (void), ())
QV_CRYPTO(int, X509_VERIFY_PARAM_set_flags, (X509_VERIFY_PARAM * a, unsigned long b), (a, b))
QV_CRYPTO(void, X509_VERIFY_PARAM_set_time, (X509_VERIFY_PARAM * a, time_t b), (a, b))
QV_CRYPTO(int, X509_cmp_time, (const ASN1_TIME* a, time_t* b), (a, b))
QV_CRYPTO(void, X509_free, (X509 * a), (a))
QV_CRYPTO(const ASN1_TIME*, X509_get0_notAfter, (const X509* a), (a))
QV_CRYPTO(const ASN1_TIME*, X509_get0_notBefore, (const X509* a), (a))
QV_CRYPTO(EVP_PKEY*, X509_get0_pubkey, (const X509* a), (a))
QV_CRYPTO(const ASN1_INTEGER*, X509_get0_serialNumber, (const X509* a), (a))
QV_CRYPTO(X509_NAME*, X509_get_issuer_name, (const X509* a), (a))
QV_CRYPTO(EVP_PKEY*, X509_get_pubkey, (X509 * a), (a))
QV_CRYPTO(X509_NAME*, X509_get_subject_name, (const X509* a), (a))
QV_CRYPTO(int, X509_up_ref, (X509 * a), (a))
QV_CRYPTO(int, X509_verify_cert, (X509_STORE_CTX * a), (a))
QV_CRYPTO(const char*, X509_verify_cert_error_string, (long a), (a))
QV_CRYPTO(PKCS12*, d2i_PKCS12_bio, (BIO * a, PKCS12** b), (a, b))
QV_CRYPTO(X509*, d2i_X509, (X509 * *a, const unsigned char** b, long c), (a, b, c))
QV_CRYPTO(X509_CRL*, d2i_X509_CRL, (X509_CRL * *a, const unsigned char** b, long c), (a, b, c))
QV_CRYPTO(int, i2d_X509, (const X509* a, unsigned char** b), (a, b))
QV_CRYPTO(int, i2d_X509_CRL, (const X509_CRL* a, unsigned char** b), (a, b))

} // extern "C"

#undef QV_CRYPTO
