#pragma once
// XML documents read from outside the program. The reader refuses document
// type declarations (and with them every entity and external subset), never
// opens a file or a network address on a document's behalf, and bounds the
// size, the nesting depth and the number of elements before it builds the tree.
#include "platform/sys/error.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace qv::xml {

class XmlError : public qv::sys::Error {
public:
    using qv::sys::Error::Error;
};

struct Limites {
    qint64 bytes = 16LL * 1024 * 1024;
    int profundidade = 128;
    int elementos = 1000000;
};

class Documento {
public:
    Documento();
    ~Documento();
    Documento(Documento&&) noexcept;
    Documento& operator=(Documento&&) noexcept;

    // Reads `texto`; raises XmlError with the reason ("Documento XML inválido: ...")
    // when it is not well formed, goes past the limits or declares a DTD.
    static Documento Le(const QByteArray& texto, const Limites& limites = {});

    bool vazio() const { return !m_doc; }
    _xmlDoc* doc() const { return m_doc; }
    _xmlNode* raiz() const;
    // The document as UTF-8 text, its XML declaration first.
    QByteArray Texto() const;

private:
    _xmlDoc* m_doc = nullptr;
};

// How many times a document, a schema or anything libxml2 reads asked to load an
// outside resource (entity, DTD, schema file), allowed or not: the tests' witness
// that nothing was opened on a document's behalf.
int PedidosDeCarga();

// Sets libxml2 and libxmlsec1 up once per process (every entry point calls it).
void IniciaBibliotecas();

} // namespace qv::xml
