#include "medicine/subsistema.h"

#include "core/datamodules/modulodados.h"
#include "core/report/vinculos.h"
#include "medicine/datamodules/ArqClinico.h"

namespace qv::medicine {

void RegistraSubsistema()
{
    // The clinical module also holds the employees the registry shows.
    RegistraModuloDados<TdmArqClinico>(QStringLiteral("Criando Modulo de Cadastro"), QStringLiteral("TdmArqClinico"),
        QStringLiteral("dmArqClinico"), &dmArqClinico);

    // The datasets of the subsystem's modules and forms that report templates
    // show, by their user names.
    RegistraDataSetsRelatorio({
        {"dsAtendimento", "dmArqClinico", "cdsAtendimento"},
        {"dsAteFuncionario", "dmArqClinico", "cdsAteFuncionario"},
        {"dsTempASO", "dmArqClinico", "cdsTempASO"},
        {"dsFunAnamnese", "dmArqClinico", "cdsFunAnamnese"},
        {"dsRisAso", "dmArqClinico", "cdsRisAso"},
        {"dsAvaliacaoClinica", "dmArqClinico", "cdsAvaliacaoClinica"},
        {"dsAvaliacaoPsicologica", "dmArqClinico", "cdsAvaliacaoPsicologica"},
        {"dsExaClinico", "dmArqClinico", "cdsImpExaClinico"},
        {"dsFunPPP", "dmArqClinico", "cdsImpPPP"},
        {"dsFunPPPRiscos", "dmArqClinico", "cdsPPPRisco"},
        {"dsFunPPPRespAmb", "dmArqClinico", "cdsPPPRespAmb"},
        {"dsFunPPPLotacao", "dmArqClinico", "cdsPPPLotacao"},
        {"dsFunPPPRespBio", "dmArqClinico", "cdsPPPRespBio"},
        {"dsFuncionario", "dmArqClinico", "cdsImpFuncionario"},
        {"dsExaCompASO", "dmArqClinico", "cdsExaCompAso"},
        {"dsFunDinanometrico", "dmArqClinico", "cdsFunDinamometrico"},
        {"dsGuia", "frmDlgRelGuia", "cdsExameComplementarImp"},
        {"dsGrafAudiometria", "frmFunExaAudiometria", "cdsAudGrafigo"},
        {"dsFichaEncaminhamentoPro", "frmImpEncaminhamento", "cdsProfissional"},
    });
}

} // namespace qv::medicine
