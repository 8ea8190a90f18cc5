#include "medicine/subsistema.h"

#include "core/report/vinculos.h"

namespace qv::medicine {

void RegistraSubsistema()
{
    // The datasets of the subsystem's modules and forms that report templates
    // show, by their user names.
    RegistraDataSetsRelatorio({
        {"dsAtendimento", "dmArqClinico", "cdsAtendimento"},
        {"dsAteFuncionario", "dmArqClinico", "cdsAteFuncionario"},
        {"dsTempASO", "dmArqClinico", "cdsTempASO"},
        {"dsExaComplementar", "dmArqClinico", "cdsExaComplementar"},
        {"dsFunAnamnese", "dmArqClinico", "cdsFunAnamnese"},
        {"dsRisAso", "dmArqClinico", "cdsRisAso"},
        {"dsAvaliacaoClinica", "dmArqClinico", "cdsAvaliacaoClinica"},
        {"dsAvaliacaoPsicologica", "dmArqClinico", "cdsAvaliacaoPsicologica"},
        {"dsExaClinico", "dmArqClinico", "cdsImpExaClinico"},
        {"dsCadFuncionario", "dmArqClinico", "cdsFuncionario"},
        {"dsFunPPP", "dmArqClinico", "cdsImpPPP"},
        {"dsFunPPPRiscos", "dmArqClinico", "cdsPPPRisco"},
        {"dsFunPPPRespAmb", "dmArqClinico", "cdsPPPRespAmb"},
        {"dsFunPPPLotacao", "dmArqClinico", "cdsPPPLotacao"},
        {"dsFunPPPRespBio", "dmArqClinico", "cdsPPPRespBio"},
        {"dsFuncionario", "dmArqClinico", "cdsImpFuncionario"},
        {"dsExaCompASO", "dmArqClinico", "cdsExaCompAso"},
        {"dsFuncionarioAudio", "dmArqClinico", "cdsFuncionario"},
        {"dsAudiometria", "dmArqClinico", "cdsExaAudiometrico"},
        {"dsFuncionarioAcuidade", "dmArqClinico", "cdsFuncionario"},
        {"dsFunDinanometrico", "dmArqClinico", "cdsFunDinamometrico"},
        {"dsGuia", "frmDlgRelGuia", "cdsExameComplementarImp"},
        {"dsGrafAudiometria", "frmFunExaAudiometria", "cdsAudGrafigo"},
        {"dsFichaEncaminhamentoPro", "frmImpEncaminhamento", "cdsProfissional"},
    });
}

} // namespace qv::medicine
