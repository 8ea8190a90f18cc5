/*
 * Converts a núcleo's few facts to and from JSON and manages a list that owns its entries through
 * raw pointers. ToJson and FromJson use the same five keys, so a key changed in one must change in
 * the other.
 */
#include "registry/nucleo/nucleo.h"

QJsonObject TNucleo::ToJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("nucCodigo"), FNucCodigo);
    o.insert(QStringLiteral("cliCodigo"), FCliCodigo);
    o.insert(QStringLiteral("nucCertificadoDigital"), FNucCertificadoDigital);
    o.insert(QStringLiteral("nucSenhaCertificado"), FNucSenhaCertificado);
    o.insert(QStringLiteral("nucCNPJ"), FNucCNPJ);
    return o;
}

// A key that is absent or of another type does not fail: numbers become 0 and texts become empty.
TNucleo TNucleo::FromJson(const QJsonObject& o)
{
    TNucleo n;
    n.FNucCodigo = o.value(QStringLiteral("nucCodigo")).toInt();
    n.FCliCodigo = o.value(QStringLiteral("cliCodigo")).toInt();
    n.FNucCertificadoDigital = o.value(QStringLiteral("nucCertificadoDigital")).toString();
    n.FNucSenhaCertificado = o.value(QStringLiteral("nucSenhaCertificado")).toString();
    n.FNucCNPJ = o.value(QStringLiteral("nucCNPJ")).toString();
    return n;
}

// Entries added must come from new and belong to this list alone, since each one is deleted here.
TListaNucleo::~TListaNucleo()
{
    for (int i = int(FLista.size()) - 1; i >= 0; --i)
        delete FLista.at(i);
}

void TListaNucleo::Add(TNucleo* nucleo)
{
    FLista.append(nucleo);
}

TNucleo* TListaNucleo::Nucleos(int indice) const
{
    // A negative index also gives nullptr.
    return indice >= 0 && indice < FLista.size() ? FLista.at(indice) : nullptr;
}

void TListaNucleo::SetNucleos(int indice, TNucleo* nucleo)
{
    if (indice >= 0 && indice < FLista.size())
        FLista[indice] = nucleo;
}
