/*
 * Builds an exposure event as a tree: the worker's bond, then the start date, the environment, the
 * activities, the risk factors and the responsible professionals. Protective equipment hangs below
 * its own risk factor, so the same equipment used against two factors is entered twice. Lists are
 * owned and cannot be copied, which passes on to the structs that hold them.
 */
#pragma once
// S-2240 of the program's model: a worker's exposure to the risk factors of his
// function. A new item holds its groups already, empty.
#include "esocial/geracao/modelo/evento.h"

#include <QDate>

namespace qv::esocial::modelo {

struct TAtivPericInsalItem : TItemModelo {
    QString codAtiv;
};
class TAtivPericInsal : public TColecaoModelo<TAtivPericInsalItem> { };

struct TInfoAmb {
    QString codAmb;
};

struct TInfoAtiv {
    QString dscAtivDes;
    TAtivPericInsal ativPericInsal;
};

struct TEpiItem : TItemModelo {
    QString caEPI;
    QString dscEPI;
    // Plain integers, unlike the enums of TEpcEpi; 0 is the start value and cannot be told from a
    // stored 0.
    int eficEpi = 0;
    int medProtecao = 0;
    int condFuncto = 0;
    int usoInint = 0;
    int przValid = 0;
    int periodicTroca = 0;
    int higienizacao = 0;
};
class TEpi : public TColecaoModelo<TEpiItem> { };

struct TEpcEpi {
    tpUtilizEPC utilizEPC = uEPCNaoAplica;
    int eficEpc = 0;
    tpUtilizEPI utilizEPI = uEPINaoAplica;
    TEpi epi;
};

struct TFatRiscoItem : TItemModelo {
    QString codFatRis;
    int tpAval = 0;
    double intConc = 0;
    double limTol = 0;
    QString dscFatRisc;
    int unMed = 0;
    QString tecMedicao;
    int insalubridade = 0;
    int periculosidade = 0;
    int aposentEsp = 0;
    TEpcEpi epcEpi;
};
class TFatRisco : public TColecaoModelo<TFatRiscoItem> { };

struct TRespRegItem : TItemModelo {
    QString cpfResp;
    QString nisResp;
    QString nmResp;
    QString ideOC;
    QString dscOC;
    QString nrOc;
    QString ufOC;
};
class TRespReg : public TColecaoModelo<TRespRegItem> { };

struct TInfoExpRisco {
    // A QDate without a time, where the other events use QDateTime; it is null until set.
    QDate dtIniCondicao;
    TInfoAmb infoAmb;
    TInfoAtiv infoAtiv;
    TFatRisco fatRisco;
    TRespReg respReg;
};

struct TevtExpRisco {
    TevtExpRisco() { ideEvento.TabelaOrigem = QStringLiteral("ADMFUNSETGHEFCO"); }
    QString ID;
    TEvento ideEvento;
    TEmpregador ideEmpregador;
    TIdeVinculo ideVinculo;
    TInfoExpRisco infoExpRisco;
};

struct TS2240CollectionItem : TItemModelo {
    TevtExpRisco evtExpRisco;
};

class TS2240Collection : public TColecaoModelo<TS2240CollectionItem> { };

} // namespace qv::esocial::modelo
