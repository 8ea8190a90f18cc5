#pragma once
// The coded values of the eSocial layout the event documents carry, each an
// enumeration whose members are written as the layout's short codes, and the
// event types with their code texts, element names and schemas.
//
// Conversions: CodigoDe(member) gives the member's text; DeCodigo<E>(text, ok)
// the first member whose text equals `text` without regard to case, with ok
// true; an unknown or empty text gives the first member and ok false.
#include <QString>

#include <array>
#include <cstddef>

namespace qv::esocial {

enum TpcnTipoAmbiente { taProducao, taHomologacao };
enum TpProcEmi { peAplicEmpregador, peAplicGovernamental };
enum tpTpInsc { tiCNPJ, tiCPF, tiCAEPF, tiCNO, tiCGC, tiCEI };
enum tpIndRetificacao { ireOriginal, ireRetificacao };
enum TModoLancamento { mlInclusao, mlAlteracao, mlExclusao };
enum tpLocalAmb { laEstabProprioEmpregador, laEstabTerceiro, laPrestInstalacaoTerceiro };
enum tpSimNao { tpSim, tpNao };
enum tpIdeOC { idCRM, idCRO, idRMS, idCREA, idOutros };
enum tpuf {
    ufAC,
    ufAL,
    ufAP,
    ufAM,
    ufBA,
    ufCE,
    ufDF,
    ufES,
    ufGO,
    ufMA,
    ufMT,
    ufMS,
    ufMG,
    ufPA,
    ufPB,
    ufPR,
    ufPE,
    ufPI,
    ufRJ,
    ufRN,
    ufRS,
    ufRO,
    ufRR,
    ufSC,
    ufSP,
    ufSE,
    ufTO,
    ufEX
};
enum tpTpExameOcup {
    taAdmissional,
    taPeriodico,
    taRetornoAoTrabalho,
    taMudancaDeFuncao,
    taMonitoracaoPontual,
    taDemissional
};
enum tpResAso { raApto, raInapto };
enum tpOrdExame { orReferencial, oeSequencial };
enum tpIndResult { irNormal, irAlterado, irEstavel, irAgravamento };
enum tpTpCat { tcInicial, tcReabertura, tcComunicacaoObito };
enum tpIniciatCAT { icIniciativaEmpregador, icOrdemJudicial, icDeterminacaoOrgaoFiscalizador };
enum tpTpLocal {
    tlEstabEmpregadorBrasil,
    tlEstabEmpregadorExterior,
    tlEmpresaOndeEmpregadorPrestaServico,
    tlViaPublica,
    tlAreaRural,
    tlEmbarcacao,
    tlOutros
};
enum tpLateralidade { laNaoAplicavel, laEsquerda, laDireita, laAmbas };
enum tpTpAcidTransito { tpatAtropelamento, tpatColisao, tpatOutros, tpatNao };
enum tpInfOnus { ocCedente, ocCessionario, ocCedenteCessionario };
enum tpOnusRemun { orEmpregador, orSindicato, orEmpregadorSindicato };
enum tpTpProc { tpAdministrativo, tpJudicial, tpINSS, tpFAP };
enum tpTpAval { tpaQuantitativo, tpaQualitativo };
enum tpUtilizEPC { uEPCNaoAplica, uEPCNaoImplementa, uEPCImplementa };
enum tpUtilizEPI { uEPINaoAplica, uEPINaoUtilizado, uEPIUtilizado };
enum tpMotivosAfastamento {
    mtvAcidenteDoencaTrabalho,
    mtvAcidenteDoencaNaoTrabalho,
    mtvAfastLicencaRegimeProprioSemRemuneracao,
    mtvAposentadoriaInvalidez,
    mtvAcompanhamentoFamiliaEnfermo,
    mtvAfastamentoEmpregadoConCuradorFGTS,
    mtvAfastLicencaRegimeProprioComRemuneracao,
    mtvCarcere,
    mtvCargoEletivoCeletistasGeral,
    mtvCargoEletivoServidorPublico,
    mtvCessaoRequisicao,
    mtvGozoFeriasRecesso,
    mtvLicencaRemunerada,
    mtvLicencaMaternidade120Dias,
    mtvLicencaMaternidadeEmpresaCidada,
    mtvLicencaMaternidadeAbortoNaoCriminoso,
    mtvLicencaMaternidadeAdocaoGuardaJudicial,
    mtvLicencaNaoRemunerada,
    mtvMandatoEleitoralSemRemuneracao,
    mtvMandatoEleitoralComRemuneracao,
    mtvMandatoSindical,
    mtvMulherVitimaViolencia,
    mtvParticipacaoCNPS,
    mtvQualificacao,
    mtvRepresentanteSindical,
    mtvServicoMilitar,
    mtvSuspensaoDisciplinar,
    mtvServidorPublicoDisponibilidade,
    mtvLicencaMaternidade180Dias,
    mtvInatividadetrabalhadorAvulso90Dias,
    mtvLicencaMaternidadeAntecipacaoProrrogacao,
    mtvSuspensaoTemporariaContratoTrabalhoNosTermosMP936_2020,
    mtvImpedimentoConcorrenciaEscalaTrabalhoAvulso
};
// The component's employer type: the first two take the eight-digit root of
// the registration number in identifiers and in ideEmpregador.
enum TEmpregador {
    tePessoaJuridica,
    teOrgaoPublico,
    tePessoaFisica,
    teOrgaoPublicoExecutivoFederal,
    teOrgaoPublicoLegislativoFederal,
    teOrgaoPublicoJudiciarioFederal,
    teOrgaoPublicoAutonomoFederal
};
enum TVersaoeSocial { ve02_04_01, ve02_04_02, ve02_05_00 };
enum TLayOut { LayEnvioLoteEventos, LayConsultaLoteEventos, LayConsultaIdentEventos, LayDownloadEventos };

// The code text of each member, in member order.
template <class E> struct CodigosDe;
#define QV_ESOCIAL_CODIGOS(E, ...)                                                                                     \
    template <> struct CodigosDe<E> {                                                                                  \
        static constexpr std::array textos{__VA_ARGS__};                                                               \
    };
QV_ESOCIAL_CODIGOS(TpcnTipoAmbiente, "1", "2")
QV_ESOCIAL_CODIGOS(TpProcEmi, "1", "2")
QV_ESOCIAL_CODIGOS(tpTpInsc, "1", "2", "3", "4", "5", "6")
QV_ESOCIAL_CODIGOS(tpIndRetificacao, "1", "2")
QV_ESOCIAL_CODIGOS(TModoLancamento, "inclusao", "alteracao", "exclusao")
QV_ESOCIAL_CODIGOS(tpLocalAmb, "1", "2", "3")
QV_ESOCIAL_CODIGOS(tpSimNao, "S", "N")
QV_ESOCIAL_CODIGOS(tpIdeOC, "1", "2", "3", "4", "9")
QV_ESOCIAL_CODIGOS(tpuf, "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA", "PB", "PR",
    "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "")
QV_ESOCIAL_CODIGOS(tpTpExameOcup, "0", "1", "2", "3", "4", "9")
QV_ESOCIAL_CODIGOS(tpResAso, "1", "2")
QV_ESOCIAL_CODIGOS(tpOrdExame, "1", "2")
QV_ESOCIAL_CODIGOS(tpIndResult, "1", "2", "3", "4")
QV_ESOCIAL_CODIGOS(tpTpCat, "1", "2", "3")
QV_ESOCIAL_CODIGOS(tpIniciatCAT, "1", "2", "3")
QV_ESOCIAL_CODIGOS(tpTpLocal, "1", "2", "3", "4", "5", "6", "9")
QV_ESOCIAL_CODIGOS(tpLateralidade, "0", "1", "2", "3")
QV_ESOCIAL_CODIGOS(tpTpAcidTransito, "1", "2", "3", "4")
QV_ESOCIAL_CODIGOS(tpInfOnus, "1", "2", "3")
QV_ESOCIAL_CODIGOS(tpOnusRemun, "1", "2", "3")
QV_ESOCIAL_CODIGOS(tpTpProc, "1", "2", "3", "4")
QV_ESOCIAL_CODIGOS(tpTpAval, "1", "2")
QV_ESOCIAL_CODIGOS(tpUtilizEPC, "0", "1", "2")
QV_ESOCIAL_CODIGOS(tpUtilizEPI, "0", "1", "2")
QV_ESOCIAL_CODIGOS(tpMotivosAfastamento, "01", "03", "05", "06", "07", "08", "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "33", "34", "35", "37",
    "38")
QV_ESOCIAL_CODIGOS(TVersaoeSocial, "02_04_01", "02_04_02", "02_05_00")
QV_ESOCIAL_CODIGOS(
    TLayOut, "EnviarLoteEventos", "ConsultarLoteEventos", "ConsultarIdentificadoresEventos", "DownloadEventos")
#undef QV_ESOCIAL_CODIGOS

template <class E> constexpr std::size_t QuantosMembros()
{
    return CodigosDe<E>::textos.size();
}

template <class E> QString CodigoDe(E membro)
{
    const auto i = std::size_t(membro);
    return i < CodigosDe<E>::textos.size() ? QString::fromLatin1(CodigosDe<E>::textos[i]) : QString();
}

template <class E> E DeCodigo(const QString& texto, bool& ok)
{
    ok = false;
    if (texto.isEmpty())
        return E(0);
    const auto& textos = CodigosDe<E>::textos;
    for (std::size_t i = 0; i < textos.size(); ++i)
        if (texto.compare(QLatin1String(textos[i]), Qt::CaseInsensitive) == 0) {
            ok = true;
            return E(i);
        }
    return E(0);
}

// The layout version as the number of the web-service settings (2.0401, 2.0402, 2.05).
double VersaoComoNumero(TVersaoeSocial versao);

// The 53 event types of the layout, in the layout's order (ordinals 0 to 52).
enum TTipoEvento {
    teS1000,
    teS1005,
    teS1010,
    teS1020,
    teS1030,
    teS1035,
    teS1040,
    teS1050,
    teS1060,
    teS1070,
    teS1080,
    teS2100,
    teS1200,
    teS1202,
    teS1207,
    teS1210,
    teS1220,
    teS1250,
    teS1260,
    teS1270,
    teS1280,
    teS1295,
    teS1298,
    teS1299,
    teS1300,
    teS2190,
    teS2200,
    teS2205,
    teS2206,
    teS2210,
    teS2220,
    teS2230,
    teS2240,
    teS2245,
    teS2250,
    teS2260,
    teS2298,
    teS2299,
    teS2300,
    teS2305,
    teS2306,
    teS2399,
    teS2400,
    teS3000,
    teS4000,
    teS4999,
    teS5001,
    teS5002,
    teS5003,
    teS5011,
    teS5012,
    teS5013,
    teS2221
};
constexpr int kQuantosTiposEvento = teS2221 + 1;

// The schemas the component names: "sch" followed by the schema's base name.
enum TeSocialSchema {
    schErro,
    schEnvioLoteEventos,
    schConsultaLoteEventos,
    schConsultaIdentEventos,
    schDownloadEventos,
    schevtInfoEmpregador,
    schevtTabEstab,
    schevtTabRubrica,
    schevtTabLotacao,
    schevtTabCargo,
    schevtTabCarreira,
    schevtTabFuncao,
    schevtTabHorTur,
    schevtTabAmbiente,
    schevtTabProcesso,
    schevtTabOperPort,
    schevtRemun,
    schevtRmnRPPS,
    schevtBenPrRP,
    schevtPgtos,
    schevtAqProd,
    schevtComProd,
    schevtContratAvNP,
    schevtInfoComplPer,
    schevtTotConting,
    schevtReabreEvPer,
    schevtFechaEvPer,
    schevtContrSindPatr,
    schevtAdmPrelim,
    schevtAdmissao,
    schevtAltCadastral,
    schevtAltContratual,
    schevtCAT,
    schevtMonit,
    schevtAfastTemp,
    schevtExpRisco,
    schevtInsApo,
    schevtAvPrevio,
    schevtConvInterm,
    schevtReintegr,
    schevtDeslig,
    schevtTSVInicio,
    schevtTSVAltContr,
    schevtTSVTermino,
    schevtCdBenPrRP,
    schevtExclusao
};

// "S-1060" and so on.
QString TipoEventoParaTexto(TTipoEvento tipo);
// The event element name ("evtTabAmbiente"); for types past the element table
// (ordinals above 43) an empty text. Three types of the table are named by
// their code text, as the layout gives them no element of their own here.
QString TipoEventoParaElemento(TTipoEvento tipo);
// The type's schema; schErro for a type without one.
TeSocialSchema TipoEventoParaEsquema(TTipoEvento tipo);
// "schevtTabAmbiente".
QString EsquemaParaTexto(TeSocialSchema esquema);
// The base name, the member name without "sch": "evtTabAmbiente".
QString EsquemaParaNome(TeSocialSchema esquema);
// The schema of a web-service operation named by its text ("EnviarLoteEventos");
// an empty name for any other text.
QString EsquemaDoServico(const QString& servico);

// The event type of a document: the first type, in ordinal order from 0 to 43,
// whose element name follows a "<" anywhere in the text; teS1000 with ok false
// when none does.
TTipoEvento ReconheceTipoEvento(const QString& xml, bool& ok);

} // namespace qv::esocial
