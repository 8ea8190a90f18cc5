/*
 * Sends a batch of eSocial events in one blocking SOAP post and reads the reply back. Envia sets
 * the group and hands over to Executar, which fills the public fields of TEnvioLote in turn:
 * address, action, batch text, envelope, raw answer, extracted reply. Later steps read what
 * earlier ones stored there, so the order of the calls matters. The free functions build the
 * envelope and take the reply out of the answer without touching the component.
 */
#include "esocial/componente/webservices.h"

#include "platform/net/http.h"
#include "platform/sys/clock.h"
#include "platform/sys/environment.h"
#include "platform/xml/documento.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <libxml/tree.h>

namespace qv::esocial {

namespace {

const QString kNamespaceSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
// The largest answer taken from the service.
constexpr qint64 kTamanhoMaximoRespostaWs = 8LL * 1024 * 1024;

// Puts the component back to stIdle when the scope ends, by return or by exception, so a failed
// sending does not leave it shown as busy.
class StatusOcioso {
public:
    explicit StatusOcioso(TACBreSocial* componente) : m_componente(componente) { }
    ~StatusOcioso() { m_componente->SetStatus(stIdle); }

private:
    TACBreSocial* m_componente;
};

// Depth-first search in document order: a node is tested before its children, and its children
// before its next sibling. It covers the whole sibling list from `no` onwards; a null `no` gives
// null.
xmlNodePtr elementoPorNomeWs(xmlNodePtr no, const char* nome)
{
    for (xmlNodePtr n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        // libxml2 keeps the prefix apart from the name, so a prefixed element matches by its local
        // name.
        if (xmlStrEqual(n->name, BAD_CAST nome))
            return n;
        if (xmlNodePtr achado = elementoPorNomeWs(n->children, nome))
            return achado;
    }
    return nullptr;
}

// An element of a document as a document of its own (the reply document
// declares the namespace it uses).
QString elementoComoDocumentoWs(xmlNodePtr elemento)
{
    xmlBufferPtr buf = xmlBufferCreate();
    // Level 0 and format 0 write the element without added indentation.
    xmlNodeDump(buf, elemento->doc, elemento, 0, 0);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return texto;
}

} // namespace

QString ResultadoEnvioLoteESocial(const QByteArray& resposta)
{
    qv::xml::Limites limites;
    limites.bytes = kTamanhoMaximoRespostaWs;
    qv::xml::Documento doc;
    try {
        doc = qv::xml::Documento::Le(resposta, limites);
    } catch (const qv::xml::XmlError&) {
        // An unreadable answer counts as no reply here: the caller gets an empty text, not an
        // exception.
        return {};
    }
    xmlNodePtr resultado = elementoPorNomeWs(doc.raiz(), "EnviarLoteEventosResult");
    if (!resultado)
        return {};
    // The first child element wins; whitespace around it is passed over.
    for (xmlNodePtr n = resultado->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return elementoComoDocumentoWs(n);
    // With no child element the reply came as escaped text, which turns back into markup here. The
    // returned string is a copy that the caller owns, hence the xmlFree.
    xmlChar* texto = xmlNodeGetContent(resultado);
    const QString valor = QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed();
    xmlFree(texto);
    return valor;
}

namespace {

QString comBarraWs(const QString& pasta)
{
    // Both separators count, so a path ending in a backslash does not get a second one.
    return pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\')) ? pasta : pasta + QLatin1Char('/');
}

} // namespace

QString EnvelopeEnvioLoteESocial(const QString& lote)
{
    // The batch goes in unescaped, as child markup, so `lote` must be well-formed and carry no XML
    // declaration, which is allowed only at the start of a document.
    return QStringLiteral("<soap:Envelope ") + QStringLiteral(" xmlns:soap=\"") + kNamespaceSoap
        + QStringLiteral("\"  xmlns:v1=\"") + QString::fromLatin1(kNamespaceLoteEnvio) + QStringLiteral("\"")
        + QStringLiteral(">") + QStringLiteral("<soap:Body>") + QStringLiteral("<v1:EnviarLoteEventos>")
        + QStringLiteral("<v1:loteEventos>") + lote + QStringLiteral("</v1:loteEventos>")
        + QStringLiteral("</v1:EnviarLoteEventos>") + QStringLiteral("</soap:Body>")
        + QStringLiteral("</soap:Envelope>");
}

TEnvioLote::TEnvioLote(TACBreSocial* AACBreSocial)
    : m_componente(AACBreSocial),
      m_lote(std::make_unique<TLoteEventos>(AACBreSocial)),
      m_retEnvioLote(std::make_unique<TRetEnvioLote>())
{
}

TEnvioLote::~TEnvioLote() = default;

// Grupo and the batch object stay as they are. Envia relies on this: it sets the group after its
// own Clear, and Executar clears once more before it builds the batch.
void TEnvioLote::Clear()
{
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    DadosMsg.clear();
    EnvelopeSoap.clear();
    RetornoWS.clear();
    StatusHttp = 0;
    RetWS.clear();
    Msg.clear();
    ArquivosGravados.clear();
    m_componente->SetStatus(stEnvLoteEventos);
    m_layout = LayEnvioLoteEventos;
    ArqEnv = QStringLiteral("env-lote");
    ArqResp = QStringLiteral("rec");
    Versao.clear();
    // Replaces the object, so a reference taken earlier from RetEnvioLote() is no longer valid.
    m_retEnvioLote = std::make_unique<TRetEnvioLote>();
}

void TEnvioLote::DefinirURL()
{
    double versao = 0;
    QString url;
    m_componente->LerServicoDeParams(m_layout, versao, url);
    // Two decimals with a point whatever the locale: 2.5 becomes "2.50".
    Versao = QString::number(versao, 'f', 2);
    URL = url;
    if (URL.isEmpty()) {
        // The message tells two cases apart: no table configured, or a table that lacks this
        // service in the section of the current environment.
        const TWebServicesConfeSocial& ws = m_componente->Configuracoes.WebServices;
        const QString tabela = ws.TabelaServicos();
        const QString secao = ws.Ambiente == taHomologacao ? QStringLiteral("eSocial_H") : QStringLiteral("eSocial_P");
        const QString motivo = tabela.isEmpty()
            ? QStringLiteral("A tabela de serviços do eSocial não foi informada: configure %1 com o arquivo da tabela.")
                  .arg(QString::fromLatin1(kAjusteServicosESocial))
            : QStringLiteral("A tabela de serviços do eSocial %1 (%2) não tem o endereço %3 da seção %4.")
                  .arg(tabela, QString::fromLatin1(kAjusteServicosESocial), CodigoDe(m_layout), secao);
        throw EACBreSocialException(QStringLiteral("URL não definida para: TEnvioLote\r\n") + motivo);
    }
}

void TEnvioLote::DefinirServicoEAction()
{
    Servico = QString::fromLatin1(TACBreSocial::NameSpaceEnvioLote)
        + QStringLiteral("/ServicoEnviarLoteEventos/EnviarLoteEventos");
    SoapAction = Servico.trimmed();
    if (Servico.trimmed().isEmpty())
        throw EACBreSocialException(QStringLiteral("Servico não definido para: TEnvioLote"));
}

void TEnvioLote::DefinirDadosMsg()
{
    const TGeralConfeSocial& geral = m_componente->Configuracoes.Geral;
    // The numbers as digits: the settings carry them as stored, a CNPJ possibly with its mask.
    const QString empregador = DigitosInscricao(geral.IdEmpregador);
    const QString transmissor = DigitosInscricao(geral.IdTransmissor);
    // Fourteen digits are a CNPJ whatever the employer type; a shorter number, such as an 8-digit
    // root, is still one unless the employer is a natural person. Eleven digits with
    // tePessoaFisica give tiCPF.
    Lote().IdeEmpregador.TpInsc = empregador.size() == 14 || geral.TipoEmpregador != tePessoaFisica ? tiCNPJ : tiCPF;
    Lote().IdeEmpregador.NrInsc = empregador;
    // The transmitter has no type setting here, so the length alone decides: 14 digits give a
    // CNPJ, anything else a CPF.
    Lote().IdeTransmissor.TpInsc = transmissor.size() == 14 ? tiCNPJ : tiCPF;
    Lote().IdeTransmissor.NrInsc = transmissor;
    Lote().GerarXML(Grupo);
    DadosMsg = Lote().XML;
    // The second argument tells the direction: 0 for the batch going out, 1 for the reply in
    // TratarResposta.
    if (m_componente->OnTransmissaoEventos)
        m_componente->OnTransmissaoEventos(DadosMsg, 0);
}

void TEnvioLote::DefinirEnvelopeSoap()
{
    EnvelopeSoap = EnvelopeEnvioLoteESocial(DadosMsg);
}

void TEnvioLote::Salvar(const QString& nome, const QByteArray& dados)
{
    const QString pasta = comBarraWs(m_componente->Configuracoes.Arquivos.GetPathSalvar());
    if (!QDir().mkpath(pasta))
        throw EACBreSocialException(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
    const QString caminho = pasta + nome;
    QFile f(caminho);
    // A short write counts as a failure, and flush brings out errors of buffered data before the
    // path is listed as written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size() || !f.flush())
        throw EACBreSocialException(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
    ArquivosGravados.append(caminho);
}

void TEnvioLote::TratarResposta()
{
    // Needs RetornoWS filled first. Without a result element RetWS is empty, and the reader and
    // the handler still receive that empty text.
    RetWS = ResultadoEnvioLoteESocial(RetornoWS);
    RetEnvioLote().XML = RetWS;
    RetEnvioLote().LerXml();
    if (m_componente->OnTransmissaoEventos)
        m_componente->OnTransmissaoEventos(RetWS, 1);
}

QString TEnvioLote::GerarMsgLog() const
{
    const TRetEnvioLote& r = *m_retEnvioLote;
    const TpcnTipoAmbiente ambiente = m_componente->Configuracoes.WebServices.Ambiente;
    // One arg call with all the values replaces them in a single pass, so a "%1" inside the
    // service's description is not taken for a placeholder. The receipt line is formatted apart
    // and appended for the same reason.
    QString msg = QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\nStatus Código: %4 "
                                 "\r\nStatus Descrição: %5 \r\n")
                      .arg(Versao, CodigoDe(ambiente), r.DadosRecLote.versaoAplicRecepcao,
                          QString::number(r.Status.cdResposta), r.Status.descResposta);
    const QString recebimento = r.DadosRecLote.dhRecepcao.isValid()
        ? r.DadosRecLote.dhRecepcao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
        : QString();
    return msg + QStringLiteral("Recebimento: %1 \r\n").arg(recebimento);
}

QString TEnvioLote::GerarMsgErro() const
{
    return QStringLiteral("WebService: ") + Servico + QStringLiteral("\r\n- Inativo ou Inoperante tente novamente.");
}

void TEnvioLote::GerarLote()
{
    // Neither Clear nor DefinirURL runs here, so no service table is needed and the fields of an
    // earlier reply keep their values.
    StatusOcioso fim(m_componente);
    DefinirServicoEAction();
    DefinirDadosMsg();
    DefinirEnvelopeSoap();
}

bool TEnvioLote::Executar()
{
    StatusOcioso fim(m_componente);
    Clear();
    DefinirURL();
    DefinirServicoEAction();
    m_componente->SetStatus(stEnvLoteEventos);
    DefinirDadosMsg();
    DefinirEnvelopeSoap();

    const TConfiguracoeseSocial& cfg = m_componente->Configuracoes;
    // Called once for the request files and again for the reply files, so the two prefixes can
    // differ. 5 March 2024 at 14:07:09 gives "240305140709".
    const auto prefixo = [] { return qv::sys::Clock::now().toString(QStringLiteral("yyMMddhhmmss")); };
    if (cfg.Geral.Salvar) {
        const QString p = prefixo();
        // Saved before the post, so the request stays on disk even when the sending fails. The
        // envelope needs both Salvar settings on.
        Salvar(p + QLatin1Char('-') + ArqEnv + QStringLiteral(".xml"), DadosMsg.toUtf8());
        if (cfg.WebServices.Salvar)
            Salvar(p + QLatin1Char('-') + ArqEnv + QStringLiteral("-soap.xml"), EnvelopeSoap.toUtf8());
    }

    const TDFeSSL& ssl = m_componente->SSL;
    // Checked outside the try below, so the caller sees the expiry message and not the text about
    // an inactive service. An invalid date is not taken as expired.
    if (ssl.CertificadoCarregado()) {
        const QDateTime vencimento = ssl.DataVenctoCertificado();
        if (vencimento.isValid() && vencimento < qv::sys::Clock::now())
            throw EACBreSocialException(QStringLiteral("Data de Validade do Certificado já expirou: ")
                + vencimento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
    }

    try {
        qv::net::HttpRequest pedido;
        pedido.url = QUrl(URL);
        // Zero or a negative setting falls back to 5000 ms; the same value limits the connection.
        pedido.timeoutMs = cfg.WebServices.TimeOut > 0 ? cfg.WebServices.TimeOut : 5000;
        pedido.connectTimeoutMs = pedido.timeoutMs;
        pedido.caBundle = qv::sys::environmentVariable(QStringLiteral("QUILVANE_CA_BUNDLE"));
        pedido.maxResponseBytes = kTamanhoMaximoRespostaWs;
        pedido.decodeContent = false;
        if (ssl.CertificadoCarregado())
            pedido.clientCertificate = {ssl.DadosPFX(), ssl.SenhaPFX()};
        qv::net::HttpClient cliente;
        const qv::net::HttpResponse resposta
            = cliente.postSoap(std::move(pedido), EnvelopeSoap.toUtf8(), SoapAction.toUtf8());
        // Stored before the reply is read, so the raw answer and the status remain available if
        // the reading raises.
        RetornoWS = resposta.body;
        StatusHttp = resposta.status;

        TratarResposta();
        Msg = GerarMsgLog();

        if (cfg.Geral.Salvar) {
            const QString p = prefixo();
            Salvar(p + QLatin1Char('-') + ArqResp + QStringLiteral(".xml"), RetWS.toUtf8());
            if (cfg.WebServices.Salvar)
                Salvar(p + QLatin1Char('-') + ArqResp + QStringLiteral("-soap.xml"), RetornoWS);
        }
    } catch (const qv::sys::Error& e) {
        // Both handlers give the same service text as message and pass the underlying reason on as
        // causa().
        throw EACBreSocialWebServiceException(GerarMsgErro(), e.message());
    } catch (const std::exception& e) {
        throw EACBreSocialWebServiceException(GerarMsgErro(), QString::fromUtf8(e.what()));
    }
    return true;
}

bool TWebServices::Envia(int grupo)
{
    EnvioLote.Clear();
    // Must be set before Executar, which passes it to GerarXML.
    EnvioLote.Grupo = grupo;
    return EnvioLote.Executar();
}

} // namespace qv::esocial
