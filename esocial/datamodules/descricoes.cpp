/*
 * Turns the codes of event movements into Portuguese display texts by lookup in fixed tables, with
 * no state and no exception for an unknown code.
 */
#include "esocial/datamodules/descricoes.h"

#include <iterator>

namespace qv::esocial::modelo {

QString DescricaoEvento(const QString& evento)
{
    static const struct {
        const char* codigo;
        const char* nome;
    } kEventos[] = {{"S-1060", "Tabela de Ambientes de Trabalho"}, {"S-2210", "Comunicação de Acidente de Trabalho"},
        {"S-2220", "Monitoramento da Saúde do Trabalhador"}, {"S-2230", "Afastamento Temporário"},
        {"S-2240", "Condições Ambientais do Trabalho - Fatores de Risco"},
        {"S-2241", "Insalubridade, Periculosidade e Aposentadoria Especial"}};
    QString nome;
    // The comparison is exact, so case and spaces count; with no match the name stays empty.
    for (const auto& e : kEventos)
        if (evento == QLatin1String(e.codigo))
            nome = QString::fromUtf8(e.nome);
    return evento + QStringLiteral(" - ") + nome;
}

QString DescricaoStatusEvento(int status)
{
    static const char* const kStatus[]
        = {"Não Processado", "Válido", "Inválido", "Sem Retorno", "Consistente", "Inconsistente"};
    // The value is the index into the table, 0 to 5, so the order of the texts is part of the
    // meaning and a new status belongs at the end.
    if (status < 0 || status >= int(std::size(kStatus)))
        return QString();
    return QString::fromUtf8(kStatus[status]);
}

QString DescricaoTipoEvento(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("Original");
    case 1:
        return QStringLiteral("Retificadora");
    default:
        return QString();
    }
}

} // namespace qv::esocial::modelo
