// libxmlsec1 and its OpenSSL back end, opened at the first signature or the
// first start of the XML layer (platform/sys/biblioteca.h) rather than at the
// program's start, which does not sign: the functions the XML layer calls, each
// forwarding to the library's own.
#include "platform/sys/biblioteca.h"

#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keys.h>
#include <xmlsec/list.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace {

// The handle on the core library is a static inside the function, so it is constructed at the
// first call from a wrapper below and not while the program's globals are being set up. Later
// calls return the same object, and C++ guarantees that two threads arriving together construct it
// once.
qv::sys::BibliotecaSobDemanda& bibliotecaXmlsec()
{
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_XMLSEC_SONAME);
    return b;
}

// The OpenSSL back end is a shared library apart from the core one, hence a handle of its own. A
// symbol is looked up through the handle that its wrapper's macro chooses.
qv::sys::BibliotecaSobDemanda& bibliotecaXmlsecOpenssl()
{
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_XMLSEC_OPENSSL_SONAME);
    return b;
}

} // namespace

// Defines a function with the library's own name and signature, so callers use the xmlsec headers
// as usual. For xmlSecKeySetValue the body looks up "xmlSecKeySetValue" with the type the header
// declares, then returns f(key, value). The static f makes the lookup happen at the function's
// first call; later calls go straight through the pointer. The parentheses around nome keep a
// function-like macro of the same name from expanding in the definition.
#define QV_XMLSEC_DE(biblioteca, tipo, nome, parametros, argumentos)                                                   \
    tipo(nome) parametros                                                                                              \
    {                                                                                                                  \
        static auto* const f = biblioteca().funcao<decltype(nome)>(#nome);                                             \
        return f argumentos;                                                                                           \
    }
// The parameter and argument lists arrive in their own parentheses, so their commas do not split
// them into further macro arguments. The second list is pasted straight after f, so it must keep
// the order of the first.
#define QV_XMLSEC(tipo, nome, parametros, argumentos) QV_XMLSEC_DE(bibliotecaXmlsec, tipo, nome, parametros, argumentos)
#define QV_XMLSEC_OPENSSL(tipo, nome, parametros, argumentos)                                                          \
    QV_XMLSEC_DE(bibliotecaXmlsecOpenssl, tipo, nome, parametros, argumentos)

extern "C" {

// C linkage gives these definitions the plain symbol names that the headers declare. As C
// functions cannot be overloaded, a parameter list that differs from the header's is a compile
// error instead of a second function. The GetKlass entries are needed because ids in the xmlsec
// headers, such as xmlSecTransformEnvelopedId, are macros that call them.
QV_XMLSEC(int, xmlSecInit, (void), ())
QV_XMLSEC(int, xmlSecCheckVersionExt, (int major, int minor, int subminor, xmlSecCheckVersionMode mode),
    (major, minor, subminor, mode))
QV_XMLSEC(void, xmlSecErrorsSetCallback, (xmlSecErrorsCallback callback), (callback))
QV_XMLSEC(
    xmlNodePtr, xmlSecFindNode, (const xmlNodePtr parent, const xmlChar* name, const xmlChar* ns), (parent, name, ns))
QV_XMLSEC(xmlSecDSigCtxPtr, xmlSecDSigCtxCreate, (xmlSecKeysMngrPtr keysMngr), (keysMngr))
QV_XMLSEC(void, xmlSecDSigCtxDestroy, (xmlSecDSigCtxPtr dsigCtx), (dsigCtx))
QV_XMLSEC(int, xmlSecDSigCtxSign, (xmlSecDSigCtxPtr dsigCtx, xmlNodePtr tmpl), (dsigCtx, tmpl))
QV_XMLSEC(int, xmlSecDSigCtxVerify, (xmlSecDSigCtxPtr dsigCtx, xmlNodePtr node), (dsigCtx, node))
QV_XMLSEC(xmlSecKeyPtr, xmlSecKeyCreate, (void), ())
QV_XMLSEC(void, xmlSecKeyDestroy, (xmlSecKeyPtr key), (key))
QV_XMLSEC(void, xmlSecKeyDataDestroy, (xmlSecKeyDataPtr data), (data))
QV_XMLSEC(xmlSecKeyDataPtr, xmlSecKeyEnsureData, (xmlSecKeyPtr key, xmlSecKeyDataId dataId), (key, dataId))
QV_XMLSEC(int, xmlSecKeySetValue, (xmlSecKeyPtr key, xmlSecKeyDataPtr value), (key, value))
QV_XMLSEC(xmlSecPtr, xmlSecPtrListGetItem, (xmlSecPtrListPtr list, xmlSecSize pos), (list, pos))
QV_XMLSEC(xmlSecSize, xmlSecPtrListGetSize, (xmlSecPtrListPtr list), (list))
QV_XMLSEC(xmlNodePtr, xmlSecTmplSignatureCreate,
    (xmlDocPtr doc, xmlSecTransformId c14nMethodId, xmlSecTransformId signMethodId, const xmlChar* id),
    (doc, c14nMethodId, signMethodId, id))
QV_XMLSEC(xmlNodePtr, xmlSecTmplSignatureAddReference,
    (xmlNodePtr signNode, xmlSecTransformId digestMethodId, const xmlChar* id, const xmlChar* uri, const xmlChar* type),
    (signNode, digestMethodId, id, uri, type))
QV_XMLSEC(xmlNodePtr, xmlSecTmplReferenceAddTransform, (xmlNodePtr referenceNode, xmlSecTransformId transformId),
    (referenceNode, transformId))
QV_XMLSEC(xmlNodePtr, xmlSecTmplSignatureEnsureKeyInfo, (xmlNodePtr signNode, const xmlChar* id), (signNode, id))
QV_XMLSEC(xmlNodePtr, xmlSecTmplKeyInfoAddX509Data, (xmlNodePtr keyInfoNode), (keyInfoNode))
QV_XMLSEC(xmlNodePtr, xmlSecTmplX509DataAddCertificate, (xmlNodePtr x509DataNode), (x509DataNode))
QV_XMLSEC(xmlSecTransformId, xmlSecTransformEnvelopedGetKlass, (void), ())
QV_XMLSEC(xmlSecTransformId, xmlSecTransformInclC14NGetKlass, (void), ())

QV_XMLSEC_OPENSSL(int, xmlSecOpenSSLAppInit, (const char* config), (config))
QV_XMLSEC_OPENSSL(int, xmlSecOpenSSLInit, (void), ())
QV_XMLSEC_OPENSSL(xmlSecKeyDataPtr, xmlSecOpenSSLEvpKeyAdopt, (EVP_PKEY * pKey), (pKey))
QV_XMLSEC_OPENSSL(int, xmlSecOpenSSLKeyDataX509AdoptCert, (xmlSecKeyDataPtr data, X509* cert), (data, cert))
QV_XMLSEC_OPENSSL(int, xmlSecOpenSSLKeyDataX509AdoptKeyCert, (xmlSecKeyDataPtr data, X509* cert), (data, cert))
QV_XMLSEC_OPENSSL(xmlSecKeyDataId, xmlSecOpenSSLKeyDataX509GetKlass, (void), ())
QV_XMLSEC_OPENSSL(xmlSecTransformId, xmlSecOpenSSLTransformRsaSha256GetKlass, (void), ())
QV_XMLSEC_OPENSSL(xmlSecTransformId, xmlSecOpenSSLTransformSha256GetKlass, (void), ())

} // extern "C"
