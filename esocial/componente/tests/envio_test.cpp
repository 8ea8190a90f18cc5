// The batch and its sending: signed S-1060 events posted over mutual TLS to
// the stand-in of the government's services and the replies read back; the
// refusals, faults, time-out and refused handshakes; the batch text's rules
// (registration numbers, identifiers, the splitting of documents) and the
// reading of replies.
#include "esocial/componente/eventos.h"
#include "esocial/componente/s1060.h"
#include "esocial/componente/tests/support.h"
#include "esocial/componente/webservices.h"
#include "platform/net/http.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/xml/documento.h"
#include "server/esocial-standin/esocialstandin.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace qv::esocial;
using qv::esocial::teste::autoridadeESocial;
using qv::esocial::teste::ComponenteTeste;
using qv::standin::ESocialStandin;

namespace {

// Compared whole, line break included, with the message of every failed exchange in the time-out
// and handshake test.
const QString kTextoServicoEnvio
    = QStringLiteral("WebService:  http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0/"
                     "ServicoEnviarLoteEventos/EnviarLoteEventos\r\n- Inativo ou Inoperante tente novamente.");

// These files belong to the authority that signs the server's certificate. Client certificates
// come from another one, autoridadeESocial().
QString testcaEnvio(const char* arquivo)
{
    return qv::testing::sourceDir() + QStringLiteral("/server/testca/") + QLatin1String(arquivo);
}

// An environment variable set for the life of the object, then put back.
class VariavelEnvio {
public:
    // Whether the variable existed is recorded before it is changed, because qgetenv gives an
    // empty value both for an unset variable and for an empty one. A null valor unsets the
    // variable; an empty text that is not null sets it to empty.
    VariavelEnvio(const char* nome, const QString& valor) : m_nome(nome), m_tinha(qEnvironmentVariableIsSet(nome))
    {
        m_antes = qgetenv(nome);
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor.toLocal8Bit());
    }
    // Objects in one scope are destroyed in reverse order, so two of them on the same variable
    // still bring back the first value.
    ~VariavelEnvio()
    {
        if (m_tinha)
            qputenv(m_nome, m_antes);
        else
            qunsetenv(m_nome);
    }
    // A copy would put the old value back a second time, perhaps after someone else had set a new
    // one.
    VariavelEnvio(const VariavelEnvio&) = delete;
    VariavelEnvio& operator=(const VariavelEnvio&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive the object. The callers here
    // pass literals.
    const char* m_nome;
    bool m_tinha;
    QByteArray m_antes;
};

// Gives a signed S-1060 text, or an empty one when GerarXML refuses. The component's current
// certificate signs, so a test chooses the signer by loading a certificate before the call. nrInsc
// changes only the employer of the event; the number in the environment's data stays the same.
QString s1060Assinado(TACBreSocial& componente, const QString& codAmb, const QString& nrInsc = {})
{
    TEvtTabAmbiente e(&componente);
    e.ModoLancamento = mlInclusao;
    e.ideEvento.VerProc = QStringLiteral("Quilvane 1.0");
    e.ideEmpregador.NrInsc = nrInsc.isEmpty() ? QStringLiteral("12345678000190") : nrInsc;
    e.infoAmbiente.ideAmbiente = {codAmb, QStringLiteral("2021-01"), QString()};
    TDadosAmbiente& d = e.infoAmbiente.dadosAmbiente();
    d.nmAmb = QStringLiteral("Ambiente ") + codAmb;
    d.dscAmb = QStringLiteral("Galpão de produção");
    d.localAmb = laEstabProprioEmpregador;
    d.nrInsc = QStringLiteral("12345678000190");
    if (!e.GerarXML())
        return {};
    return e.Assinar(e.XML(), QStringLiteral("evtTabAmbiente"));
}

// An unreadable file gives the same empty result as an empty file. The comparisons below expect
// text, so a file that was never written makes them fail.
QByteArray leArquivoEnvio(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and System are asked for because QDirIterator would otherwise pass over dot files and
// special entries, and a temporary key could go unseen.
QStringList arquivosSob(const QString& pasta)
{
    QStringList r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << it.next();
    return r;
}

// xmlNodeGetContent hands over an allocated copy, which the caller must release with xmlFree. The
// text of all descendants is joined, then trimmed.
QString textoDoNo(xmlNodePtr n)
{
    xmlChar* t = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t)).trimmed();
    xmlFree(t);
    return s;
}

// Visits n, its following siblings and their descendants in document order, so the result lists
// elements as they are written. Names are compared without namespace, and a match is searched for
// further matches inside it. The pointers belong to the document, which must outlive the list.
void coletaElementos(xmlNodePtr n, const char* nome, QList<xmlNodePtr>& saida)
{
    for (xmlNodePtr f = n; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(f->name, BAD_CAST nome))
            saida.append(f);
        coletaElementos(f->children, nome, saida);
    }
}

class EnvioLoteESocial : public ::testing::Test {
protected:
    void SetUp() override
    {
        EsqueceIdentificadoresEmitidos();
        if (!c.carregaCertificado())
            GTEST_SKIP() << "openssl not available";
        // The first two files are the server's own identity; the last argument is the authority
        // whose client certificates it accepts. The certificates "valido" and "outra" differ in
        // just this respect.
        ASSERT_GT(standin.start(testcaEnvio("server.pem"), testcaEnvio("server.key"), autoridadeESocial().caPem()), 0);
        tabela = c.arquivo(QStringLiteral("servicos.ini"));
        ASSERT_TRUE(standin.gravaTabelaServicos(tabela));
        TACBreSocial::TConfiguracoes& cfg = c.componente.Configuracoes;
        // Written with punctuation on purpose: the batch is expected to carry digits only,
        // 12345678 for the employer and 12345678000190 for the transmitter.
        cfg.Geral.IdEmpregador = QStringLiteral("12.345.678/0001-90");
        cfg.Geral.IdTransmissor = QStringLiteral("12.345.678/0001-90");
        cfg.Arquivos.PathSalvar = c.arquivo(QStringLiteral("eSocial"));
        cfg.WebServices.ArquivoServicos = tabela;
        // The list is read at each call, so a test can refill eventos between two sends without
        // setting the function again.
        c.componente.XMLsDosEventos = [this] { return eventos; };
    }
    void TearDown() override
    {
        standin.stop();
        EsqueceIdentificadoresEmitidos();
    }

    // Replaces the list with events for AMB-1, AMB-2 and so on. They are signed here and not at
    // sending, so a certificate loaded later does not change their signatures.
    void fazEventos(int quantos)
    {
        eventos.clear();
        for (int i = 0; i < quantos; ++i)
            eventos << s1060Assinado(c.componente, QStringLiteral("AMB-%1").arg(i + 1));
    }
    // Both give references into the component. The next send changes what they show, so a value
    // needed afterwards must be copied first.
    TRetEnvioLote& retorno() { return c.componente.WebServices().EnvioLote.RetEnvioLote(); }
    TEnvioLote& envio() { return c.componente.WebServices().EnvioLote; }

    // The result query of a protocol, posted with the valid certificate.
    QByteArray consulta(const QString& protocolo, const QString& certificado = QStringLiteral("valido"))
    {
        // The envelope is written by hand and posted without the component, so the result of the
        // batch is confirmed by a second path. The protocol is inserted as it stands, without
        // escaping.
        const QByteArray corpo
            = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:v1=\"http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/"
              "retornoProcessamento/v1_1_0\"><soap:Body><v1:ConsultarLoteEventos><v1:consulta><eSocial "
              "xmlns=\"http://www.esocial.gov.br/schema/lote/eventos/envio/consulta/retornoProcessamento/v1_0_0\">"
              "<consultaLoteEventos><protocoloEnvio>"
            + protocolo.toUtf8()
            + "</protocoloEnvio></consultaLoteEventos></eSocial></v1:consulta></v1:ConsultarLoteEventos></soap:Body>"
              "</soap:Envelope>";
        qv::net::HttpRequest r;
        QString url = QStringLiteral("https://localhost:%1/servicos/empregador/consultarloteeventos/"
                                     "WsConsultarLoteEventos.svc")
                          .arg(standin.port());
        r.url = QUrl(url);
        // The server is checked against the test authority and the client shows the chosen
        // certificate, so both sides of the mutual TLS take part, as in the component's own sends.
        r.caBundle = testcaEnvio("ca.pem");
        r.clientCertificate = {autoridadeESocial().pfx(certificado), qv::xml::teste::AutoridadeTeste::senha()};
        qv::net::HttpClient cliente;
        // Just the body is returned; the HTTP status is dropped. A refused handshake leaves as
        // HttpError, which the callers expect for the certificates "outra" and "vencido".
        return cliente
            .postSoap(r, corpo,
                "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/retornoProcessamento/"
                "v1_1_0/ServicoConsultarLoteEventos/ConsultarLoteEventos")
            .body;
    }

    ComponenteTeste c;
    ESocialStandin standin;
    QString tabela;
    QStringList eventos;
    // Starts at the machine's time, which the certificates' validity is measured against, and then
    // stands still until a test moves it. File names built from the time can therefore be
    // predicted.
    qv::sys::FixedClock relogio{qv::sys::machineNow()};
    // Declared after relogio, which it refers to, so it is destroyed first and the program never
    // keeps a clock that is gone.
    qv::sys::ScopedClock usaRelogio{relogio};
    VariavelEnvio ca{"QUILVANE_CA_BUNDLE", testcaEnvio("ca.pem")};
};

} // namespace

TEST_F(EnvioLoteESocial, TresEventosAceitosComProtocoloArquivosEConsulta)
{
    // The temporary folders of this send are a folder of the test's own, so
    // that a key file written anywhere in them would be seen.
    const QString temporaria = c.arquivo(QStringLiteral("temporaria"));
    ASSERT_TRUE(QDir().mkpath(temporaria));
    // Qt takes the temporary folder from TMPDIR on Unix and from TEMP or TMP on Windows, so all
    // three are set. This comes before fazEventos, so that signing is watched as well as sending.
    VariavelEnvio tmpdir{"TMPDIR", temporaria};
    VariavelEnvio temp{"TEMP", temporaria};
    VariavelEnvio tmp{"TMP", temporaria};

    fazEventos(3);
    // Turns on the two "-soap" copies; the second send below turns it off and expects two files
    // instead of four.
    c.componente.Configuracoes.WebServices.Salvar = true;
    QList<TStatusACBreSocial> status;
    QList<int> transmissoes;
    QStringList temporariosDurante;
    c.componente.OnStatusChange = [&status](TStatusACBreSocial s) { status << s; };
    // Lists the temporary folder at the moment of each call, so a file created for the exchange
    // and deleted before Enviar returns would still be noticed.
    c.componente.OnTransmissaoEventos = [&](const QString&, int tipo) {
        transmissoes << tipo;
        temporariosDurante << arquivosSob(temporaria);
    };
    // Can be computed before the send because the clock stands still. For 14:05:09 on 10 March
    // 2021 it is "210310140509".
    const QString prefixo = relogio.now().toString(QStringLiteral("yyMMddhhmmss"));

    ASSERT_TRUE(c.componente.Enviar(1));

    TRetEnvioLote& r = retorno();
    EXPECT_EQ(r.Status.cdResposta, 201);
    EXPECT_EQ(r.Status.descResposta, QStringLiteral("Lote recebido com sucesso."));
    EXPECT_TRUE(r.Status.Ocorrencias.isEmpty());
    EXPECT_EQ(r.IdeEmpregador.TpInsc, tiCNPJ);
    // The employer goes as the eight-digit root of its number while the transmitter keeps all
    // fourteen digits, although both settings hold the same text.
    EXPECT_EQ(r.IdeEmpregador.NrInsc, QStringLiteral("12345678"));
    EXPECT_EQ(r.IdeTransmissor.TpInsc, tiCNPJ);
    EXPECT_EQ(r.IdeTransmissor.NrInsc, QStringLiteral("12345678000190"));
    EXPECT_TRUE(r.DadosRecLote.Protocolo.startsWith(QStringLiteral("1.2."))) << r.DadosRecLote.Protocolo.toStdString();
    EXPECT_TRUE(r.DadosRecLote.dhRecepcao.isValid());
    EXPECT_EQ(r.DadosRecLote.versaoAplicRecepcao, QStringLiteral("1.5.0-standin"));
    // The comparison covers the whole sequence, so an extra or repeated status change fails too.
    EXPECT_EQ(status, (QList<TStatusACBreSocial>{stEnvLoteEventos, stIdle}));
    EXPECT_EQ(c.componente.Status(), stIdle);
    EXPECT_EQ(transmissoes, (QList<int>{0, 1}));
    EXPECT_TRUE(envio().Msg.contains(QStringLiteral("Status Código: 201 \r\n"))) << envio().Msg.toStdString();
    EXPECT_EQ(envio().Versao, QStringLiteral("2.05"));

    // What the stand-in received: the action, the type, the envelope with the three events.
    const QList<ESocialStandin::Recebido> recebidos = standin.recebidos();
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(recebidos.size(), 1);
    // The quotation marks are part of the header's value; SOAP 1.1 writes the action as a quoted
    // string.
    EXPECT_EQ(recebidos[0].soapAction,
        QByteArray("\"http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0/"
                   "ServicoEnviarLoteEventos/EnviarLoteEventos\""));
    EXPECT_TRUE(recebidos[0].contentType.startsWith("text/xml"));
    EXPECT_EQ(recebidos[0].certificado, QStringLiteral("EMPRESA TESTE LTDA:12345678000190"));
    // The bytes on the wire are the envelope in UTF-8, so a change made to the text after
    // EnvelopeSoap was stored would show here.
    EXPECT_EQ(recebidos[0].corpo, envio().EnvelopeSoap.toUtf8());
    // Compared literally, with the double spaces between the attributes. It stops at "ID1" because
    // the rest of the identifier changes with each event.
    EXPECT_TRUE(envio().EnvelopeSoap.startsWith(
        QStringLiteral("<soap:Envelope  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"  xmlns:v1=\""
                       "http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1\"><soap:Body><v1:EnviarLoteEventos>"
                       "<v1:loteEventos><eSocial xmlns=\"http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1\">"
                       "<envioLoteEventos grupo=\"1\"><ideEmpregador><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc>"
                       "</ideEmpregador><ideTransmissor><tpInsc>1</tpInsc><nrInsc>12345678000190</nrInsc>"
                       "</ideTransmissor><eventos><evento Id=\"ID1")));
    EXPECT_EQ(envio().DadosMsg.count(QStringLiteral("<evento Id=\"ID1")), 3);
    // An XML declaration is allowed only at the very start of a document, so those of the events
    // must be gone once they are embedded in the batch.
    EXPECT_FALSE(envio().DadosMsg.contains(QStringLiteral("<?xml")));

    // The request and reply files, under the clock's prefix, and the envelope copies.
    const QString pasta = c.componente.Configuracoes.Arquivos.GetPathSalvar();
    // The order of the list is checked too: request, its envelope, reply, its envelope. The folder
    // text already ends in a separator, which is why the prefix is joined directly.
    EXPECT_EQ(envio().ArquivosGravados,
        (QStringList{pasta + prefixo + QStringLiteral("-env-lote.xml"),
            pasta + prefixo + QStringLiteral("-env-lote-soap.xml"), pasta + prefixo + QStringLiteral("-rec.xml"),
            pasta + prefixo + QStringLiteral("-rec-soap.xml")}));
    EXPECT_EQ(leArquivoEnvio(pasta + prefixo + QStringLiteral("-env-lote.xml")), envio().DadosMsg.toUtf8());
    EXPECT_EQ(leArquivoEnvio(pasta + prefixo + QStringLiteral("-env-lote-soap.xml")), envio().EnvelopeSoap.toUtf8());
    EXPECT_EQ(leArquivoEnvio(pasta + prefixo + QStringLiteral("-rec.xml")), r.XML.toUtf8());
    EXPECT_TRUE(r.XML.startsWith(QStringLiteral("<eSocial")));
    // The envelope copy of the reply holds the bytes as they arrived, while "-rec.xml" holds only
    // the part that begins at eSocial.
    EXPECT_EQ(leArquivoEnvio(pasta + prefixo + QStringLiteral("-rec-soap.xml")), envio().RetornoWS);

    // No key, no file of any kind, in the temporary folder, during the send or after it.
    EXPECT_EQ(temporariosDurante, QStringList());
    EXPECT_EQ(arquivosSob(temporaria), QStringList());

    // The result of the batch: three events, each with its receipt.
    const QByteArray resultado = consulta(r.DadosRecLote.Protocolo);
    // Must stay alive to the end of the loop, as the three lists point to nodes inside it.
    const qv::xml::Documento doc = qv::xml::Documento::Le(resultado);
    QList<xmlNodePtr> eventosLidos, recibos, codigos;
    coletaElementos(doc.raiz(), "evento", eventosLidos);
    coletaElementos(doc.raiz(), "nrRecibo", recibos);
    ASSERT_EQ(eventosLidos.size(), 3) << resultado.toStdString();
    ASSERT_EQ(recibos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        xmlChar* id = xmlGetProp(eventosLidos[i], BAD_CAST "Id");
        // Position i in the result is matched with position i in the batch, so the order of the
        // events is checked along with their identifiers.
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(id)), envio().Lote().Items(i).IDEvento());
        xmlFree(id);
        EXPECT_FALSE(textoDoNo(recibos[i]).isEmpty());
    }
    // A certificate of another authority is refused at the handshake.
    EXPECT_THROW(consulta(r.DadosRecLote.Protocolo, QStringLiteral("outra")), qv::net::HttpError);
    // Copied now because r refers to the component's own object, which the next send fills again.
    const QString primeiroProtocolo = r.DadosRecLote.Protocolo;

    // The other acceptance code, without envelope copies.
    standin.setCodigoAceite(202);
    c.componente.Configuracoes.WebServices.Salvar = false;
    // The clock does not move by itself; without this step both sends would share one moment and
    // one file prefix.
    relogio.advance(1000);
    ASSERT_TRUE(c.componente.Enviar(1));
    EXPECT_EQ(retorno().Status.cdResposta, 202);
    EXPECT_FALSE(retorno().DadosRecLote.Protocolo.isEmpty());
    EXPECT_NE(retorno().DadosRecLote.Protocolo, primeiroProtocolo);
    EXPECT_EQ(envio().ArquivosGravados.size(), 2);
    for (const QString& a : envio().ArquivosGravados)
        EXPECT_FALSE(a.endsWith(QStringLiteral("-soap.xml"))) << a.toStdString();
    EXPECT_EQ(arquivosSob(temporaria), QStringList());
}

TEST_F(EnvioLoteESocial, RecusasTrazemSuasOcorrenciasEmOrdem)
{
    struct Caso {
        const char* nome;
        // Runs after the loop has put the common settings back, so it needs to state only what
        // differs in its case.
        std::function<void()> prepara;
        int codigo;
        QList<QPair<int, QString>> ocorrencias; // code and a piece of the description
        QStringList localizacoes; // empty: not checked
    };
    TACBreSocial::TConfiguracoes& cfg = c.componente.Configuracoes;
    QStringList ids;
    const Caso casos[] = {
        {"esquema do lote",
            [&] {
                // Two faults are planted, the transmitter "123" here and group 4 in the loop,
                // hence two occurrences, the group first. The schema message is off because the
                // component would otherwise stop the batch before it is posted.
                fazEventos(1);
                cfg.Geral.ExibirErroSchema = false;
                cfg.Geral.IdTransmissor = QStringLiteral("123");
            },
            402, {{402, QStringLiteral("grupo")}, {402, QStringLiteral("nrInsc")}}, {}},
        {"assinatura de outro certificado",
            [&] {
                // The other certificate is loaded just for signing. The valid one must be back
                // before the send, or the handshake would fail and no 404 would be returned.
                c.carregaCertificado(QStringLiteral("outra"));
                fazEventos(2);
                c.carregaCertificado(QStringLiteral("valido"));
                ids.clear();
                for (const QString& e : eventos) {
                    TLoteEventos l(&c.componente);
                    l.LoadFromString(e);
                    ids << QStringLiteral("evento Id=") + l.Items(0).IDEvento();
                }
            },
            404,
            {{404, QStringLiteral("Assinatura do evento inválida")},
                {404, QStringLiteral("Assinatura do evento inválida")}},
            ids},
        {"empregador alheio ao certificado",
            [&] {
                // Only the batch's employer changes; the event and the certificate keep
                // 12345678000190. The description is expected to name the root, 98765432.
                fazEventos(1);
                cfg.Geral.IdEmpregador = QStringLiteral("98.765.432/0001-98");
            },
            401, {{401, QStringLiteral("98765432")}},
            {QStringLiteral("/eSocial/envioLoteEventos/ideEmpregador/nrInsc")}},
        {"lote vazio",
            [&] {
                // With the schema message on, an empty batch raises an exception before posting,
                // as LoteVazioOuSemTabelaNaoEnviaNada shows.
                eventos.clear();
                cfg.Geral.ExibirErroSchema = false;
            },
            405, {{405, QStringLiteral("não contém eventos")}}, {QStringLiteral("/eSocial/envioLoteEventos/eventos")}},
    };
    int grupo = 0;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // The cases alter these settings, so they are put back before each one; otherwise the
        // transmitter "123" of the first would spoil those after it.
        cfg.Geral.ExibirErroSchema = true;
        cfg.Geral.IdEmpregador = QStringLiteral("12.345.678/0001-90");
        cfg.Geral.IdTransmissor = QStringLiteral("12.345.678/0001-90");
        k.prepara();
        // The schema case also sends an unknown group.
        grupo = std::string(k.nome) == "esquema do lote" ? 4 : 1;
        relogio.advance(1000);
        // True means that a reply came back and not that the batch was accepted: all four refusals
        // return true, and the outcome has to be read from cdResposta.
        ASSERT_TRUE(c.componente.Enviar(grupo));
        const TRetEnvioLote& r = retorno();
        EXPECT_EQ(r.Status.cdResposta, k.codigo) << r.XML.toStdString();
        EXPECT_TRUE(r.DadosRecLote.Protocolo.isEmpty());
        // Fatal, so that the indexing below stays within both lists.
        ASSERT_EQ(r.Status.Ocorrencias.size(), k.ocorrencias.size()) << r.XML.toStdString();
        for (int i = 0; i < k.ocorrencias.size(); ++i) {
            EXPECT_EQ(r.Status.Ocorrencias[i].Codigo, k.ocorrencias[i].first);
            EXPECT_TRUE(r.Status.Ocorrencias[i].Descricao.contains(k.ocorrencias[i].second))
                << i << ": " << r.Status.Ocorrencias[i].Descricao.toStdString();
            EXPECT_EQ(r.Status.Ocorrencias[i].Tipo, 1);
        }
        // The table copied ids while it was still empty, before any prepara had run, so this
        // case's localizacoes checks nothing. The list filled later is therefore compared
        // directly.
        if (std::string(k.nome) == "assinatura de outro certificado") {
            ASSERT_EQ(ids.size(), 2);
            EXPECT_EQ(r.Status.Ocorrencias[0].Localizacao, ids[0]);
            EXPECT_EQ(r.Status.Ocorrencias[1].Localizacao, ids[1]);
        } else {
            for (int i = 0; i < k.localizacoes.size(); ++i)
                EXPECT_EQ(r.Status.Ocorrencias[i].Localizacao, k.localizacoes[i]);
        }
    }
    EXPECT_EQ(standin.recebidos().size(), 4);

    // A power of attorney lets the certificate send for the other employer.
    standin.autorizaEmpregador(QStringLiteral("12345678000190"), QStringLiteral("98765432"));
    // The empty-batch case left this off. With it on, the accepted batch has passed the local
    // schema check as well.
    cfg.Geral.ExibirErroSchema = true;
    cfg.Geral.IdEmpregador = QStringLiteral("98.765.432/0001-98");
    fazEventos(1);
    relogio.advance(1000);
    ASSERT_TRUE(c.componente.Enviar(1));
    EXPECT_EQ(retorno().Status.cdResposta, 201);
}

// A reply that cannot be understood is not an exception. Enviar returns true, the code stays 0 and
// the component goes back to idle, so callers must treat 0 as a reply without an answer.
TEST_F(EnvioLoteESocial, FalhaSoapSemRetornoENaoXmlSaoRespostasSemCodigo)
{
    fazEventos(1);
    struct Caso {
        const char* nome;
        ESocialStandin::Modo modo;
        // SOAP 1.1 sends a fault with HTTP status 500; the other two replies look successful at
        // the HTTP level.
        int http;
    };
    const Caso casos[] = {
        {"falha SOAP", ESocialStandin::Modo::FalhaSoap, 500},
        {"sem o elemento de retorno", ESocialStandin::Modo::SemRetorno, 200},
        {"corpo que não é XML", ESocialStandin::Modo::NaoXml, 200},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        standin.setModo(k.modo);
        relogio.advance(1000);
        ASSERT_TRUE(c.componente.Enviar(1));
        EXPECT_EQ(envio().StatusHttp, k.http);
        EXPECT_TRUE(envio().RetWS.isEmpty());
        EXPECT_EQ(retorno().Status.cdResposta, 0);
        // Reading the stored reply again gives the same verdict, which is the way to tell these
        // replies from a real answer, since Enviar returned true.
        EXPECT_FALSE(retorno().LerXml());
        EXPECT_EQ(c.componente.Status(), stIdle);
    }
    // A reply written as text inside the result element is read with its references decoded.
    standin.setModo(ESocialStandin::Modo::Normal);
    // Takes effect with the normal mode set just before; the reply itself is a good one, and only
    // its writing differs.
    standin.setRetornoComoTexto(true);
    relogio.advance(1000);
    ASSERT_TRUE(c.componente.Enviar(1));
    // The raw reply still shows the escaped tags, so the 201 read below can only come from the
    // decoded text.
    EXPECT_TRUE(envio().RetornoWS.contains("&lt;retornoEnvioLoteEventos&gt;"));
    EXPECT_EQ(retorno().Status.cdResposta, 201);
    EXPECT_FALSE(retorno().DadosRecLote.Protocolo.isEmpty());
}

// When no reply arrives at all, Enviar raises an exception with the service's fixed text, whatever
// the cause was, and the cause is kept apart in causa().
TEST_F(EnvioLoteESocial, TempoEsgotadoEApertosDeMaoRecusadosDaoOTextoDoServico)
{
    fazEventos(1);
    EXPECT_EQ(c.componente.Configuracoes.WebServices.TimeOut, 5000);

    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        bool chegaAoServico;
    };
    // The order counts. The first case uses the valid certificate from SetUp and the others
    // replace it; the last one moves the clock back two days and nothing restores it within the
    // test.
    const Caso casos[] = {
        {"tempo esgotado",
            [&] {
                standin.setAtrasoMs(120000);
                standin.setModo(ESocialStandin::Modo::Atraso);
            },
            true},
        {"certificado de outra autoridade", [&] { c.carregaCertificado(QStringLiteral("outra")); }, false},
        {"sem certificado", [&] { c.componente.SSL = TDFeSSL(); }, false},
        // The program's clock behind the machine's: the component takes the
        // certificate as still valid, the stand-in refuses it at the handshake.
        {"certificado vencido",
            [&] {
                c.carregaCertificado(QStringLiteral("vencido"));
                relogio.setLocalTime(qv::sys::machineNow().addDays(-2));
            },
            false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Clears the requests of earlier cases, so the count below belongs to this one alone.
        standin.limpaRecebidos();
        k.prepara();
        relogio.advance(1000);
        try {
            c.componente.Enviar(1);
            // Reached only when no exception came. The try block is used in place of EXPECT_THROW
            // so that the message and the cause can be examined.
            ADD_FAILURE() << "sent";
        } catch (const EACBreSocialWebServiceException& e) {
            EXPECT_EQ(e.message(), kTextoServicoEnvio);
            EXPECT_FALSE(e.causa().isEmpty());
        }
        // The status must return to idle even when the send ends in an exception, or the component
        // would look busy for good.
        EXPECT_EQ(c.componente.Status(), stIdle);
        EXPECT_EQ(standin.recebidos().size(), k.chegaAoServico ? 1 : 0);
        // Only the first case changes the mode, but putting it back here keeps a delay from
        // reaching the handshake cases.
        standin.setModo(ESocialStandin::Modo::Normal);
    }
}

TEST_F(EnvioLoteESocial, CertificadoVencidoRecusadoAntesDoEnvioENoApertoDeMao)
{
    c.carregaCertificado(QStringLiteral("vencido"));
    fazEventos(1);
    // Taken from the loaded certificate and turned into local time, so the expected text follows
    // the machine's time zone.
    const QString vencimento
        = c.componente.SSL.DataVenctoCertificado().toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    try {
        c.componente.Enviar(1);
        ADD_FAILURE() << "sent";
    } catch (const EACBreSocialException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data de Validade do Certificado já expirou: ") + vencimento);
    }
    EXPECT_TRUE(standin.recebidos().isEmpty());

    // Posted anyway, the stand-in refuses it at the handshake.
    EXPECT_THROW(consulta(QStringLiteral("1.2.000000.0"), QStringLiteral("vencido")), qv::net::HttpError);
    // Still empty after the direct post: the refusal came before the query could be delivered.
    EXPECT_TRUE(standin.recebidos().isEmpty());
}

// Covers two reasons for not posting, a batch the schema rejects and an address that cannot be
// found, and then the environment variable as the second source of the table.
TEST_F(EnvioLoteESocial, LoteVazioOuSemTabelaNaoEnviaNada)
{
    eventos.clear();
    try {
        c.componente.Enviar(1);
        ADD_FAILURE() << "sent";
    } catch (const EACBreSocialException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Houve erro na validação do Lote: ")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("evento"))) << e.message().toStdString();
    }
    // The check comes before the saving, so a rejected batch leaves no request file behind.
    EXPECT_TRUE(envio().ArquivosGravados.isEmpty());
    EXPECT_EQ(c.componente.Status(), stIdle);

    // Without the service table nothing is posted, and the text names the setting.
    fazEventos(1);
    // SetUp had filled this in; empty, it leaves the environment variable as the place to look for
    // the table.
    c.componente.Configuracoes.WebServices.ArquivoServicos.clear();
    {
        // The null text unsets the variable, so a value present on the developer's machine cannot
        // supply a table and hide the failure.
        VariavelEnvio semTabela{"QUILVANE_ESOCIAL_SERVICOS", QString()};
        try {
            c.componente.Enviar(1);
            ADD_FAILURE() << "sent";
        } catch (const EACBreSocialException& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("URL não definida para: TEnvioLote")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("QUILVANE_ESOCIAL_SERVICOS")));
        }
    }
    // The setting names the table.
    {
        // The same table, now reached through the variable while the setting is still empty.
        VariavelEnvio comTabela{"QUILVANE_ESOCIAL_SERVICOS", tabela};
        ASSERT_TRUE(c.componente.Enviar(1));
        EXPECT_EQ(retorno().Status.cdResposta, 201);
    }
    EXPECT_EQ(standin.recebidos().size(), 1);
    // Two files for the whole test, the request and the reply of the only successful send. The
    // failed attempts wrote nothing, and envelope copies are off by default.
    EXPECT_TRUE(QDir(c.componente.Configuracoes.Arquivos.GetPathSalvar()).entryList(QDir::Files).size() == 2);
}

namespace {

// The first three fields are what goes into the settings; the last four are the type and the
// number expected in the batch for each party.
struct InscricaoCaso {
    QString empregador;
    TEmpregador tipo;
    QString transmissor;
    QString tpEmpregador, nrEmpregador, tpTransmissor, nrTransmissor;
};

} // namespace

// Without a hand of its own, the batch carries the events the component's
// containers hold, as AssinarEventos generated, signed, checked and saved them.
TEST_F(EnvioLoteESocial, EventosDoComponenteAssinadosFormamOLote)
{
    TACBreSocial& comp = c.componente;
    // Removes the function set in SetUp. While it is present the batch takes its texts from there
    // and not from the containers.
    comp.XMLsDosEventos = nullptr;
    for (const char* codigo : {"AMB-A", "AMB-B"}) {
        TEvtTabAmbiente& e = comp.Eventos().Tabelas.S1060.New().EvtTabAmbiente;
        e.ModoLancamento = mlInclusao;
        e.ideEvento.VerProc = QStringLiteral("Quilvane 1.0");
        e.ideEmpregador.NrInsc = QStringLiteral("12345678000190");
        e.infoAmbiente.ideAmbiente = {QString::fromLatin1(codigo), QStringLiteral("2021-01"), QString()};
        e.infoAmbiente.dadosAmbiente().nmAmb = QStringLiteral("Ambiente ") + QString::fromLatin1(codigo);
        e.infoAmbiente.dadosAmbiente().dscAmb = QStringLiteral("Galpão de produção");
        e.infoAmbiente.dadosAmbiente().localAmb = laEstabProprioEmpregador;
        e.infoAmbiente.dadosAmbiente().nrInsc = QStringLiteral("12345678000190");
    }
    // Has to come before Enviar, as it produces the signed texts the batch is made of.
    ASSERT_NO_THROW(comp.AssinarEventos());
    const QString pasta = comp.Configuracoes.Arquivos.GetPatheSocial(comp.Configuracoes.Geral.IdEmpregador, {});
    // The file names carry the event code, so the pattern counts only the S-1060 documents, one
    // for each environment.
    EXPECT_EQ(QDir(pasta).entryList({QStringLiteral("*-S-1060-*.xml")}, QDir::Files).size(), 2);

    ASSERT_TRUE(comp.Enviar(1));
    EXPECT_EQ(retorno().Status.cdResposta, 201);
    ASSERT_EQ(envio().Lote().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Compares batch and container by position: the events are sent in the order in which they
        // were added.
        EXPECT_EQ(envio().Lote().Items(i).IDEvento(), comp.Eventos().Tabelas.S1060.Items(i).EvtTabAmbiente.Id);
        EXPECT_TRUE(envio().Lote().Items(i).XML().contains(QStringLiteral("<Signature")));
    }
    ASSERT_EQ(standin.recebidos().size(), 1);
    EXPECT_EQ(standin.recebidos()[0].corpo.count("<evento Id=\"ID1"), 2);
}

// Checks how the digits of a number and the employer type decide the type and the number written
// in the batch. Only the text is generated; nothing is posted.
TEST_F(EnvioLoteESocial, InscricoesDoLotePorSeusDigitosETipoDeEmpregador)
{
    fazEventos(1);
    // Fourteen digits give type 1, with the employer cut to its root of eight, even under
    // tePessoaFisica. Eleven digits give type 2 and stay whole: "123.456.789-09" becomes
    // 12345678909.
    QList<InscricaoCaso> casos = {
        {QStringLiteral("12.345.678/0001-90"), tePessoaJuridica, QStringLiteral("12.345.678/0001-90"), "1", "12345678",
            "1", "12345678000190"},
        {QStringLiteral("12.345.678/0001-90"), tePessoaFisica, QStringLiteral("123.456.789-09"), "1", "12345678", "2",
            "12345678909"},
        {QStringLiteral("123.456.789-09"), tePessoaFisica, QStringLiteral("12345678000190"), "2", "12345678909", "1",
            "12345678000190"},
    };
    // For these employer types the setting outweighs the length. The eleven digits 12345678909 are
    // written as type 1 with the first eight, 12345678, where tePessoaFisica would give type 2 and
    // all eleven.
    for (TEmpregador t : {tePessoaJuridica, teOrgaoPublico, teOrgaoPublicoExecutivoFederal,
             teOrgaoPublicoLegislativoFederal, teOrgaoPublicoJudiciarioFederal, teOrgaoPublicoAutonomoFederal})
        casos.append({QStringLiteral("12345678909"), t, QStringLiteral("12345678000190"), "1", "12345678", "1",
            "12345678000190"});
    for (const InscricaoCaso& k : casos) {
        SCOPED_TRACE((k.empregador + QLatin1Char(' ') + QString::number(k.tipo)).toStdString());
        TACBreSocial::TGeral& g = c.componente.Configuracoes.Geral;
        g.IdEmpregador = k.empregador;
        g.TipoEmpregador = k.tipo;
        g.IdTransmissor = k.transmissor;
        // Builds the batch from the current settings, so each case sees its own numbers although
        // the signed event is made once, before the loop.
        const QString envelope = c.componente.GerarLote(1);
        const QString lote = envio().DadosMsg;
        EXPECT_TRUE(envelope.contains(lote));
        EXPECT_TRUE(lote.contains(QStringLiteral("<ideEmpregador><tpInsc>%1</tpInsc><nrInsc>%2</nrInsc></ideEmpregador>"
                                                 "<ideTransmissor><tpInsc>%3</tpInsc><nrInsc>%4</nrInsc>")
                                      .arg(k.tpEmpregador, k.nrEmpregador, k.tpTransmissor, k.nrTransmissor)))
            << lote.left(400).toStdString();
    }
    EXPECT_TRUE(standin.recebidos().isEmpty());
}

// Shows how a text is split into documents, from a string, a file or a stream, and what becomes of
// them in the batch. A document without identifier is still an item, with an empty IDEvento; only
// the batch schema objects to it.
TEST(LoteEventosESocial, DocumentosIdentificadoresEArquivo)
{
    ComponenteTeste c;
    TLoteEventos lote(&c.componente);
    // Made of "ID", the type 1, the root 12345678 filled with zeros to fourteen digits, the moment
    // 20210310140509 and the sequence 00001.
    const QString id = QStringLiteral("ID1123456780000002021031014050900001");
    const QString doc1
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><eSocial xmlns=\"a\"><evtTabAmbiente Id=\"") + id
        + QStringLiteral("\"/></eSocial>");
    const QString doc2 = QStringLiteral("<eSocial xmlns=\"b\"><semIdentificador/></eSocial>");
    // A document that is never closed is not an item; with nothing else in the text the load
    // reports false.
    EXPECT_FALSE(lote.LoadFromString(QStringLiteral("<eSocial>sem fim")));
    EXPECT_EQ(lote.Count(), 0);
    // Blanks between documents belong to neither of them. The unfinished tail is dropped without
    // making the load fail, because two complete documents were found.
    ASSERT_TRUE(lote.LoadFromString(doc1 + QStringLiteral(" \r\n\t") + doc2 + QStringLiteral("\r\n<eSocial>resto")));
    ASSERT_EQ(lote.Count(), 2);
    // Loading keeps the declaration with its document; it is removed only when the batch text is
    // written.
    EXPECT_EQ(lote.Items(0).XML(), doc1);
    EXPECT_EQ(lote.Items(1).XML(), doc2);
    EXPECT_EQ(lote.Items(0).IDEvento(), id);
    EXPECT_EQ(lote.Items(1).IDEvento(), QString());
    EXPECT_NE(lote.Items(0).Leitor().Grupo(QStringLiteral("evtTabAmbiente")), nullptr);

    const QString arquivo = c.arquivo(QStringLiteral("dois.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((doc1 + doc2).toUtf8());
    f.close();
    TLoteEventos doArquivo(&c.componente);
    ASSERT_TRUE(doArquivo.LoadFromFile(arquivo));
    ASSERT_EQ(doArquivo.Count(), 2);
    // Both items come from one file, so the second must carry the file's name as well.
    EXPECT_EQ(doArquivo.Items(1).NomeArq, arquivo);
    // The order is reversed here, which puts the XML declaration in the middle of the bytes.
    // QBuffer works on this array without copying it, so the array must outlive the stream.
    QByteArray bytes = (doc2 + doc1).toUtf8();
    QBuffer fluxo(&bytes);
    ASSERT_TRUE(fluxo.open(QIODevice::ReadOnly));
    // Ten bytes in, the first document has lost its beginning. It is nevertheless expected whole,
    // so loading starts from the beginning of the stream and not from its current position.
    fluxo.seek(10);
    TLoteEventos doFluxo(&c.componente);
    ASSERT_TRUE(doFluxo.LoadFromStream(fluxo));
    EXPECT_EQ(doFluxo.Items(0).XML(), doc2);

    // One event whose text holds two documents gives two batch items, declarations removed.
    c.componente.Configuracoes.Geral.ExibirErroSchema = false;
    c.componente.XMLsDosEventos = [&] { return QStringList{doc1 + doc2}; };
    // The batch already holds two items from the load above. A count of two and not four shows
    // that generating replaces them.
    lote.GerarXML(1);
    EXPECT_EQ(lote.Count(), 2);
    // The expected text has one space between the evento tag and the document, and the document
    // begins at eSocial.
    EXPECT_TRUE(lote.XML.contains(QStringLiteral("<evento Id=\"") + id + QStringLiteral("\"> <eSocial xmlns=\"a\">")));
    EXPECT_TRUE(lote.XML.contains(QStringLiteral("<evento Id=\"\"> <eSocial xmlns=\"b\">")));
    EXPECT_FALSE(lote.XML.contains(QStringLiteral("<?xml")));
    // With the schema message on, the item without identifier fails the batch schema.
    c.componente.Configuracoes.Geral.ExibirErroSchema = true;
    // Same input as before, with only the schema message changed, so the exception is due to that
    // setting.
    try {
        lote.GerarXML(1);
        ADD_FAILURE() << "valid";
    } catch (const EACBreSocialException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Houve erro na validação do Lote: ")));
    }
}

// Reads replies without any sending: a full one, one with only the code, and several that must be
// refused.
TEST(RetornoEnvioLoteESocial, LerXmlComESemGruposOpcionais)
{
    const QString completo = QStringLiteral(
        "<eSocial xmlns=\"http://www.esocial.gov.br/schema/lote/eventos/envio/retornoEnvio/v1_1_0\">"
        "<retornoEnvioLoteEventos><ideEmpregador><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideEmpregador>"
        "<ideTransmissor><tpInsc>2</tpInsc><nrInsc>12345678909</nrInsc></ideTransmissor>"
        "<status><cdResposta>401</cdResposta><descResposta>Lote incorreto.</descResposta><ocorrencias>"
        "<ocorrencia><codigo>143</codigo><descricao>Primeira &amp; única</descricao><tipo>1</tipo>"
        "<localizacao>/a</localizacao></ocorrencia>"
        "<ocorrencia><codigo>144</codigo><descricao>Segunda</descricao><tipo>2</tipo></ocorrencia>"
        "</ocorrencias></status><dadosRecepcaoLote><dhRecepcao>2021-03-10T14:05:09.123-03:00</dhRecepcao>"
        "<versaoAplicativoRecepcao>1.1</versaoAplicativoRecepcao><protocoloEnvio>1.2.202103.1</protocoloEnvio>"
        "</dadosRecepcaoLote></retornoEnvioLoteEventos></eSocial>");
    TRetEnvioLote r;
    r.XML = completo;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.IdeEmpregador.TpInsc, tiCNPJ);
    EXPECT_EQ(r.IdeEmpregador.NrInsc, QStringLiteral("12345678"));
    EXPECT_EQ(r.IdeTransmissor.TpInsc, tiCPF);
    EXPECT_EQ(r.IdeTransmissor.NrInsc, QStringLiteral("12345678909"));
    EXPECT_EQ(r.Status.cdResposta, 401);
    EXPECT_EQ(r.Status.descResposta, QStringLiteral("Lote incorreto."));
    ASSERT_EQ(r.Status.Ocorrencias.size(), 2);
    EXPECT_EQ(r.Status.Ocorrencias[0].Codigo, 143);
    // The reference in the source text is decoded, so the description can be shown as it is.
    EXPECT_EQ(r.Status.Ocorrencias[0].Descricao, QStringLiteral("Primeira & única"));
    EXPECT_EQ(r.Status.Ocorrencias[0].Tipo, 1);
    EXPECT_EQ(r.Status.Ocorrencias[0].Localizacao, QStringLiteral("/a"));
    EXPECT_EQ(r.Status.Ocorrencias[1].Codigo, 144);
    EXPECT_EQ(r.Status.Ocorrencias[1].Tipo, 2);
    // An element that is absent gives an empty text and does not make the reading fail.
    EXPECT_EQ(r.Status.Ocorrencias[1].Localizacao, QString());
    // The expected value keeps the clock digits as written, 14:05:09.123, in a QDateTime of local
    // time; the offset -03:00 does not appear in it.
    EXPECT_EQ(r.DadosRecLote.dhRecepcao, QDateTime(QDate(2021, 3, 10), QTime(14, 5, 9, 123)));
    EXPECT_EQ(r.DadosRecLote.versaoAplicRecepcao, QStringLiteral("1.1"));
    EXPECT_EQ(r.DadosRecLote.Protocolo, QStringLiteral("1.2.202103.1"));

    // Only the status group is present. The reading succeeds and the groups left out keep their
    // initial values, so an empty protocol or an invalid date means the reply did not bring it.
    TRetEnvioLote so;
    so.XML = QStringLiteral("<eSocial><retornoEnvioLoteEventos><status><cdResposta>201</cdResposta></status>"
                            "</retornoEnvioLoteEventos></eSocial>");
    ASSERT_TRUE(so.LerXml());
    EXPECT_EQ(so.Status.cdResposta, 201);
    EXPECT_TRUE(so.Status.Ocorrencias.isEmpty());
    EXPECT_FALSE(so.DadosRecLote.dhRecepcao.isValid());
    EXPECT_TRUE(so.DadosRecLote.Protocolo.isEmpty());
    EXPECT_TRUE(so.IdeEmpregador.NrInsc.isEmpty());

    struct Falha {
        const char* nome;
        QString xml;
        // What remains after the failed reading. It can differ from 0, because values read before
        // the failure are not undone.
        int cdResposta;
    };
    // In the case with "x" as occurrence code, 201 had been read before the bad number and stays,
    // so the code means nothing without a true result. The DTD case hides 201 behind an entity,
    // and the 0 shows that it was not taken.
    const Falha falhas[] = {
        {"sem retornoEnvioLoteEventos",
            QStringLiteral("<eSocial><status><cdResposta>201</cdResposta></status></eSocial>"), 0},
        {"não é XML", QStringLiteral("Servico indisponivel"), 0},
        {"vazio", QString(), 0},
        {"código que não é número (o lido antes fica)",
            QStringLiteral("<eSocial><retornoEnvioLoteEventos><status><cdResposta>201</cdResposta><ocorrencias>"
                           "<ocorrencia><codigo>x</codigo></ocorrencia></ocorrencias></status>"
                           "</retornoEnvioLoteEventos></eSocial>"),
            201},
        {"documento com DTD",
            QStringLiteral("<!DOCTYPE e [<!ENTITY x \"201\">]><eSocial><retornoEnvioLoteEventos><status><cdResposta>&x;"
                           "</cdResposta></status></retornoEnvioLoteEventos></eSocial>"),
            0},
    };
    for (const Falha& k : falhas) {
        SCOPED_TRACE(k.nome);
        // A new object each time, so the 201 left by one case cannot pass into the next.
        TRetEnvioLote f;
        f.XML = k.xml;
        EXPECT_FALSE(f.LerXml());
        EXPECT_EQ(f.Status.cdResposta, k.cdResposta);
    }
}

// Checks the defaults, the trip through the settings file, the folder rules, and how a service's
// address is taken from the table.
TEST(ConfiguracoesESocial, PadroesIniETabelaDeServicos)
{
    ComponenteTeste c;
    const TConfiguracoeseSocial padrao;
    EXPECT_EQ(padrao.Geral.VersaoDF, ve02_04_01);
    EXPECT_EQ(padrao.Geral.TipoEmpregador, tePessoaJuridica);
    EXPECT_TRUE(padrao.Geral.Salvar);
    EXPECT_TRUE(padrao.Geral.ExibirErroSchema);
    EXPECT_EQ(padrao.WebServices.Ambiente, taHomologacao);
    EXPECT_EQ(padrao.WebServices.TimeOut, 5000);
    EXPECT_FALSE(padrao.WebServices.Salvar);
    // Only the end is compared, since the folder before it depends on where the program runs.
    EXPECT_TRUE(padrao.Arquivos.GetPathSalvar().endsWith(QStringLiteral("Docs/")));

    TConfiguracoeseSocial a;
    // The version and the employer type differ from the defaults checked above, so a value lost on
    // the way through the file would be noticed.
    a.Geral.VersaoDF = ve02_05_00;
    a.Geral.IdEmpregador = QStringLiteral("12.345.678/0001-90");
    a.Geral.IdTransmissor = QStringLiteral("98765432000198");
    a.Geral.TipoEmpregador = teOrgaoPublico;
    a.Arquivos.EmissaoPatheSocial = true;
    a.Arquivos.PatheSocial = QStringLiteral("/tmp/eventos");
    const QString ini = c.arquivo(QStringLiteral("acbr.ini"));
    a.GravarIni(ini);
    TConfiguracoeseSocial b;
    b.LerIni(ini);
    EXPECT_EQ(b.Geral.VersaoDF, ve02_05_00);
    EXPECT_EQ(b.Geral.IdEmpregador, a.Geral.IdEmpregador);
    EXPECT_EQ(b.Geral.IdTransmissor, a.Geral.IdTransmissor);
    EXPECT_EQ(b.Geral.TipoEmpregador, teOrgaoPublico);
    EXPECT_TRUE(b.Arquivos.EmissaoPatheSocial);
    // With no separation asked for, the number and the date are not used, and only the closing
    // separator is added.
    EXPECT_EQ(b.Arquivos.GetPatheSocial(QStringLiteral("1"), QDate(2021, 3, 1)), QStringLiteral("/tmp/eventos/"));
    // Both on: the folder gains the digits of the number and then year and month, giving
    // 12345678000190/202103/ for March 2021.
    b.Arquivos.SepararPorCNPJ = true;
    b.Arquivos.SepararPorMes = true;
    EXPECT_EQ(b.Arquivos.GetPatheSocial(QStringLiteral("12.345.678/0001-90"), QDate(2021, 3, 1)),
        QStringLiteral("/tmp/eventos/12345678000190/202103/"));
    TConfiguracoeseSocial copia;
    copia.Assign(a);
    EXPECT_EQ(copia.Geral.IdEmpregador, a.Geral.IdEmpregador);

    // The service table: the section by environment, a bare host takes the fixed path.
    const QString tabela = c.arquivo(QStringLiteral("servicos.ini"));
    QFile f(tabela);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section follows the environment: eSocial_H for taHomologacao, the default, and eSocial_P
    // for taProducao. The entries cover a bare host, a full address and one without TLS.
    f.write("[eSocial_H]\nEnviarLoteEventos=https://restrita.exemplo:8443\n"
            "[eSocial_P]\nEnviarLoteEventos=https://producao.exemplo/servicos/empregador/enviarloteeventos/"
            "WsEnviarLoteEventos.svc\nConsultarLoteEventos=http://sem-tls.exemplo\n");
    f.close();
    c.componente.Configuracoes.WebServices.ArquivoServicos = tabela;
    double versao = 0;
    QString url;
    ASSERT_TRUE(c.componente.LerServicoDeParams(LayEnvioLoteEventos, versao, url));
    EXPECT_EQ(url,
        QStringLiteral("https://restrita.exemplo:8443/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc"));
    EXPECT_DOUBLE_EQ(versao, 2.05);
    c.componente.Configuracoes.WebServices.Ambiente = taProducao;
    ASSERT_TRUE(c.componente.LerServicoDeParams(LayEnvioLoteEventos, versao, url));
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://producao.exemplo/")));
    // An entry missing from the section gives false and leaves the decision to the caller, whereas
    // an address that is not https raises an exception, as the next line expects.
    EXPECT_FALSE(c.componente.LerServicoDeParams(LayDownloadEventos, versao, url));
    EXPECT_THROW(c.componente.LerServicoDeParams(LayConsultaLoteEventos, versao, url), EACBreSocialException);
}
