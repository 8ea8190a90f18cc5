/*
 * Describes a leave as three groups under one event: its start with reason and sick notes, its
 * end, and a rectification. The groups exist from the outset, so their presence says nothing; an
 * unused one just holds empty texts, null dates and first enum values.
 */
#pragma once
// S-2230 of the program's model: a temporary leave.
#include "esocial/geracao/modelo/evento.h"

namespace qv::esocial::modelo {

namespace s2230 {
// The issuer of a sick note of a leave (not the CAT's issuer).
struct TEmitente {
    QString nmEmit;
    tpIdeOC ideOC = idCRM;
    QString nrOc;
    QString ufOC;
};
} // namespace s2230

struct TInfoAtestadoItem : TItemModelo {
    QString codCID;
    int qtdDiasAfast = 0;
    // Qualified because modelo also has a TEmitente for the CAT; the nested namespace lets both
    // headers be included together without a clash.
    s2230::TEmitente emitente;
};
class TInfoAtestado : public TColecaoModelo<TInfoAtestadoItem> { };

struct TInfoCessao {
    QString cnpjCess;
    tpInfOnus infOnus = ocCedente;
};

struct TInfoMandSind {
    QString cnpjSind;
    tpOnusRemun infOnusRemun = orEmpregador;
};

struct TIniAfastamento {
    QDateTime dtIniAfast;
    QString codMotAfast;
    tpSimNao infoMesmoMtv = tpSim;
    // Zero means a run-over here, not absence, so the default alone does not tell whether there
    // was a traffic accident.
    modelo::tpAcidTransito tpAcidTransito = tpatAtropelamento;
    QString observacao;
    TInfoAtestado InfoAtestado;
    TInfoCessao infoCessao;
    TInfoMandSind infoMandSind;
};

struct TFimAfastamento {
    QDateTime dtTermAfast;
};

struct TInfoRetif {
    tpOrigRetif origRetif = orIniciativaEmpregador;
    modelo::tpProc tpProc = tpAdministrativo;
    QString nrProc;
};

struct TInfoAfastamento {
    TIniAfastamento iniAfastamento;
    TFimAfastamento fimAfastamento;
    TInfoRetif infoRetif;
};

struct TevtAfastTemp {
    TevtAfastTemp() { ideEvento.TabelaOrigem = QStringLiteral("ADMFUNAFASTAMENTO"); }
    TEvento ideEvento;
    TEmpregador ideEmpregador;
    TIdeVinculo ideVinculo;
    TInfoAfastamento infoAfastamento;
};

struct TS2230CollectionItem : TItemModelo {
    TevtAfastTemp evtAfastTemp;
};

class TS2230Collection : public TColecaoModelo<TS2230CollectionItem> { };

} // namespace qv::esocial::modelo
