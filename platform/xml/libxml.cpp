// libxml2, opened when the XML layer first reads, writes or checks a document
// (platform/sys/biblioteca.h) rather than linked, as the login reads none: the
// functions the client's XML code calls, each forwarding to the library's own,
// and the library's xmlFree, a variable holding its deallocator, given here as
// one that calls the library's. A function the client starts to call and that
// is not here keeps libxml2 among the client's needed libraries, which the test
// programa_bibliotecas_sob_demanda reports.
#include "platform/sys/biblioteca.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

namespace {

// One instance serves all the forwarders below and is built when the first of them runs. Being a
// function-local static, it is constructed once even if several threads make that first call
// together.
qv::sys::BibliotecaSobDemanda& bibliotecaXml()
{
    static qv::sys::BibliotecaSobDemanda b(QUILVANE_LIBXML2_SONAME);
    return b;
}

// Releases memory through the library's own deallocator, which has to match the allocator that
// produced it. The library exports xmlFree as a variable, so the symbol looked up is the address
// of a function pointer, one level further away than the functions forwarded below.
void liberaXml(void* p)
{
    // The address of the variable is looked up once, but the pointer it holds is read again on
    // each call, so a deallocator replaced in the library later is still honoured.
    static xmlFreeFunc* const f = static_cast<xmlFreeFunc*>(bibliotecaXml().funcao("xmlFree"));
    (*f)(p);
}

} // namespace

// Defines one forwarder from a return type, a name, a parenthesised parameter list and a
// parenthesised argument list. QV_XML(void, xmlFreeDoc, (xmlDocPtr cur), (cur)) becomes a function
// that looks up "xmlFreeDoc" on its first call, keeps the pointer, and runs "return f(cur);",
// which C++ allows for void too. decltype takes the pointer's type from the header's declaration,
// and the parentheses around the name keep a function-like macro of the same name from expanding.
#define QV_XML(tipo, nome, parametros, argumentos)                                                                     \
    tipo(nome) parametros                                                                                              \
    {                                                                                                                  \
        static auto* const f = bibliotecaXml().funcao<decltype(nome)>(#nome);                                          \
        return f argumentos;                                                                                           \
    }

extern "C" {

// Defines the variable that libxml2's headers declare, so a call such as xmlFree(buf) lands in
// liberaXml. Its initial value is a constant address, set before any dynamic initialiser runs.
xmlFreeFunc xmlFree = &liberaXml;

// The signatures repeat those of the included headers. With C linkage a differing parameter list
// is a conflicting declaration, not an overload, so a mismatch shows when compiling. The argument
// list must keep the order of the parameters: two of the same type, as here, could be swapped
// without an error.
QV_XML(xmlNodePtr, xmlAddChild, (xmlNodePtr parent, xmlNodePtr cur), (parent, cur))
QV_XML(xmlIDPtr, xmlAddID, (xmlValidCtxtPtr ctxt, xmlDocPtr doc, const xmlChar* value, xmlAttrPtr attr),
    (ctxt, doc, value, attr))
QV_XML(const xmlChar*, xmlBufferContent, (const xmlBuffer* buf), (buf))
QV_XML(xmlBufferPtr, xmlBufferCreate, (void), ())
QV_XML(void, xmlBufferFree, (xmlBufferPtr buf), (buf))
QV_XML(int, xmlBufferLength, (const xmlBuffer* buf), (buf))
QV_XML(xmlParserCtxtPtr, xmlCreateMemoryParserCtxt, (const char* buffer, int size), (buffer, size))
QV_XML(int, xmlCtxtUseOptions, (xmlParserCtxtPtr ctxt, int options), (ctxt, options))
QV_XML(xmlNodePtr, xmlDocCopyNode, (xmlNodePtr node, xmlDocPtr doc, int recursive), (node, doc, recursive))
QV_XML(void, xmlDocDumpMemoryEnc,
    (xmlDocPtr out_doc, xmlChar** doc_txt_ptr, int* doc_txt_len, const char* txt_encoding),
    (out_doc, doc_txt_ptr, doc_txt_len, txt_encoding))
QV_XML(xmlNodePtr, xmlDocGetRootElement, (const xmlDoc* doc), (doc))
QV_XML(xmlNodePtr, xmlDocSetRootElement, (xmlDocPtr doc, xmlNodePtr root), (doc, root))
QV_XML(void, xmlFreeDoc, (xmlDocPtr cur), (cur))
QV_XML(void, xmlFreeParserCtxt, (xmlParserCtxtPtr ctxt), (ctxt))
QV_XML(xmlAttrPtr, xmlGetID, (xmlDocPtr doc, const xmlChar* ID), (doc, ID))
QV_XML(xmlAttrPtr, xmlHasProp, (const xmlNode* node, const xmlChar* name), (node, name))
QV_XML(void, xmlInitParser, (void), ())
QV_XML(xmlDocPtr, xmlNewDoc, (const xmlChar* version), (version))
QV_XML(xmlParserInputPtr, xmlNewInputFromFile, (xmlParserCtxtPtr ctxt, const char* filename), (ctxt, filename))
QV_XML(int, xmlNodeDump, (xmlBufferPtr buf, xmlDocPtr doc, xmlNodePtr cur, int level, int format),
    (buf, doc, cur, level, format))
QV_XML(xmlChar*, xmlNodeGetContent, (const xmlNode* cur), (cur))
QV_XML(xmlChar*, xmlNodeListGetString, (xmlDocPtr doc, const xmlNode* list, int inLine), (doc, list, inLine))
QV_XML(int, xmlParseDocument, (xmlParserCtxtPtr ctxt), (ctxt))
QV_XML(void, xmlSchemaFree, (xmlSchemaPtr schema), (schema))
QV_XML(void, xmlSchemaFreeParserCtxt, (xmlSchemaParserCtxtPtr ctxt), (ctxt))
QV_XML(void, xmlSchemaFreeValidCtxt, (xmlSchemaValidCtxtPtr ctxt), (ctxt))
QV_XML(xmlSchemaParserCtxtPtr, xmlSchemaNewParserCtxt, (const char* URL), (URL))
QV_XML(xmlSchemaValidCtxtPtr, xmlSchemaNewValidCtxt, (xmlSchemaPtr schema), (schema))
QV_XML(xmlSchemaPtr, xmlSchemaParse, (xmlSchemaParserCtxtPtr ctxt), (ctxt))
QV_XML(void, xmlSchemaSetParserStructuredErrors,
    (xmlSchemaParserCtxtPtr ctxt, xmlStructuredErrorFunc serror, void* ctx), (ctxt, serror, ctx))
QV_XML(void, xmlSchemaSetValidStructuredErrors, (xmlSchemaValidCtxtPtr ctxt, xmlStructuredErrorFunc serror, void* ctx),
    (ctxt, serror, ctx))
QV_XML(int, xmlSchemaValidateDoc, (xmlSchemaValidCtxtPtr ctxt, xmlDocPtr instance), (ctxt, instance))
QV_XML(void, xmlSetExternalEntityLoader, (xmlExternalEntityLoader carregador), (carregador))
QV_XML(void, xmlSetGenericErrorFunc, (void* ctx, xmlGenericErrorFunc handler), (ctx, handler))
QV_XML(void, xmlStopParser, (xmlParserCtxtPtr ctxt), (ctxt))
QV_XML(int, xmlStrEqual, (const xmlChar* str1, const xmlChar* str2), (str1, str2))

} // extern "C"

#undef QV_XML
