#pragma once
// The S-2220 event (health monitoring): one occupational medical examination
// of an employee (the ASO): its type, date and result, the exams performed,
// the examining physician and the physician responsible for the monitoring
// programme. LerXML fills the object back from a finished document.
#include "esocial/componente/colecao.h"
#include "esocial/componente/evento.h"

#include <QDate>

namespace qv::esocial {

struct TExameCollectionItem {
    QDate DtExm;
    int ProcRealizado = 0;
    QString obsProc;
    tpOrdExame ordExame = orReferencial;
    tpIndResult indResult = irNormal;
};

struct TMedico {
    QString cpfMed, nisMed, NmMed, nrCRM;
    tpuf ufCRM = ufAC;
};

struct TRespMonit {
    QString cpfResp, nmResp, nrCRM;
    tpuf ufCRM = ufAC;
};

struct TAso {
    QDate DtAso;
    tpResAso ResAso = raApto;
    TColecaoItens<TExameCollectionItem> Exame;
    TMedico Medico;
};

struct TexMedOcup {
    tpTpExameOcup tpExameOcup = taAdmissional;
    TAso Aso;
    TRespMonit RespMonit;
};

class TevtMonit : public TeSocialEvento {
public:
    explicit TevtMonit(TACBreSocial* AACBreSocial);

    TIdeEvento2 IdeEvento;
    TIdeEmpregador IdeEmpregador;
    TIdeVinculo IdeVinculo;
    TexMedOcup exMedOcup;

    bool GerarXML() override;
    // Fills the object from XML(); always true. Raises qv::xml::XmlError when
    // the document is not well-formed XML.
    bool LerXML();
};

struct TS2220CollectionItem {
    explicit TS2220CollectionItem(TACBreSocial* componente) : evtMonit(componente) { }
    TTipoEvento TipoEvento = teS2220;
    TevtMonit evtMonit;
};

using TS2220Collection = TeSocialCollection<TS2220CollectionItem>;

} // namespace qv::esocial
