/*
 * Converts boleto settings to and from JSON, expanding the header's property lists so that a
 * property added there is carried both ways.
 */
#include "finance/boleto/configuracoes.h"

namespace qv::finance {

QJsonObject TBoletoConfig::ToJSON() const
{
    QJsonObject o;
#define QV_PARA_JSON(nome) o.insert(QStringLiteral(#nome), F##nome);
    QV_BOLETOCONFIG_TEXTOS(QV_PARA_JSON)
    QV_BOLETOCONFIG_INTEIROS(QV_PARA_JSON)
#undef QV_PARA_JSON
    return o;
}

TBoletoConfig TBoletoConfig::FromJSON(const QJsonObject& o)
{
    TBoletoConfig c;
// A missing member, or one of another type, reads as empty text or 0.
#define QV_TEXTO_DE_JSON(nome) c.F##nome = o.value(QStringLiteral(#nome)).toString();
#define QV_INTEIRO_DE_JSON(nome) c.F##nome = o.value(QStringLiteral(#nome)).toInt();
    QV_BOLETOCONFIG_TEXTOS(QV_TEXTO_DE_JSON)
    QV_BOLETOCONFIG_INTEIROS(QV_INTEIRO_DE_JSON)
#undef QV_TEXTO_DE_JSON
#undef QV_INTEIRO_DE_JSON
    return c;
}

} // namespace qv::finance
