/*
 * Nests a worker's monitoring event as examination type, then the ASO with its exams and doctor,
 * then the responsible physician beside the ASO. One event can hold many exams, kept in an owned
 * list that blocks copying of the structs around it.
 */
#pragma once
// S-2220 of the program's model: the health monitoring of a worker (ASO and exams).
#include "esocial/geracao/modelo/evento.h"

namespace qv::esocial::modelo {

struct TExameItem : TItemModelo {
    QDateTime dtExm;
    QString procRealizado;
    QString obsProc;
    tpOrdExame ordExame = orReferencial;
    tpIndResult indResult = irNormal;
};
class TExame : public TColecaoModelo<TExameItem> { };

struct TMedico {
    QString cpfMed;
    QString nisMed;
    QString nmMed;
    QString nrCRM;
    QString ufCRM;
};

struct TAso {
    QDateTime dtAso;
    // The default is ordinal 0, fit for work, so an unfit result has to be stored explicitly.
    tpResAso resAso = raApto;
    TExame exame;
    TMedico Medico;
};

struct TRespMonit {
    QString cpfResp;
    QString nmResp;
    QString nrCRM;
    QString ufCRM;
};

struct TExMedOcup {
    tpTpExameOcup tpExameOcu = taPeriodico;
    TAso aso;
    TRespMonit respMonit;
};

struct TevtMonit {
    TevtMonit() { IdeEvento.TabelaOrigem = QStringLiteral("ADMFUNEXAMECLINICO"); }
    QString ID;
    TEvento IdeEvento;
    TEmpregador IdeEmpregador;
    TIdeVinculo IdeVinculo;
    TExMedOcup ExMedOcup;
};

struct TS2220CollectionItem : TItemModelo {
    TevtMonit evtMonit;
};

class TS2220Collection : public TColecaoModelo<TS2220CollectionItem> { };

} // namespace qv::esocial::modelo
