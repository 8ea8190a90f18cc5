#pragma once
// Reading an event document back: groups are found as the first element of
// that name in the whole document and fields as the first element of their
// name inside the group, names compared without regard to case; a field is its
// text with entities, character references and CDATA sections resolved,
// trimmed. The document is read by the safe XML reader only.
#include "platform/xml/documento.h"

#include <QList>
#include <QString>

struct _xmlNode;

namespace qv::esocial {

class TLeitorEvento {
public:
    // Raises qv::xml::XmlError when the text is not a well-formed document.
    explicit TLeitorEvento(const QString& xml);

    // The group, or null when the document has none.
    _xmlNode* Grupo(const QString& nome) const;
    // The field's text; empty when the group has no such field.
    QString Campo(_xmlNode* grupo, const QString& nome) const;
    // The child elements of `grupo` of that name, in document order.
    QList<_xmlNode*> Filhos(_xmlNode* grupo, const QString& nome) const;

private:
    qv::xml::Documento m_doc;
};

} // namespace qv::esocial
