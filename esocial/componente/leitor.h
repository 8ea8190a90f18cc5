#pragma once
// Reading an event document back: groups are found as the first element of
// that name in the whole document and fields as the first element of their
// name inside the group, names compared without regard to case; a field is its
// text with entities, character references and CDATA sections resolved,
// trimmed. The document is read by the safe XML reader only.
#include "esocial/componente/evento.h"
#include "platform/xml/documento.h"

#include <QDate>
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
    // The first group of that name below `dentro`, or null.
    _xmlNode* Grupo(_xmlNode* dentro, const QString& nome) const;
    // Every group of that name below `dentro`, in document order; a group is
    // not searched for others of its own name. Empty for a null `dentro`.
    QList<_xmlNode*> Grupos(_xmlNode* dentro, const QString& nome) const;
    // The field's text; empty when the group has no such field.
    QString Campo(_xmlNode* grupo, const QString& nome) const;
    // The field as a date "YYYY-MM-DD"; day zero when missing or not a date.
    QDate Data(_xmlNode* grupo, const QString& nome) const;
    // The field as a number; 0 when missing or not a number.
    qint64 Inteiro(_xmlNode* grupo, const QString& nome) const;
    double Decimal(_xmlNode* grupo, const QString& nome) const;
    // A coded field by the code tables (the first member when unknown).
    template <class E> E Codigo(_xmlNode* grupo, const QString& nome) const
    {
        bool ok = false;
        return DeCodigo<E>(Campo(grupo, nome), ok);
    }

    // The shared groups of the non-periodic events, each from its first group
    // in the document; a missing group leaves its fields as they are.
    void LeIdeEvento2(TIdeEvento2& ide) const;
    void LeIdeEmpregador(TIdeEmpregador& ide) const;
    void LeIdeVinculo(TIdeVinculo& ide) const;
    // The issuer inside `grupo`; false (nothing changed) when it has none.
    bool LeEmitente(_xmlNode* grupo, TEmitente& emitente) const;
    // The child elements of `grupo` of that name, in document order.
    QList<_xmlNode*> Filhos(_xmlNode* grupo, const QString& nome) const;

private:
    qv::xml::Documento m_doc;
};

} // namespace qv::esocial
