// The S-2220 event: a table of cases from the writer's conditions, each
// document signed, verified by the xmlsec1 tool and checked against the
// shipped schema (or refused by it), and read back into an event that writes
// the same document again.
#include "esocial/componente/s2220.h"
#include "esocial/componente/tests/eventossuporte.h"

#include <functional>

using namespace qv::esocial;
using namespace qv::esocial::teste;

namespace {

// Builds evtMonit events from one filled baseline and checks what the writer makes of each
// variation. preencheMonit lays the baseline down and gets its exams from novoExame, and a table
// row's muda then edits it before GerarXML runs. The generated text is searched for fragments, the
// event is signed and held against the schema, and a second event reads the result and must write
// the same text. Order matters: muda has to run before GerarXML, and the text is kept aside before
// signing because the reread event's unsigned output is compared with it.
void novoExame(TevtMonit& e, int procedimento, const QDate& data)
{
    TExameCollectionItem& ex = e.exMedOcup.Aso.Exame.New();
    ex.DtExm = data;
    ex.ProcRealizado = procedimento;
    // The angle brackets are there to be escaped: the first row expects them as entities inside
    // obsProc.
    ex.obsProc = QStringLiteral("Audiometria tonal <limiar>");
    ex.ordExame = oeSequencial;
    ex.indResult = irEstavel;
}

// Fills an event the schema accepts as it stands, which the first row proves by changing nothing.
// The other rows depend on its contents, so an edit here moves their expected fragments too.
void preencheMonit(TevtMonit& e)
{
    preencheIdentificacao(e);
    e.exMedOcup.tpExameOcup = taPeriodico;
    TAso& aso = e.exMedOcup.Aso;
    aso.DtAso = QDate(2021, 3, 1);
    aso.ResAso = raApto;
    // Two exams, so that rows can change Items(1) alone: 281 sits at index 0 and 295 at index 1.
    novoExame(e, 281, QDate(2021, 2, 25));
    novoExame(e, 295, QDate(2021, 2, 26));
    aso.Medico.cpfMed = QStringLiteral("11122233396");
    aso.Medico.nisMed = QStringLiteral("12312312312");
    // Accents are dropped on writing: João Médico is expected as Joao Medico.
    aso.Medico.NmMed = QStringLiteral("Dr. João Médico");
    aso.Medico.nrCRM = QStringLiteral("123456");
    aso.Medico.ufCRM = ufMG;
    TRespMonit& r = e.exMedOcup.RespMonit;
    r.cpfResp = QStringLiteral("44455566677");
    r.nmResp = QStringLiteral("Dra. Célia Coordenadora");
    r.nrCRM = QStringLiteral("654321");
    r.ufCRM = ufSP;
}

} // namespace

TEST_F(EventoNaoPeriodico, S2220CasosDoEscritorAssinadosVerificadosEValidados)
{
    // One row of the table. An empty muda leaves the baseline alone; recusadoPor is null when the
    // schema must accept the document, otherwise a text its refusal must contain; releVolta false
    // skips the reread.
    struct Caso {
        const char* nome;
        std::function<void(TevtMonit&)> muda;
        QStringList tem, naoTem;
        const char* recusadoPor;
        bool releVolta = true;
    };
    // Many fragments run across element borders, so they check order and adjacency as well as
    // values. The ufEX row is not reread: that member has an empty text, from which the code
    // tables cannot recover it.
    const Caso casos[] = {
        {"completo", {},
            {"</ideVinculo><exMedOcup><tpExameOcup>1</tpExameOcup><aso><dtAso>2021-03-01</dtAso><resAso>1</resAso>"
             "<exame><dtExm>2021-02-25</dtExm><procRealizado>281</procRealizado><obsProc>Audiometria tonal "
             "&lt;limiar&gt;</obsProc><ordExame>2</ordExame><indResult>3</indResult></exame><exame><dtExm>"
             "2021-02-26</dtExm><procRealizado>295</procRealizado>",
                "</exame><medico><cpfMed>11122233396</cpfMed><nisMed>12312312312</nisMed><nmMed>Dr. Joao Medico"
                "</nmMed><nrCRM>123456</nrCRM><ufCRM>MG</ufCRM></medico></aso><respMonit><cpfResp>44455566677"
                "</cpfResp><nmResp>Dra. Celia Coordenadora</nmResp><nrCRM>654321</nrCRM><ufCRM>SP</ufCRM>"
                "</respMonit></exMedOcup></evtMonit></eSocial>"},
            {}, nullptr},
        {"demissional inapto, procedimento 0 escrito como 0",
            [](TevtMonit& e) {
                // Zero is a value here and not an absence: procRealizado is still written as 0,
                // while the cleared obsProc disappears, so ordExame follows directly.
                e.exMedOcup.tpExameOcup = taDemissional;
                e.exMedOcup.Aso.ResAso = raInapto;
                e.exMedOcup.Aso.Exame.Items(1).ProcRealizado = 0;
                e.exMedOcup.Aso.Exame.Items(1).obsProc.clear();
                e.exMedOcup.Aso.Exame.Items(1).indResult = irNormal;
            },
            {"<tpExameOcup>9</tpExameOcup>", "<resAso>2</resAso>",
                "<procRealizado>0</procRealizado><ordExame>2</ordExame><indResult>1</indResult></exame>"},
            {}, nullptr},
        {"médico sem CPF e NIS",
            [](TevtMonit& e) {
                // Three blanks count as empty: cpfMed is left out just like the cleared nisMed,
                // and nmMed becomes the first element of medico.
                e.exMedOcup.Aso.Medico.cpfMed = QStringLiteral("   ");
                e.exMedOcup.Aso.Medico.nisMed.clear();
                e.exMedOcup.RespMonit.cpfResp.clear();
            },
            {"<medico><nmMed>", "<respMonit><nmResp>"}, {"<cpfMed>", "<nisMed>", "<cpfResp>"}, nullptr},
        {"ASO sem exames: médico logo após resAso", [](TevtMonit& e) { e.exMedOcup.Aso.Exame.Clear(); },
            {"<resAso>1</resAso><medico>"}, {"<exame>"}, "medico"},
        {"UF do CRM no exterior: elemento vazio", [](TevtMonit& e) { e.exMedOcup.Aso.Medico.ufCRM = ufEX; },
            {"<nrCRM>123456</nrCRM><ufCRM/></medico>"}, {}, "ufCRM", false},
        {"cento e vinte exames, todos escritos",
            [](TevtMonit& e) {
                // Starts at 2 because the baseline already holds two exams; 118 more make 120, and
                // the last code is 1000 + 119 = 1119. The writer sets no limit, and the refusal
                // comes from the schema.
                for (int i = 2; i < 120; ++i)
                    novoExame(e, 1000 + i, QDate(2021, 2, 1));
            },
            {"<procRealizado>1119</procRealizado>"}, {}, "exame"},
        {"CRM longo escrito inteiro", [](TevtMonit& e) { e.exMedOcup.RespMonit.nrCRM = QStringLiteral("123456789"); },
            {"<nrCRM>123456789</nrCRM>"}, {}, "nrCRM"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // A new collection for each row keeps one row's edits out of the next.
        TS2220Collection lista(&c.componente);
        TS2220CollectionItem& item = lista.New();
        EXPECT_EQ(item.TipoEvento, teS2220);
        TevtMonit& e = item.evtMonit;
        preencheMonit(e);
        // Calling an empty std::function throws, so rows without a change must be skipped here.
        if (k.muda)
            k.muda(e);
        ASSERT_TRUE(e.GerarXML());
        const QString xml = e.XML();
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\""
                                                  "http://www.esocial.gov.br/schema/evt/evtMonit/v02_05_00\">"
                                                  "<evtMonit Id=\"")
            + e.Id + QStringLiteral("\"><ideEvento><indRetif>1</indRetif><tpAmb>2</tpAmb>")));
        for (const QString& t : k.tem)
            EXPECT_TRUE(xml.contains(t)) << t.toStdString();
        for (const QString& t : k.naoTem)
            EXPECT_FALSE(xml.contains(t)) << t.toStdString();
        EXPECT_EQ(int(xml.count(QLatin1String("<exame>"))), e.exMedOcup.Aso.Exame.Count());

        // An empty result means that signing, verification and schema check all passed; otherwise
        // it holds the failure text.
        const QString falha = assinaVerificaEValida(e, QStringLiteral("evtMonit"));
        if (!k.recusadoPor) {
            EXPECT_EQ(falha, QString());
        } else {
            EXPECT_TRUE(falha.startsWith(falhaDoEsquema(QStringLiteral("evtMonit")))) << falha.toStdString();
            EXPECT_TRUE(falha.contains(QLatin1String(k.recusadoPor))) << falha.toStdString();
        }
        if (!k.releVolta)
            continue;
        TevtMonit lido(&c.componente);
        lido.SetXML(e.XML());
        ASSERT_TRUE(lido.LerXML());
        // The Id is part of the compared text, so both events must carry the same one.
        lido.Id = e.Id;
        ASSERT_TRUE(lido.GerarXML());
        EXPECT_EQ(lido.XML(), xml);
    }
}
