// The S-2210 event: a table of cases from the writer's conditions, each
// document signed, verified by the xmlsec1 tool and checked against the
// shipped schema (or refused by it), and read back into an event that writes
// the same document again.
#include "esocial/componente/s2210.h"
#include "esocial/componente/tests/eventossuporte.h"

#include <functional>

using namespace qv::esocial;
using namespace qv::esocial::teste;

namespace {

// Fills every group so that the base case writes a complete document; the other cases change
// single fields of it. The date of death stays unset, in keeping with indCatObito being tpNao.
void preencheCat(TEvtCAT& e)
{
    preencheIdentificacao(e);
    TCat& c = e.Cat;
    c.dtAcid = QDate(2021, 3, 8);
    c.TpAcid = QStringLiteral("1.0.01");
    c.hrAcid = QStringLiteral("0930");
    c.hrsTrabAntesAcid = QStringLiteral("0230");
    // Written as 2. It goes together with the receipt number in CatOrigem at the end, which the
    // base case expects in the catOrigem group.
    c.tpCat = tcReabertura;
    c.indCatObito = tpNao;
    c.indComunPolicia = tpSim;
    c.codSitGeradora = 200004300;
    c.iniciatCAT = icIniciativaEmpregador;
    c.obsCAT = QStringLiteral("Queda da escada");
    TLocalAcidente& l = c.LocalAcidente;
    l.tpLocal = tlEmpresaOndeEmpregadorPrestaServico;
    l.dscLocal = QStringLiteral("Galpão 2");
    l.codAmb = QStringLiteral("AMB-01");
    l.tpLograd = QStringLiteral("R");
    l.dscLograd = QStringLiteral("Rua das Flores");
    l.nrLograd = QStringLiteral("100");
    l.complemento = QStringLiteral("Fundos");
    l.bairro = QStringLiteral("Centro");
    l.cep = QStringLiteral("01001000");
    l.codMunic = 3550308;
    l.uf = ufSP;
    l.ideLocalAcid.tpInsc = tiCNPJ;
    l.ideLocalAcid.nrInsc = QStringLiteral("98765432000198");
    // Two parts, so that the repetition and order of the group are checked. The case with a
    // hundred parts counts on there being exactly two here.
    TParteAtingidaItem& p1 = c.ParteAtingida.New();
    p1.codParteAting = 753030000;
    p1.lateralidade = laEsquerda;
    TParteAtingidaItem& p2 = c.ParteAtingida.New();
    p2.codParteAting = 755010000;
    p2.lateralidade = laAmbas;
    c.AgenteCausador.New().codAgntCausador = 302010300;
    TAtestado& a = c.Atestado;
    a.codCNES = QStringLiteral("1234567");
    // This date decides whether the whole atestado group is written; one case sets it to
    // 1899-12-30 and expects neither atestado nor emitente.
    a.dtAtendimento = QDate(2021, 3, 8);
    a.hrAtendimento = QStringLiteral("1015");
    a.indInternacao = tpNao;
    a.durTrat = 15;
    a.indAfast = tpSim;
    a.dscLesao = 702000000;
    a.dscCompLesao = QStringLiteral("Fratura");
    a.diagProvavel = QStringLiteral("Fratura do rádio");
    a.codCID = QStringLiteral("S525");
    a.observacao = QStringLiteral("Imobilização");
    a.Emitente.nmEmit = QStringLiteral("Dr. Pedro");
    a.Emitente.ideOC = idCRM;
    a.Emitente.nrOc = QStringLiteral("998877");
    a.Emitente.ufOC = QStringLiteral("SP");
    c.CatOrigem.nrRecCatOrig = QStringLiteral("1.2.0000000000000000009");
}

} // namespace

// Each case changes the filled event, compares fragments of the generated text, has it signed and
// validated, and then reads it into a second event that must generate the same text.
TEST_F(EventoNaoPeriodico, S2210CasosDoEscritorAssinadosVerificadosEValidados)
{
    struct Caso {
        const char* nome;
        // Applied after preencheCat, so it only states the difference from the complete event. An
        // empty function leaves the event as filled.
        std::function<void(TEvtCAT&)> muda;
        QStringList tem, naoTem;
        // Null when the document must pass the schema; otherwise a text that the failure message
        // must contain.
        const char* recusadoPor;
        // False leaves out the reading back. It is the last member with a default, so only the
        // cases that need false have to name it.
        bool releVolta = true;
    };
    // The first case expects everything from the end of ideVinculo to the end of the document as
    // one unbroken fragment, so it fixes the order of the elements too. Later cases name only the
    // neighbours of what changed: "</agenteCausador><catOrigem>" leaves no room for an atestado
    // between them.
    const Caso casos[] = {
        {"reabertura completa", {},
            {"</ideVinculo><cat><dtAcid>2021-03-08</dtAcid><tpAcid>1.0.01</tpAcid><hrAcid>0930</hrAcid>"
             "<hrsTrabAntesAcid>0230</hrsTrabAntesAcid><tpCat>2</tpCat><indCatObito>N</indCatObito>"
             "<indComunPolicia>S</indComunPolicia><codSitGeradora>200004300</codSitGeradora><iniciatCAT>1"
             "</iniciatCAT><obsCAT>Queda da escada</obsCAT><localAcidente><tpLocal>3</tpLocal><dscLocal>Galpao 2"
             "</dscLocal><codAmb>AMB-01</codAmb><tpLograd>R</tpLograd><dscLograd>Rua das Flores</dscLograd>"
             "<nrLograd>100</nrLograd><complemento>Fundos</complemento><bairro>Centro</bairro><cep>01001000</cep>"
             "<codMunic>3550308</codMunic><uf>SP</uf><ideLocalAcid><tpInsc>1</tpInsc><nrInsc>98765432000198"
             "</nrInsc></ideLocalAcid></localAcidente><parteAtingida><codParteAting>753030000</codParteAting>"
             "<lateralidade>1</lateralidade></parteAtingida><parteAtingida><codParteAting>755010000"
             "</codParteAting><lateralidade>3</lateralidade></parteAtingida><agenteCausador><codAgntCausador>"
             "302010300</codAgntCausador></agenteCausador><atestado><codCNES>1234567</codCNES><dtAtendimento>"
             "2021-03-08</dtAtendimento><hrAtendimento>1015</hrAtendimento><indInternacao>N</indInternacao>"
             "<durTrat>15</durTrat><indAfast>S</indAfast><dscLesao>702000000</dscLesao><dscCompLesao>Fratura"
             "</dscCompLesao><diagProvavel>Fratura do radio</diagProvavel><codCID>S525</codCID><observacao>"
             "Imobilizacao</observacao><emitente><nmEmit>Dr. Pedro</nmEmit><ideOC>1</ideOC><nrOC>998877</nrOC>"
             "<ufOC>SP</ufOC></emitente></atestado><catOrigem><nrRecCatOrig>1.2.0000000000000000009"
             "</nrRecCatOrig></catOrigem></cat></evtCAT></eSocial>"},
            {"dtObito"}, nullptr},
        {"sem data de atendimento: sem atestado nem emitente",
            [](TEvtCAT& e) { e.Cat.Atestado.dtAtendimento = QDate(1899, 12, 30); }, {"</agenteCausador><catOrigem>"},
            {"<atestado>", "<emitente>"}, nullptr},
        {"local sem inscrição e sem município",
            [](TEvtCAT& e) {
                // An empty number drops the whole ideLocalAcid group, although its tpInsc is still
                // set. A municipality of 0 likewise counts as not given.
                e.Cat.LocalAcidente.ideLocalAcid.nrInsc.clear();
                e.Cat.LocalAcidente.codMunic = 0;
            },
            {"<cep>01001000</cep><uf>SP</uf></localAcidente>"}, {"<ideLocalAcid>", "<codMunic>"}, nullptr},
        {"UF no exterior: sem uf",
            [](TEvtCAT& e) {
                // With ufEX the uf element disappears and pais stands directly after codMunic,
                // where uf was in the base case.
                e.Cat.LocalAcidente.uf = ufEX;
                e.Cat.LocalAcidente.pais = QStringLiteral("105");
            },
            {"<codMunic>3550308</codMunic><pais>105</pais><ideLocalAcid>"}, {"<uf>"}, nullptr, false},
        {"CAT inicial sem recibo de origem; óbito com data",
            [](TEvtCAT& e) {
                e.Cat.tpCat = tcInicial;
                // An empty receipt number must leave out the entire catOrigem group, so the
                // document ends with "</atestado></cat>".
                e.Cat.CatOrigem.nrRecCatOrig.clear();
                e.Cat.indCatObito = tpSim;
                e.Cat.dtOBito = QDate(2021, 3, 9);
                // Zero and the empty text stand for "not given" in these two fields: no element is
                // written, not even an empty one. Compare the case of the empty codCID, which is
                // written as "<codCID/>".
                e.Cat.codSitGeradora = 0;
                e.Cat.obsCAT.clear();
            },
            {"<tpCat>1</tpCat><indCatObito>S</indCatObito><dtObito>2021-03-09</dtObito><indComunPolicia>S"
             "</indComunPolicia><iniciatCAT>1</iniciatCAT><localAcidente>",
                "</atestado></cat>"},
            {"<catOrigem>", "<codSitGeradora>", "<obsCAT>"}, nullptr},
        {"cem partes atingidas, todas escritas",
            [](TEvtCAT& e) {
                // Adds 98 parts to the two already there. The last code is 753000000 + 99 =
                // 753000099, and its unset side is written as 0. The writer must not cut the list
                // short; refusing it is left to the schema.
                for (int i = 2; i < 100; ++i)
                    e.Cat.ParteAtingida.New().codParteAting = 753000000 + i;
            },
            {"<codParteAting>753000099</codParteAting><lateralidade>0</lateralidade></parteAtingida>"
             "<agenteCausador>"},
            {}, "parteAtingida"},
        {"hora do acidente como veio", [](TEvtCAT& e) { e.Cat.hrAcid = QStringLiteral("930"); },
            {"<hrAcid>930</hrAcid>"}, {}, "hrAcid"},
        {"CID obrigatório vazio", [](TEvtCAT& e) { e.Cat.Atestado.codCID.clear(); },
            {"<diagProvavel>Fratura do radio</diagProvavel><codCID/><observacao>"}, {}, "codCID", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        TS2210Collection lista(&c.componente);
        TS2210CollectionItem& item = lista.New();
        EXPECT_EQ(item.TipoEvento, teS2210);
        TEvtCAT& e = item.EvtCAT;
        preencheCat(e);
        if (k.muda)
            k.muda(e);
        ASSERT_TRUE(e.GerarXML());
        // A copy, because the helper below replaces the event's text with the signed one, while
        // the last comparison needs the unsigned text.
        const QString xml = e.XML();
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\""
                                                  "http://www.esocial.gov.br/schema/evt/evtCAT/v02_05_00\">"
                                                  "<evtCAT Id=\"")
            + e.Id + QStringLiteral("\"><ideEvento>")));
        for (const QString& t : k.tem)
            EXPECT_TRUE(xml.contains(t)) << t.toStdString();
        for (const QString& t : k.naoTem)
            EXPECT_FALSE(xml.contains(t)) << t.toStdString();

        // The helper has the signature verified before it validates, so the documents that the
        // schema refuses must be correctly signed as well.
        const QString falha = assinaVerificaEValida(e, QStringLiteral("evtCAT"));
        if (!k.recusadoPor) {
            EXPECT_EQ(falha, QString());
        } else {
            // Checks both that the failure comes from the schema of this event and that it names
            // the expected element.
            EXPECT_TRUE(falha.startsWith(falhaDoEsquema(QStringLiteral("evtCAT")))) << falha.toStdString();
            EXPECT_TRUE(falha.contains(QLatin1String(k.recusadoPor))) << falha.toStdString();
        }
        if (!k.releVolta)
            continue;
        TEvtCAT lido(&c.componente);
        // Signed text goes in without a new validation. That is why documents refused by the
        // schema, such as the one with the hour 930, can be read back here.
        lido.SetXML(e.XML());
        ASSERT_TRUE(lido.LerXML());
        // Reading a signed document does not set the Id. Without this copy the second event would
        // not carry the first one's identifier, and the texts could differ in that alone.
        lido.Id = e.Id;
        ASSERT_TRUE(lido.GerarXML());
        // Compares the whole document, so a field that the reader loses or alters shows up here
        // even when no case names it.
        EXPECT_EQ(lido.XML(), xml);
    }
}
