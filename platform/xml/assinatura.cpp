/*
 * Signs XML documents and verifies their signatures with libxml2, xmlsec and OpenSSL. AssinaXml
 * finds the element, registers its Id, adds an empty signature template to the root, lets xmlsec
 * fill it in, and writes the tree out as text. The two verifying functions differ in how they pair
 * a Signature with its signed element, then share idDe and verificaNo. In both directions the Id
 * must be registered with the document before xmlsec runs, because the "#..." reference is
 * resolved through it. Signing reports failure by throwing XmlError, verifying by returning a
 * reason.
 */
#include "platform/xml/assinatura.h"

#include <QList>

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace qv::xml {

namespace {

// The signature's element and namespace, as our own texts: the library's
// constants of them are data, which a library opened when first needed does
// not lend by name.
const xmlChar kNoAssinatura[] = "Signature";
const xmlChar kNsAssinatura[] = "http://www.w3.org/2000/09/xmldsig#";

// Written by hand in front of the root, because AssinaXml dumps the root node alone and that
// carries no declaration.
const char kDeclaracaoAssinada[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";

// Searches depth first in document order, through the given node, its descendants and its
// following siblings. Only the local name is compared, so the namespace plays no part.
xmlNodePtr primeiroElemento(xmlNodePtr no, const QByteArray& nome)
{
    for (xmlNodePtr n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(nome.constData())))
            return n;
        if (xmlNodePtr achado = primeiroElemento(n->children, nome))
            return achado;
    }
    return nullptr;
}

// Frees the xmlsec context on every way out, including the throws in AssinaXml. Destroying the
// context also destroys the key stored in its signKey.
struct ContextoAssinatura {
    xmlSecDSigCtxPtr ctx = nullptr;
    ~ContextoAssinatura()
    {
        if (ctx)
            xmlSecDSigCtxDestroy(ctx);
    }
};

// The xmlsec key of the credential: its RSA key and, for KeyInfo, the signer's certificate.
xmlSecKeyPtr chaveDa(const qv::cert::CredencialA1& credencial)
{
    EVP_PKEY* pkey = credencial.chave();
    X509* cert = credencial.x509();
    if (!pkey || !cert)
        return nullptr;
    // The credential keeps its own reference to the key, and adopting takes one over, so an extra
    // one is made first. It has to be released by hand when the adoption fails.
    EVP_PKEY_up_ref(pkey);
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(pkey);
    if (!valor) {
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    // Once this succeeds the xmlsec key owns the value, so the later failure paths destroy only
    // the key.
    if (!chave || xmlSecKeySetValue(chave, valor) < 0) {
        xmlSecKeyDataDestroy(valor);
        if (chave)
            xmlSecKeyDestroy(chave);
        return nullptr;
    }
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(chave, xmlSecOpenSSLKeyDataX509Id);
    if (!x509) {
        xmlSecKeyDestroy(chave);
        return nullptr;
    }
    // The certificate is handed over twice, as the one belonging to the key and as an entry of the
    // certificate data. Each adoption consumes a reference, so each has its own up_ref, given back
    // if that call fails.
    X509_up_ref(cert);
    if (xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, cert) < 0) {
        X509_free(cert);
        xmlSecKeyDestroy(chave);
        return nullptr;
    }
    X509_up_ref(cert);
    if (xmlSecOpenSSLKeyDataX509AdoptCert(x509, cert) < 0) {
        X509_free(cert);
        xmlSecKeyDestroy(chave);
        return nullptr;
    }
    return chave;
}

} // namespace

QByteArray AssinaXml(const QByteArray& xml, const QString& elemento, const qv::cert::CredencialA1& credencial)
{
    // Only builds the exception; the throw stays at the place that failed.
    const auto falha
        = [](const QString& motivo) { return XmlError(QStringLiteral("Falha ao assinar o XML: ") + motivo); };
    if (!credencial.valida())
        throw falha(QStringLiteral("nenhum certificado carregado"));
    Documento documento = Documento::Le(xml);
    xmlDocPtr doc = documento.doc();
    xmlNodePtr raiz = documento.raiz();
    const QByteArray nome = elemento.toUtf8();
    xmlNodePtr alvo = primeiroElemento(raiz, nome);
    if (!alvo)
        throw falha(QStringLiteral("elemento %1 não encontrado no documento").arg(elemento));
    xmlAttrPtr atributoId = xmlHasProp(alvo, BAD_CAST "Id");
    xmlChar* id = atributoId ? xmlNodeListGetString(doc, atributoId->children, 1) : nullptr;
    // Copied into a QByteArray so that libxml's string can be freed before the check below may
    // throw.
    const QByteArray valorId = id ? QByteArray(reinterpret_cast<const char*>(id)) : QByteArray();
    xmlFree(id);
    if (valorId.isEmpty())
        throw falha(QStringLiteral("o elemento %1 não tem o atributo Id").arg(elemento));
    // Without a DTD, libxml does not treat "Id" as an identifier, and the reference could not find
    // its element. An identifier already known is not added again.
    if (!xmlGetID(doc, BAD_CAST valorId.constData()))
        xmlAddID(nullptr, doc, BAD_CAST valorId.constData(), atributoId);

    // Only a template: the digest, signature value and certificate are empty until
    // xmlSecDSigCtxSign fills them in.
    xmlNodePtr assinatura
        = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    if (!assinatura)
        throw falha(QStringLiteral("modelo da assinatura"));
    // Attached before signing, since the signature is computed in its place in the document, with
    // the namespaces in scope there. From here on the tree owns the node, so the throws below need
    // not free it.
    xmlAddChild(raiz, assinatura);
    // An Id of "n7" gives the reference "#n7".
    const QByteArray uri = "#" + valorId;
    xmlNodePtr referencia = xmlSecTmplSignatureAddReference(
        assinatura, xmlSecTransformSha256Id, nullptr, BAD_CAST uri.constData(), nullptr);
    // Transforms run in the order they are added: the Signature itself is taken out first, then
    // the remaining nodes are canonicalised and digested.
    if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId)
        || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId))
        throw falha(QStringLiteral("referência da assinatura"));
    xmlNodePtr info = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    xmlNodePtr dados = info ? xmlSecTmplKeyInfoAddX509Data(info) : nullptr;
    // Leaves an empty certificate entry, which signing fills from the certificate that chaveDa
    // attached to the key.
    if (!dados || !xmlSecTmplX509DataAddCertificate(dados))
        throw falha(QStringLiteral("dados do certificado"));

    ContextoAssinatura contexto;
    contexto.ctx = xmlSecDSigCtxCreate(nullptr);
    if (!contexto.ctx)
        throw falha(QStringLiteral("contexto da assinatura"));
    // Restricts references to this same document, so xmlsec loads no file or address named in one.
    contexto.ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // The context owns the key from here and releases it together with itself.
    contexto.ctx->signKey = chaveDa(credencial);
    if (!contexto.ctx->signKey)
        throw falha(QStringLiteral("a chave do certificado não pôde ser usada"));
    if (xmlSecDSigCtxSign(contexto.ctx, assinatura) < 0)
        throw falha(QStringLiteral("a assinatura não pôde ser calculada"));

    xmlBufferPtr buf = xmlBufferCreate();
    // The two zeros mean no starting level and no formatting. Added indentation would change
    // content that has already been digested and break the signature.
    xmlNodeDump(buf, doc, raiz, 0, 0);
    QByteArray texto(kDeclaracaoAssinada);
    texto.append(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}

namespace {

// Checks one Signature node of `doc` with the public key of `certificado`: its
// one reference must be "#" + `valorId`. An empty text when it holds.
QString verificaNo(xmlNodePtr assinatura, X509* certificado, const QByteArray& valorId, xmlNodePtr assinado)
{
    // Unlike the credential's key in chaveDa, this call returns a reference of our own, so it can
    // be adopted without an up_ref.
    EVP_PKEY* publica = X509_get_pubkey(certificado);
    if (!publica)
        return QStringLiteral("a chave do certificado não pôde ser lida");
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(publica);
    if (!valor) {
        EVP_PKEY_free(publica);
        return QStringLiteral("a chave do certificado não pôde ser usada");
    }
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    if (!chave || xmlSecKeySetValue(chave, valor) < 0) {
        xmlSecKeyDataDestroy(valor);
        if (chave)
            xmlSecKeyDestroy(chave);
        return QStringLiteral("a chave do certificado não pôde ser usada");
    }
    ContextoAssinatura contexto;
    contexto.ctx = xmlSecDSigCtxCreate(nullptr);
    if (!contexto.ctx) {
        // The key does not belong to a context yet, so it is destroyed by hand here; after the
        // assignment to signKey the context does it.
        xmlSecKeyDestroy(chave);
        return QStringLiteral("contexto da verificação");
    }
    contexto.ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // With the key set beforehand, xmlsec verifies with it and does not look for one in the
    // signature's KeyInfo.
    contexto.ctx->signKey = chave;
    // A negative result means that the check could not be carried out. A signature that was
    // processed but does not match shows up in the status instead.
    if (xmlSecDSigCtxVerify(contexto.ctx, assinatura) < 0)
        return QStringLiteral("a assinatura não pôde ser verificada");
    if (contexto.ctx->status != xmlSecDSigStatusSucceeded)
        return QStringLiteral("a assinatura não confere com o certificado");
    // A matching signature proves only that whatever it references was signed. The count and the
    // URI tie it to the expected element: for the Id "n7", exactly one reference, reading "#n7".
    const xmlSecSize referencias = xmlSecPtrListGetSize(&contexto.ctx->signedInfoReferences);
    const auto* referencia = referencias == 1
        ? static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&contexto.ctx->signedInfoReferences, 0))
        : nullptr;
    const QByteArray esperada = "#" + valorId;
    if (!referencia || !referencia->uri || esperada != reinterpret_cast<const char*>(referencia->uri))
        return QStringLiteral("a assinatura não cobre o elemento %1")
            .arg(QString::fromUtf8(assinado->name ? reinterpret_cast<const char*>(assinado->name) : ""));
    return {};
}

// Returns the element's Id and registers it as an identifier, so callers must run this before
// verificaNo. A missing or empty Id gives an empty result and registers nothing.
QByteArray idDe(xmlDocPtr doc, xmlNodePtr no)
{
    xmlAttrPtr atributoId = xmlHasProp(no, BAD_CAST "Id");
    xmlChar* id = atributoId ? xmlNodeListGetString(doc, atributoId->children, 1) : nullptr;
    const QByteArray valorId = id ? QByteArray(reinterpret_cast<const char*>(id)) : QByteArray();
    xmlFree(id);
    if (!valorId.isEmpty() && !xmlGetID(doc, BAD_CAST valorId.constData()))
        xmlAddID(nullptr, doc, BAD_CAST valorId.constData(), atributoId);
    return valorId;
}

// Collects in document order, comparing name and namespace. The starting node itself is not
// tested, and a Signature that was found is not searched for others inside it.
void assinaturasSob(xmlNodePtr no, QList<xmlNodePtr>& saida)
{
    for (xmlNodePtr n = no ? no->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, kNoAssinatura) && n->ns && xmlStrEqual(n->ns->href, kNsAssinatura))
            saida.append(n);
        else
            assinaturasSob(n, saida);
    }
}

} // namespace

QString VerificaAssinaturaXml(const QByteArray& xml, X509* certificado)
{
    if (!certificado)
        return QStringLiteral("nenhum certificado para a verificação");
    Documento documento = Documento::Le(xml);
    xmlDocPtr doc = documento.doc();
    xmlNodePtr raiz = documento.raiz();
    xmlNodePtr assinado = nullptr;
    // Stops at the first element child, passing over text and comments; that child is the one the
    // signature has to reference.
    for (xmlNodePtr n = raiz ? raiz->children : nullptr; n && !assinado; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            assinado = n;
    xmlNodePtr assinatura = raiz ? xmlSecFindNode(raiz, kNoAssinatura, kNsAssinatura) : nullptr;
    if (!assinado || !assinatura)
        return QStringLiteral("o documento não está assinado");
    const QByteArray valorId = idDe(doc, assinado);
    if (valorId.isEmpty())
        return QStringLiteral("o elemento assinado não tem o atributo Id");
    return verificaNo(assinatura, certificado, valorId, assinado);
}

QString VerificaAssinaturasIrmasXml(const QByteArray& xml, X509* certificado, int* quantas)
{
    if (quantas)
        *quantas = 0;
    if (!certificado)
        return QStringLiteral("nenhum certificado para a verificação");
    Documento documento = Documento::Le(xml);
    xmlDocPtr doc = documento.doc();
    QList<xmlNodePtr> assinaturas;
    // Starts at the root's parent, the document node, so that the root itself is examined as well.
    assinaturasSob(documento.raiz() ? documento.raiz()->parent : nullptr, assinaturas);
    if (assinaturas.isEmpty())
        return QStringLiteral("o documento não está assinado");
    for (xmlNodePtr assinatura : assinaturas) {
        // Steps back over line breaks, other text and comments to the nearest element before the
        // signature.
        xmlNodePtr assinado = assinatura->prev;
        while (assinado && assinado->type != XML_ELEMENT_NODE)
            assinado = assinado->prev;
        if (!assinado)
            return QStringLiteral("a assinatura não segue o elemento assinado");
        const QByteArray valorId = idDe(doc, assinado);
        if (valorId.isEmpty())
            return QStringLiteral("o elemento %1 assinado não tem o atributo Id")
                .arg(QString::fromUtf8(reinterpret_cast<const char*>(assinado->name)));
        // The first failure ends the loop, so with three signatures of which the third fails, the
        // counter stays at 2. The Id added in brackets tells which element was at fault.
        const QString motivo = verificaNo(assinatura, certificado, valorId, assinado);
        if (!motivo.isEmpty())
            return QStringLiteral("%1 (%2)").arg(motivo, QString::fromUtf8(valorId));
        if (quantas)
            ++*quantas;
    }
    return {};
}

} // namespace qv::xml
