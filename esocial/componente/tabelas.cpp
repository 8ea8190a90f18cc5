/*
 * Translates event types and schemas into the texts the layout uses, and back, by means of fixed
 * tables indexed by enumeration ordinal. A type gives its code or its element name; the element
 * name then leads to the schema, whose name comes from a third table with its own numbering.
 * Ordinals outside a table give an empty text or schErro, so callers need no range check. The
 * tables hold constants and nothing is changed at run time, but their order has to follow the
 * enumerations in the header.
 */
#include "esocial/componente/tabelas.h"

namespace qv::esocial {

namespace {

// Position is the only link to TTipoEvento: teS2221 was given the last ordinal, 52, so its code
// stands last and not between S-2220 and S-2230.
constexpr const char* kCodigosTipoEvento[kQuantosTiposEvento]
    = {"S-1000", "S-1005", "S-1010", "S-1020", "S-1030", "S-1035", "S-1040", "S-1050", "S-1060", "S-1070", "S-1080",
        "S-2100", "S-1200", "S-1202", "S-1207", "S-1210", "S-1220", "S-1250", "S-1260", "S-1270", "S-1280", "S-1295",
        "S-1298", "S-1299", "S-1300", "S-2190", "S-2200", "S-2205", "S-2206", "S-2210", "S-2220", "S-2230", "S-2240",
        "S-2245", "S-2250", "S-2260", "S-2298", "S-2299", "S-2300", "S-2305", "S-2306", "S-2399", "S-2400", "S-3000",
        "S-4000", "S-4999", "S-5001", "S-5002", "S-5003", "S-5011", "S-5012", "S-5013", "S-2221"};

// Element names of ordinals 0 to 43.
constexpr int kQuantosElementos = 44;
constexpr const char* kElementosTipoEvento[kQuantosElementos] = {"evtInfoEmpregador", "evtTabEstab", "evtTabRubrica",
    "evtTabLotacao", "evtTabCargo", "evtTabCarreira", "evtTabFuncao", "evtTabHorTur", "evtTabAmbiente",
    "evtTabProcesso", "evtTabOperPort", "S-2100", "evtRemun", "evtRmnRPPS", "evtBenPrRP", "evtPgtos", "S-1220",
    "evtAqProd", "evtComProd", "evtContratAvNP", "evtInfoComplPer", "evtTotConting", "evtReabreEvPer", "evtFechaEvPer",
    "evtContrSindPatr", "evtAdmPrelim", "evtAdmissao", "evtAltCadastral", "evtAltContratual", "evtCAT", "evtMonit",
    "evtAfastTemp", "evtExpRisco", "evtInsApo", "evtAvPrevio", "evtConvInterm", "evtReintegr", "evtDeslig",
    "evtTSVInicio", "S-2305", "evtTSVAltContr", "evtTSVTermino", "evtCdBenPrRP", "evtExclusao"};

// Indexed by TeSocialSchema, not by event type. The two orders differ: evtTabAmbiente is 8 among
// the element names and 13 here.
constexpr const char* kNomesEsquema[] = {"Erro", "EnvioLoteEventos", "ConsultaLoteEventos", "ConsultaIdentEventos",
    "DownloadEventos", "evtInfoEmpregador", "evtTabEstab", "evtTabRubrica", "evtTabLotacao", "evtTabCargo",
    "evtTabCarreira", "evtTabFuncao", "evtTabHorTur", "evtTabAmbiente", "evtTabProcesso", "evtTabOperPort", "evtRemun",
    "evtRmnRPPS", "evtBenPrRP", "evtPgtos", "evtAqProd", "evtComProd", "evtContratAvNP", "evtInfoComplPer",
    "evtTotConting", "evtReabreEvPer", "evtFechaEvPer", "evtContrSindPatr", "evtAdmPrelim", "evtAdmissao",
    "evtAltCadastral", "evtAltContratual", "evtCAT", "evtMonit", "evtAfastTemp", "evtExpRisco", "evtInsApo",
    "evtAvPrevio", "evtConvInterm", "evtReintegr", "evtDeslig", "evtTSVInicio", "evtTSVAltContr", "evtTSVTermino",
    "evtCdBenPrRP", "evtExclusao"};
// Catches a name added or dropped on one side only. It compares lengths, so two names swapped
// still compile.
static_assert(std::size(kNomesEsquema) == schevtExclusao + 1);

} // namespace

double VersaoComoNumero(TVersaoeSocial versao)
{
    switch (versao) {
    case ve02_04_01:
        return 2.0401;
    case ve02_04_02:
        return 2.0402;
    case ve02_05_00:
        return 2.05;
    }
    // Reached only by a value cast from outside the enumeration.
    return 0;
}

QString TipoEventoParaTexto(TTipoEvento tipo)
{
    const int i = int(tipo);
    return i >= 0 && i < kQuantosTiposEvento ? QString::fromLatin1(kCodigosTipoEvento[i]) : QString();
}

QString TipoEventoParaElemento(TTipoEvento tipo)
{
    const int i = int(tipo);
    return i >= 0 && i < kQuantosElementos ? QString::fromLatin1(kElementosTipoEvento[i]) : QString();
}

TeSocialSchema TipoEventoParaEsquema(TTipoEvento tipo)
{
    // Goes through the element name because the ordinals do not match: teS1060 (8) gives
    // "evtTabAmbiente", found at 13. The types named by a code such as "S-2100" fail the prefix
    // test, as does the empty text, and end in schErro.
    const QString elemento = TipoEventoParaElemento(tipo);
    if (elemento.startsWith(QLatin1String("evt")))
        for (int i = schevtInfoEmpregador; i <= schevtExclusao; ++i)
            if (elemento == QLatin1String(kNomesEsquema[i]))
                return TeSocialSchema(i);
    return schErro;
}

QString EsquemaParaTexto(TeSocialSchema esquema)
{
    const QString nome = EsquemaParaNome(esquema);
    return nome.isEmpty() ? QString() : QStringLiteral("sch") + nome;
}

QString EsquemaParaNome(TeSocialSchema esquema)
{
    const int i = int(esquema);
    return i >= 0 && i < int(std::size(kNomesEsquema)) ? QString::fromLatin1(kNomesEsquema[i]) : QString();
}

QString EsquemaDoServico(const QString& servico)
{
    // Indexed by TLayOut, so the order must be that of its members.
    static constexpr TeSocialSchema esquemas[]
        = {schEnvioLoteEventos, schConsultaLoteEventos, schConsultaIdentEventos, schDownloadEventos};
    bool ok = false;
    const TLayOut layout = DeCodigo<TLayOut>(servico, ok);
    return ok ? EsquemaParaNome(esquemas[layout]) : QString();
}

TTipoEvento ReconheceTipoEvento(const QString& xml, bool& ok)
{
    // Only an opening tag without a namespace prefix matches, since "<" must stand right before
    // the name. Lower ordinals win when a text holds several events.
    for (int i = 0; i < kQuantosElementos; ++i)
        if (xml.contains(QLatin1Char('<') + QLatin1String(kElementosTipoEvento[i]))) {
            ok = true;
            return TTipoEvento(i);
        }
    ok = false;
    return teS1000;
}

} // namespace qv::esocial
