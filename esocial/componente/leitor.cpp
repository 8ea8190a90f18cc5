#include "esocial/componente/leitor.h"

#include <libxml/tree.h>

namespace qv::esocial {

namespace {

xmlNodePtr primeiroComNomeLeitor(xmlNodePtr no, const QByteArray& nome)
{
    for (xmlNodePtr n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (qstricmp(reinterpret_cast<const char*>(n->name), nome.constData()) == 0)
            return n;
        if (xmlNodePtr achado = primeiroComNomeLeitor(n->children, nome))
            return achado;
    }
    return nullptr;
}

} // namespace

TLeitorEvento::TLeitorEvento(const QString& xml) : m_doc(qv::xml::Documento::Le(xml.toUtf8()))
{
}

_xmlNode* TLeitorEvento::Grupo(const QString& nome) const
{
    return primeiroComNomeLeitor(m_doc.raiz(), nome.toUtf8());
}

QString TLeitorEvento::Campo(_xmlNode* grupo, const QString& nome) const
{
    if (!grupo)
        return {};
    xmlNodePtr campo = primeiroComNomeLeitor(grupo->children, nome.toUtf8());
    if (!campo)
        return {};
    xmlChar* texto = xmlNodeGetContent(campo);
    const QString valor = QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed();
    xmlFree(texto);
    return valor;
}

QList<_xmlNode*> TLeitorEvento::Filhos(_xmlNode* grupo, const QString& nome) const
{
    QList<_xmlNode*> filhos;
    if (!grupo)
        return filhos;
    const QByteArray n = nome.toUtf8();
    for (xmlNodePtr f = grupo->children; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && qstricmp(reinterpret_cast<const char*>(f->name), n.constData()) == 0)
            filhos.append(f);
    return filhos;
}

} // namespace qv::esocial
