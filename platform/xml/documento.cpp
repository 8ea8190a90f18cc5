/*
 * Turns XML bytes into a libxml2 tree under fixed bounds, owns that tree and writes it back as
 * text. Le puts its own handlers into the parser's SAX table; they count depth and elements, stop
 * the parse at a refusal and leave the reason in an EstadoLeitura reached through the context's
 * _private pointer. Requests for outside resources go to a process-wide loader, which admits local
 * files below the folder a PastaPermitida has set for the current thread. IniciaBibliotecas
 * installs that loader, so it has to run before a parse.
 */
#include "platform/xml/documento.h"

#include "platform/xml/xmlinterno.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>

#include <atomic>
#include <mutex>

namespace qv::xml {

namespace {

// Atomic because the loader is shared by all threads. The permitted folder is per thread instead,
// so a schema compiling on one thread opens nothing for a parse running on another.
std::atomic<int> g_pedidosCarga{0};
thread_local QString t_pastaPermitida;

bool dentroDaPasta(const QString& caminho, const QString& pasta)
{
    if (pasta.isEmpty())
        return false;
    // Canonical paths have links and ".." resolved, so "/s/../fora.xsd" is compared as
    // "/fora.xsd". A path that does not exist comes back empty and is refused below.
    const QString raiz = QFileInfo(pasta).canonicalFilePath();
    const QString alvo = QFileInfo(caminho).canonicalFilePath();
    // The added slash keeps a sibling out: "/s2/x.xsd" starts with "/s" but not with "/s/".
    return !raiz.isEmpty() && !alvo.isEmpty() && alvo.startsWith(raiz + QLatin1Char('/'));
}

// Every outside resource libxml2 wants (an entity, a DTD, a schema) passes here.
xmlParserInputPtr carregaRecurso(const char* url, const char*, xmlParserCtxtPtr ctxt)
{
    ++g_pedidosCarga;
    if (url) {
        const QString texto = QString::fromUtf8(url);
        // Stays empty for a URL whose scheme is not a local file, such as http, which then falls
        // through to the null return unopened.
        QString caminho;
        const QUrl u(texto);
        if (u.isLocalFile())
            caminho = u.toLocalFile();
        else if (u.scheme().isEmpty())
            caminho = texto;
        if (!caminho.isEmpty() && dentroDaPasta(caminho, t_pastaPermitida))
            return xmlNewInputFromFile(ctxt, QFile::encodeName(caminho).constData());
    }
    return nullptr;
}

void semMensagemXmlsec(const char*, int, const char*, const char*, const char*, int, const char*)
{
}

void semMensagemLibxml(void*, const char*, ...)
{
}

// State of one Le call, living on its stack. `recusa` is a refusal decided by the handlers here,
// `erro` the first error libxml2 reported; `abre` and `fecha` keep the library's own tree-building
// handlers, which the replacements call in turn.
struct EstadoLeitura {
    Limites limites;
    int profundidade = 0;
    int elementos = 0;
    QString recusa;
    QString erro;
    startElementNsSAX2Func abre = nullptr;
    endElementNsSAX2Func fecha = nullptr;
};

EstadoLeitura* estadoDe(void* ctx)
{
    return static_cast<EstadoLeitura*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void recusaLeitura(void* ctx, const QString& motivo)
{
    EstadoLeitura* e = estadoDe(ctx);
    if (e->recusa.isEmpty())
        e->recusa = motivo;
    // Stops the parser instead of throwing: an exception must not cross libxml2's C frames, so Le
    // throws once the parser has returned.
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// Runs as soon as a DOCTYPE is met, even one that declares nothing, as in "<!DOCTYPE a>".
void recusaDtd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    recusaLeitura(ctx, QStringLiteral("declarações de tipo (DTD) e entidades não são aceitas"));
}

xmlParserInputPtr recusaEntidade(void* ctx, const xmlChar*, const xmlChar*)
{
    recusaLeitura(ctx, QStringLiteral("declarações de tipo (DTD) e entidades não são aceitas"));
    return nullptr;
}

void abreElemento(void* ctx, const xmlChar* nome, const xmlChar* prefixo, const xmlChar* uri, int nNs,
    const xmlChar** ns, int nAtr, int nDef, const xmlChar** atr)
{
    EstadoLeitura* e = estadoDe(ctx);
    // The root counts as level 1, so a limit of 128 accepts 128 nested elements. The 129th is
    // refused before it is forwarded, and so never joins the tree.
    if (++e->profundidade > e->limites.profundidade)
        return recusaLeitura(
            ctx, QStringLiteral("elementos aninhados a mais de %1 níveis").arg(e->limites.profundidade));
    if (++e->elementos > e->limites.elementos)
        return recusaLeitura(ctx, QStringLiteral("mais de %1 elementos").arg(e->limites.elementos));
    e->abre(ctx, nome, prefixo, uri, nNs, ns, nAtr, nDef, atr);
}

void fechaElemento(void* ctx, const xmlChar* nome, const xmlChar* prefixo, const xmlChar* uri)
{
    EstadoLeitura* e = estadoDe(ctx);
    --e->profundidade;
    e->fecha(ctx, nome, prefixo, uri);
}

void anotaErro(void* ctx, xmlErrorPtr erro)
{
    auto* c = static_cast<xmlParserCtxtPtr>(ctx);
    // Warnings are dropped, and the first error is kept because later ones are often its
    // consequences.
    if (!c || !c->_private || !erro || erro->level < XML_ERR_ERROR)
        return;
    EstadoLeitura* e = estadoDe(ctx);
    if (e->erro.isEmpty())
        e->erro = QStringLiteral("linha %1: %2").arg(erro->line).arg(QString::fromUtf8(erro->message).trimmed());
}

} // namespace

namespace interno {

// Saves the folder in force so that nested scopes restore it in reverse order. The object must end
// on the thread that created it, as the variable is per thread.
PastaPermitida::PastaPermitida(const QString& pasta) : m_anterior(t_pastaPermitida)
{
    t_pastaPermitida = pasta;
}

PastaPermitida::~PastaPermitida()
{
    t_pastaPermitida = m_anterior;
}

} // namespace interno

void IniciaBibliotecas()
{
    static std::once_flag uma;
    // Concurrent callers wait for the first one. If the lambda throws, the flag stays unset and
    // the next call tries again.
    std::call_once(uma, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(carregaRecurso);
        xmlSetGenericErrorFunc(nullptr, semMensagemLibxml);
        xmlSecErrorsSetCallback(semMensagemXmlsec);
        // The order matters: xmlsec needs libxml2 initialised first, then its own core, then the
        // crypto layers. xmlSecCheckVersion gives 1 when the loaded library matches the headers.
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw XmlError(QStringLiteral("Não foi possível iniciar a biblioteca de assinatura XML."));
    });
}

int PedidosDeCarga()
{
    return g_pedidosCarga.load();
}

Documento::Documento() = default;

Documento::~Documento()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

Documento::Documento(Documento&& o) noexcept : m_doc(o.m_doc)
{
    o.m_doc = nullptr;
}

Documento& Documento::operator=(Documento&& o) noexcept
{
    // Without this test a self-move would free the very tree it is about to keep.
    if (this != &o) {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = o.m_doc;
        o.m_doc = nullptr;
    }
    return *this;
}

_xmlNode* Documento::raiz() const
{
    return m_doc ? xmlDocGetRootElement(m_doc) : nullptr;
}

QByteArray Documento::Texto() const
{
    if (!m_doc)
        return {};
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(m_doc, &buf, &n, "UTF-8");
    // The constructor copies the bytes, so the library's buffer can be released right after.
    QByteArray texto(reinterpret_cast<const char*>(buf), n);
    xmlFree(buf);
    return texto;
}

Documento Documento::Le(const QByteArray& texto, const Limites& limites)
{
    IniciaBibliotecas();
    const auto invalido
        = [](const QString& motivo) { return XmlError(QStringLiteral("Documento XML inválido: ") + motivo); };
    if (texto.isEmpty())
        throw invalido(QStringLiteral("o documento está vazio"));
    // A text of exactly the limit passes. The default of 16777216 bytes also fits the int taken by
    // the parser below.
    if (texto.size() > limites.bytes)
        throw invalido(QStringLiteral("o documento passa de %1 bytes").arg(limites.bytes));
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(texto.constData(), int(texto.size()));
    if (!ctxt)
        throw invalido(QStringLiteral("sem memória para lê-lo"));
    // Options come before the handlers are replaced, because setting them may itself change the
    // SAX table.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    EstadoLeitura estado;
    estado.limites = limites;
    // Saved before the table is overwritten; the replacements forward to these two to build the
    // tree.
    estado.abre = ctxt->sax->startElementNs;
    estado.fecha = ctxt->sax->endElementNs;
    ctxt->_private = &estado;
    ctxt->sax->internalSubset = recusaDtd;
    ctxt->sax->externalSubset = recusaDtd;
    ctxt->sax->resolveEntity = recusaEntidade;
    ctxt->sax->startElementNs = abreElemento;
    ctxt->sax->endElementNs = fechaElemento;
    ctxt->sax->serror = anotaErro;
    ctxt->sax->warning = nullptr;
    ctxt->sax->error = nullptr;
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    // Being well formed is not enough: "<!DOCTYPE a><a/>" is well formed and still refused.
    const bool bom = ctxt->wellFormed && estado.recusa.isEmpty() && doc && xmlDocGetRootElement(doc);
    // xmlFreeParserCtxt does not free the tree, so from here it must either be freed or handed to
    // a Documento.
    ctxt->myDoc = nullptr;
    ctxt->_private = nullptr;
    xmlFreeParserCtxt(ctxt);
    if (!bom) {
        if (doc)
            xmlFreeDoc(doc);
        // The refusal goes first, since it is the cause and a parser error may merely follow from
        // the stop.
        if (!estado.recusa.isEmpty())
            throw invalido(estado.recusa);
        throw invalido(estado.erro.isEmpty() ? QStringLiteral("o texto não é XML bem formado") : estado.erro);
    }
    Documento d;
    d.m_doc = doc;
    return d;
}

} // namespace qv::xml
