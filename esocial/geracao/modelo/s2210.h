/*
 * Carries a CAT as nested groups: registrar, employer and worker beside the accident itself, which
 * holds the place, the medical certificate and a reference to an earlier CAT. Body parts and
 * causing agents are owned lists, so several can be added to one report. Those lists cannot be
 * copied, so neither can the structs around them; fill an item through the reference Add returns.
 */
#pragma once
// S-2210 of the program's model: a work-accident report (CAT).
#include "esocial/geracao/modelo/evento.h"

namespace qv::esocial::modelo {

struct TLocalAcidente {
    // The qualifier keeps the enum reachable although the member bears the same name.
    modelo::tpLocal tpLocal = tlEstabEmpregador;
    QString codAmb;
    QString tpLograd;
    QString dscLocal;
    QString dscLograd;
    QString nrLograd;
    QString codMunic;
    QString uf;
    QString cnpjLocalAcid;
    QString pais;
    QString codPostal;
};

struct TParteAtingidaItem : TItemModelo {
    QString codParteAting;
    modelo::tpLateralidade lateralidade = laNaoAplicavel;
};
class TParteAtingida : public TColecaoModelo<TParteAtingidaItem> { };

struct TAgenteCausadorItem : TItemModelo {
    QString codAgntCausador;
};
class TAgenteCausador : public TColecaoModelo<TAgenteCausadorItem> { };

struct TEmitente {
    QString nmEmit;
    tpIdeOC ideOC = idCRM;
    QString nrOC;
    QString ufOC;
};

struct TAtestado {
    QString codCNES;
    QDateTime dtAtendimento;
    QString hrAtendimento;
    tpSimNao indInternacao = tpSim;
    QString durTrat;
    tpSimNao indAfast = tpSim;
    QString dscLesao;
    QString dscCompLesao;
    QString diagProvavel;
    QString codCid;
    QString observacao;
    TEmitente emitente;
};

struct TCatOrigem {
    QDateTime dtCatOrig;
    QString nrCatOrig;
};

struct TCat {
    QDateTime dtAcid;
    QString tpAcid;
    QString hrAcid;
    QString hrsTrabAntesAcid;
    modelo::tpCat tpCat = tcInicial;
    // tpSim is ordinal 0 and the default, so an untouched record reports a death; a loader must
    // store tpNao when there was none.
    tpSimNao indCatObito = tpSim;
    QDateTime dtObito;
    tpSimNao indComunPolicia = tpSim;
    QString codSitGeradora;
    modelo::tpIniciatCAT iniciatCAT = icIniciativaEmpregador;
    QString observacao;
    TLocalAcidente localAcidente;
    TParteAtingida parteAtingida;
    TAgenteCausador agenteCausador;
    TAtestado Atestado;
    TCatOrigem CatOrigem;
};

struct TevtCat {
    TevtCat() { IdeEvento.TabelaOrigem = QStringLiteral("ADMFUNCAT"); }
    QString ID;
    TEvento IdeEvento;
    TIdeRegistrador IdeRegistrador;
    TEmpregador IdeEmpregador;
    TIdeTrabalhador IdeTrabalhador;
    TCat Cat;
};

struct TS2210CollectionItem : TItemModelo {
    TevtCat evtCat;
};

class TS2210Collection : public TColecaoModelo<TS2210CollectionItem> { };

} // namespace qv::esocial::modelo
