/*
 * Previews the sick-note ranking held in cdsFunAtestadoRank; the inherited ImprimeAtestados does
 * the printing, and this dialog supplies the dataset, the template's name and a flag.
 */
#include "documents/relatorios/atestadomedicoranking.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"

namespace nc = catalogo::ArqConsulta;

TfrmAtestadoMedicoRanking::TfrmAtestadoMedicoRanking(QWidget* parent)
    : TfrmDlgAtestados(parent, "frmAtestadoMedicoRanking", QStringLiteral("Ranking de Atestado Médico"))
{
}

void TfrmAtestadoMedicoRanking::Imprimir()
{
    // No empty check: an empty ranking is previewed as such.
    ImprimeAtestados(nc::cdsFunAtestadoRank::De(dmArqConsulta), QStringLiteral("FunAtestadoRanking.fr3"), false);
}
