// The code tables both ways, the event-type tables and the recognition of a
// document's event type.
#include "esocial/componente/tabelas.h"

#include <gtest/gtest.h>

using namespace qv::esocial;

namespace {

// Every member's text read back gives the member; the members whose text is
// empty (ufEX) read back as the first member with failure.
template <class E> void confereIdaEVolta(const char* nome)
{
    // Walks the members by position, which requires the enumeration to be numbered from zero
    // without gaps.
    for (std::size_t i = 0; i < QuantosMembros<E>(); ++i) {
        const E m = E(i);
        bool ok = false;
        const QString texto = CodigoDe(m);
        const E lido = DeCodigo<E>(texto, ok);
        // An empty text cannot identify its member, so reading must report failure and fall back
        // to position 0; the remaining checks do not apply.
        if (texto.isEmpty()) {
            EXPECT_FALSE(ok) << nome << " " << i;
            EXPECT_EQ(int(lido), 0) << nome << " " << i;
            continue;
        }
        EXPECT_TRUE(ok) << nome << " " << i;
        EXPECT_EQ(int(lido), int(i)) << nome << " " << texto.toStdString();
        // Codes are read without regard to case: s must give the same member as S.
        EXPECT_EQ(int(DeCodigo<E>(texto.toLower(), ok)), int(i)) << nome;
        EXPECT_TRUE(ok);
    }
    // None of these is a code. The one with a leading blank shows that the text is not trimmed
    // before the lookup.
    for (const char* estranho : {"", "?", "inexistente", " 1"}) {
        // Starts as true so that a reader which forgets to set the flag on failure is caught.
        bool ok = true;
        EXPECT_EQ(int(DeCodigo<E>(QString::fromLatin1(estranho), ok)), 0) << nome << " '" << estranho << "'";
        EXPECT_FALSE(ok) << nome << " '" << estranho << "'";
    }
}

// Lists the texts in member order, so one comparison with a literal list fixes the count, the
// order and the spelling together.
template <class E> QStringList todosOsCodigos()
{
    QStringList l;
    for (std::size_t i = 0; i < QuantosMembros<E>(); ++i)
        l << CodigoDe(E(i));
    return l;
}

} // namespace

// Covers just the enumerations listed here, so a new one needs its own line. The string argument
// serves only to name the enumeration in failure messages.
TEST(TabelasESocial, CadaEnumeracaoNosDoisSentidos)
{
    confereIdaEVolta<TpcnTipoAmbiente>("TpcnTipoAmbiente");
    confereIdaEVolta<TpProcEmi>("TpProcEmi");
    confereIdaEVolta<tpTpInsc>("tpTpInsc");
    confereIdaEVolta<tpIndRetificacao>("tpIndRetificacao");
    confereIdaEVolta<TModoLancamento>("TModoLancamento");
    confereIdaEVolta<tpLocalAmb>("tpLocalAmb");
    confereIdaEVolta<tpSimNao>("tpSimNao");
    confereIdaEVolta<tpIdeOC>("tpIdeOC");
    confereIdaEVolta<tpuf>("tpuf");
    confereIdaEVolta<tpTpExameOcup>("tpTpExameOcup");
    confereIdaEVolta<tpResAso>("tpResAso");
    confereIdaEVolta<tpOrdExame>("tpOrdExame");
    confereIdaEVolta<tpIndResult>("tpIndResult");
    confereIdaEVolta<tpTpCat>("tpTpCat");
    confereIdaEVolta<tpIniciatCAT>("tpIniciatCAT");
    confereIdaEVolta<tpTpLocal>("tpTpLocal");
    confereIdaEVolta<tpLateralidade>("tpLateralidade");
    confereIdaEVolta<tpTpAcidTransito>("tpTpAcidTransito");
    confereIdaEVolta<tpInfOnus>("tpInfOnus");
    confereIdaEVolta<tpOnusRemun>("tpOnusRemun");
    confereIdaEVolta<tpTpProc>("tpTpProc");
    confereIdaEVolta<tpTpAval>("tpTpAval");
    confereIdaEVolta<tpUtilizEPC>("tpUtilizEPC");
    confereIdaEVolta<tpUtilizEPI>("tpUtilizEPI");
    confereIdaEVolta<tpMotivosAfastamento>("tpMotivosAfastamento");
    confereIdaEVolta<TVersaoeSocial>("TVersaoeSocial");
    confereIdaEVolta<TLayOut>("TLayOut");
}

// Fixes literal values, because the round trip alone would still pass if two members had exchanged
// codes.
TEST(TabelasESocial, CodigosEOrdemDosMembros)
{
    EXPECT_EQ(todosOsCodigos<tpTpInsc>(), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(todosOsCodigos<TModoLancamento>(), QStringList({"inclusao", "alteracao", "exclusao"}));
    // A code is not a position: the fifth member is at position 4 but its text is 9, so casting
    // between the two would give wrong results.
    EXPECT_EQ(todosOsCodigos<tpIdeOC>(), QStringList({"1", "2", "3", "4", "9"}));
    EXPECT_EQ(todosOsCodigos<tpTpExameOcup>(), QStringList({"0", "1", "2", "3", "4", "9"}));
    EXPECT_EQ(todosOsCodigos<tpTpLocal>(), QStringList({"1", "2", "3", "4", "5", "6", "9"}));
    EXPECT_EQ(todosOsCodigos<tpSimNao>(), QStringList({"S", "N"}));
    EXPECT_EQ(todosOsCodigos<tpLateralidade>(), QStringList({"0", "1", "2", "3"}));
    // The count includes ufEX, whose text is empty.
    EXPECT_EQ(QuantosMembros<tpuf>(), 28u);
    EXPECT_EQ(CodigoDe(ufAC), QStringLiteral("AC"));
    EXPECT_EQ(CodigoDe(ufSP), QStringLiteral("SP"));
    EXPECT_EQ(CodigoDe(ufTO), QStringLiteral("TO"));
    EXPECT_EQ(CodigoDe(ufEX), QString());
    bool ok = false;
    EXPECT_EQ(DeCodigo<tpuf>(QStringLiteral("ac"), ok), ufAC);
    EXPECT_TRUE(ok);
    // Failure returns ufAC, the very value a valid AC gives, so the caller has to look at ok. The
    // flag is still true from the call before, which means this call must clear it.
    EXPECT_EQ(DeCodigo<tpuf>(QString(), ok), ufAC);
    EXPECT_FALSE(ok);
    // There are 33 members although the codes reach 38, so the numbering has gaps and the text
    // cannot be computed from the position.
    EXPECT_EQ(QuantosMembros<tpMotivosAfastamento>(), 33u);
    EXPECT_EQ(CodigoDe(mtvAcidenteDoencaTrabalho), QStringLiteral("01"));
    EXPECT_EQ(CodigoDe(mtvLicencaMaternidade180Dias), QStringLiteral("33"));
    EXPECT_EQ(CodigoDe(mtvImpedimentoConcorrenciaEscalaTrabalhoAvulso), QStringLiteral("38"));
    EXPECT_EQ(CodigoDe(ve02_05_00), QStringLiteral("02_05_00"));
    // The version becomes major + minor/100 + patch/10000: 02_04_01 gives 2 + 0.04 + 0.0001 =
    // 2.0401. Later layouts therefore compare as greater numbers.
    EXPECT_DOUBLE_EQ(VersaoComoNumero(ve02_04_01), 2.0401);
    EXPECT_DOUBLE_EQ(VersaoComoNumero(ve02_04_02), 2.0402);
    EXPECT_DOUBLE_EQ(VersaoComoNumero(ve02_05_00), 2.05);
    EXPECT_EQ(int(tePessoaJuridica), 0);
    EXPECT_EQ(int(teOrgaoPublicoAutonomoFederal), 6);
}

// Ties each event type to its code, its XML element and its schema, and fixes some positions in
// the enumeration.
TEST(TabelasESocial, TiposDeEventoNomesEEsquemas)
{
    EXPECT_EQ(kQuantosTiposEvento, 53);
    // These positions would shift if a member were inserted before them. teS2221 at 52 is the last
    // of the 53 types.
    EXPECT_EQ(int(teS1060), 8);
    EXPECT_EQ(int(teS2100), 11);
    EXPECT_EQ(int(teS2240), 32);
    EXPECT_EQ(int(teS2221), 52);
    struct Caso {
        TTipoEvento tipo;
        const char *codigo, *elemento;
        TeSocialSchema esquema;
        const char* nomeEsquema;
    };
    // Three kinds of row: types with an element and a schema of their own; S-2100 and S-1220,
    // whose element is just the event code and whose schema is schErro; and S-4000 and S-2221,
    // with an empty element and schErro too.
    const Caso casos[] = {
        {teS1060, "S-1060", "evtTabAmbiente", schevtTabAmbiente, "evtTabAmbiente"},
        {teS2210, "S-2210", "evtCAT", schevtCAT, "evtCAT"},
        {teS2220, "S-2220", "evtMonit", schevtMonit, "evtMonit"},
        {teS2230, "S-2230", "evtAfastTemp", schevtAfastTemp, "evtAfastTemp"},
        {teS2240, "S-2240", "evtExpRisco", schevtExpRisco, "evtExpRisco"},
        {teS1000, "S-1000", "evtInfoEmpregador", schevtInfoEmpregador, "evtInfoEmpregador"},
        {teS3000, "S-3000", "evtExclusao", schevtExclusao, "evtExclusao"},
        {teS2100, "S-2100", "S-2100", schErro, "Erro"},
        {teS1220, "S-1220", "S-1220", schErro, "Erro"},
        {teS4000, "S-4000", "", schErro, "Erro"},
        {teS2221, "S-2221", "", schErro, "Erro"},
    };
    // The last check starts from the expected schema and not from the returned one, so a wrong
    // schema and a wrong name are reported separately.
    for (const Caso& c : casos) {
        EXPECT_EQ(TipoEventoParaTexto(c.tipo), QString::fromLatin1(c.codigo));
        EXPECT_EQ(TipoEventoParaElemento(c.tipo), QString::fromLatin1(c.elemento)) << c.codigo;
        EXPECT_EQ(TipoEventoParaEsquema(c.tipo), c.esquema) << c.codigo;
        EXPECT_EQ(EsquemaParaNome(c.esquema), QString::fromLatin1(c.nomeEsquema)) << c.codigo;
    }
    // This text keeps the sch prefix, which EsquemaParaNome drops.
    EXPECT_EQ(EsquemaParaTexto(schevtExpRisco), QStringLiteral("schevtExpRisco"));
    // The schema name is not the service name: Enviar becomes Envio and Consultar becomes
    // Consulta, while DownloadEventos stays as it is. A service without an entry gives an empty
    // text.
    EXPECT_EQ(EsquemaDoServico(QStringLiteral("EnviarLoteEventos")), QStringLiteral("EnvioLoteEventos"));
    EXPECT_EQ(EsquemaDoServico(QStringLiteral("ConsultarLoteEventos")), QStringLiteral("ConsultaLoteEventos"));
    EXPECT_EQ(
        EsquemaDoServico(QStringLiteral("ConsultarIdentificadoresEventos")), QStringLiteral("ConsultaIdentEventos"));
    EXPECT_EQ(EsquemaDoServico(QStringLiteral("DownloadEventos")), QStringLiteral("DownloadEventos"));
    EXPECT_EQ(EsquemaDoServico(QStringLiteral("ConsultarRecibo")), QString());
}

// Candidates are tried in the order of the types, not of the text. With evtExpRisco written before
// evtTabAmbiente the answer is still teS1060, since position 8 comes before 32.
TEST(TabelasESocial, ReconheceOTipoPelaPrimeiraOcorrenciaNaOrdemDosTipos)
{
    struct Caso {
        const char* texto;
        TTipoEvento tipo;
        bool ok;
    };
    // An unrecognised text gives teS1000 with ok false, and a real evtInfoEmpregador gives teS1000
    // with ok true, so the type alone does not decide. The opening bracket and the exact case are
    // both required.
    const Caso casos[] = {
        {"<eSocial><evtTabAmbiente Id=\"x\"/></eSocial>", teS1060, true},
        {"<eSocial><evtExpRisco/></eSocial>", teS2240, true},
        {"<a><evtExpRisco/><evtTabAmbiente/></a>", teS1060, true},
        {"<a><evtMonit/><evtCAT/></a>", teS2210, true},
        {"<a><evtAfastTemp></a>", teS2230, true},
        {"<a>evtTabAmbiente sem colchete</a>", teS1000, false},
        {"<a><EVTTABAMBIENTE/></a>", teS1000, false},
        {"", teS1000, false},
        {"<a><S-2100/></a>", teS2100, true},
        {"<a><evtInfoEmpregador/><evtTabAmbiente/></a>", teS1000, true},
    };
    for (const Caso& c : casos) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails in either direction.
        bool ok = !c.ok;
        EXPECT_EQ(ReconheceTipoEvento(QString::fromLatin1(c.texto), ok), c.tipo) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
}
