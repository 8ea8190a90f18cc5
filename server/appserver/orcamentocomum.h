#pragma once
// What the quote methods share: a quote's year as its rows keep it (two digits)
// and a pre-client's company type as the client compares it.
#include <QString>
#include <QVariant>

namespace qv::appserver::orcamentocomum {

// 2026 and 26 both give "26".
inline QString anoDoisDigitos(int ano)
{
    return QStringLiteral("%1").arg(((ano % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

// CEPTPEEMPRESA as text: "ADMINISTRADA" for the administered type.
inline QString tipoEmpresaTexto(const QVariant& tipo)
{
    switch (tipo.isNull() ? 0 : tipo.toInt()) {
    case 1:
        return QStringLiteral("ADMINISTRADA");
    case 2:
        return QStringLiteral("AVULSA");
    case 3:
        return QStringLiteral("BALCÃO");
    case 4:
        return QStringLiteral("TERCEIRA");
    default:
        return QStringLiteral("NÃO ATRIBUIDO");
    }
}

} // namespace qv::appserver::orcamentocomum
