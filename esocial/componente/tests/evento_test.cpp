// The event framework: identifiers, field rules, shared groups, the library
// checks, the failure texts and the saving of a document.
#include "esocial/componente/evento.h"
#include "esocial/componente/tests/support.h"
#include "platform/sys/clock.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qv::esocial;
using qv::esocial::teste::ComponenteTeste;

namespace {

// An event whose groups are what the test asks for.
class EventoDeTeste : public TeSocialEvento {
public:
    using TeSocialEvento::TeSocialEvento;
    // Runs between the event element's tags each time GerarXML is called. Left empty, it writes no
    // groups, which is enough for tests that look only at the identifier.
    std::function<void(EventoDeTeste&)> grupos;
    // Handed to GerarDocumento, where its NrInsc feeds the identifier when Id is not already
    // complete.
    TIdeEmpregador empregador;
    bool GerarXML() override
    {
        // The lambda is called from inside GerarDocumento, so an error thrown by grupos passes
        // through it and gets the event's Id put in front; TextosDeFalha relies on this.
        return GerarDocumento(QStringLiteral("evtTabAmbiente"), empregador, [this] {
            if (grupos)
                grupos(*this);
        });
    }
    using TeSocialEvento::GerarEmitente;
    using TeSocialEvento::GerarIdeEmpregador;
    using TeSocialEvento::GerarIdeEvento;
    using TeSocialEvento::GerarIdeEvento2;
    using TeSocialEvento::GerarIdePeriodo;
    using TeSocialEvento::GerarIdeVinculo;
    using TeSocialEvento::GerarModoAbertura;
    using TeSocialEvento::GerarModoFechamento;
};

class EventoBase : public ::testing::Test {
protected:
    // The record of issued identifiers outlives a single event and is reached through free
    // functions, so a sequence taken in an earlier test would shift the numbers expected in the
    // next one.
    void SetUp() override { EsqueceIdentificadoresEmitidos(); }
    void TearDown() override
    {
        // An empty function brings back the built-in draw. A draw set by a test may refer to that
        // test's locals, so it must not stay in place for the next one.
        DefineSorteioSequencia({});
        EsqueceIdentificadoresEmitidos();
    }
    // Google Test builds a new fixture for each test, so settings changed here do not reach the
    // next test. Within one test they do stay, and the table loops set them again for each row.
    ComponenteTeste c;
};

// What a group writer wrote between the event element's tags.
QString gruposEscritos(EventoDeTeste& e)
{
    // A complete identifier of 36 characters is kept as it is, so the rows need neither an
    // employer number nor a clock.
    e.Id = QStringLiteral("ID1123456780000002021031014050900007");
    e.GerarXML();
    const QString& x = e.XML();
    // Skips to just after the first '>' that follows the start of the opening tag, so the Id
    // attribute is left out. The closing tag is searched from the end.
    const int inicio = x.indexOf(QLatin1Char('>'), x.indexOf(QLatin1String("<evtTabAmbiente"))) + 1;
    return x.mid(inicio, x.lastIndexOf(QLatin1String("</evtTabAmbiente>")) - inicio);
}

} // namespace

// The identifier is "ID", one type digit, 14 digits of registration number, 14 of date and time
// and 5 of sequence: 2 + 1 + 14 + 14 + 5 = 36. For the first row that is ID, 1, 12345678000000,
// 20210310140509, 00007.
TEST_F(EventoBase, RegrasDoIdentificador)
{
    const QDateTime quando(QDate(2021, 3, 10), QTime(14, 5, 9));
    struct Caso {
        // Decides how much of the number is kept. tePessoaJuridica and teOrgaoPublico keep the
        // first 8 characters and fill with zeros; the other types listed here keep the whole
        // number.
        TEmpregador tipo;
        // The type digit follows the length of this text as given: 1 for exactly 14 characters,
        // otherwise 2, even when it is empty or has punctuation.
        const char* inscricao;
        int sequencia;
        QDateTime emissao;
        const char* esperado;
    };
    // The cut to 8 characters comes before punctuation is dropped. "12.345.678/0001-90" is cut to
    // "12.345.6", leaving 123456 and eight zeros for a company, while a person keeps all 14
    // digits. In the overlong row the registration number keeps its first 14 digits, but the year
    // 12021 becomes 2021 and the sequence 123456 becomes 23456.
    const Caso casos[] = {
        {tePessoaJuridica, "12345678000190", 7, quando, "ID1123456780000002021031014050900007"},
        {tePessoaFisica, "12345678000190", 7, quando, "ID1123456780001902021031014050900007"},
        {teOrgaoPublico, "12345678000190", 7, quando, "ID1123456780000002021031014050900007"},
        {teOrgaoPublicoExecutivoFederal, "12345678000190", 7, quando, "ID1123456780001902021031014050900007"},
        {teOrgaoPublicoJudiciarioFederal, "12345678000190", 99998, quando, "ID1123456780001902021031014050999998"},
        // A CPF: type digit 2; the whole number then three zeros for a person.
        {tePessoaFisica, "12345678909", 1, quando, "ID2123456789090002021031014050900001"},
        {tePessoaJuridica, "12345678909", 1, quando, "ID2123456780000002021031014050900001"},
        // Punctuation is not a digit; 18 characters are not 14.
        {tePessoaJuridica, "12.345.678/0001-90", 3, quando, "ID2123456000000002021031014050900003"},
        {tePessoaFisica, "12.345.678/0001-90", 3, quando, "ID2123456780001902021031014050900003"},
        // Longer numbers are cut at the left, shorter ones padded.
        {tePessoaFisica, "123456789012345678", 123456, QDateTime(QDate(12021, 1, 2), QTime(3, 4, 5)),
            "ID2123456789012342021010203040523456"},
        {tePessoaJuridica, "", 5, QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59)),
            "ID2000000000000002021123123595900005"},
    };
    for (const Caso& k : casos) {
        c.componente.Configuracoes.Geral.TipoEmpregador = k.tipo;
        // A new event for each row, because one that already holds a complete Id returns it and
        // ignores the arguments.
        EventoDeTeste e(&c.componente);
        const QString id = e.GerarChaveEsocial(k.emissao, QString::fromLatin1(k.inscricao), k.sequencia);
        EXPECT_EQ(id, QString::fromLatin1(k.esperado)) << k.inscricao << " " << int(k.tipo);
        EXPECT_EQ(id.size(), 36);
    }
}

TEST_F(EventoBase, IdentificadorCompletoEhMantidoEGeracaoUsaORelogio)
{
    qv::sys::FixedClock relogio(QDateTime(QDate(2021, 3, 10), QTime(14, 5, 9)));
    // Declared after relogio, so it is destroyed first and the fixed clock outlives its use.
    qv::sys::ScopedClock usa(relogio);
    EventoDeTeste e(&c.componente);
    // Differs in number, date and sequence from what the arguments below would give, so an equal
    // result can only mean that the Id was kept.
    e.Id = QStringLiteral("ID1999999990000002020010100000012345");
    EXPECT_EQ(e.GerarChaveEsocial(relogio.now(), QStringLiteral("12345678000190"), 7), e.Id);
    e.empregador.NrInsc = QStringLiteral("12345678000190");
    ASSERT_TRUE(e.GerarXML());
    EXPECT_EQ(e.Id, QStringLiteral("ID1999999990000002020010100000012345"));

    EventoDeTeste novo(&c.componente);
    novo.empregador.NrInsc = QStringLiteral("12345678000190");
    // With no Id set, the document takes its sequence from here and its time from the fixed clock,
    // which makes the whole identifier predictable.
    novo.Sequencial = 7;
    ASSERT_TRUE(novo.GerarXML());
    EXPECT_EQ(novo.Id, QStringLiteral("ID1123456780000002021031014050900007"));
    EXPECT_TRUE(novo.XML().contains(QStringLiteral("<evtTabAmbiente Id=\"ID1123456780000002021031014050900007\">")));
}

TEST_F(EventoBase, SequenciaSorteadaNuncaRepeteNoMesmoSegundo)
{
    const QDateTime quando(QDate(2021, 3, 10), QTime(14, 5, 9));
    // A draw that always gives the same number, as the old one could twice in a row.
    DefineSorteioSequencia([] { return 42; });
    QStringList ids;
    // Three separate events, so the numbers can differ only if the record of issued identifiers is
    // shared between them. Sequence 0 asks for a draw: the first event gets 42, the second finds
    // it taken and moves to 43, the third to 44.
    for (int i = 0; i < 3; ++i) {
        EventoDeTeste e(&c.componente);
        ids << e.GerarChaveEsocial(quando, QStringLiteral("12345678000190"), 0);
    }
    EXPECT_EQ(ids,
        QStringList({"ID1123456780000002021031014050900042", "ID1123456780000002021031014050900043",
            "ID1123456780000002021031014050900044"}));
    // Another second, or another employer, may use the same sequence again.
    EventoDeTeste outro(&c.componente);
    // One second later the time part ends in 10 instead of 09, so 42 is free again.
    EXPECT_EQ(outro.GerarChaveEsocial(quando.addSecs(1), QStringLiteral("12345678000190"), 0),
        QStringLiteral("ID1123456780000002021031014051000042"));
    // The last sequence wraps to 0; a taken one is skipped on a new draw.
    QList<int> sorteios{99998, 99998, 7};
    // Holds sorteios by reference, so refilling the list below changes what the draw gives. Once
    // the list is empty it gives 99998 on every call.
    DefineSorteioSequencia([&] { return sorteios.isEmpty() ? 99998 : sorteios.takeFirst(); });
    EventoDeTeste a(&c.componente), b(&c.componente), d(&c.componente);
    // Uses up the first 99998 of the list and records it as issued.
    EXPECT_TRUE(a.GerarChaveEsocial(quando, QStringLiteral("11111111000111"), 0).endsWith(QLatin1String("99998")));
    // The second 99998 is already taken, so another draw is made and gives 7. A fresh draw is
    // tried before stepping to the next number.
    EXPECT_TRUE(b.GerarChaveEsocial(quando, QStringLiteral("11111111000111"), 0).endsWith(QLatin1String("00007")));
    sorteios = {99998};
    // Every draw now gives the taken 99998, so the code falls back to the next number, and after
    // 99998 that is 0, not 99999.
    EXPECT_TRUE(d.GerarChaveEsocial(quando, QStringLiteral("11111111000111"), 0).endsWith(QLatin1String("00000")));
    // The real draw stays within 0 to 99998.
    DefineSorteioSequencia({});
    EventoDeTeste r(&c.componente);
    // The last five characters are the sequence. The value is random here, so only its range can
    // be checked.
    const int seq = r.GerarChaveEsocial(quando, QStringLiteral("22222222000122"), 0).right(5).toInt();
    EXPECT_GE(seq, 0);
    EXPECT_LE(seq, 99998);
}

// Uses no fixture, since TGeradorXml works without a component.
TEST(RegrasDeCampo, ComoCadaValorEhEscrito)
{
    struct Caso {
        const char* nome;
        // wCampo takes the field type, the tag, the smallest and largest size, whether the field
        // is required (1) or optional (0), and the value.
        std::function<void(TGeradorXml&)> escreve;
        const char* esperado;
    };
    // An optional field that is blank or zero writes nothing, while a required one writes an empty
    // tag or a zero. The smallest size pads with zeros and, for decimals, counts digits without
    // the point: 2.5 with size 8 gives 0002.5000, eight digits and nine characters. The day
    // 1899-12-30 counts as no date, like a null QDate.
    const Caso casos[] = {
        {"aparado", [](TGeradorXml& g) { g.wCampo(tcStr, "a", 1, 10, 1, QStringLiteral("  x y  ")); }, "<a>x y</a>"},
        {"opcional em branco", [](TGeradorXml& g) { g.wCampo(tcStr, "a", 1, 10, 0, QStringLiteral("   ")); }, ""},
        {"obrigatório em branco", [](TGeradorXml& g) { g.wCampo(tcStr, "a", 1, 10, 1, QStringLiteral(" ")); }, "<a/>"},
        {"inteiro com zeros", [](TGeradorXml& g) { g.wCampo(tcInt, "n", 3, 3, 1, 7); }, "<n>007</n>"},
        {"inteiro zero opcional", [](TGeradorXml& g) { g.wCampo(tcInt, "n", 1, 3, 0, 0); }, ""},
        {"inteiro zero obrigatório", [](TGeradorXml& g) { g.wCampo(tcInt, "n", 2, 3, 1, 0); }, "<n>00</n>"},
        {"inteiro longo inteiro", [](TGeradorXml& g) { g.wCampo(tcInt, "n", 1, 3, 1, 12345); }, "<n>12345</n>"},
        {"decimal", [](TGeradorXml& g) { g.wCampo(tcDe4, "v", 1, 10, 1, 2.5); }, "<v>2.5000</v>"},
        {"decimal com zeros", [](TGeradorXml& g) { g.wCampo(tcDe4, "v", 8, 10, 1, 2.5); }, "<v>0002.5000</v>"},
        {"decimal zero opcional", [](TGeradorXml& g) { g.wCampo(tcDe4, "v", 1, 10, 0, 0.0); }, ""},
        {"decimal zero obrigatório", [](TGeradorXml& g) { g.wCampo(tcDe4, "v", 1, 10, 1, 0.0); }, "<v>0.0000</v>"},
        {"data", [](TGeradorXml& g) { g.wCampo(tcDat, "d", 10, 10, 1, QDate(2021, 3, 5)); }, "<d>2021-03-05</d>"},
        {"dia zero", [](TGeradorXml& g) { g.wCampo(tcDat, "d", 10, 10, 0, QDate(1899, 12, 30)); }, ""},
        {"dia zero obrigatório", [](TGeradorXml& g) { g.wCampo(tcDat, "d", 10, 10, 1, QDate()); }, "<d/>"},
        {"acentos e entidade", [](TGeradorXml& g) { g.wCampo(tcStr, "t", 1, 99, 1, QStringLiteral("Área & Cia")); },
            "<t>Area &amp; Cia</t>"},
        {"letras do código de página",
            [](TGeradorXml& g) {
                // Each character becomes exactly one ASCII character, so the length does not
                // change: Æ gives A, not AE. Some results are not the plain base letter: Ø and ø
                // become the digit 0, ÷ becomes a slash, and Ð gives D while ð gives o.
                g.wCampo(tcStr, "t", 1, 99, 1, QStringLiteral("ÀÆÇÈËÌÏÐÑÒÖ×ØÙÜÝÞß àæçèëìïðñòö÷øùüýþÿ"));
            },
            "<t>AACEEIIDNOOx0UUYbB aaceeiionoo/0uuyby</t>"},
        {"entidades", [](TGeradorXml& g) { g.wCampo(tcStr, "t", 1, 99, 1, QStringLiteral("<a href=\"x\">'b'</a>")); },
            "<t>&lt;a href=&quot;x&quot;&gt;&#39;b&#39;&lt;/a&gt;</t>"},
        {"quebras de linha sem branco",
            [](TGeradorXml& g) { g.wCampo(tcStr, "t", 1, 99, 1, QStringLiteral("linha um\r\nlinha\ndois")); },
            "<t>linha umlinhadois</t>"},
        {"tabulação e controles viram branco",
            [](TGeradorXml& g) {
                // The literal is split after \x01 because a hex escape takes every hex digit that
                // follows, and the c would become part of it. The run of three blanks comes out as
                // one.
                g.wCampo(tcStr, "t", 1, 99, 1,
                    QStringLiteral("a\tb\x01"
                                   "c   d"));
            },
            "<t>a b c d</t>"},
        {"fora do código de página e sinais",
            [](TGeradorXml& g) { g.wCampo(tcStr, "t", 1, 99, 1, QStringLiteral("nº 5 – 10€ ✓")); }, "<t>n 5 10 ?</t>"},
        {"longo escrito inteiro", [](TGeradorXml& g) { g.wCampo(tcStr, "t", 1, 3, 1, QStringLiteral("abcdef")); },
            "<t>abcdef</t>"},
        {"grupo",
            [](TGeradorXml& g) {
                // A name with a leading slash closes the group, so each opening call needs its
                // matching one.
                g.wGrupo("g");
                g.wCampo(tcStr, "a", 1, 2, 1, QStringLiteral("1"));
                g.wGrupo("/g");
            },
            "<g><a>1</a></g>"},
    };
    for (const Caso& c : casos) {
        // The text builds up inside the generator, so each row starts with a new one.
        TGeradorXml g;
        c.escreve(g);
        EXPECT_EQ(g.ArquivoFormatoXML(), QString::fromUtf8(c.esperado)) << c.nome;
    }
    TGeradorXml g;
    // Six characters against a largest size of three, then a required field left empty. Both are
    // added to the alert list and neither throws, so a caller has to look at the list to notice
    // them.
    g.wCampo(tcStr, "t", 1, 3, 1, QStringLiteral("abcdef"));
    g.wCampo(tcStr, "u", 1, 3, 1, QString());
    EXPECT_EQ(g.ListaDeAlertas().size(), 2);
}

TEST_F(EventoBase, GruposCompartilhados)
{
    struct Caso {
        const char* nome;
        TEmpregador tipo;
        std::function<void(EventoDeTeste&)> grupos;
        const char* esperado;
    };
    const Caso casos[] = {
        {"ideEvento tabela", tePessoaJuridica,
            [](EventoDeTeste& e) {
                // No environment is given here. tpAmb comes from the component's settings: 2 in
                // these rows, 1 when Ambiente is taProducao.
                TIdeEvento ide;
                ide.VerProc = QStringLiteral("Quilvane 1.0");
                e.GerarIdeEvento(ide);
            },
            "<ideEvento><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>Quilvane 1.0</verProc></ideEvento>"},
        {"ideEvento original sem recibo", tePessoaJuridica,
            [](EventoDeTeste& e) {
                TIdeEvento2 ide;
                // Set on purpose although indRetif is left at its default, original: the receipt
                // number must then stay out of the document.
                ide.NrRecibo = QStringLiteral("1.2.3");
                ide.ProcEmi = peAplicGovernamental;
                ide.VerProc = QStringLiteral("v");
                e.GerarIdeEvento2(ide);
            },
            "<ideEvento><indRetif>1</indRetif><tpAmb>2</tpAmb><procEmi>2</procEmi><verProc>v</verProc></ideEvento>"},
        {"ideEvento retificação", tePessoaJuridica,
            [](EventoDeTeste& e) {
                TIdeEvento2 ide;
                // With a correction, indRetif is written as 2 and the receipt number follows it,
                // before tpAmb.
                ide.indRetif = ireRetificacao;
                ide.NrRecibo = QStringLiteral("1.2.3");
                ide.VerProc = QStringLiteral("v");
                e.GerarIdeEvento2(ide);
            },
            "<ideEvento><indRetif>2</indRetif><nrRecibo>1.2.3</nrRecibo><tpAmb>2</tpAmb><procEmi>1</procEmi>"
            "<verProc>v</verProc></ideEvento>"},
        {"ideEmpregador raiz", tePessoaJuridica,
            [](EventoDeTeste& e) {
                TIdeEmpregador ide;
                // For a company only the first 8 digits are written, here 12345678, as in the
                // identifier. But the group does not pad them with zeros.
                ide.NrInsc = QStringLiteral("12345678000190");
                e.GerarIdeEmpregador(ide);
            },
            "<ideEmpregador><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideEmpregador>"},
        {"ideEmpregador inteiro", tePessoaFisica,
            [](EventoDeTeste& e) {
                TIdeEmpregador ide;
                // The type is set by hand, since the default is written as 1. For a person the
                // number goes in whole.
                ide.TpInsc = tiCPF;
                ide.NrInsc = QStringLiteral("12345678909");
                e.GerarIdeEmpregador(ide);
            },
            "<ideEmpregador><tpInsc>2</tpInsc><nrInsc>12345678909</nrInsc></ideEmpregador>"},
        {"ideVinculo 901 sem NIS", tePessoaJuridica,
            [](EventoDeTeste& e) {
                TIdeVinculo v;
                v.cpfTrab = QStringLiteral("12345678909");
                // In category 901 an empty nisTrab is left out altogether, and so is the empty
                // matricula.
                v.codCateg = 901;
                e.GerarIdeVinculo(v);
            },
            "<ideVinculo><cpfTrab>12345678909</cpfTrab><codCateg>901</codCateg></ideVinculo>"},
        {"ideVinculo 101 NIS vazio", tePessoaJuridica,
            [](EventoDeTeste& e) {
                TIdeVinculo v;
                v.cpfTrab = QStringLiteral("12345678909");
                v.matricula = QStringLiteral("M-1");
                // In category 101 the empty nisTrab still appears as an empty tag. Compare the 901
                // row, where the same empty value writes nothing.
                v.codCateg = 101;
                e.GerarIdeVinculo(v);
            },
            "<ideVinculo><cpfTrab>12345678909</cpfTrab><nisTrab/><matricula>M-1</matricula><codCateg>101</codCateg>"
            "</ideVinculo>"},
        {"ideVinculo sem categoria", tePessoaJuridica,
            [](EventoDeTeste& e) {
                // With no category set, codCateg is left out, while the empty cpfTrab is still
                // written as an empty tag.
                TIdeVinculo v;
                v.nisTrab = QStringLiteral("12345678901");
                e.GerarIdeVinculo(v);
            },
            "<ideVinculo><cpfTrab/><nisTrab>12345678901</nisTrab></ideVinculo>"},
        {"período e modo", tePessoaJuridica,
            [](EventoDeTeste& e) {
                // The mode is opened and closed by separate calls, with the content written
                // between them, so both calls must be given the same mode.
                e.GerarModoAbertura(mlAlteracao);
                // The last argument names the group around the dates. The second date is empty and
                // writes nothing.
                e.GerarIdePeriodo({QStringLiteral("2021-05"), QString()}, QStringLiteral("novaValidade"));
                e.GerarModoFechamento(mlAlteracao);
                // Nothing is written in between, which gives an opening and a closing tag, unlike
                // an empty field, which gives a single closed tag.
                e.GerarModoAbertura(mlExclusao);
                e.GerarModoFechamento(mlExclusao);
            },
            "<alteracao><novaValidade><iniValid>2021-05</iniValid></novaValidade></alteracao><exclusao></exclusao>"},
        {"emitente S-2210", tePessoaJuridica,
            [](EventoDeTeste& e) {
                // The tag of the registration number depends on the event type: nrOC for teS2210
                // and nrOc for teS2230. Tag names are case-sensitive in XML, so the two must not
                // be merged.
                e.GerarEmitente(
                    {QStringLiteral("Dra. Ana"), idCRM, QStringLiteral("12345"), QStringLiteral("SP")}, teS2210);
            },
            "<emitente><nmEmit>Dra. Ana</nmEmit><ideOC>1</ideOC><nrOC>12345</nrOC><ufOC>SP</ufOC></emitente>"},
        {"emitente S-2230", tePessoaJuridica,
            [](EventoDeTeste& e) {
                // idOutros is written as 9, and the empty state is left out.
                e.GerarEmitente({QStringLiteral("Dr. Rui"), idOutros, QStringLiteral("9"), QString()}, teS2230);
            },
            "<emitente><nmEmit>Dr. Rui</nmEmit><ideOC>9</ideOC><nrOc>9</nrOc></emitente>"},
        {"emitente de outro evento", tePessoaJuridica,
            [](EventoDeTeste& e) {
                // For an event type other than those two, the number is not written even though it
                // is given.
                e.GerarEmitente({QStringLiteral("X"), idCRO, QStringLiteral("9"), QStringLiteral("RJ")}, teS2240);
            },
            "<emitente><nmEmit>X</nmEmit><ideOC>2</ideOC><ufOC>RJ</ufOC></emitente>"},
    };
    for (const Caso& k : casos) {
        // Set for every row, because the component is shared by the whole loop and would keep the
        // type of the row before.
        c.componente.Configuracoes.Geral.TipoEmpregador = k.tipo;
        EventoDeTeste e(&c.componente);
        e.grupos = k.grupos;
        EXPECT_EQ(gruposEscritos(e), QString::fromUtf8(k.esperado)) << k.nome;
    }
}

TEST_F(EventoBase, DocumentoTemDeclaracaoRaizNamespaceESemQuebras)
{
    // Changes tpAmb from the 2 of the other tests to 1, which is checked below.
    c.componente.Configuracoes.WebServices.Ambiente = taProducao;
    EventoDeTeste e(&c.componente);
    e.Sequencial = 1;
    e.empregador.NrInsc = QStringLiteral("12345678000190");
    e.grupos = [](EventoDeTeste& ev) { ev.GerarIdeEvento({peAplicEmpregador, QStringLiteral("1")}); };
    ASSERT_TRUE(e.GerarXML());
    // The test never sets the version. The same value appears in the namespace as v02_05_00.
    EXPECT_EQ(e.VersaoDF, ve02_05_00);
    EXPECT_TRUE(e.XML().startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial "
        "xmlns=\"http://www.esocial.gov.br/schema/evt/evtTabAmbiente/v02_05_00\"><evtTabAmbiente Id=\"ID1")));
    EXPECT_TRUE(e.XML().contains(QStringLiteral("<tpAmb>1</tpAmb>")));
    EXPECT_TRUE(e.XML().endsWith(QStringLiteral("</ideEvento></evtTabAmbiente></eSocial>")));
    EXPECT_FALSE(e.XML().contains(QLatin1Char('\n')));
}

TEST_F(EventoBase, TextosDeFalha)
{
    // Gives the text of the error that f throws, or an empty string if it throws nothing, so a
    // missing error shows up as a failed comparison. Exceptions not derived from qv::sys::Error
    // pass through.
    const auto mensagem = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const qv::sys::Error& e) {
            return e.message();
        }
        return QString();
    };
    // A null component is refused in the constructor, before any other method can use it.
    EXPECT_EQ(mensagem([] { EventoDeTeste e(nullptr); }),
        QStringLiteral("Parâmetro AACbreSocial precisa ser do tipo TACBreSocial."));

    EventoDeTeste e(&c.componente);
    e.Sequencial = 3;
    e.empregador.NrInsc = QStringLiteral("12345678000190");
    // Thrown while the groups are being written, after the identifier has been made, so the final
    // message can begin with it.
    e.grupos = [](EventoDeTeste&) { throw qv::sys::Error(QStringLiteral("valor inválido")); };
    const QString falhaGeracao = mensagem([&] { e.GerarXML(); });
    // Only the start and the end are compared, because this test uses no fixed clock and the
    // middle of the identifier holds the current time.
    EXPECT_TRUE(falhaGeracao.startsWith(QStringLiteral("ID: ID11234567800000")));
    EXPECT_TRUE(falhaGeracao.endsWith(QStringLiteral("00003\r\n valor inválido"))) << falhaGeracao.toStdString();

    // Has no XML declaration, so the check on XMLOriginal further down can see one being added.
    const QString xml = QStringLiteral("<eSocial><evtTabAmbiente Id=\"ID1\"/></eSocial>");
    struct Biblioteca {
        TSSLCryptLib cripto;
        TSSLXmlSignLib assinatura;
        const char* esperado;
    };
    // Each row has one unsupported library and one supported, so the message shows which of the
    // two was refused.
    const Biblioteca bibliotecas[] = {
        {cryNone, xsLibXml2,
            "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."},
        {cryCapicom, xsXmlSec,
            "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."},
        {cryOpenSSL, xsMsXml,
            "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."},
        {cryWinCrypt, xsNone,
            "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."},
    };
    for (const Biblioteca& b : bibliotecas) {
        c.componente.Configuracoes.Geral.SSLCryptLib = b.cripto;
        c.componente.Configuracoes.Geral.SSLXmlSignLib = b.assinatura;
        // The check comes before signing: the message is about the library, not about the
        // certificate, which is missing here too.
        EXPECT_EQ(mensagem([&] { e.Assinar(xml, QStringLiteral("evtTabAmbiente")); }), QString::fromUtf8(b.esperado));
    }
    // The supported pairs reach the signing service (which has no certificate here).
    for (auto [cripto, assinatura] : {std::pair{cryOpenSSL, xsXmlSec}, std::pair{cryWinCrypt, xsLibXml2}}) {
        c.componente.Configuracoes.Geral.SSLCryptLib = cripto;
        c.componente.Configuracoes.Geral.SSLXmlSignLib = assinatura;
        // Getting as far as the certificate error shows that the pair passed the library check.
        EXPECT_EQ(mensagem([&] { e.Assinar(xml, QStringLiteral("evtTabAmbiente")); }),
            QStringLiteral("Falha ao assinar o XML: nenhum certificado carregado"));
    }
    // The text handed to signing gets the UTF-8 declaration unless it has one.
    EXPECT_TRUE(e.XMLOriginal.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial>")));
    // Single quotes and lower-case utf-8 also count as a declaration, so the text must stay as it
    // is, with no second one in front.
    const QString declarado = QStringLiteral("<?xml version='1.0' encoding='utf-8'?><a/>");
    // The returned message is dropped on purpose. Signing still fails for want of a certificate,
    // but XMLOriginal has been filled by then.
    mensagem([&] { e.Assinar(declarado, QStringLiteral("a")); });
    EXPECT_EQ(e.XMLOriginal, declarado);
}

TEST_F(EventoBase, FalhaDeEsquemaCurtaOuCompleta)
{
    EventoDeTeste e(&c.componente);
    // Set by hand because no document is generated here; it supplies the v02_05_00 in the schema's
    // name.
    e.VersaoDF = ve02_05_00;
    // Validation reads the signed text, which can be filled in directly without signing. The root
    // holds no event, so it does not satisfy the schema.
    e.XMLAssinado
        = QStringLiteral("<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtTabAmbiente/v02_05_00\"/>");
    // Both texts are stored on the event either way; the setting only chooses which of them the
    // exception carries.
    for (bool completa : {true, false}) {
        c.componente.Configuracoes.Geral.ExibirErroSchema = completa;
        try {
            e.Validar(schevtTabAmbiente);
            // Without this, a Validar that returned normally would skip the checks in the handler
            // and the test would pass.
            ADD_FAILURE() << "validated";
        } catch (const EACBreSocialException& x) {
            EXPECT_EQ(e.ErroValidacao,
                QStringLiteral("Falha na validação dos dados do evento: evtTabAmbiente-v02_05_00\r\n"));
            // The full text is the short one, which already ends in a line break, then another
            // break and the details with their line number.
            EXPECT_TRUE(e.ErroValidacaoCompleto.startsWith(e.ErroValidacao + QStringLiteral("\r\nlinha 1: ")))
                << e.ErroValidacaoCompleto.toStdString();
            EXPECT_EQ(x.message(), completa ? e.ErroValidacaoCompleto : e.ErroValidacao);
        }
    }
    // A schema the folder does not have fails the same way, naming the file.
    c.componente.Configuracoes.Geral.ExibirErroSchema = true;
    // The loop above ended with the short text selected, and the reason looked for here belongs to
    // the full one.
    try {
        e.Validar(schevtAdmissao);
        ADD_FAILURE() << "validated";
    } catch (const EACBreSocialException& x) {
        EXPECT_TRUE(x.message().startsWith(QStringLiteral(
            "Falha na validação dos dados do evento: evtAdmissao-v02_05_00\r\n\r\nEsquema não encontrado")));
    }
}

TEST_F(EventoBase, GravaComExtensaoXmlEFinsDeLinhaCrLf)
{
    EventoDeTeste e(&c.componente);
    // Has a lone line feed and an accented letter, to show both the change of line ends and the
    // UTF-8 encoding in the saved bytes.
    e.SetXML(QStringLiteral("<a><Signature/>\n<b>Ol\u00e1</b></a>"));
    struct Caso {
        const char* pedido;
        const char* gravado;
    };
    // The extension is replaced when there is another one, added when there is none and kept when
    // it is already xml.
    for (const Caso& k :
        {Caso{"evento.txt", "evento.xml"}, Caso{"semextensao", "semextensao.xml"}, Caso{"S-1060.xml", "S-1060.xml"}}) {
        e.SaveToFile(c.arquivo(QString::fromLatin1(k.pedido)));
        QFile f(c.arquivo(QString::fromLatin1(k.gravado)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << k.gravado;
        // Compared as raw bytes: the line feed became CR LF, one more CR LF was added at the end,
        // and á takes the two bytes C3 A1.
        EXPECT_EQ(f.readAll(), QByteArray("<a><Signature/>\r\n<b>Ol\xC3\xA1</b></a>\r\n")) << k.gravado;
    }
    // An existing file is replaced whole.
    e.SetXML(QStringLiteral("<signature/>"));
    // The new content is shorter, 14 bytes over the 34 saved before, so any remainder of the old
    // file would show in the comparison.
    e.SaveToFile(c.arquivo(QStringLiteral("S-1060.xml")));
    QFile f(c.arquivo(QStringLiteral("S-1060.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<signature/>\r\n"));
    // The name asked for was evento.txt, and only the file with the changed extension may exist.
    EXPECT_FALSE(QFile::exists(c.arquivo(QStringLiteral("evento.txt"))));
}
