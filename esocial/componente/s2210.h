#pragma once
// The S-2210 event (work accident communication, CAT) of one employee: the
// accident, its place, the body parts hit, the causing agents, the medical
// certificate of the first attendance and, for a reopening or a death
// communication, the receipt of the first CAT. LerXML fills the object back
// from a finished document.
#include "esocial/componente/colecao.h"
#include "esocial/componente/evento.h"

#include <QDate>

namespace qv::esocial {

struct TideLocalAcid {
    tpTpInsc tpInsc = tiCNPJ;
    QString nrInsc;
};

struct TLocalAcidente {
    tpTpLocal tpLocal = tlEstabEmpregadorBrasil;
    QString dscLocal, codAmb, tpLograd, dscLograd, nrLograd, complemento, bairro, cep;
    int codMunic = 0;
    tpuf uf = ufAC;
    QString pais, codPostal;
    TideLocalAcid ideLocalAcid;
};

struct TParteAtingidaItem {
    int codParteAting = 0;
    tpLateralidade lateralidade = laNaoAplicavel;
};

struct TAgenteCausadorItem {
    int codAgntCausador = 0;
};

struct TAtestado {
    QString codCNES;
    QDate dtAtendimento;
    QString hrAtendimento;
    tpSimNao indInternacao = tpSim;
    int durTrat = 0;
    tpSimNao indAfast = tpSim;
    int dscLesao = 0;
    QString dscCompLesao, diagProvavel, codCID, observacao;
    TEmitente Emitente;
};

struct TCatOrigem {
    QString nrRecCatOrig;
};

struct TCat {
    QDate dtAcid;
    QString TpAcid, hrAcid, hrsTrabAntesAcid;
    tpTpCat tpCat = tcInicial;
    tpSimNao indCatObito = tpSim;
    QDate dtOBito;
    tpSimNao indComunPolicia = tpSim;
    int codSitGeradora = 0;
    tpIniciatCAT iniciatCAT = icIniciativaEmpregador;
    QString obsCAT;
    TLocalAcidente LocalAcidente;
    TColecaoItens<TParteAtingidaItem> ParteAtingida;
    TColecaoItens<TAgenteCausadorItem> AgenteCausador;
    TAtestado Atestado;
    TCatOrigem CatOrigem;
};

class TEvtCAT : public TeSocialEvento {
public:
    explicit TEvtCAT(TACBreSocial* AACBreSocial);

    TIdeEvento2 IdeEvento;
    TIdeEmpregador IdeEmpregador;
    TIdeVinculo IdeVinculo;
    TCat Cat;

    bool GerarXML() override;
    // Fills the object from XML(); always true. Raises qv::xml::XmlError when
    // the document is not well-formed XML.
    bool LerXML();
};

struct TS2210CollectionItem {
    explicit TS2210CollectionItem(TACBreSocial* componente) : EvtCAT(componente) { }
    TTipoEvento TipoEvento = teS2210;
    TEvtCAT EvtCAT;
};

using TS2210Collection = TeSocialCollection<TS2210CollectionItem>;

} // namespace qv::esocial
