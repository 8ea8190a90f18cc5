#include "risk/subsistema.h"

#include "core/report/vinculos.h"

namespace qv::risk {

void RegistraSubsistema()
{
    // The datasets of the subsystem's modules and forms that report templates
    // show, by their user names.
    RegistraDataSetsRelatorio({
        {"dsEmpresa", "dmArqAnaliseRisco", "cdsEmpresa"},
        {"dsNucRegistro", "dmArqAnaliseRisco", "cdsNucRegistro"},
        {"dsAnaCronograma", "dmArqAnaliseRisco", "cdsAnaCronograma"},
        {"dsRisDanoSaude", "dmArqAnaliseRisco", "cdsRisDanoSaude"},
        {"dsRelAnaCronograma", "dmArqAnaliseRisco", "cdsRelAnaCronograma"},
        {"dsLaudoFuncao", "dmArqAnaliseRisco", "cdsLaudoFuncao"},
        {"dsLaudoSetCaracteristica", "dmArqAnaliseRisco", "cdsLaudoSetCaracteristica"},
        {"dsGHEPericulosidade", "dmArqAnaliseRisco", "cdsGHEPericulosidade"},
        {"dsPPRASetFoto", "dmArqAnaliseRisco", "cdsPPRASetFoto"},
        {"dsEmpresaAR", "dmArqAnaliseRisco", "cdsAnaliseRisco"},
        {"dsAnaProfissional", "dmArqAnaliseRisco", "cdsAnaProfInf"},
        {"dsSetor", "dmArqAnaliseRisco", "cdsPPRASetor"},
        {"dsSetCaracteristica", "dmArqAnaliseRisco", "cdsPPRASetCarac"},
        {"dsSetCondConforto", "dmArqAnaliseRisco", "cdsPPRAMedConforto"},
        {"dsSetEPC", "dmArqAnaliseRisco", "cdsPPRASetEPC"},
        {"dsSetFuncionario", "dmArqAnaliseRisco", "cdsPPRASetFuncionario"},
        {"dsGHE", "dmArqAnaliseRisco", "cdsPPRAGHE"},
        {"dsGHEFuncao", "dmArqAnaliseRisco", "cdsPPRAGHEFuncao"},
        {"dsGHERisFisico", "dmArqAnaliseRisco", "cdsPPRAGHERisFis"},
        {"dsGHERisQuimico", "dmArqAnaliseRisco", "cdsPPRAGHERisQui"},
        {"dsGHERisBiologico", "dmArqAnaliseRisco", "cdsPPRAGHERisBio"},
        {"dsGHERisErgonomico", "dmArqAnaliseRisco", "cdsPPRAGHERisErg"},
        {"dsGHERisAcidente", "dmArqAnaliseRisco", "cdsPPRAGHERisAci"},
        {"dsGHEEPI", "dmArqAnaliseRisco", "cdsPPRAGHEEPI"},
        {"dsLaudoRiscoFisico", "dmArqAnaliseRisco", "cdsLaudoSetRisFisico"},
        {"dsLaudoRiscoQuimico", "dmArqAnaliseRisco", "cdsLaudoSetRisQuimico"},
        {"dsLaudoRiscoBiologico", "dmArqAnaliseRisco", "cdsLaudoSetRisBiologico"},
        {"dsLaudoRiscoErgonomico", "dmArqAnaliseRisco", "cdsLaudoSetRisErgonomico"},
        {"dsLaudoRiscoAcidente", "dmArqAnaliseRisco", "cdsLaudoSetRisAcidente"},
        {"dsLaudoSETEPI", "dmArqAnaliseRisco", "cdsLaudoSetEPI"},
        {"dsLaudoPericulo", "dmArqAnaliseRisco", "cdsLaudoPericulosidade"},
        {"dsLaudoSETEPC", "dmArqAnaliseRisco", "cdsLaudoSetEPC"},
        {"dsPPRAEquipamento", "dmArqAnaliseRisco", "cdsAnaEquipamento"},
        {"dsGHECaracteristica", "dmArqAnaliseRisco", "cdsPPRAGHECarac"},
        {"dsConsFcoExaClinico", "dmArqPCMSO", "cdsConsFcoExaClinico"},
        {"dsConsSetExame", "dmArqPCMSO", "cdsConsSetExame"},
        {"dsPrograma", "dmArqPCMSO", "cdsPrograma"},
        {"dsGHEFcoRel", "dmArqPCMSO", "cdsGHEFcoRel"},
        {"dsGHEExameRel", "dmArqPCMSO", "cdsGHEExameRel"},
        {"dsGHEExameRiscoRel", "dmArqPCMSO", "cdsGHEExameRiscoRel"},
        {"dsGHEFcoFuncionario", "dmArqPCMSO", "cdsGHEFuncionario"},
    });
}

} // namespace qv::risk
