/*
 * Holds an environment-table event per collection item, nested from the event's identification
 * down to the environment's validity and description. The collection owns its items, and a caller
 * fills the reference that Add returns.
 */
#pragma once
// S-1060 of the program's model: a work environment of the company's table.
#include "esocial/geracao/modelo/evento.h"

namespace qv::esocial::modelo {

struct TIdeAmbiente {
    QString codAmb;
    QDateTime iniValid;
    QDateTime fimValid;
};

struct TDadosAmbiente {
    QString nmAmb;
    QString dscAmb;
    tpLocalAmb localAmb = laEstabProprioEmpregador;
    tpInscAmbTab TpInsc = atCNPJ;
    QString nrInsc;
    QString codLotacao;
};

struct TInfoAmbiente {
    TIdeAmbiente ideAmbiente;
    TDadosAmbiente DadosAmbiente;
    TnovaValidade NovaValidade;
};

struct TevtTabAmbiente {
    // TEvento starts with an empty table name, so the event sets its own here, before a loader
    // touches the item.
    TevtTabAmbiente() { IdeEvento.TabelaOrigem = QStringLiteral("TECANASETGHEFCO"); }
    QString ID;
    TEvento IdeEvento;
    TEmpregador IdeEmpregador;
    TInfoAmbiente InfoAmbiente;
};

struct TS1060CollectionItem : TItemModelo {
    TevtTabAmbiente EvtTabAmbiente;
};

class TS1060Collection : public TColecaoModelo<TS1060CollectionItem> { };

} // namespace qv::esocial::modelo
