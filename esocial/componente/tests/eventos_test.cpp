// The containers of a run: the steps in the fixed order, the event files and
// their names, a failure in the middle of a list, and files of several
// documents loaded back, signed or as they are, in every encoding they come in.
#include "esocial/componente/eventos.h"
#include "esocial/componente/tests/eventossuporte.h"
#include "platform/sys/codepage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

using namespace qv::esocial;
using namespace qv::esocial::teste;

namespace {

// Fills an S-1060 event with just the values these tests need. The name is a parameter so that one
// test can make several events and tell them apart after loading. The default carries accents on
// purpose: the writer reduces "Produção" to "Producao", and the read-back tests look for the
// reduced form.
void ambienteMinimo(TEvtTabAmbiente& e, const QString& nome = QStringLiteral("Produção"))
{
    e.ModoLancamento = mlInclusao;
    e.ideEvento.VerProc = QStringLiteral("Quilvane 1.0");
    e.ideEmpregador.NrInsc = QStringLiteral("12345678000190");
    // The first value is the code, checked later as ideAmbiente.codAmb. The third one is left
    // empty.
    e.infoAmbiente.ideAmbiente = {QStringLiteral("AMB-01"), QStringLiteral("2021-01"), QString()};
    e.infoAmbiente.dadosAmbiente().nmAmb = nome;
    e.infoAmbiente.dadosAmbiente().dscAmb = QStringLiteral("Galpão");
}

// One exam and one examining physician are enough for a valid S-2220. "Dr. Exame" doubles as a
// marker: a test that finds NmMed filled after loading knows that the reader ran, and one that
// finds it empty knows that it did not.
void monitMinimo(TevtMonit& e)
{
    preencheIdentificacao(e);
    e.exMedOcup.Aso.DtAso = QDate(2021, 3, 1);
    TExameCollectionItem& ex = e.exMedOcup.Aso.Exame.New();
    ex.DtExm = QDate(2021, 3, 1);
    ex.ProcRealizado = 295;
    e.exMedOcup.Aso.Medico.NmMed = QStringLiteral("Dr. Exame");
    e.exMedOcup.Aso.Medico.nrCRM = QStringLiteral("1234");
    e.exMedOcup.RespMonit.nmResp = QStringLiteral("Dra. Coordenadora");
    e.exMedOcup.RespMonit.nrCRM = QStringLiteral("4321");
}

// The risk factor is the caller's choice, so that two S-2240 events of one run differ and a loaded
// one can be recognised by its codFatRis.
void expRiscoMinimo(TEvtExpRisco& e, const QString& fator)
{
    preencheIdentificacao(e);
    e.infoExpRisco.dtIniCondicao = QDate(2021, 1, 4);
    e.infoExpRisco.InfoAmb.New().codAmb = QStringLiteral("AMB-01");
    e.infoExpRisco.infoAtiv.dscAtivDes = QStringLiteral("Operação");
    e.infoExpRisco.fatRisco.New().codFatRis = fator;
    TRespRegCollectionItem& r = e.infoExpRisco.respReg.New();
    r.cpfResp = QStringLiteral("98765432100");
    r.nisResp = QStringLiteral("10987654321");
    r.nmResp = QStringLiteral("Ana");
    r.nrOC = QStringLiteral("5060123");
}

// The CNPJ decides whether the event passes the schema: 14 digits such as 11222333000181 pass, 13
// digits fail at cnpjCess. The empty default is valid too, as the mixed export shows.
void afastMinimo(TEvtAfastTemp& e, const QString& cnpjCessao = QString())
{
    preencheIdentificacao(e);
    e.infoAfastamento.iniAfastamento.DtIniAfast = QDate(2021, 3, 2);
    e.infoAfastamento.iniAfastamento.codMotAfast = mtvCessaoRequisicao;
    e.infoAfastamento.iniAfastamento.infoCessao.cnpjCess = cnpjCessao;
}

// File names carry only the digits of an identifier, so "ID1" followed by 33 digits becomes 34
// digits, and an empty identifier gives an empty text. The removal works on a copy because
// QString::remove changes the string in place.
QString digitos(const QString& id)
{
    return QString(id).remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

// Folders are listed along with files, so a folder that blocks an event file's name shows up as
// well. The result is ordered by name, which is why the tests sort their expected lists before
// comparing. A folder that does not exist gives an empty list.
QStringList arquivosDa(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened gives empty bytes, so the checks made on the content fail instead
// of the helper.
QByteArray leArquivoEventos(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion leaves only this helper when it fails; the calling test goes on and fails at its
// own load. Truncating matters where a test writes the same path repeatedly with contents of
// different length.
void gravaArquivoEventos(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives each test a component that saves into a folder of its own. The folder is named but not
// created here, so a test can prove that nothing was saved by checking that it does not exist.
class Conteineres : public EventoNaoPeriodico {
protected:
    void SetUp() override
    {
        EventoNaoPeriodico::SetUp();
        c.componente.Configuracoes.Arquivos.PathSalvar = pasta;
        c.componente.Configuracoes.Geral.IdEmpregador = QStringLiteral("12345678000190");
    }
    // This initialiser uses c, a member of the base class, which is already constructed at this
    // point.
    const QString pasta = c.arquivo(QStringLiteral("eSocial"));
};

} // namespace

TEST_F(Conteineres, ExportacaoMistaNaOrdemFixaComOsNomesDosArquivos)
{
    TEventos& ev = c.componente.Eventos();
    EXPECT_EQ(ev.Count(), 0);
    // Filled out of order: the steps still walk S-1060, S-2210, S-2220, S-2230, S-2240.
    expRiscoMinimo(ev.NaoPeriodicos.S2240.New().EvtExpRisco, QStringLiteral("02.01.001"));
    monitMinimo(ev.NaoPeriodicos.S2220.New().evtMonit);
    expRiscoMinimo(ev.NaoPeriodicos.S2240.New().EvtExpRisco, QStringLiteral("01.01.014"));
    afastMinimo(ev.NaoPeriodicos.S2230.New().EvtAfastTemp);
    ambienteMinimo(ev.Tabelas.S1060.New().EvtTabAmbiente);
    // The count covers both groups, tables and non-periodic events: 1 S-1060, 1 S-2220, 1 S-2230
    // and 2 S-2240.
    EXPECT_EQ(ev.Count(), 5);
    ASSERT_NO_THROW(ev.GerarXMLs());

    // Identifiers are read only after GerarXMLs, which assigns them. Items follow the order of
    // insertion within a list, so the event with 02.01.001 is item 0 and the one with 01.01.014 is
    // item 1.
    const QString id1060 = digitos(ev.Tabelas.S1060.Items(0).EvtTabAmbiente.Id);
    const QString id2220 = digitos(ev.NaoPeriodicos.S2220.Items(0).evtMonit.Id);
    const QString id2230 = digitos(ev.NaoPeriodicos.S2230.Items(0).EvtAfastTemp.Id);
    const QString id2240a = digitos(ev.NaoPeriodicos.S2240.Items(0).EvtExpRisco.Id);
    const QString id2240b = digitos(ev.NaoPeriodicos.S2240.Items(1).EvtExpRisco.Id);
    // An identifier is "ID" plus 34 digits: 1 for the type, 14 for the registration, 14 for date
    // and time and 5 for the sequence.
    for (const QString& d : {id1060, id2220, id2230, id2240a, id2240b})
        EXPECT_EQ(d.size(), 34);

    // A file that cannot be written (a folder holds its name) stops the save
    // there: the files before it stay, the ones after it are not written.
    const QString bloqueado = pasta + QLatin1Char('/') + id2240a + QStringLiteral("-S-2240-0.xml");
    // This also creates the save folder itself. The first of the two S-2240 files is the one
    // blocked, so the second shows whether the save stopped or merely skipped a file.
    ASSERT_TRUE(QDir().mkpath(bloqueado));
    try {
        ev.SaveToFiles();
        ADD_FAILURE() << "saved over a folder";
    } catch (const EACBreSocialException& x) {
        EXPECT_TRUE(x.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + bloqueado))
            << x.message().toStdString();
    }
    // The last name is the blocking folder, not a saved file. The name ending in -S-2240-1.xml is
    // missing because the save never got that far.
    QStringList antes
        = {id1060 + "-S-1060-0.xml", id2220 + "-S-2220-0.xml", id2230 + "-S-2230-0.xml", id2240a + "-S-2240-0.xml"};
    antes.sort();
    EXPECT_EQ(arquivosDa(pasta).join(QLatin1Char(' ')).toStdString(), antes.join(QLatin1Char(' ')).toStdString());
    // The folder must go before the second save, which then writes all five names, three of them
    // over files that already exist.
    ASSERT_TRUE(QDir(bloqueado).removeRecursively());

    ev.SaveToFiles();
    // The number at the end of a name is the position within its own list, starting at 0: the two
    // S-2240 events get 0 and 1, the others 0.
    const QStringList esperados = {id1060 + "-S-1060-0.xml", id2220 + "-S-2220-0.xml", id2230 + "-S-2230-0.xml",
        id2240a + "-S-2240-0.xml", id2240b + "-S-2240-1.xml"};
    // Only the copy is sorted. The original keeps the order of the steps, since the loop below
    // pairs it by index with the element names.
    QStringList ordenados = esperados;
    ordenados.sort();
    ASSERT_EQ(arquivosDa(pasta).join(QLatin1Char(' ')).toStdString(), ordenados.join(QLatin1Char(' ')).toStdString());
    const QStringList elementos = {"evtTabAmbiente", "evtMonit", "evtAfastTemp", "evtExpRisco", "evtExpRisco"};
    for (int i = 0; i < esperados.size(); ++i) {
        SCOPED_TRACE(esperados[i].toStdString());
        // The signature is verified on the bytes read back from disk, not on the text held in
        // memory.
        const QByteArray bytes = leArquivoEventos(pasta + QLatin1Char('/') + esperados[i]);
        EXPECT_TRUE(bytes.endsWith("</eSocial>\r\n"));
        QString saida;
        EXPECT_TRUE(autoridadeESocial().verificaComXmlsec1(bytes, elementoComNamespace(elementos[i]), &saida))
            << saida.toStdString();
    }

    ev.Clear();
    EXPECT_EQ(ev.Count(), 0);
}

TEST_F(Conteineres, FalhaDeEsquemaNoMeioParaValidarEAExportacaoNaoGravaNada)
{
    TEventos& ev = c.componente.Eventos();
    afastMinimo(ev.NaoPeriodicos.S2230.New().EvtAfastTemp, QStringLiteral("11222333000181"));
    // This CNPJ is one digit short, 13 instead of 14. A valid event on each side shows that
    // validation stops at the bad one and that the first was accepted.
    afastMinimo(ev.NaoPeriodicos.S2230.New().EvtAfastTemp, QStringLiteral("1122233300018"));
    afastMinimo(ev.NaoPeriodicos.S2230.New().EvtAfastTemp, QStringLiteral("11222333000181"));
    try {
        // The export sequence: the events are saved only once every one is valid.
        ev.GerarXMLs();
        ev.SaveToFiles();
        ADD_FAILURE() << "the second event passed the schema";
    } catch (const EACBreSocialException& x) {
        EXPECT_TRUE(x.message().startsWith(falhaDoEsquema(QStringLiteral("evtAfastTemp"))))
            << x.message().toStdString();
        EXPECT_TRUE(x.message().contains(QLatin1String("cnpjCess"))) << x.message().toStdString();
    }
    // The exception came before SaveToFiles was reached, so not even the folder exists.
    EXPECT_FALSE(QDir(pasta).exists());
    // Signing had run over all three; validation stopped at the second.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ev.NaoPeriodicos.S2230.Items(i).EvtAfastTemp.XML().contains(QLatin1String("<Signature")));
    // The error text belongs to each event. It is empty for item 0 because that passed, and for
    // item 2 because that was never checked.
    EXPECT_TRUE(ev.NaoPeriodicos.S2230.Items(0).EvtAfastTemp.ErroValidacao.isEmpty());
    EXPECT_FALSE(ev.NaoPeriodicos.S2230.Items(1).EvtAfastTemp.ErroValidacao.isEmpty());
    EXPECT_TRUE(ev.NaoPeriodicos.S2230.Items(2).EvtAfastTemp.ErroValidacao.isEmpty());
}

namespace {

// Three documents of a run and one of a type outside this system, one after
// another: a signed S-2240, an unsigned S-2220 and an unsigned S-1060.
struct ArquivoDeVarios {
    // The texts and identifiers are kept apart from the joined text, so that a test can compare
    // each loaded event with what went in.
    QString assinado2240, texto2220, id2220, texto1060, id1060;
    QString texto;
    // Needs a component with a certificate, since the S-2240 is signed here. The events are local:
    // they use the component's settings but do not enter its lists, and only their texts outlive
    // the constructor.
    explicit ArquivoDeVarios(TACBreSocial& componente)
    {
        TEvtExpRisco risco(&componente);
        expRiscoMinimo(risco, QStringLiteral("02.01.001"));
        risco.GerarXML();
        // XML() has content only after GerarXML, so the order of these two calls matters.
        assinado2240 = risco.Assinar(risco.XML(), QStringLiteral("evtExpRisco"));
        TevtMonit monit(&componente);
        monitMinimo(monit);
        monit.GerarXML();
        texto2220 = monit.XML();
        id2220 = monit.Id;
        TEvtTabAmbiente amb(&componente);
        ambienteMinimo(amb);
        amb.GerarXML();
        texto1060 = amb.XML();
        id1060 = amb.Id;
        // A complete document with a root like the others, so the split has to recognise it as a
        // whole and step over it to reach the S-1060 behind it.
        const QString outro = QStringLiteral(
            "<eSocial xmlns=\"http://www.esocial.gov.br/schema/evt/evtAdmissao/v02_05_00\"><evtAdmissao "
            "Id=\"ID1123456780000002021031014050900001\"></evtAdmissao></eSocial>");
        // The gaps differ on purpose, CR LF in one place and blank lines with spaces in another,
        // so that the split cannot rely on one separator.
        texto = assinado2240 + QStringLiteral("\r\n") + texto2220 + QStringLiteral("\n\n  ") + outro
            + QStringLiteral("\r\n") + texto1060 + QStringLiteral("\r\n");
    }
};

} // namespace

TEST_F(Conteineres, ArquivoDeVariosDocumentosCarregadoEmVariosEventos)
{
    const ArquivoDeVarios origem(c.componente);
    const QString arquivo = c.arquivo(QStringLiteral("lote.xml"));
    gravaArquivoEventos(arquivo, origem.texto.toUtf8());

    ComponenteTeste outro;
    // The default mode signs the unsigned documents, so this second component needs its own
    // certificate.
    ASSERT_TRUE(outro.carregaCertificado());
    const QString pastaOutro = outro.arquivo(QStringLiteral("eSocial"));
    outro.componente.Configuracoes.Arquivos.PathSalvar = pastaOutro;
    TEventos& ev = outro.componente.Eventos();
    ASSERT_TRUE(ev.LoadFromFile(arquivo));
    ASSERT_EQ(ev.Count(), 3) << "the document of another type is left out";

    // The signed one is kept as it came (its lines ended with CR LF, as the
    // file is read), without an identifier.
    const TEvtExpRisco& risco = ev.NaoPeriodicos.S2240.Items(0).EvtExpRisco;
    // The comparison adds the CR to a copy because the generated text has bare LF line ends, while
    // the loaded text has CR LF.
    EXPECT_EQ(risco.XML(), QString(origem.assinado2240).replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    EXPECT_TRUE(risco.Id.isEmpty());
    EXPECT_EQ(risco.infoExpRisco.fatRisco.Count(), 0) << "no reader runs for the non-periodic events";
    // The unsigned ones are signed, given their identifier and checked.
    const TevtMonit& monit = ev.NaoPeriodicos.S2220.Items(0).evtMonit;
    // The identifier is the one already in the document; loading does not assign a new one.
    EXPECT_EQ(monit.Id, origem.id2220);
    EXPECT_TRUE(monit.XML().contains(QLatin1String("<Signature")));
    // The document does contain "Dr. Exame". The field stays empty because in this mode a
    // non-periodic event is carried as text only.
    EXPECT_TRUE(monit.exMedOcup.Aso.Medico.NmMed.isEmpty());
    TEvtTabAmbiente& amb = ev.Tabelas.S1060.Items(0).EvtTabAmbiente;
    EXPECT_EQ(amb.Id, origem.id1060);
    EXPECT_EQ(amb.infoAmbiente.ideAmbiente.codAmb, QStringLiteral("AMB-01")) << "the S-1060 reader ran";

    // Saved after each document: the last save leaves one file per event.
    QStringList esperados
        = {"-S-2240-0.xml", digitos(origem.id1060) + "-S-1060-0.xml", digitos(origem.id2220) + "-S-2220-0.xml"};
    esperados.sort();
    EXPECT_EQ(arquivosDa(pastaOutro), esperados);
    QString saida;
    EXPECT_TRUE(autoridadeESocial().verificaComXmlsec1(
        leArquivoEventos(pastaOutro + QStringLiteral("/") + digitos(origem.id2220) + QStringLiteral("-S-2220-0.xml")),
        elementoComNamespace(QStringLiteral("evtMonit")), &saida))
        << saida.toStdString();
    // The added CR characters do not break the signature: an XML parser turns CR LF into LF before
    // the digest is calculated.
    EXPECT_TRUE(autoridadeESocial().verificaComXmlsec1(leArquivoEventos(pastaOutro + QStringLiteral("/-S-2240-0.xml")),
        elementoComNamespace(QStringLiteral("evtExpRisco")), &saida))
        << saida.toStdString();

    // Saving off: nothing is written.
    ComponenteTeste semGravar;
    ASSERT_TRUE(semGravar.carregaCertificado());
    semGravar.componente.Configuracoes.Arquivos.PathSalvar = semGravar.arquivo(QStringLiteral("eSocial"));
    // The certificate is still loaded above, because turning saving off does not turn signing off.
    semGravar.componente.Configuracoes.Arquivos.Salvar = false;
    ASSERT_TRUE(semGravar.componente.Eventos().LoadFromFile(arquivo));
    EXPECT_EQ(semGravar.componente.Eventos().Count(), 3);
    EXPECT_FALSE(QDir(semGravar.arquivo(QStringLiteral("eSocial"))).exists());
}

TEST_F(Conteineres, ModoDeLeituraNaoAssinaNemGravaELeTodosOsEventos)
{
    const ArquivoDeVarios origem(c.componente);
    const QString arquivo = c.arquivo(QStringLiteral("lote.xml"));
    gravaArquivoEventos(arquivo, origem.texto.toUtf8());

    // No certificate: nothing may be signed.
    ComponenteTeste leitura;
    const QString pastaLeitura = leitura.arquivo(QStringLiteral("eSocial"));
    leitura.componente.Configuracoes.Arquivos.PathSalvar = pastaLeitura;
    TEventos& ev = leitura.componente.Eventos();
    ASSERT_TRUE(ev.LoadFromFile(arquivo, true, mcSomenteLeitura));
    ASSERT_EQ(ev.Count(), 3);
    const TevtMonit& monit = ev.NaoPeriodicos.S2220.Items(0).evtMonit;
    // Apart from the line ends, the text is exactly what was written to the file.
    EXPECT_EQ(monit.XML(), QString(origem.texto2220).replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    EXPECT_FALSE(monit.XML().contains(QLatin1String("<Signature")));
    // The document has an identifier, but this mode leaves the field empty.
    EXPECT_TRUE(monit.Id.isEmpty());
    // Unlike the default mode, reading fills the fields of the non-periodic events too.
    EXPECT_EQ(monit.exMedOcup.Aso.Medico.NmMed, QStringLiteral("Dr. Exame"));
    EXPECT_EQ(monit.exMedOcup.Aso.Exame.Count(), 1);
    const TEvtExpRisco& risco = ev.NaoPeriodicos.S2240.Items(0).EvtExpRisco;
    EXPECT_TRUE(risco.XML().contains(QLatin1String("<Signature")));
    ASSERT_EQ(risco.infoExpRisco.fatRisco.Count(), 1);
    EXPECT_EQ(risco.infoExpRisco.fatRisco.Items(0).codFatRis, QStringLiteral("02.01.001"));
    TEvtTabAmbiente& amb = ev.Tabelas.S1060.Items(0).EvtTabAmbiente;
    // The accents were lost when the text was generated, not when it was read.
    EXPECT_EQ(amb.infoAmbiente.dadosAmbiente().nmAmb, QStringLiteral("Producao"));
    EXPECT_FALSE(amb.XML().contains(QLatin1String("<Signature")));
    EXPECT_FALSE(QDir(pastaLeitura).exists());

    // The Parts' mode on the same component fails at the first unsigned document.
    ev.Clear();
    EXPECT_THROW(ev.LoadFromFile(arquivo), qv::xml::XmlError);
}

TEST_F(Conteineres, ArquivosEmUtf8ComESemBomNoCodigoDe8BitsEEmUtf16)
{
    TEvtTabAmbiente amb(&c.componente);
    ambienteMinimo(amb);
    amb.GerarXML();
    // The writer leaves only ASCII; a document from elsewhere may hold accents.
    const QString texto = QString(amb.XML()).replace(
        QStringLiteral("<nmAmb>Producao</nmAmb>"), QStringLiteral("<nmAmb>Produção São João – € ő</nmAmb>"));
    // QString::replace returns the text unchanged when it finds no match. Without this check the
    // cases below could run on a text with no accents at all.
    ASSERT_NE(texto, amb.XML());
    // The byte order mark has to be asked for, as the encoder writes none by default.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The sample separates the encodings by its last letter: Windows-1252 has ã, the dash and the
    // euro sign but no ő, which becomes a question mark. The UTF forms keep all of them.
    const struct {
        const char* nome;
        QByteArray bytes;
        QString esperado;
    } casos[] = {
        {"UTF-8", texto.toUtf8(), QStringLiteral("Produção São João – € ő")},
        {"UTF-8 com BOM", QByteArray("\xEF\xBB\xBF") + texto.toUtf8(), QStringLiteral("Produção São João – € ő")},
        {"Windows-1252", qv::sys::toWindows1252(texto), QStringLiteral("Produção São João – € ?")},
        {"UTF-16 com BOM", QByteArray(utf16(texto)), QStringLiteral("Produção São João – € ő")},
    };
    // The cases share one path, each overwriting the last, but each gets a new component, so the
    // list holds exactly one event.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString arquivo = c.arquivo(QStringLiteral("ambiente.xml"));
        gravaArquivoEventos(arquivo, k.bytes);
        TACBreSocial componente;
        ASSERT_TRUE(componente.Eventos().LoadFromFile(arquivo, true, mcSomenteLeitura));
        ASSERT_EQ(componente.Eventos().Tabelas.S1060.Count(), 1);
        EXPECT_EQ(
            componente.Eventos().Tabelas.S1060.Items(0).EvtTabAmbiente.infoAmbiente.dadosAmbiente().nmAmb, k.esperado);
    }
    // In the Parts' mode the code-page file is signed and checked like any other.
    gravaArquivoEventos(c.arquivo(QStringLiteral("ambiente.xml")), qv::sys::toWindows1252(texto));
    ASSERT_TRUE(c.componente.Eventos().LoadFromFile(c.arquivo(QStringLiteral("ambiente.xml"))));
    // Item 0 is the loaded event; the local one that produced the text never entered the list.
    TEvtTabAmbiente& lido = c.componente.Eventos().Tabelas.S1060.Items(0).EvtTabAmbiente;
    EXPECT_EQ(lido.infoAmbiente.dadosAmbiente().nmAmb, QStringLiteral("Produção São João – € ?"));
    EXPECT_TRUE(autoridadeESocial().verificaComXmlsec1(
        lido.XMLAssinado.toUtf8(), elementoComNamespace(QStringLiteral("evtTabAmbiente"))));
}

// A document counts only when its closing root tag is found. Text without one makes the load
// return false, with no exception, no event and no folder.
TEST_F(Conteineres, TextoSemFechamentoDaRaizNaoCarregaNada)
{
    TEvtTabAmbiente amb(&c.componente);
    ambienteMinimo(amb);
    amb.GerarXML();
    const QString inteiro = amb.XML();
    // Cuts just before the closing tag, so the rest of the document is intact.
    const QString cortado = inteiro.left(inteiro.indexOf(QLatin1String("</eSocial>")));
    TEventos& ev = c.componente.Eventos();
    EXPECT_FALSE(ev.LoadFromString(cortado));
    EXPECT_FALSE(ev.LoadFromString(QString()));
    EXPECT_EQ(ev.Count(), 0);
    EXPECT_FALSE(QDir(pasta).exists());
    // A whole document followed by a cut one: the whole one only.
    EXPECT_TRUE(ev.LoadFromString(inteiro + cortado, mcSomenteLeitura));
    // The cut remainder is dropped silently, and the load still reports success because one
    // document was complete.
    EXPECT_EQ(ev.Count(), 1);
}

TEST_F(Conteineres, DocumentoQueNaoEhXmlSimplesNaoEntra)
{
    TEventos& ev = c.componente.Eventos();
    // "Signed" ones are not taken in unread: a type declaration is refused.
    const QString comDtd = QStringLiteral(
        "<!DOCTYPE eSocial [<!ENTITY x \"y\">]><eSocial><evtMonit Id=\"ID1\">&x;</evtMonit><Signature/></eSocial>");
    // The text has a closing root tag and a Signature element, so it gets past the split and looks
    // signed. Refusal has to come from parsing it, in both modes.
    EXPECT_THROW(ev.LoadFromString(comDtd), qv::xml::XmlError);
    EXPECT_THROW(ev.LoadFromString(comDtd, mcSomenteLeitura), qv::xml::XmlError);
    // The Signature element is never closed. Malformed XML throws, unlike a missing closing root,
    // which only returns false.
    EXPECT_THROW(ev.LoadFromString(QStringLiteral("<eSocial><evtExpRisco><Signature></eSocial>")), qv::xml::XmlError);
    // A refused document leaves no half-loaded event behind.
    EXPECT_EQ(ev.Count(), 0);
    EXPECT_FALSE(QDir(pasta).exists());
}

TEST_F(Conteineres, PastaDeGravacaoQueNaoPodeSerCriada)
{
    const QString arquivo = c.arquivo(QStringLiteral("um-arquivo"));
    gravaArquivoEventos(arquivo, "x");
    // The parent of this path is a regular file, so the folder cannot be created.
    c.componente.Configuracoes.Arquivos.PatheSocial = arquivo + QStringLiteral("/eSocial");
    TEventos& ev = c.componente.Eventos();
    monitMinimo(ev.NaoPeriodicos.S2220.New().evtMonit);
    ev.GerarXMLs();
    try {
        ev.SaveToFiles();
        ADD_FAILURE() << "saved below a file";
    } catch (const EACBreSocialException& x) {
        // The message shows the path with the separators of the platform, so the expected text is
        // converted in the same way.
        EXPECT_EQ(x.message(),
            QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(arquivo + "/eSocial")));
    }
    EXPECT_FALSE(QDir(pasta).exists()) << "PatheSocial comes before PathSalvar";
}

// Runs without the fixture, as both files are refused before any signing could take place.
TEST(ConteineresLimites, ArquivoGrandeDemaisOuInexistenteEhRecusado)
{
    ComponenteTeste c;
    TEventos& ev = c.componente.Eventos();
    EXPECT_THROW(ev.LoadFromFile(c.arquivo(QStringLiteral("nao-existe.xml"))), EACBreSocialException);
    QFile grande(c.arquivo(QStringLiteral("grande.xml")));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    // Resizing gives a file one byte over the limit without building its content in memory.
    ASSERT_TRUE(grande.resize(kMaxBytesArquivoEventos + 1));
    // Closed first, so that the load opens a file no longer held here.
    grande.close();
    try {
        ev.LoadFromFile(grande.fileName());
        ADD_FAILURE() << "read";
    } catch (const EACBreSocialException& x) {
        EXPECT_TRUE(x.message().contains(QStringLiteral("tem mais de 64 MB"))) << x.message().toStdString();
    }
    EXPECT_EQ(ev.Count(), 0);
}

// Saving runs after each document, yet three files remain: an event keeps its position and
// identifier, so a later save reuses its name.
TEST_F(Conteineres, TresDocumentosS1060SalvosACadaDocumentoUmArquivoPorEvento)
{
    QString texto;
    QStringList ids;
    for (const char* nome : {"Prensa", "Solda", "Pintura"}) {
        // A new event on each turn yields its own identifier. Only the text and the digits are
        // kept.
        TEvtTabAmbiente amb(&c.componente);
        ambienteMinimo(amb, QLatin1String(nome));
        amb.GerarXML();
        texto += amb.XML() + QStringLiteral("\r\n");
        ids << digitos(amb.Id);
    }
    TEventos& ev = c.componente.Eventos();
    ASSERT_TRUE(ev.LoadFromString(texto));
    ASSERT_EQ(ev.Tabelas.S1060.Count(), 3);
    QStringList esperados;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(digitos(ev.Tabelas.S1060.Items(i).EvtTabAmbiente.Id), ids[i]);
        // Positions follow the order of the documents, so Prensa ends in -0, Solda in -1 and
        // Pintura in -2.
        esperados << ids[i] + QStringLiteral("-S-1060-%1.xml").arg(i);
    }
    EXPECT_EQ(ev.Tabelas.S1060.Items(2).EvtTabAmbiente.infoAmbiente.dadosAmbiente().nmAmb, QStringLiteral("Pintura"));
    esperados.sort();
    EXPECT_EQ(arquivosDa(pasta).join(QLatin1Char(' ')).toStdString(), esperados.join(QLatin1Char(' ')).toStdString());
}

// Covers S-2210 and S-2230, the two types that the joined file of the other tests does not
// contain.
TEST_F(Conteineres, ModoDeLeituraLeTambemCatEAfastamento)
{
    TEvtCAT cat(&c.componente);
    preencheIdentificacao(cat);
    cat.Cat.dtAcid = QDate(2021, 3, 8);
    cat.Cat.TpAcid = QStringLiteral("1.0.01");
    cat.Cat.LocalAcidente.dscLocal = QStringLiteral("Galpão");
    cat.Cat.ParteAtingida.New().codParteAting = 753030000;
    cat.GerarXML();
    TEvtAfastTemp afast(&c.componente);
    afastMinimo(afast, QStringLiteral("11222333000181"));
    afast.GerarXML();
    TEventos& ev = c.componente.Eventos();
    // The two documents are joined with nothing between them, so the closing root tag alone has to
    // separate them.
    ASSERT_TRUE(ev.LoadFromString(cat.XML() + afast.XML(), mcSomenteLeitura));
    ASSERT_EQ(ev.NaoPeriodicos.S2210.Count(), 1);
    ASSERT_EQ(ev.NaoPeriodicos.S2230.Count(), 1);
    const TCat& lido = ev.NaoPeriodicos.S2210.Items(0).EvtCAT.Cat;
    EXPECT_EQ(lido.dtAcid, QDate(2021, 3, 8));
    EXPECT_EQ(lido.LocalAcidente.dscLocal, QStringLiteral("Galpao"));
    ASSERT_EQ(lido.ParteAtingida.Count(), 1);
    EXPECT_EQ(lido.ParteAtingida.Items(0).codParteAting, 753030000);
    const TiniAfastamento& ini = ev.NaoPeriodicos.S2230.Items(0).EvtAfastTemp.infoAfastamento.iniAfastamento;
    // The reason for leave makes the full round trip, from the enumeration to its code in the XML
    // and back.
    EXPECT_EQ(ini.codMotAfast, mtvCessaoRequisicao);
    EXPECT_EQ(ini.infoCessao.cnpjCess, QStringLiteral("11222333000181"));
    EXPECT_FALSE(ini.infoAtestadoInst()) << "no certificate in the document";
    EXPECT_FALSE(QDir(pasta).exists());
}
