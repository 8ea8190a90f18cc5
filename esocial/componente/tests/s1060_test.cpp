// The S-1060 event: each launch mode written, signed, checked against the
// shipped schema, saved, verified by the xmlsec1 tool and read back; the
// intake of outside documents; the reader's rules.
#include "esocial/componente/s1060.h"
#include "esocial/componente/tests/support.h"
#include "platform/sys/clock.h"
#include "platform/xml/documento.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qv::esocial;
using qv::esocial::teste::autoridadeESocial;
using qv::esocial::teste::ComponenteTeste;

namespace {

// Name handed to the xmlsec1 tool for the signed element. The text before the last colon is the
// namespace that the generated root declares in its xmlns, so a new layout version has to change
// both here and in the expected document start below.
const QString kElementoS1060
    = QStringLiteral("http://www.esocial.gov.br/schema/evt/evtTabAmbiente/v02_05_00:evtTabAmbiente");

// Fills the event for one launch mode. The data group is reached only outside mlExclusao, because
// the exclusion case expects a document without any dadosAmbiente element.
void preencheAmbiente(TEvtTabAmbiente& e, TModoLancamento modo)
{
    e.ModoLancamento = modo;
    e.ideEvento.ProcEmi = peAplicEmpregador;
    e.ideEvento.VerProc = QStringLiteral("Quilvane 1.0");
    e.ideEmpregador.TpInsc = tiCNPJ;
    e.ideEmpregador.NrInsc = QStringLiteral("12345678000190");
    e.infoAmbiente.ideAmbiente = {QStringLiteral("AMB-01"), QStringLiteral("2021-01"), QString()};
    if (modo != mlExclusao) {
        TDadosAmbiente& d = e.infoAmbiente.dadosAmbiente();
        // Accents, an ampersand, angle brackets and quotes are mixed on purpose: the accents are
        // lost in writing, while the markup characters must survive the round. This text comes
        // back as "Producao & Expedicao".
        d.nmAmb = QStringLiteral("Produção & Expedição");
        d.dscAmb = QStringLiteral("Galpão com prensas <hidráulicas> e \"ruído\"");
        d.localAmb = laEstabTerceiro;
        d.tpInsc = tiCNPJ;
        d.nrInsc = QStringLiteral("98765432000198");
        d.codLotacao = QStringLiteral("LOT-7");
    }
}

// Flat copy of the values a round trip must preserve, so that one EXPECT_EQ compares two events.
// valoresDe fills it by position and nearly all members are QString, so a changed member order
// still compiles there but mixes the values up.
struct Lido {
    TModoLancamento modo;
    QString verProc, nrInsc, codAmb, iniValid, fimValid, nmAmb, dscAmb, nrInscAmb, codLotacao, novaIni, novaFim;
    tpLocalAmb localAmb;
    bool operator==(const Lido&) const = default;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// Lido. A failed comparison then prints the values joined by bars. A member added to Lido is
// compared at once by the defaulted operator, but is printed only when added here too.
void PrintTo(const Lido& l, std::ostream* os)
{
    *os << int(l.modo) << "|"
        << QStringList({l.verProc, l.nrInsc, l.codAmb, l.iniValid, l.fimValid, l.nmAmb, l.dscAmb, l.nrInscAmb,
                           l.codLotacao, l.novaIni, l.novaFim})
               .join(QLatin1Char('|'))
               .toStdString()
        << "|" << int(l.localAmb);
}

// Copies the event into a Lido. The two optional groups are asked for with their Inst methods
// before they are read; a missing group gives empty texts and laEstabProprioEmpregador, so two
// events that both lack it compare equal.
Lido valoresDe(TEvtTabAmbiente& e)
{
    TInfoAmbiente& i = e.infoAmbiente;
    const bool dados = i.dadosAmbienteInst();
    const bool nova = i.novaValidadeInst();
    return {e.ModoLancamento, e.ideEvento.VerProc, e.ideEmpregador.NrInsc, i.ideAmbiente.codAmb, i.ideAmbiente.iniValid,
        i.ideAmbiente.fimValid, dados ? i.dadosAmbiente().nmAmb : QString(),
        dados ? i.dadosAmbiente().dscAmb : QString(), dados ? i.dadosAmbiente().nrInsc : QString(),
        dados ? i.dadosAmbiente().codLotacao : QString(), nova ? i.novaValidade().IniValid : QString(),
        nova ? i.novaValidade().FimValid : QString(), dados ? i.dadosAmbiente().localAmb : laEstabProprioEmpregador};
}

// A file that can't be opened gives an empty array. In the mode test that ends at ASSERT_NE, since
// replacing text in an empty array changes nothing.
QByteArray leArquivoS1060(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture for the tests that sign. The member order matters: relogio is built before usaRelogio,
// which refers to it, and is destroyed after it.
class EventoS1060 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock stands still, so each identifier of a test carries the same time,
        // 20210310140509. Forgetting the issued ones before and after keeps one test's identifiers
        // from bearing on the next.
        EsqueceIdentificadoresEmitidos();
        // A skip here keeps the test body from running, but GoogleTest still calls TearDown.
        if (!c.carregaCertificado())
            GTEST_SKIP() << "openssl not available";
    }
    void TearDown() override { EsqueceIdentificadoresEmitidos(); }
    ComponenteTeste c;
    qv::sys::FixedClock relogio{QDateTime(QDate(2021, 3, 10), QTime(14, 5, 9))};
    qv::sys::ScopedClock usaRelogio{relogio};
};

} // namespace

// Takes each case through the whole life of a document: generate, sign, validate, save, verify,
// tamper, read back. Each step works on the result of the one before, so the order can't be
// changed.
TEST_F(EventoS1060, CadaModoGeradoAssinadoValidadoGravadoELido)
{
    struct Caso {
        const char* nome;
        TModoLancamento modo;
        // Whether the event gets a new validity before writing. It is also true for inclusion and
        // exclusion, where naoTem lists novaValidade: the writer must drop the group outside an
        // alteration even though it is filled.
        bool novaValidade;
        QStringList tem, naoTem;
    };
    const Caso casos[] = {
        {"inclusão", mlInclusao, true, {"<inclusao><ideAmbiente>", "<dadosAmbiente>"}, {"novaValidade", "alteracao"}},
        {"alteração com nova validade", mlAlteracao, true,
            {"<alteracao>", "</dadosAmbiente><novaValidade><iniValid>2021-05</iniValid></novaValidade></alteracao>"},
            {"inclusao"}},
        {"alteração sem nova validade", mlAlteracao, false, {"</dadosAmbiente></alteracao>"}, {"novaValidade"}},
        {"exclusão", mlExclusao, true, {"<exclusao><ideAmbiente><codAmb>AMB-01</codAmb>"},
            {"dadosAmbiente", "novaValidade"}},
    };
    // Numbers the saved files, so the cases do not overwrite each other's document.
    int n = 0;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        TS1060Collection lista(&c.componente);
        TS1060CollectionItem& item = lista.New();
        EXPECT_EQ(item.TipoEvento, teS1060);
        TEvtTabAmbiente& e = item.EvtTabAmbiente;
        preencheAmbiente(e, k.modo);
        if (k.novaValidade)
            e.infoAmbiente.novaValidade() = {QStringLiteral("2021-05"), QString()};
        ASSERT_TRUE(e.GerarXML());
        // The 36 characters are "ID", the inscription type 1, the root 12345678 filled with zeros
        // to 14 digits, the 14 digits of the fixed time and a five-digit sequence: 2 + 1 + 14 + 14
        // + 5.
        EXPECT_EQ(e.Id.size(), 36);
        EXPECT_TRUE(e.Id.startsWith(QStringLiteral("ID11234567800000020210310140509")));
        // The checks on the unsigned text all come before SetXML below, which replaces the text
        // the event holds.
        const QString& xml = e.XML();
        EXPECT_TRUE(xml.startsWith(
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/"
                "evtTabAmbiente/v02_05_00\"><evtTabAmbiente Id=\"")
            + e.Id
            + QStringLiteral("\"><ideEvento><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>Quilvane 1.0</verProc>"
                             "</ideEvento><ideEmpregador><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc>"
                             "</ideEmpregador><infoAmbiente>")));
        for (const QString& t : k.tem)
            EXPECT_TRUE(xml.contains(t)) << t.toStdString();
        for (const QString& t : k.naoTem)
            EXPECT_FALSE(xml.contains(t)) << t.toStdString();

        // Signing gives two forms: the returned text starts at the root element, while XMLAssinado
        // starts with an XML declaration that has standalone="no".
        const QString assinado = e.Assinar(e.XML(), QStringLiteral("evtTabAmbiente"));
        EXPECT_TRUE(assinado.startsWith(QStringLiteral("<eSocial xmlns=")));
        EXPECT_TRUE(
            e.XMLAssinado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>")));
        // The text already carries a signature, so SetXML must store it unchanged; a second
        // signing would show in the comparison below.
        e.SetXML(assinado);
        EXPECT_EQ(e.XML(), assinado);
        ASSERT_NO_THROW(e.Validar(e.schema));

        const QString arquivo = c.arquivo(QStringLiteral("evento%1-S-1060.txt").arg(n++));
        e.SaveToFile(arquivo);
        // SaveToFile is given a .txt name and the document is looked for under .xml:
        // evento0-S-1060.txt becomes evento0-S-1060.xml.
        const QString gravado = arquivo.left(arquivo.size() - 4) + QStringLiteral(".xml");
        const QByteArray bytes = leArquivoS1060(gravado);
        QString saida;
        EXPECT_TRUE(autoridadeESocial().verificaComXmlsec1(bytes, kElementoS1060, &saida)) << saida.toStdString();
        // Counter-check of the signature: one changed digit must make the tool refuse the file.
        // ASSERT_NE makes sure that the replacement found its text, as otherwise the same bytes
        // would be verified twice.
        QByteArray alterado = bytes;
        alterado.replace("<codAmb>AMB-01</codAmb>", "<codAmb>AMB-02</codAmb>");
        ASSERT_NE(alterado, bytes);
        EXPECT_FALSE(autoridadeESocial().verificaComXmlsec1(alterado, kElementoS1060));

        TS1060Collection importados(&c.componente);
        TEvtTabAmbiente& lido = importados.New().EvtTabAmbiente;
        lido.SetXML(QString::fromUtf8(bytes));
        EXPECT_TRUE(lido.Id.isEmpty()) << "a signed document keeps the identifier as it was";
        ASSERT_TRUE(lido.LerXML());
        // The expected values start from the event that was written and are then adjusted to what
        // writing changes.
        Lido esperado = valoresDe(e);
        // Only an alteration writes the new validity, so the 2021-05 set in memory for the other
        // modes can't come back from the file.
        if (k.modo != mlAlteracao)
            esperado.novaIni.clear();
        // The employer is written by its eight-digit root.
        esperado.nrInsc = QStringLiteral("12345678");
        // Texts come back as the writer's rules left them.
        if (k.modo != mlExclusao) {
            esperado.nmAmb = QStringLiteral("Producao & Expedicao");
            esperado.dscAmb = QStringLiteral("Galpao com prensas <hidraulicas> e \"ruido\"");
        }
        EXPECT_EQ(valoresDe(lido), esperado);
        EXPECT_EQ(lido.ModoLancamento, k.modo);
    }
}

TEST_F(EventoS1060, EntradaDeDocumentoNaoAssinadoAssinaLeIdEValida)
{
    TEvtTabAmbiente origem(&c.componente);
    preencheAmbiente(origem, mlInclusao);
    // Shows up as the last five digits of the identifier, 00123. Finding them in the receiving
    // event shows that its Id was read from the document.
    origem.Sequencial = 123;
    ASSERT_TRUE(origem.GerarXML());

    TEvtTabAmbiente e(&c.componente);
    // Without a Signature element, SetXML does the whole intake itself: it signs, takes over the
    // Id and validates.
    e.SetXML(origem.XML());
    EXPECT_EQ(e.Id, origem.Id);
    EXPECT_TRUE(e.Id.endsWith(QStringLiteral("00123")));
    EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    EXPECT_FALSE(e.XML().startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(autoridadeESocial().verificaComXmlsec1(e.XMLAssinado.toUtf8(), kElementoS1060));

    // A document that does not follow the schema is signed, then refused.
    TEvtTabAmbiente ruim(&c.componente);
    preencheAmbiente(ruim, mlInclusao);
    // Month 13 gets through the writer and is caught only by the schema check during intake.
    ruim.infoAmbiente.ideAmbiente.iniValid = QStringLiteral("2021-13");
    ruim.GerarXML();
    TEvtTabAmbiente recebe(&c.componente);
    try {
        recebe.SetXML(ruim.XML());
        ADD_FAILURE() << "accepted";
    } catch (const EACBreSocialException& x) {
        EXPECT_TRUE(x.message().startsWith(
            QStringLiteral("Falha na validação dos dados do evento: evtTabAmbiente-v02_05_00\r\n\r\nlinha 1: ")));
        EXPECT_TRUE(x.message().contains(QStringLiteral("iniValid"))) << x.message().toStdString();
    }
    // The Id is there although SetXML threw: it is read before the validation, so a refused event
    // is not left blank.
    EXPECT_EQ(recebe.Id, ruim.Id);
}

TEST_F(EventoS1060, EntradaComDtdOuEntidadeExternaEhRecusadaSemLerNada)
{
    QFile segredo(c.arquivo(QStringLiteral("segredo.txt")));
    ASSERT_TRUE(segredo.open(QIODevice::WriteOnly));
    segredo.write("SEGREDO");
    segredo.close();
    // The entity points to a file that exists and can be read, so a parser that did load it would
    // have something to find.
    const QString url = QUrl::fromLocalFile(segredo.fileName()).toString();
    const QString semAssinatura = QStringLiteral("<!DOCTYPE eSocial [<!ENTITY x SYSTEM \"") + url
        + QStringLiteral("\">]><eSocial><evtTabAmbiente Id=\"ID1\"><codAmb>&x;</codAmb></evtTabAmbiente></eSocial>");
    // Taken before both attempts and compared after them: an unchanged count means that neither
    // document led to a load request.
    const int pedidos = qv::xml::PedidosDeCarga();
    TEvtTabAmbiente e(&c.componente);
    EXPECT_THROW(e.SetXML(semAssinatura), qv::xml::XmlError);
    // A "signed" one skips the intake; the reader then refuses it.
    TEvtTabAmbiente assinado(&c.componente);
    assinado.SetXML(QStringLiteral("<!DOCTYPE eSocial SYSTEM \"") + url
        + QStringLiteral("\"><eSocial><evtTabAmbiente/><Signature/></eSocial>"));
    EXPECT_THROW(assinado.LerXML(), qv::xml::XmlError);
    EXPECT_EQ(qv::xml::PedidosDeCarga(), pedidos);
}

// Runs without the fixture and its certificate, since each document here contains a Signature
// element and SetXML therefore does not sign it.
TEST(LeituraS1060, RegrasDoLeitor)
{
    ComponenteTeste c;
    TEvtTabAmbiente e(&c.componente);
    // Set beforehand to show that a field missing from a group that is present is emptied, not
    // kept.
    e.infoAmbiente.ideAmbiente.codAmb = QStringLiteral("fica");
    // Each oddity covers one rule: the upper-case group name still matches, blanks around a value
    // are trimmed, CDATA is taken literally and character references are resolved, so &#x41;&#66;
    // reads as "AB". The localAmb of 7 reads as laEstabProprioEmpregador.
    e.SetXML(QStringLiteral(
        "<eSocial><Signature/><evtTabAmbiente><IDEEVENTO><procEmi>2</procEmi><verProc> v9 </verProc></IDEEVENTO>"
        "<infoAmbiente><alteracao><ideAmbiente><iniValid>2020-01</iniValid><fimValid>2020-12</fimValid></ideAmbiente>"
        "<dadosAmbiente><nmAmb><![CDATA[Sala <A>]]></nmAmb><dscAmb>P&amp;D &#x41;&#66; &lt;x&gt; &quot;&#39;</dscAmb>"
        "<localAmb>7</localAmb><tpInsc>4</tpInsc></dadosAmbiente><novaValidade><iniValid>2021-05</iniValid>"
        "</novaValidade></alteracao></infoAmbiente></evtTabAmbiente></eSocial>"));
    ASSERT_TRUE(e.LerXML());
    EXPECT_EQ(e.ideEvento.ProcEmi, peAplicGovernamental);
    EXPECT_EQ(e.ideEvento.VerProc, QStringLiteral("v9"));
    EXPECT_EQ(e.ideEmpregador.NrInsc, QString()); // no group: left as it was
    EXPECT_EQ(e.ModoLancamento, mlAlteracao);
    EXPECT_EQ(e.infoAmbiente.ideAmbiente.codAmb, QString()); // the group is there, the field is not
    EXPECT_EQ(e.infoAmbiente.ideAmbiente.iniValid, QStringLiteral("2020-01"));
    EXPECT_EQ(e.infoAmbiente.ideAmbiente.fimValid, QStringLiteral("2020-12"));
    ASSERT_TRUE(e.infoAmbiente.novaValidadeInst());
    EXPECT_EQ(e.infoAmbiente.novaValidade().IniValid, QStringLiteral("2021-05"));
    EXPECT_EQ(e.infoAmbiente.novaValidade().FimValid, QString());
    const TDadosAmbiente& d = e.infoAmbiente.dadosAmbiente();
    EXPECT_EQ(d.nmAmb, QStringLiteral("Sala <A>"));
    EXPECT_EQ(d.dscAmb, QStringLiteral("P&D AB <x> \"'"));
    EXPECT_EQ(d.localAmb, laEstabProprioEmpregador);
    EXPECT_EQ(d.tpInsc, tiCNO);

    TEvtTabAmbiente x(&c.componente);
    // Starts from a mode that neither document below contains, so the values checked must come
    // from the reader. The exclusion group is found even though it sits directly under the root.
    x.ModoLancamento = mlAlteracao;
    x.SetXML(QStringLiteral("<eSocial><Signature/><exclusao><ideAmbiente><codAmb>A</codAmb></ideAmbiente></exclusao>"
                            "</eSocial>"));
    x.LerXML();
    EXPECT_EQ(x.ModoLancamento, mlExclusao);
    EXPECT_FALSE(x.infoAmbiente.dadosAmbienteInst());
    // With no mode group at all the reader falls back to mlInclusao; the mlExclusao from the
    // previous reading does not stay.
    x.SetXML(QStringLiteral("<eSocial><Signature/></eSocial>"));
    x.LerXML();
    EXPECT_EQ(x.ModoLancamento, mlInclusao);
}

TEST(ListaS1060, ItensCriadosSubstituidosELiberados)
{
    ComponenteTeste c;
    TS1060Collection lista(&c.componente);
    EXPECT_EQ(lista.ACBreSocial(), &c.componente);
    // New and Add both append and return the new item, so "A" is at index 0 and "B" at index 1.
    lista.New().EvtTabAmbiente.infoAmbiente.ideAmbiente.codAmb = QStringLiteral("A");
    lista.Add().EvtTabAmbiente.infoAmbiente.ideAmbiente.codAmb = QStringLiteral("B");
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Items(1).EvtTabAmbiente.infoAmbiente.ideAmbiente.codAmb, QStringLiteral("B"));
    EXPECT_EQ(lista.Items(0).EvtTabAmbiente.ACBreSocial(), &c.componente);
    auto novo = std::make_unique<TS1060CollectionItem>(&c.componente);
    novo->EvtTabAmbiente.infoAmbiente.ideAmbiente.codAmb = QStringLiteral("C");
    // Ownership moves into the list, so novo must not be used afterwards and the item is read
    // through Items(0).
    lista.SetItems(0, std::move(novo));
    EXPECT_EQ(lista.Items(0).EvtTabAmbiente.infoAmbiente.ideAmbiente.codAmb, QStringLiteral("C"));
    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);
}
