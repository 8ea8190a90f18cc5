/*
 * Parses an event document once, in the constructor, and answers searches by element name on the
 * resulting libxml2 tree. Two recursive helpers do the deep searching; Campo takes the text of a
 * match, and Data, Inteiro, Decimal and Codigo convert that text, giving a default instead of an
 * error. The node pointers handed out belong to the tree of m_doc: callers must not free them or
 * use them after the reader is gone.
 */
#include "esocial/componente/leitor.h"

#include <libxml/tree.h>

#include <cmath>

namespace qv::esocial {

namespace {

// Goes depth first: a node, then what lies below it, then its next sibling. If b holds an x and is
// followed by a sibling x, the x inside b is returned.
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

// A match is not entered, so the recursion goes on only below elements of other names; appending
// on the way keeps document order.
void todosComNomeLeitor(xmlNodePtr no, const QByteArray& nome, QList<xmlNodePtr>& achados)
{
    for (xmlNodePtr n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (qstricmp(reinterpret_cast<const char*>(n->name), nome.constData()) == 0)
            achados << n;
        else
            todosComNomeLeitor(n->children, nome, achados);
    }
}

// Day zero of the events' dates: a date that is not set.
const QDate kDiaZeroLeitor(1899, 12, 30);

} // namespace

TLeitorEvento::TLeitorEvento(const QString& xml) : m_doc(qv::xml::Documento::Le(xml.toUtf8()))
{
}

_xmlNode* TLeitorEvento::Grupo(const QString& nome) const
{
    return primeiroComNomeLeitor(m_doc.raiz(), nome.toUtf8());
}

_xmlNode* TLeitorEvento::Grupo(_xmlNode* dentro, const QString& nome) const
{
    // Starting at the children keeps `dentro` itself out of the search, even when it bears the
    // name sought.
    return dentro ? primeiroComNomeLeitor(dentro->children, nome.toUtf8()) : nullptr;
}

QList<_xmlNode*> TLeitorEvento::Grupos(_xmlNode* dentro, const QString& nome) const
{
    QList<xmlNodePtr> achados;
    if (dentro)
        todosComNomeLeitor(dentro->children, nome.toUtf8(), achados);
    return achados;
}

QString TLeitorEvento::Campo(_xmlNode* grupo, const QString& nome) const
{
    if (!grupo)
        return {};
    xmlNodePtr campo = primeiroComNomeLeitor(grupo->children, nome.toUtf8());
    if (!campo)
        return {};
    // libxml2 returns a newly allocated string, with the text of nested elements included; it is
    // copied into the QString before xmlFree releases it.
    xmlChar* texto = xmlNodeGetContent(campo);
    const QString valor = QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed();
    xmlFree(texto);
    return valor;
}

QDate TLeitorEvento::Data(_xmlNode* grupo, const QString& nome) const
{
    const QDate d = QDate::fromString(Campo(grupo, nome), QStringLiteral("yyyy-MM-dd"));
    // TGeradorXml treats this same day as not set, so an unset date survives being read and
    // written again.
    return d.isValid() ? d : kDiaZeroLeitor;
}

qint64 TLeitorEvento::Inteiro(_xmlNode* grupo, const QString& nome) const
{
    bool ok = false;
    // The whole text must be an integer: "12" gives 12, while "12.5" gives 0.
    const qint64 n = Campo(grupo, nome).toLongLong(&ok);
    return ok ? n : 0;
}

double TLeitorEvento::Decimal(_xmlNode* grupo, const QString& nome) const
{
    bool ok = false;
    const double n = Campo(grupo, nome).toDouble(&ok);
    return ok && std::isfinite(n) ? n : 0;
}

void TLeitorEvento::LeIdeEvento2(TIdeEvento2& ide) const
{
    // When the group is there, all four fields are overwritten: a missing nrRecibo becomes empty
    // rather than keeping its former value.
    if (const auto g = Grupo(QStringLiteral("ideEvento"))) {
        ide.indRetif = Codigo<tpIndRetificacao>(g, QStringLiteral("indRetif"));
        ide.NrRecibo = Campo(g, QStringLiteral("nrRecibo"));
        ide.ProcEmi = Codigo<TpProcEmi>(g, QStringLiteral("procEmi"));
        ide.VerProc = Campo(g, QStringLiteral("verProc"));
    }
}

void TLeitorEvento::LeIdeEmpregador(TIdeEmpregador& ide) const
{
    if (const auto g = Grupo(QStringLiteral("ideEmpregador"))) {
        ide.TpInsc = Codigo<tpTpInsc>(g, QStringLiteral("tpInsc"));
        ide.NrInsc = Campo(g, QStringLiteral("nrInsc"));
    }
}

void TLeitorEvento::LeIdeVinculo(TIdeVinculo& ide) const
{
    if (const auto g = Grupo(QStringLiteral("ideVinculo"))) {
        ide.cpfTrab = Campo(g, QStringLiteral("cpfTrab"));
        ide.nisTrab = Campo(g, QStringLiteral("nisTrab"));
        ide.matricula = Campo(g, QStringLiteral("matricula"));
        ide.codCateg = int(Inteiro(g, QStringLiteral("codCateg")));
    }
}

bool TLeitorEvento::LeEmitente(_xmlNode* grupo, TEmitente& emitente) const
{
    // A null `grupo` finds nothing here and so gives false as well.
    const auto g = Grupo(grupo, QStringLiteral("emitente"));
    if (!g)
        return false;
    emitente.nmEmit = Campo(g, QStringLiteral("nmEmit"));
    emitente.ideOC = Codigo<tpIdeOC>(g, QStringLiteral("ideOC"));
    // "nrOC" in S-2210, "nrOc" in S-2230: names are compared without regard to case.
    emitente.nrOc = Campo(g, QStringLiteral("nrOC"));
    emitente.ufOC = Campo(g, QStringLiteral("ufOC"));
    return true;
}

QList<_xmlNode*> TLeitorEvento::Filhos(_xmlNode* grupo, const QString& nome) const
{
    QList<_xmlNode*> filhos;
    if (!grupo)
        return filhos;
    const QByteArray n = nome.toUtf8();
    // Unlike Grupos, this looks one level down only, so an element of that name nested deeper is
    // left out.
    for (xmlNodePtr f = grupo->children; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && qstricmp(reinterpret_cast<const char*>(f->name), n.constData()) == 0)
            filhos.append(f);
    return filhos;
}

} // namespace qv::esocial
