// The S-2240 event: a table of cases from the writer's conditions, each
// document signed, verified by the xmlsec1 tool and checked against the
// shipped schema (or refused by it), and read back into an event that writes
// the same document again.
#include "esocial/componente/s2240.h"
#include "esocial/componente/tests/eventossuporte.h"

#include <functional>

using namespace qv::esocial;
using namespace qv::esocial::teste;

namespace {

// Fills an exposure event in layers and checks both its writer and its reader. preencheExpRisco
// sets the baseline and calls novoFator for the risk factors, which calls preencheEpi for the
// protective items of each. The table test lets a row's muda edit that baseline, then generates,
// searches, signs, validates and rereads. A second test skips the writer and feeds hand-written
// XML to LerXML. Throughout, an EPI list that was never touched differs from one that was touched
// and is empty: both write nothing, but epiInst() tells them apart.
void preencheEpi(TEpiCollectionItem& epi, const QString& ca, const QString& descricao)
{
    epi.caEPI = ca;
    epi.dscEPI = descricao;
    epi.eficEpi = tpSim;
    epi.medProtecao = tpSim;
    epi.condFuncto = tpSim;
    epi.usoInint = tpNao;
    epi.przValid = tpSim;
    epi.periodicTroca = tpSim;
    epi.higienizacao = tpSim;
}

// Appends a quantitative noise factor and returns a reference to it in the list. With episPorFator
// at 0 the loop does not run, epi() is not called and the list stays uncreated, which one of the
// rows needs.
TFatRiscoCollectionItem& novoFator(TEvtExpRisco& e, const QString& codigo, double intensidade, int episPorFator)
{
    TFatRiscoCollectionItem& f = e.infoExpRisco.fatRisco.New();
    f.codFatRis = codigo;
    f.dscFatRisc = QStringLiteral("Ruído contínuo da prensa");
    f.tpAval = tpaQuantitativo;
    // Intensity and limit are written with four decimals: 92.5 becomes 92.5000 and 85 becomes
    // 85.0000.
    f.intConc = intensidade;
    f.limTol = 85;
    f.unMed = 1;
    f.tecMedicao = QStringLiteral("NHO 01");
    f.insalubridade = tpSim;
    f.periculosidade = tpNao;
    f.aposentEsp = tpNao;
    // uEPCImplementa is written as 2 and lets eficEpc through. With uEPCNaoImplementa the writer
    // leaves eficEpc out, although it is still set.
    f.epcEpi.utilizEPC = uEPCImplementa;
    f.epcEpi.eficEpc = tpSim;
    f.epcEpi.utilizEPI = uEPIUtilizado;
    // Codes restart at 12000 for each factor, so the three baseline factors repeat 12000 and
    // 12001; a search for one of these codes does not single out a factor.
    for (int i = 0; i < episPorFator; ++i)
        preencheEpi(f.epcEpi.epi().New(), QString::number(12000 + i), QStringLiteral("Protetor auricular %1").arg(i));
    return f;
}

// One worker's exposure: one environment, one dangerous activity, three
// factors of two EPIs each, one responsible, both observations.
void preencheExpRisco(TEvtExpRisco& e)
{
    preencheIdentificacao(e);
    TinfoExpRisco& i = e.infoExpRisco;
    i.dtIniCondicao = QDate(2021, 1, 4);
    i.InfoAmb.New().codAmb = QStringLiteral("AMB-01");
    // Holds an ampersand and accents together: the text must come out with the ampersand as an
    // entity and the accents removed.
    i.infoAtiv.dscAtivDes = QStringLiteral("Operação de prensa & manutenção");
    i.infoAtiv.ativPericInsal.New().codAtiv = QStringLiteral("01.001");
    novoFator(e, QStringLiteral("02.01.001"), 92.5, 2);
    novoFator(e, QStringLiteral("01.01.014"), 3, 2);
    // A value below one has to keep its leading zero: 0.7500 is expected.
    novoFator(e, QStringLiteral("03.01.005"), 0.75, 2);
    TRespRegCollectionItem& r = i.respReg.New();
    r.cpfResp = QStringLiteral("98765432100");
    r.nisResp = QStringLiteral("10987654321");
    r.nmResp = QStringLiteral("Ana Técnica");
    // idCREA is written as 4, and with it dscOC stays out of the document.
    r.ideOC = idCREA;
    r.nrOC = QStringLiteral("5060123");
    r.ufOC = ufSP;
    // The obs group exists while at least one of its two texts is filled; clearing both removes
    // the group itself.
    i.obs.metErg = QStringLiteral("Método RULA");
    i.obs.obsCompl = QStringLiteral("Sem observações");
}

// Counts exact, case-sensitive matches. Passing the name with both angle brackets keeps closing
// tags and longer names, such as epcEpi, out of the count.
int ocorrencias(const QString& xml, const QString& texto)
{
    return int(xml.count(texto));
}

} // namespace

TEST_F(EventoNaoPeriodico, S2240CasosDoEscritorAssinadosVerificadosEValidados)
{
    struct Caso {
        const char* nome;
        std::function<void(TEvtExpRisco&)> muda;
        QStringList tem, naoTem;
        const char* recusadoPor; // null: the schema accepts it
        bool releVolta = true;
    };
    // Rows that only omit optional content must still satisfy the schema. Rows with too many or
    // too long values show that the writer emits them whole, like the environment code of 31
    // letters, and that the schema does the refusing.
    const Caso casos[] = {
        {"completo", {},
            {"</ideVinculo><infoExpRisco><dtIniCondicao>2021-01-04</dtIniCondicao><infoAmb><codAmb>AMB-01</codAmb>"
             "</infoAmb><infoAtiv><dscAtivDes>Operacao de prensa &amp; manutencao</dscAtivDes><ativPericInsal>"
             "<codAtiv>01.001</codAtiv></ativPericInsal></infoAtiv><fatRisco><codFatRis>02.01.001</codFatRis>"
             "<dscFatRisc>Ruido continuo da prensa</dscFatRisc><tpAval>1</tpAval><intConc>92.5000</intConc>"
             "<limTol>85.0000</limTol><unMed>1</unMed><tecMedicao>NHO 01</tecMedicao><insalubridade>S"
             "</insalubridade><periculosidade>N</periculosidade><aposentEsp>N</aposentEsp><epcEpi><utilizEPC>2"
             "</utilizEPC><eficEpc>S</eficEpc><utilizEPI>2</utilizEPI><epi><caEPI>12000</caEPI>",
                "<intConc>0.7500</intConc>",
                "</epi></epcEpi></fatRisco><respReg><cpfResp>98765432100</cpfResp><nisResp>10987654321</nisResp>"
                "<nmResp>Ana Tecnica</nmResp><ideOC>4</ideOC><nrOC>5060123</nrOC><ufOC>SP</ufOC></respReg><obs>"
                "<metErg>Metodo RULA</metErg><obsCompl>Sem observacoes</obsCompl></obs></infoExpRisco>"
                "</evtExpRisco></eSocial>"},
            {"nrRecibo", "dscOC"}, nullptr},
        {"EPC não implementado: sem eficEpc",
            [](TEvtExpRisco& e) { e.infoExpRisco.fatRisco.Items(0).epcEpi.utilizEPC = uEPCNaoImplementa; },
            {"<utilizEPC>1</utilizEPC><utilizEPI>2</utilizEPI>"}, {}, nullptr},
        {"lista de EPIs nunca lida: nenhum epi",
            [](TEvtExpRisco& e) {
                // Replaces the three factors with one whose epi() was never called. utilizEPI
                // still says 2, and the document is valid without a single epi.
                e.infoExpRisco.fatRisco.Clear();
                novoFator(e, QStringLiteral("02.01.001"), 90, 0);
            },
            {"<utilizEPI>2</utilizEPI></epcEpi></fatRisco>"}, {"<epi>"}, nullptr},
        {"lista de EPIs lida e vazia: nenhum epi",
            [](TEvtExpRisco& e) {
                // Here the call to epi() creates each list before Clear empties it. The text must
                // be the same as for a list that was never created.
                for (TFatRiscoCollectionItem& f : e.infoExpRisco.fatRisco)
                    f.epcEpi.epi().Clear();
            },
            {"<utilizEPI>2</utilizEPI></epcEpi></fatRisco>"}, {"<epi>"}, nullptr},
        {"zeros deixados de fora, meio escrito com quatro casas",
            [](TEvtExpRisco& e) {
                // A zero intConc, a zero unMed and an empty tecMedicao are left out, so limTol
                // stands directly between tpAval and insalubridade. The forbidden fragment
                // includes the digits 92 because the other two factors still write their own
                // intConc.
                TFatRiscoCollectionItem& f = e.infoExpRisco.fatRisco.Items(0);
                f.intConc = 0;
                f.limTol = 0.5;
                f.unMed = 0;
                f.tecMedicao.clear();
                f.tpAval = tpaQualitativo;
            },
            {"<tpAval>2</tpAval><limTol>0.5000</limTol><insalubridade>"}, {"<intConc>92"}, nullptr},
        {"responsável CREA sem dscOC, outro órgão com dscOC",
            [](TEvtExpRisco& e) {
                // Set on a CREA responsible, where it must be ignored; the row looks for it
                // without its accent, in the form the writer would give it.
                e.infoExpRisco.respReg.Items(0).dscOC = QStringLiteral("não vai");
                TRespRegCollectionItem& r = e.infoExpRisco.respReg.New();
                // Copies the first responsible into the new item, dscOC included, so the fields
                // that must differ are set after this line.
                r = e.infoExpRisco.respReg.Items(0);
                r.ideOC = idOutros;
                r.dscOC = QStringLiteral("CRQ");
                // ufEX has no text, and this writer then omits ufOC: nrOC is followed by the end
                // of respReg. The S-2220 writer puts an empty ufCRM in the same situation.
                r.ufOC = ufEX;
            },
            {"<ideOC>4</ideOC><nrOC>5060123</nrOC>",
                "<ideOC>9</ideOC><dscOC>CRQ</dscOC><nrOC>5060123</nrOC>"
                "</respReg>"},
            {"nao vai"}, nullptr, false},
        {"sem observações: sem obs",
            [](TEvtExpRisco& e) {
                e.infoExpRisco.obs.metErg.clear();
                e.infoExpRisco.obs.obsCompl.clear();
            },
            {"</respReg></infoExpRisco>"}, {"<obs>"}, nullptr},
        {"só uma observação", [](TEvtExpRisco& e) { e.infoExpRisco.obs.metErg.clear(); },
            {"</respReg><obs><obsCompl>Sem observacoes</obsCompl></obs>"}, {"<metErg>"}, nullptr},
        {"retificação com recibo",
            [](TEvtExpRisco& e) {
                // The receipt number appears between indRetif and tpAmb, while the first row
                // forbids it in an original event.
                e.IdeEvento.indRetif = ireRetificacao;
                e.IdeEvento.NrRecibo = QStringLiteral("1.2.0000000000000000001");
            },
            {"<ideEvento><indRetif>2</indRetif><nrRecibo>1.2.0000000000000000001</nrRecibo><tpAmb>2</tpAmb>"}, {},
            nullptr},
        {"sessenta EPIs, todos escritos",
            [](TEvtExpRisco& e) {
                auto& lista = e.infoExpRisco.fatRisco.Items(0).epcEpi.epi();
                // The first factor already has two EPIs, so the counter runs from 2 to 59 and adds
                // 58, with codes 13002 to 13059.
                for (int i = lista.Count(); i < 60; ++i)
                    preencheEpi(lista.New(), QString::number(13000 + i), QStringLiteral("Luva %1").arg(i));
            },
            {"<caEPI>13059</caEPI>"}, {}, "epi"},
        {"cem ambientes, todos escritos",
            [](TEvtExpRisco& e) {
                // One environment exists already; 99 more, named AMB-2 to AMB-100, bring the list
                // to a hundred.
                for (int i = 1; i < 100; ++i)
                    e.infoExpRisco.InfoAmb.New().codAmb = QStringLiteral("AMB-%1").arg(i + 1);
            },
            {"<infoAmb><codAmb>AMB-100</codAmb></infoAmb><infoAtiv>"}, {}, "infoAmb"},
        {"código de ambiente longo escrito inteiro",
            [](TEvtExpRisco& e) { e.infoExpRisco.InfoAmb.Items(0).codAmb = QString(31, QLatin1Char('A')); },
            {QStringLiteral("<codAmb>%1</codAmb>").arg(QString(31, QLatin1Char('A')))}, {}, "codAmb"},
        {"data de início no dia zero: elemento vazio",
            [](TEvtExpRisco& e) { e.infoExpRisco.dtIniCondicao = QDate(1899, 12, 30); },
            {"<infoExpRisco><dtIniCondicao/><infoAmb>"}, {}, "dtIniCondicao", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        TS2240Collection lista(&c.componente);
        TS2240CollectionItem& item = lista.New();
        EXPECT_EQ(item.TipoEvento, teS2240);
        TEvtExpRisco& e = item.EvtExpRisco;
        preencheExpRisco(e);
        if (k.muda)
            k.muda(e);
        ASSERT_TRUE(e.GerarXML());
        const QString xml = e.XML();
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\""
                                                  "http://www.esocial.gov.br/schema/evt/evtExpRisco/v02_05_00\">"
                                                  "<evtExpRisco Id=\"")
            + e.Id + QStringLiteral("\"><ideEvento><indRetif>")));
        // No row touches the worker's identification, so this text is the same for the whole
        // table.
        EXPECT_TRUE(xml.contains(QStringLiteral(
            "</ideEmpregador><ideVinculo><cpfTrab>12345678909</cpfTrab><nisTrab>12345678901</nisTrab><matricula>"
            "MAT-77</matricula><codCateg>101</codCateg></ideVinculo>")));
        for (const QString& t : k.tem)
            EXPECT_TRUE(xml.contains(t)) << t.toStdString();
        for (const QString& t : k.naoTem)
            EXPECT_FALSE(xml.contains(t)) << t.toStdString();
        // The row is picked by the first word of its name, so renaming it switches this check off.
        // The total is 64: sixty in the first factor and two in each of the other two.
        if (QString(k.nome).startsWith(QLatin1String("sessenta"))) {
            EXPECT_EQ(ocorrencias(xml, QStringLiteral("<epi>")), 64);
        }
        if (QString(k.nome).startsWith(QLatin1String("cem"))) {
            EXPECT_EQ(ocorrencias(xml, QStringLiteral("<infoAmb>")), 100);
        }

        const QString falha = assinaVerificaEValida(e, QStringLiteral("evtExpRisco"));
        if (!k.recusadoPor) {
            EXPECT_EQ(falha, QString());
        } else {
            EXPECT_TRUE(falha.startsWith(falhaDoEsquema(QStringLiteral("evtExpRisco")))) << falha.toStdString();
            EXPECT_TRUE(falha.contains(QLatin1String(k.recusadoPor))) << falha.toStdString();
            // The event also keeps the refusal, and it must be the same text the helper returned.
            EXPECT_EQ(e.ErroValidacaoCompleto, falha);
        }
        if (!k.releVolta)
            continue;
        // The signed document read back writes the same document again.
        TEvtExpRisco lido(&c.componente);
        lido.SetXML(e.XML());
        ASSERT_TRUE(lido.LerXML());
        lido.Id = e.Id;
        ASSERT_TRUE(lido.GerarXML());
        EXPECT_EQ(lido.XML(), xml);
        // One look at the first factor can stand for the whole document because, in each row,
        // either every factor has EPIs or none has. A document without epi must leave the list
        // uncreated.
        EXPECT_EQ(lido.infoExpRisco.fatRisco.Items(0).epcEpi.epiInst(), xml.contains(QLatin1String("<epi>")));
    }
}

// Reads a partial, hand-written document, so it covers what the writer would not produce: absent
// groups, an impossible date, a UF in lower case and text that is not well formed.
TEST(LeituraS2240, GruposDeCadaItemEGruposCriadosNaLeitura)
{
    ComponenteTeste c;
    TEvtExpRisco e(&c.componente);
    // Set before reading and absent from the document, to show that LerXML keeps what the text
    // does not mention.
    e.infoExpRisco.obs.metErg = QStringLiteral("fica");
    // The two factors differ on purpose: A has no epi and B has two, so a list shared between
    // items or carried over from one to the next would show.
    e.SetXML(QStringLiteral(
        "<eSocial><evtExpRisco><ideEvento><indRetif>2</indRetif><nrRecibo>R-1</nrRecibo><procEmi>2</procEmi>"
        "</ideEvento><infoExpRisco><dtIniCondicao>2021-02-30</dtIniCondicao><fatRisco><codFatRis>A</codFatRis>"
        "<intConc>1.5</intConc><epcEpi><utilizEPC>2</utilizEPC><utilizEPI>0</utilizEPI></epcEpi></fatRisco>"
        "<fatRisco><codFatRis>B</codFatRis><tpAval>2</tpAval><epcEpi><utilizEPI>2</utilizEPI><epi><caEPI>1"
        "</caEPI><eficEpi>N</eficEpi></epi><epi><dscEPI>Luva &amp; creme</dscEPI></epi></epcEpi></fatRisco>"
        "<respReg><nmResp>X</nmResp><ufOC>rj</ufOC></respReg></infoExpRisco></evtExpRisco><Signature/>"
        "</eSocial>"));
    ASSERT_TRUE(e.LerXML());
    EXPECT_EQ(e.IdeEvento.indRetif, ireRetificacao);
    EXPECT_EQ(e.IdeEvento.NrRecibo, QStringLiteral("R-1"));
    EXPECT_EQ(e.IdeEvento.ProcEmi, peAplicGovernamental);
    EXPECT_EQ(e.infoExpRisco.dtIniCondicao, QDate(1899, 12, 30)) << "a date that is not one is day zero";
    ASSERT_EQ(e.infoExpRisco.fatRisco.Count(), 2);
    // No tpAval is given for this factor, and none is checked.
    const TFatRiscoCollectionItem& a = e.infoExpRisco.fatRisco.Items(0);
    EXPECT_EQ(a.intConc, 1.5);
    EXPECT_EQ(a.epcEpi.utilizEPC, uEPCImplementa);
    EXPECT_FALSE(a.epcEpi.epiInst()) << "the first factor's EPI list was never read";
    const TFatRiscoCollectionItem& b = e.infoExpRisco.fatRisco.Items(1);
    EXPECT_EQ(b.tpAval, tpaQualitativo);
    // Must be asked before epi() is used on the next line, since that call is what creates a list.
    ASSERT_TRUE(b.epcEpi.epiInst());
    ASSERT_EQ(b.epcEpi.epi().Count(), 2);
    EXPECT_EQ(b.epcEpi.epi().Items(0).caEPI, QStringLiteral("1"));
    EXPECT_EQ(b.epcEpi.epi().Items(0).eficEpi, tpNao);
    // The entity in the text comes back as a plain ampersand.
    EXPECT_EQ(b.epcEpi.epi().Items(1).dscEPI, QStringLiteral("Luva & creme"));
    ASSERT_EQ(e.infoExpRisco.respReg.Count(), 1);
    // The document says rj in lower case; reading a code ignores case.
    EXPECT_EQ(e.infoExpRisco.respReg.Items(0).ufOC, ufRJ);
    EXPECT_EQ(e.infoExpRisco.InfoAmb.Count(), 0);
    EXPECT_EQ(e.infoExpRisco.obs.metErg, QStringLiteral("fica")) << "no obs group: left as it was";

    TEvtExpRisco ruim(&c.componente);
    // Neither eSocial nor infoExpRisco is closed. Malformed text makes LerXML throw instead of
    // returning false, so callers have two kinds of failure to handle.
    ruim.SetXML(QStringLiteral("<eSocial><Signature/><infoExpRisco>"));
    EXPECT_THROW(ruim.LerXML(), qv::xml::XmlError);
}
