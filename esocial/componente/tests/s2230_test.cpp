// The S-2230 event: a table of cases from the writer's conditions, each
// document signed, verified by the xmlsec1 tool and checked against the
// shipped schema (or refused by it), and read back into an event that writes
// the same document again.
#include "esocial/componente/s2230.h"
#include "esocial/componente/tests/eventossuporte.h"

#include <functional>

using namespace qv::esocial;
using namespace qv::esocial::teste;

namespace {

// Exercises the leave event's writer with its start, end, assignment, union mandate and
// rectification groups present or absent. preencheAfast gives a baseline with a start, two
// certificates and an end; a row's muda alters it, and the loop then generates, searches, signs,
// validates and, where the row allows, rereads. Groups reached through a call, such as
// infoAtestado() and Emitente(), come into being on use, and their Inst() counterparts tell
// whether that has happened. The reread part counts on the baseline's two certificates, so a row
// that loses them must turn it off.
void preencheAfast(TEvtAfastTemp& e)
{
    preencheIdentificacao(e);
    TiniAfastamento& ini = e.infoAfastamento.iniAfastamento;
    ini.DtIniAfast = QDate(2021, 3, 2);
    ini.codMotAfast = mtvAcidenteDoencaTrabalho;
    // This field and tpAcidTransito depend on the motive: the holiday row changes just
    // codMotAfast, leaves both set, and expects neither in the text.
    ini.infoMesmoMtv = tpNao;
    ini.tpAcidTransito = tpatColisao;
    ini.Observacao = QStringLiteral("Afastado pelo INSS");
    // The first certificate is complete, issuer included; its ufOC is plain text and not a member
    // of the UF enumeration.
    TinfoAtestadoItem& a1 = ini.infoAtestado().New();
    a1.codCID = QStringLiteral("S525");
    a1.qtDiasAfast = 15;
    a1.Emitente().nmEmit = QStringLiteral("Dra. Lúcia");
    a1.Emitente().ideOC = idCRM;
    a1.Emitente().nrOc = QStringLiteral("112233");
    a1.Emitente().ufOC = QStringLiteral("RJ");
    TinfoAtestadoItem& a2 = ini.infoAtestado().New();
    // Only the days are set and Emitente() is not called, so the second certificate is written
    // with qtdDiasAfast alone. The reread checks at the end rely on this difference between the
    // two.
    a2.qtDiasAfast = 3;
    e.infoAfastamento.fimAfastamento.dtTermAfast = QDate(2021, 4, 1);
}

} // namespace

TEST_F(EventoNaoPeriodico, S2230CasosDoEscritorAssinadosVerificadosEValidados)
{
    struct Caso {
        const char* nome;
        std::function<void(TEvtAfastTemp&)> muda;
        QStringList tem, naoTem;
        const char* recusadoPor;
        bool releVolta = true;
    };
    // Searches are case-sensitive, which the first row uses: this event spells the element nrOc,
    // so nrOC must not appear. In the row with the end alone, day zero (1899-12-30) in DtIniAfast
    // removes the whole start group, certificates included.
    const Caso casos[] = {
        {"acidente de trabalho com atestados e fim", {},
            {"</ideVinculo><infoAfastamento><iniAfastamento><dtIniAfast>2021-03-02</dtIniAfast><codMotAfast>01"
             "</codMotAfast><infoMesmoMtv>N</infoMesmoMtv><tpAcidTransito>2</tpAcidTransito><observacao>Afastado "
             "pelo INSS</observacao><infoAtestado><codCID>S525</codCID><qtdDiasAfast>15</qtdDiasAfast><emitente>"
             "<nmEmit>Dra. Lucia</nmEmit><ideOC>1</ideOC><nrOc>112233</nrOc><ufOC>RJ</ufOC></emitente>"
             "</infoAtestado><infoAtestado><qtdDiasAfast>3</qtdDiasAfast></infoAtestado></iniAfastamento>"
             "<fimAfastamento><dtTermAfast>2021-04-01</dtTermAfast></fimAfastamento></infoAfastamento>"
             "</evtAfastTemp></eSocial>"},
            {"altAfastamento", "<nrOC>"}, nullptr},
        {"férias: sem infoMesmoMtv nem tpAcidTransito",
            [](TEvtAfastTemp& e) { e.infoAfastamento.iniAfastamento.codMotAfast = mtvGozoFeriasRecesso; },
            {"<codMotAfast>15</codMotAfast><observacao>"}, {"<infoMesmoMtv>", "<tpAcidTransito>"}, nullptr, false},
        {"acidente fora do trânsito: infoMesmoMtv sem tpAcidTransito",
            [](TEvtAfastTemp& e) { e.infoAfastamento.iniAfastamento.tpAcidTransito = tpatNao; },
            {"<codMotAfast>01</codMotAfast><infoMesmoMtv>N</infoMesmoMtv><observacao>"}, {"<tpAcidTransito>"}, nullptr},
        {"só o fim", [](TEvtAfastTemp& e) { e.infoAfastamento.iniAfastamento.DtIniAfast = QDate(1899, 12, 30); },
            {"<infoAfastamento><fimAfastamento><dtTermAfast>2021-04-01</dtTermAfast></fimAfastamento>"
             "</infoAfastamento>"},
            {"<iniAfastamento>"}, nullptr, false},
        {"nada: grupo vazio",
            [](TEvtAfastTemp& e) {
                // A null date and day zero both count as no date. With both gone, infoAfastamento
                // is still written, as an empty pair of tags, and the schema accepts it.
                e.infoAfastamento.iniAfastamento.DtIniAfast = QDate();
                e.infoAfastamento.fimAfastamento.dtTermAfast = QDate(1899, 12, 30);
            },
            {"</ideVinculo><infoAfastamento></infoAfastamento></evtAfastTemp>"}, {}, nullptr, false},
        {"retificação, cessão e mandato sindical",
            [](TEvtAfastTemp& e) {
                // Pins the order of the optional groups: infoCessao and infoMandSind come after
                // the certificates and inside the start group, while infoRetif stands between the
                // start and the end.
                TiniAfastamento& ini = e.infoAfastamento.iniAfastamento;
                ini.codMotAfast = mtvMandatoSindical;
                // The braces fill the members in declaration order, the CNPJ first and then who
                // bears the cost; ocCessionario is written as 2.
                ini.infoCessao = {QStringLiteral("11222333000181"), ocCessionario};
                ini.infoMandSind = {QStringLiteral("44555666000172"), orEmpregadorSindicato};
                e.infoAfastamento.infoRetif = {2, tpJudicial, QStringLiteral("0001234-56.2021")};
            },
            {"<codMotAfast>24</codMotAfast>",
                "</infoAtestado><infoCessao><cnpjCess>11222333000181</cnpjCess><infOnus>2</infOnus></infoCessao>"
                "<infoMandSind><cnpjSind>44555666000172</cnpjSind><infOnusRemun>3</infOnusRemun></infoMandSind>"
                "</iniAfastamento><infoRetif><origRetif>2</origRetif><tpProc>2</tpProc><nrProc>0001234-56.2021"
                "</nrProc></infoRetif><fimAfastamento>"},
            {}, nullptr, false},
        {"alteração do motivo nunca escrita",
            [](TEvtAfastTemp& e) {
                // The group is filled completely to show that the writer ignores it. The strings
                // that must be absent cover its tag, process number, date and issuer name, the
                // last without accents because the writer would have removed them.
                TaltAfastamento& alt = e.infoAfastamento.altAfastamento;
                alt.dtAltMot = QDate(2021, 3, 5);
                alt.codMotAnt = QStringLiteral("01");
                alt.codMotAfast = QStringLiteral("03");
                alt.nrProcJud = QStringLiteral("PROC-ALT-99");
                alt.altEmpr.nmEmit = QStringLiteral("Emitente da alteracao");
            },
            {"</iniAfastamento><fimAfastamento>"}, {"altAfastamento", "PROC-ALT-99", "2021-03-05", "alteracao"},
            nullptr},
        {"dez atestados, todos escritos",
            [](TEvtAfastTemp& e) {
                // Adds eight certificates to the baseline's two. The tenth has 9 days and must
                // stand right before the end of the start group; the schema then refuses the
                // document, naming infoAtestado.
                for (int i = 2; i < 10; ++i)
                    e.infoAfastamento.iniAfastamento.infoAtestado().New().qtDiasAfast = i;
            },
            {"<infoAtestado><qtdDiasAfast>9</qtdDiasAfast></infoAtestado></iniAfastamento>"}, {}, "infoAtestado"},
        {"CNPJ de cessão curto escrito inteiro",
            [](TEvtAfastTemp& e) {
                // Thirteen digits where the other rows have fourteen: the writer neither pads nor
                // drops the value, and the refusal is left to the schema.
                e.infoAfastamento.iniAfastamento.infoCessao = {QStringLiteral("1122233300018"), ocCedente};
            },
            {"<cnpjCess>1122233300018</cnpjCess>"}, {}, "cnpjCess", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        TS2230Collection lista(&c.componente);
        TS2230CollectionItem& item = lista.New();
        EXPECT_EQ(item.TipoEvento, teS2230);
        TEvtAfastTemp& e = item.EvtAfastTemp;
        preencheAfast(e);
        if (k.muda)
            k.muda(e);
        // A failed ASSERT leaves the whole test, so the rows after it do not run; a failed EXPECT
        // lets the loop go on.
        ASSERT_TRUE(e.GerarXML());
        // This copy is taken before signing and is what the reread event, which is not signed, has
        // to reproduce.
        const QString xml = e.XML();
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\""
                                                  "http://www.esocial.gov.br/schema/evt/evtAfastTemp/v02_05_00\">"
                                                  "<evtAfastTemp Id=\"")
            + e.Id + QStringLiteral("\"><ideEvento>")));
        for (const QString& t : k.tem)
            EXPECT_TRUE(xml.contains(t)) << t.toStdString();
        for (const QString& t : k.naoTem)
            EXPECT_FALSE(xml.contains(t)) << t.toStdString();

        const QString falha = assinaVerificaEValida(e, QStringLiteral("evtAfastTemp"));
        if (!k.recusadoPor) {
            EXPECT_EQ(falha, QString());
        } else {
            // A refusal must come from the schema step and name the element, so a signing failure
            // cannot pass for the expected one.
            EXPECT_TRUE(falha.startsWith(falhaDoEsquema(QStringLiteral("evtAfastTemp")))) << falha.toStdString();
            EXPECT_TRUE(falha.contains(QLatin1String(k.recusadoPor))) << falha.toStdString();
        }
        if (!k.releVolta)
            continue;
        TEvtAfastTemp lido(&c.componente);
        lido.SetXML(e.XML());
        ASSERT_TRUE(lido.LerXML());
        lido.Id = e.Id;
        ASSERT_TRUE(lido.GerarXML());
        EXPECT_EQ(lido.XML(), xml);
        // Asked before infoAtestado() is called, because that call gives a usable list even on a
        // fresh event and would prove nothing about what was read.
        ASSERT_TRUE(lido.infoAfastamento.iniAfastamento.infoAtestadoInst());
        const auto& atestados = lido.infoAfastamento.iniAfastamento.infoAtestado();
        // At least two and not exactly two, since the row with ten certificates is reread as well.
        ASSERT_GE(atestados.Count(), 2);
        // Issuers are tracked for each certificate: reading one for the first must not create one
        // for the second.
        EXPECT_TRUE(atestados.Items(0).EmitenteInst());
        EXPECT_FALSE(atestados.Items(1).EmitenteInst()) << "a certificate whose issuer was never read";
    }
}
