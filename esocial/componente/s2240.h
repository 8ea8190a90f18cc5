#pragma once
// The S-2240 event (risk exposure): the working conditions of one employee
// from a date: the work environments, the activity, the risk factors with
// their measurements and protective equipment, and the professionals
// responsible for the environmental records. LerXML fills the object back
// from a finished document.
#include "esocial/componente/colecao.h"
#include "esocial/componente/evento.h"

#include <QDate>

#include <optional>

namespace qv::esocial {

struct TInfoAmbCollectionItem {
    QString codAmb;
};

struct TAtivPericInsalCollectionItem {
    QString codAtiv;
};

struct TInfoAtiv {
    QString dscAtivDes;
    TColecaoItens<TAtivPericInsalCollectionItem> ativPericInsal;
};

struct TEpiCollectionItem {
    QString caEPI, dscEPI;
    tpSimNao eficEpi = tpSim, medProtecao = tpSim, condFuncto = tpSim, usoInint = tpSim, przValid = tpSim,
             periodicTroca = tpSim, higienizacao = tpSim;
};

class TEpcEpi {
public:
    tpUtilizEPC utilizEPC = uEPCNaoAplica;
    tpSimNao eficEpc = tpSim;
    tpUtilizEPI utilizEPI = uEPINaoAplica;
    // Created on first use; the writer writes EPIs only when it exists.
    TColecaoItens<TEpiCollectionItem>& epi();
    const TColecaoItens<TEpiCollectionItem>& epi() const { return const_cast<TEpcEpi*>(this)->epi(); }
    bool epiInst() const { return m_epi.has_value(); }

private:
    std::optional<TColecaoItens<TEpiCollectionItem>> m_epi;
};

struct TFatRiscoCollectionItem {
    QString codFatRis;
    tpTpAval tpAval = tpaQuantitativo;
    double intConc = 0, limTol = 0;
    int unMed = 0;
    QString tecMedicao, dscFatRisc;
    tpSimNao insalubridade = tpSim, periculosidade = tpSim, aposentEsp = tpSim;
    TEpcEpi epcEpi;
};

struct TRespRegCollectionItem {
    QString cpfResp, nisResp, nmResp;
    tpIdeOC ideOC = idCRM;
    QString dscOC, nrOC;
    tpuf ufOC = ufAC;
};

struct TObs {
    QString metErg, obsCompl;
};

struct TinfoExpRisco {
    QDate dtIniCondicao;
    TColecaoItens<TInfoAmbCollectionItem> InfoAmb;
    TInfoAtiv infoAtiv;
    TColecaoItens<TFatRiscoCollectionItem> fatRisco;
    TColecaoItens<TRespRegCollectionItem> respReg;
    TObs obs;
};

class TEvtExpRisco : public TeSocialEvento {
public:
    explicit TEvtExpRisco(TACBreSocial* AACBreSocial);

    TIdeEvento2 IdeEvento;
    TIdeEmpregador IdeEmpregador;
    TIdeVinculo IdeVinculo;
    TinfoExpRisco infoExpRisco;

    bool GerarXML() override;
    // Fills the object from XML(); always true. Raises qv::xml::XmlError when
    // the document is not well-formed XML.
    bool LerXML();
};

struct TS2240CollectionItem {
    explicit TS2240CollectionItem(TACBreSocial* componente) : EvtExpRisco(componente) { }
    TTipoEvento TipoEvento = teS2240;
    TEvtExpRisco EvtExpRisco;
};

using TS2240Collection = TeSocialCollection<TS2240CollectionItem>;

} // namespace qv::esocial
