// HTTPS: Debian's cpp-httplib.pc defines this already; a build without it still
// needs it here.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "server/esocial-standin/esocialstandin.h"

#include "platform/xml/assinatura.h"
#include "platform/xml/documento.h"
#include "platform/xml/esquema.h"
#include "resources/esocial/esquemas.h"
#include "server/common/certificado.h"
#include "server/common/loopback_http.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMultiHash>
#include <QTemporaryDir>

#include <libxml/tree.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::standin {

// What the stand-in keeps of each batch it accepted.
namespace esocial_recebidos {

// trataLote fills this with brace lists by position, so the order of the four fields must not
// change.
struct Ocorrencia {
    int codigo = 0;
    QString descricao;
    int tipo = 1;
    QString localizacao;
};

// The verdict on one event, settled once in trataLote when the batch is accepted. retornoConsulta
// only reads it back, and takes an empty recibo as the sign of refusal.
struct EventoRecebido {
    QString id;
    QString recibo; // empty when refused
    QList<Ocorrencia> ocorrencias;
};

// Filled before any check is made, so that even a refusal can echo the registrations through
// inscricoesXml. Only an accepted batch ends up in Impl::lotes.
struct LoteRecebido {
    // Number taken from the common name of the sending certificate. A query made with a
    // certificate of another number does not find the batch.
    QString cnpjCertificado;
    QString tpInscEmpregador, nrInscEmpregador, tpInscTransmissor, nrInscTransmissor;
    QDateTime recepcao;
    QList<EventoRecebido> eventos;
};

} // namespace esocial_recebidos

using namespace esocial_recebidos;

namespace {

// start registers the two paths and gravaTabelaServicos writes them to the client's table, so both
// must go on using these constants.
const char kCaminhoEnvio[] = "/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc";
const char kCaminhoConsulta[] = "/servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc";
// Compared whole and case-sensitively with the SOAPAction header, once its surrounding quotes are
// gone.
const char kAcaoEnvio[] = "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0/"
                          "ServicoEnviarLoteEventos/EnviarLoteEventos";
const char kAcaoConsulta[] = "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/"
                             "retornoProcessamento/v1_1_0/ServicoConsultarLoteEventos/ConsultarLoteEventos";
const char kNsSoap[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kNsLote[] = "http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1";
const char kNsServicoEnvio[] = "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0";
const char kNsServicoConsulta[]
    = "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/retornoProcessamento/v1_1_0";
const char kNsRetornoEnvio[] = "http://www.esocial.gov.br/schema/lote/eventos/envio/retornoEnvio/v1_1_0";
const char kNsRetornoProcessamento[]
    = "http://www.esocial.gov.br/schema/lote/eventos/envio/retornoProcessamento/v1_3_0";
const char kNsRetornoEvento[] = "http://www.esocial.gov.br/schema/evt/retornoEvento/v1_2_1";
const char kVersaoAplicativo[] = "1.5.0-standin";
// 16 MiB, that is 16777216 bytes. httplib refuses a larger body itself, before atende runs.
constexpr size_t kCorpoMaximo = 16 * 1024 * 1024;

// Escapes the characters <, >, & and the double quote, but not the apostrophe, so attributes built
// with it must use double quotes. For example a<b becomes a&lt;b.
QString xmlTexto(const QString& s)
{
    return s.toHtmlEscaped();
}

// libxml2 keeps the prefix in n->ns and not in the name, so s:Body gives Body whatever prefix the
// client chose.
QString nomeLocal(xmlNodePtr n)
{
    return n && n->name ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : QString();
}

// A default namespace declared on an ancestor counts too, since libxml2 resolves it into n->ns
// while parsing.
QString nsDe(xmlNodePtr n)
{
    return n && n->ns && n->ns->href ? QString::fromUtf8(reinterpret_cast<const char*>(n->ns->href)) : QString();
}

// A null ns accepts any namespace, and a null node is simply no match. The lookups in atende can
// therefore be chained without a test at each step.
bool eElemento(xmlNodePtr n, const char* nome, const char* ns)
{
    return n && n->type == XML_ELEMENT_NODE && nomeLocal(n) == QLatin1String(nome)
        && (!ns || nsDe(n) == QLatin1String(ns));
}

// Skips the whitespace and comments a client may put between elements. A null node gives null.
xmlNodePtr primeiroFilho(xmlNodePtr n)
{
    for (xmlNodePtr f = n ? n->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE)
            return f;
    return nullptr;
}

// Looks at direct children only, in document order, and ignores their namespace.
QList<xmlNodePtr> filhosChamados(xmlNodePtr n, const char* nome)
{
    QList<xmlNodePtr> r;
    for (xmlNodePtr f = n ? n->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && nomeLocal(f) == QLatin1String(nome))
            r.append(f);
    return r;
}

xmlNodePtr filhoChamado(xmlNodePtr n, const char* nome)
{
    const QList<xmlNodePtr> f = filhosChamados(n, nome);
    return f.isEmpty() ? nullptr : f.first();
}

// Depth-first search in document order that never tests n itself. The recursion goes as deep as
// the elements are nested.
xmlNodePtr descendenteChamado(xmlNodePtr n, const char* nome)
{
    for (xmlNodePtr f = n ? n->children : nullptr; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        if (nomeLocal(f) == QLatin1String(nome))
            return f;
        if (xmlNodePtr a = descendenteChamado(f, nome))
            return a;
    }
    return nullptr;
}

QString textoDe(xmlNodePtr n)
{
    if (!n)
        return {};
    // libxml2 returns an allocated copy holding the text of all descendants, which must be
    // released with xmlFree. Trimming the result keeps indentation inside an element out of
    // comparisons.
    xmlChar* t = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t)).trimmed();
    xmlFree(t);
    return s;
}

QString atributo(xmlNodePtr n, const char* nome)
{
    // xmlGetProp also returns a copy to free. A missing attribute leaves v null, which gives an
    // empty string and makes the xmlFree below do nothing.
    xmlChar* v = n ? xmlGetProp(n, BAD_CAST nome) : nullptr;
    const QString s = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    xmlFree(v);
    return s;
}

// corpo goes in unescaped, so callers must pass well-formed XML whose own values are already
// escaped.
QString envelope(const QString& corpo)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"") + QLatin1String(kNsSoap)
        + QStringLiteral("\"><s:Body>") + corpo + QStringLiteral("</s:Body></s:Envelope>");
}

// The code gets the prefix s, which envelope binds to the SOAP namespace: Client is sent as
// s:Client. Only the text is escaped, so codigo must be a plain name.
QString falhaSoap(const QString& codigo, const QString& texto)
{
    return envelope(QStringLiteral("<s:Fault><faultcode>s:") + codigo + QStringLiteral("</faultcode><faultstring>")
        + xmlTexto(texto) + QStringLiteral("</faultstring></s:Fault>"));
}

QString ocorrenciasXml(const QList<Ocorrencia>& lista)
{
    // No wrapper element at all for an empty list, so accepted events and batches carry no
    // ocorrencias.
    if (lista.isEmpty())
        return {};
    QString t = QStringLiteral("<ocorrencias>");
    for (const Ocorrencia& o : lista)
        t += QStringLiteral("<ocorrencia><codigo>%1</codigo><descricao>%2</descricao><tipo>%3</tipo>"
                            "<localizacao>%4</localizacao></ocorrencia>")
                 .arg(o.codigo)
                 .arg(xmlTexto(o.descricao))
                 .arg(o.tipo)
                 .arg(xmlTexto(o.localizacao));
    return t + QStringLiteral("</ocorrencias>");
}

QString inscricoesXml(const LoteRecebido& l)
{
    // One arg call with four strings replaces the markers in a single pass, so a value that itself
    // contains %2 stays as it was sent.
    return QStringLiteral("<ideEmpregador><tpInsc>%1</tpInsc><nrInsc>%2</nrInsc></ideEmpregador>"
                          "<ideTransmissor><tpInsc>%3</tpInsc><nrInsc>%4</nrInsc></ideTransmissor>")
        .arg(xmlTexto(l.tpInscEmpregador), xmlTexto(l.nrInscEmpregador), xmlTexto(l.tpInscTransmissor),
            xmlTexto(l.nrInscTransmissor));
}

// Local time with milliseconds and no offset, for example 2024-03-05T14:07:09.250.
QString dataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
}

} // namespace

// State shared by the setters and the server's worker threads. The mutex guards the settings, the
// lists and the counters. The schema folder is written before any server exists and only read
// afterwards, and the handlers never touch server, thread, port or host.
struct ESocialStandin::Impl {
    mutable std::mutex mutex;
    // Wakes a reply held back by Modo::Atraso when stop sets parando.
    std::condition_variable parar;
    bool parando = false;
    Modo modo = Modo::Normal;
    int codigoAceite = 201;
    int atrasoMs = 8000;
    bool retornoComoTexto = false;
    // Certificate number to employer root, or to * for any employer. A multi-hash, because one
    // certificate may act for several employers.
    QMultiHash<QString, QString> procuracoes;
    // Every request that reaches atende is logged here, the refused ones included.
    QList<Recebido> recebidos;
    // Accepted batches by protocol number. Neither stop nor limpaRecebidos empties it, so a
    // protocol can still be queried after a restart of the server on the same object.
    QHash<QString, LoteRecebido> lotes;
    // Both counters are raised before use, so the first number given is 1, and they are not reset
    // while the object lives.
    qint64 sequenciaProtocolo = 0;
    qint64 sequenciaRecibo = 0;
    // The folder and the schemas in it are deleted together with Impl.
    QTemporaryDir esquemas;
    bool esquemasProntos = false;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    QString host;

    // Wraps a reply document in the operation's elements: EnviarLoteEventos gives
    // EnviarLoteEventosResponse around EnviarLoteEventosResult. It reads retornoComoTexto, so the
    // caller must hold the mutex.
    QString resultado(const char* operacao, const char* ns, const QString& documento) const
    {
        // When escaped, the whole document arrives as the text of the Result element, and the
        // client has to parse that text a second time. Otherwise it is a child element.
        const QString conteudo = retornoComoTexto ? xmlTexto(documento) : documento;
        // The content is joined with + and not passed through arg, so percent signs inside it are
        // not taken for markers.
        return envelope(
            QStringLiteral("<%1Response xmlns=\"%2\"><%1Result>").arg(QLatin1String(operacao), QLatin1String(ns))
            + conteudo + QStringLiteral("</%1Result></%1Response>").arg(QLatin1String(operacao)));
    }

    QString retornoEnvio(const LoteRecebido& l, int codigo, const QString& descricao, const QList<Ocorrencia>& ocorr,
        const QString& protocolo) const
    {
        QString t = QStringLiteral("<eSocial xmlns=\"") + QLatin1String(kNsRetornoEnvio)
            + QStringLiteral("\"><retornoEnvioLoteEventos>") + inscricoesXml(l)
            + QStringLiteral("<status><cdResposta>%1</cdResposta><descResposta>%2</descResposta>")
                  .arg(codigo)
                  .arg(xmlTexto(descricao))
            + ocorrenciasXml(ocorr) + QStringLiteral("</status>");
        // Refusals pass an empty protocol and so get no reception data. A client can tell from
        // this block that the batch was kept.
        if (!protocolo.isEmpty())
            t += QStringLiteral("<dadosRecepcaoLote><dhRecepcao>%1</dhRecepcao><versaoAplicativoRecepcao>%2"
                                "</versaoAplicativoRecepcao><protocoloEnvio>%3</protocoloEnvio></dadosRecepcaoLote>")
                     .arg(dataHora(l.recepcao), QLatin1String(kVersaoAplicativo), protocolo);
        return t + QStringLiteral("</retornoEnvioLoteEventos></eSocial>");
    }

    // The batch checked and, when it holds, kept; the reply document.
    QString trataLote(xmlNodePtr eSocial, X509* cliente, const QString& cnCliente, int& codigo, QString& protocolo)
    {
        // The checks run in a fixed order and the first that fails decides the code: no events
        // 405, schema 402, certificate 401, signatures 404. Nothing is stored before all of them
        // pass. The caller must hold the mutex, since the counters and lotes change here.
        LoteRecebido l;
        l.cnpjCertificado = InscricaoDoNomeComum(cnCliente);
        l.recepcao = QDateTime::currentDateTime();
        // Any of these elements may be missing. The helpers pass null along and the fields are
        // then left empty for the checks below.
        xmlNodePtr envio = filhoChamado(eSocial, "envioLoteEventos");
        xmlNodePtr ideEmpregador = filhoChamado(envio, "ideEmpregador");
        xmlNodePtr ideTransmissor = filhoChamado(envio, "ideTransmissor");
        l.tpInscEmpregador = textoDe(filhoChamado(ideEmpregador, "tpInsc"));
        l.nrInscEmpregador = textoDe(filhoChamado(ideEmpregador, "nrInsc"));
        l.tpInscTransmissor = textoDe(filhoChamado(ideTransmissor, "tpInsc"));
        l.nrInscTransmissor = textoDe(filhoChamado(ideTransmissor, "nrInsc"));
        const QList<xmlNodePtr> eventos = filhosChamados(filhoChamado(envio, "eventos"), "evento");

        // Tested ahead of the schema, so that an empty batch gets 405 whatever the schema would
        // say of it.
        if (eventos.isEmpty()) {
            codigo = 405;
            return retornoEnvio(l, codigo, QStringLiteral("Lote incorreto - lote nulo ou vazio."),
                {{405, QStringLiteral("O lote não contém eventos."), 1,
                    QStringLiteral("/eSocial/envioLoteEventos/eventos")}},
                {});
        }

        QString mensagens;
        // Without schemas no batch can pass. The message copies the form of a validator line, so
        // the split below turns it into location "linha 0" and a description.
        if (!esquemasProntos)
            mensagens = QStringLiteral("linha 0: os esquemas do serviço não estão disponíveis");
        else {
            try {
                mensagens = qv::xml::ValidaEsquema(
                    ElementoComoTexto(eSocial), esquemas.path(), QStringLiteral("EnvioLoteEventos-v1_1_1.xsd"));
            } catch (const qv::xml::XmlError& e) {
                mensagens = e.message();
            }
        }
        if (!mensagens.isEmpty()) {
            QList<Ocorrencia> ocorr;
            for (const QString& linha : mensagens.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                // Splits at the first colon and space: "linha 12: elemento inesperado" has it at
                // position 8, giving location "linha 12" and description "elemento inesperado". A
                // line without one becomes the description whole.
                const int dois = linha.indexOf(QLatin1String(": "));
                ocorr.append({402, dois >= 0 ? linha.mid(dois + 2).trimmed() : linha.trimmed(), 1,
                    dois >= 0 ? linha.left(dois) : QString()});
            }
            codigo = 402;
            return retornoEnvio(l, codigo, QStringLiteral("Lote incorreto - schema inválido."), ocorr, {});
        }

        // For registration type 1 only the first 8 characters identify the employer, so
        // 11222333000181 gives 11222333. Other types keep up to 14 characters, which leaves a
        // shorter number as it is.
        const QString raizEmpregador = l.nrInscEmpregador.left(l.tpInscEmpregador == QLatin1String("1") ? 8 : 14);
        const QString numeroCertificado = l.cnpjCertificado;
        // For type 1 an equal root is enough, so a certificate of another branch of the same
        // company may send. Other types need the full number. The empty test keeps a certificate
        // without a number from matching an employer without one.
        const bool proprio = !numeroCertificado.isEmpty()
            && (l.tpInscEmpregador == QLatin1String("1") ? numeroCertificado.left(8) == raizEmpregador
                                                         : numeroCertificado == l.nrInscEmpregador);
        // A certificate that is not the employer's own needs a grant from autorizaEmpregador,
        // either for this very root or for *. For type 1 the grant must therefore hold the 8
        // digits, as the full 14 would not match.
        if (!proprio && !procuracoes.contains(numeroCertificado, raizEmpregador)
            && !procuracoes.contains(numeroCertificado, QStringLiteral("*"))) {
            codigo = 401;
            return retornoEnvio(l, codigo, QStringLiteral("Lote incorreto - erro de preenchimento."),
                {{401,
                    QStringLiteral("O certificado (%1) não pode enviar eventos do empregador %2.")
                        .arg(numeroCertificado, l.nrInscEmpregador),
                    1, QStringLiteral("/eSocial/envioLoteEventos/ideEmpregador/nrInsc")}},
                {});
        }

        // All events are checked before the reply is made, so the client learns of each bad
        // signature at once. A single one refuses the whole batch.
        QList<Ocorrencia> assinaturas;
        for (xmlNodePtr evento : eventos) {
            const QString id = atributo(evento, "Id");
            QString motivo;
            try {
                // The signature is checked against the certificate of this connection, so an event
                // signed with a different one is refused. An empty result means it holds.
                motivo = qv::xml::VerificaAssinaturaXml(ElementoComoTexto(primeiroFilho(evento)), cliente);
            } catch (const qv::xml::XmlError& e) {
                motivo = e.message();
            }
            if (!motivo.isEmpty())
                assinaturas.append({404, QStringLiteral("Assinatura do evento inválida: ") + motivo, 1,
                    QStringLiteral("evento Id=") + id});
        }
        if (!assinaturas.isEmpty()) {
            codigo = 404;
            return retornoEnvio(
                l, codigo, QStringLiteral("Lote incorreto - erro no certificado ou na assinatura."), assinaturas, {});
        }

        // From here on the batch is accepted. An event that fails its own schema does not undo
        // that; its errors are stored and appear only in the reply to the query.
        for (xmlNodePtr evento : eventos) {
            EventoRecebido e;
            e.id = atributo(evento, "Id");
            xmlNodePtr documento = primeiroFilho(evento);
            // The event against its own schema, when the stand-in carries it.
            const QString ns = nsDe(documento);
            // The last two parts of the namespace name the schema file: one ending in
            // retornoEvento/v1_2_1 gives retornoEvento-v1_2_1.xsd.
            const QStringList partes = ns.split(QLatin1Char('/'));
            QString falha;
            if (partes.size() >= 2) {
                const QString arquivo
                    = partes.at(partes.size() - 2) + QStringLiteral("-") + partes.last() + QStringLiteral(".xsd");
                // An event type without a schema file is not checked further and gets a receipt.
                if (QFileInfo::exists(QDir(esquemas.path()).filePath(arquivo))) {
                    try {
                        falha = qv::xml::ValidaEsquema(ElementoComoTexto(documento), esquemas.path(), arquivo);
                    } catch (const qv::xml::XmlError& x) {
                        falha = x.message();
                    }
                }
            }
            // Only accepted events use up a receipt number. It is padded to 19 digits, so the
            // first is 1.2.0000000000000000001.
            if (falha.isEmpty())
                e.recibo = QStringLiteral("1.2.%1").arg(++sequenciaRecibo, 19, 10, QLatin1Char('0'));
            else
                for (const QString& linha : falha.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    e.ocorrencias.append({1001, linha.trimmed(), 1, QString()});
            l.eventos.append(e);
        }
        // Month of reception, then a counter padded to 19 digits: the first batch of March 2024
        // gets 1.2.202403.0000000000000000001. The counter does not restart with the month, so
        // protocols stay unique as keys of lotes.
        protocolo = QStringLiteral("1.2.%1.%2")
                        .arg(l.recepcao.toString(QStringLiteral("yyyyMM")))
                        .arg(++sequenciaProtocolo, 19, 10, QLatin1Char('0'));
        lotes.insert(protocolo, l);
        // 201 or 202 changes only the code and text of this reply. The events are already judged,
        // so a query succeeds at once in both cases.
        codigo = codigoAceite;
        return retornoEnvio(l, codigo,
            codigo == 202 ? QStringLiteral("Lote recebido, aguardando processamento.")
                          : QStringLiteral("Lote recebido com sucesso."),
            {}, protocolo);
    }

    QString retornoConsulta(const QString& protocolo, const QString& cnCliente, int& codigo) const
    {
        const auto it = lotes.constFind(protocolo);
        // An unknown protocol and one sent under another certificate number get the same 501
        // reply. The end test must come first, because the iterator may not be read there.
        if (it == lotes.constEnd() || it->cnpjCertificado != InscricaoDoNomeComum(cnCliente)) {
            codigo = 501;
            return QStringLiteral("<eSocial xmlns=\"") + QLatin1String(kNsRetornoProcessamento)
                + QStringLiteral("\"><retornoProcessamentoLoteEventos><status><cdResposta>501</cdResposta>"
                                 "<descResposta>Solicitação não concluída - protocolo desconhecido.</descResposta>"
                                 "</status></retornoProcessamentoLoteEventos></eSocial>");
        }
        const LoteRecebido& l = *it;
        // The batch status is 201 even when all its events failed; the outcome of each event is in
        // its own block. Nothing is changed here, so a repeated query gets the same answer.
        codigo = 201;
        QString t = QStringLiteral("<eSocial xmlns=\"") + QLatin1String(kNsRetornoProcessamento)
            + QStringLiteral("\"><retornoProcessamentoLoteEventos>") + inscricoesXml(l)
            + QStringLiteral("<status><cdResposta>201</cdResposta><descResposta>Lote processado com sucesso."
                             "</descResposta></status>")
            + QStringLiteral("<dadosRecepcaoLote><dhRecepcao>%1</dhRecepcao><versaoAplicativoRecepcao>%2"
                             "</versaoAplicativoRecepcao><protocoloEnvio>%3</protocoloEnvio></dadosRecepcaoLote>")
                  .arg(dataHora(l.recepcao), QLatin1String(kVersaoAplicativo), protocolo)
            + QStringLiteral("<retornoEventos>");
        for (const EventoRecebido& e : l.eventos) {
            const bool aceito = !e.recibo.isEmpty();
            // Both Id attributes use %1, so one arg call fills the two of them with the same
            // escaped value.
            t += QStringLiteral("<evento Id=\"%1\"><retornoEvento><eSocial xmlns=\"%2\"><retornoEvento Id=\"%1\">")
                     .arg(xmlTexto(e.id), QLatin1String(kNsRetornoEvento))
                + QStringLiteral("<processamento><cdResposta>%1</cdResposta><descResposta>%2</descResposta>")
                      .arg(aceito ? 201 : 401)
                      .arg(aceito ? QStringLiteral("Sucesso.") : QStringLiteral("Evento com erro."))
                + ocorrenciasXml(e.ocorrencias) + QStringLiteral("</processamento>");
            if (aceito)
                t += QStringLiteral("<recibo><nrRecibo>%1</nrRecibo></recibo>").arg(e.recibo);
            t += QStringLiteral("</retornoEvento></eSocial></retornoEvento></evento>");
        }
        return t + QStringLiteral("</retornoEventos></retornoProcessamentoLoteEventos></eSocial>");
    }

    // Runs on the server's worker threads for both operations. It copies the request into a
    // Recebido, checks the transport and the envelope, lets the mode override the answer, then
    // calls trataLote or retornoConsulta and logs the request. The mutex is held throughout, so
    // requests are handled one at a time except while a delayed reply waits.
    void atende(const httplib::Request& req, httplib::Response& res, bool consulta)
    {
        Recebido r;
        r.caminho = QString::fromStdString(req.path);
        r.soapAction = QByteArray::fromStdString(req.get_header_value("SOAPAction"));
        r.contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        r.corpo = QByteArray::fromStdString(req.body);
        // The call hands over a reference of our own, released by X509_free below. It must last
        // until trataLote has checked the signatures with it.
        X509* cliente = req.ssl ? SSL_get1_peer_certificate(req.ssl) : nullptr;
        r.certificado = NomeComum(cliente);

        QString resposta;
        QByteArray tipo = "text/xml; charset=utf-8";
        int status = 200;
        bool atrasa = false;
        {
            std::unique_lock<std::mutex> trava(mutex);
            QByteArray acao = r.soapAction.trimmed();
            // Clients usually send the action in double quotes, which are removed once. The size
            // test stops a lone quote from counting as both the opening and the closing one.
            if (acao.size() >= 2 && acao.startsWith('"') && acao.endsWith('"'))
                acao = acao.mid(1, acao.size() - 2);
            const QByteArray esperada = consulta ? QByteArray(kAcaoConsulta) : QByteArray(kAcaoEnvio);
            // Declared outside the try block because corpo and conteudo point into its tree and
            // are used until the reply is built.
            qv::xml::Documento doc;
            QString problema;
            // Only the first problem found is reported, and the body is parsed only when
            // certificate, content type and action are in order.
            if (!cliente)
                problema = QStringLiteral("certificado do cliente ausente");
            else if (!r.contentType.toLower().startsWith("text/xml"))
                problema = QStringLiteral("tipo de conteúdo não aceito: ") + QString::fromLatin1(r.contentType);
            else if (acao != esperada)
                problema = QStringLiteral("ação SOAP desconhecida: ") + QString::fromLatin1(acao);
            else {
                try {
                    doc = qv::xml::Documento::Le(r.corpo);
                } catch (const qv::xml::XmlError& e) {
                    problema = e.message();
                }
            }
            xmlNodePtr corpo = nullptr;
            xmlNodePtr conteudo = nullptr;
            if (problema.isEmpty()) {
                xmlNodePtr raiz = doc.raiz();
                // filhoChamado ignores namespaces, so Body is tested again with the SOAP one
                // below. A wrong root leaves corpo null and ends in the same fault.
                corpo = eElemento(raiz, "Envelope", kNsSoap) ? filhoChamado(raiz, "Body") : nullptr;
                if (!eElemento(corpo, "Body", kNsSoap))
                    problema = QStringLiteral("envelope SOAP 1.1 inválido");
                else if (!consulta) {
                    xmlNodePtr op = primeiroFilho(corpo);
                    // The two wrappers may be in any namespace, but the eSocial element must be in
                    // the batch one. A missing level gives null and fails the last test.
                    xmlNodePtr lote = eElemento(op, "EnviarLoteEventos", nullptr) ? primeiroFilho(op) : nullptr;
                    conteudo = eElemento(lote, "loteEventos", nullptr) ? primeiroFilho(lote) : nullptr;
                    if (!eElemento(conteudo, "eSocial", kNsLote))
                        problema = QStringLiteral("o corpo não traz EnviarLoteEventos/loteEventos/eSocial do lote");
                }
            }
            // A faulty request gets its Client fault in every mode, so the simulated failures
            // below are seen only by well-formed requests.
            if (!problema.isEmpty()) {
                status = 500;
                resposta = falhaSoap(QStringLiteral("Client"), problema);
            } else if (modo == Modo::FalhaSoap) {
                // In this mode and the next two the batch is not examined or stored, and the log
                // entry gets neither a reply code nor a protocol.
                status = 500;
                resposta = falhaSoap(QStringLiteral("Server"), QStringLiteral("Erro interno do serviço."));
            } else if (modo == Modo::SemRetorno) {
                resposta = envelope(QStringLiteral("<EnviarLoteEventosResponse xmlns=\"")
                    + QLatin1String(kNsServicoEnvio) + QStringLiteral("\"/>"));
            } else if (modo == Modo::NaoXml) {
                // Status stays 200, so a client finds out only from the content type or by failing
                // to parse the body.
                tipo = "text/plain; charset=utf-8";
                resposta = QStringLiteral("Servico temporariamente indisponivel.");
            } else if (consulta) {
                int codigo = 0;
                // The protocol is looked for at any depth, without checking the elements around
                // it. When absent it is empty, which matches no stored batch and gives 501.
                const QString protocolo = textoDe(descendenteChamado(corpo, "protocoloEnvio"));
                resposta = resultado(
                    "ConsultarLoteEventos", kNsServicoConsulta, retornoConsulta(protocolo, r.certificado, codigo));
                r.cdResposta = codigo;
                r.protocolo = protocolo;
            } else {
                int codigo = 0;
                QString protocolo;
                // Fills codigo and protocolo as well; the protocol stays empty when the batch is
                // refused.
                const QString documento = trataLote(conteudo, cliente, r.certificado, codigo, protocolo);
                resposta = resultado("EnviarLoteEventos", kNsServicoEnvio, documento);
                r.cdResposta = codigo;
                r.protocolo = protocolo;
            }
            // The delay comes after the batch has been handled and logged. A client that gives up
            // waiting has still had its batch accepted, and recebidos shows it during the wait.
            atrasa = modo == Modo::Atraso;
            recebidos.append(r);
            if (atrasa) {
                // The wait releases the mutex, so other requests and the setters go on meanwhile.
                // The predicate ignores spurious wake-ups and returns at once if stop has already
                // been called.
                parar.wait_for(trava, std::chrono::milliseconds(atrasoMs), [this] { return parando; });
                if (parando)
                    status = 503;
            }
        }
        if (cliente)
            X509_free(cliente);
        res.status = status;
        res.set_content(resposta.toStdString(), tipo.constData());
    }
};

// A failure to write the schemas is not reported here; it shows later, as every batch with events
// being refused with 402.
ESocialStandin::ESocialStandin() : d(std::make_unique<Impl>())
{
    d->esquemasProntos = d->esquemas.isValid() && qv::resources::gravaEsquemasESocial(d->esquemas.path());
}

ESocialStandin::~ESocialStandin()
{
    // Must run while Impl still exists, because the request handlers hold a bare pointer to it.
    stop();
}

void ESocialStandin::setModo(Modo modo)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    d->modo = modo;
}

void ESocialStandin::setCodigoAceite(int codigo)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    // Any value other than 202 falls back to 201.
    d->codigoAceite = codigo == 202 ? 202 : 201;
}

void ESocialStandin::setAtrasoMs(int ms)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    // A reply already waiting keeps the delay it started with.
    d->atrasoMs = ms;
}

void ESocialStandin::setRetornoComoTexto(bool texto)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    d->retornoComoTexto = texto;
}

void ESocialStandin::autorizaEmpregador(const QString& cnpjCertificado, const QString& raizEmpregador)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    // The star is kept as it is, because trataLote looks it up literally. Grants add up and stay
    // valid across stop and start.
    const QString raiz = raizEmpregador.trimmed() == QLatin1String("*") ? QStringLiteral("*") : Digitos(raizEmpregador);
    d->procuracoes.insert(Digitos(cnpjCertificado), raiz);
}

// Returns the port in use, or 0 on failure. A server already running is stopped first, so after a
// failed call none is running.
int ESocialStandin::start(
    const QString& certFile, const QString& keyFile, const QString& clientCaFile, const QString& host, int port)
{
    stop();
    if (!QFileInfo(certFile).isFile() || !QFileInfo(keyFile).isFile() || !QFileInfo(clientCaFile).isFile())
        return 0;
    {
        std::lock_guard<std::mutex> trava(d->mutex);
        // stop leaves this flag set. If it stayed so, each delayed reply would end at once with
        // 503.
        d->parando = false;
    }
    // These byte arrays own the characters that the constructor below gets as plain pointers.
    const QByteArray cert = certFile.toLocal8Bit();
    const QByteArray key = keyFile.toLocal8Bit();
    const QByteArray ca = clientCaFile.toLocal8Bit();
    // Giving httplib a client CA file makes it demand a client certificate issued under it, so a
    // connection without one fails in the TLS handshake.
    d->server = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData(), ca.constData());
    if (!d->server->is_valid()) {
        d->server.reset();
        return 0;
    }
    d->server->set_payload_max_length(kCorpoMaximo);
    // A connection is closed after 20 requests, and the client then has to open a new one.
    d->server->set_keep_alive_max_count(20);
    d->host = host;
    Impl* impl = d.get();
    d->server->Post(
        kCaminhoEnvio, [impl](const httplib::Request& req, httplib::Response& res) { impl->atende(req, res, false); });
    d->server->Post(kCaminhoConsulta,
        [impl](const httplib::Request& req, httplib::Response& res) { impl->atende(req, res, true); });
    // The handlers and limits are in place before the server starts to listen, so no request can
    // arrive ahead of them.
    d->port = runOnThread(*d->server, d->thread, host.toStdString(), port);
    if (d->port <= 0) {
        d->server.reset();
        d->port = 0;
    }
    return d->port;
}

// Can be called again, or without a server, with no further effect. Accepted batches, grants and
// the request log are kept.
void ESocialStandin::stop()
{
    {
        // Set under the mutex, so that a handler about to wait cannot miss both the flag and the
        // notification.
        std::lock_guard<std::mutex> trava(d->mutex);
        d->parando = true;
    }
    // Must come before stopOnThread: a worker in a delayed reply would otherwise hold up the
    // shutdown for as long as atrasoMs.
    d->parar.notify_all();
    if (d->server) {
        stopOnThread(*d->server, d->thread);
        d->server.reset();
    }
    d->port = 0;
}

int ESocialStandin::port() const
{
    // 0 before start and after stop.
    return d->port;
}

QString ESocialStandin::baseUrl() const
{
    return QStringLiteral("https://%1:%2").arg(d->host).arg(d->port);
}

// host is the name the client will connect to and may differ from the one given to start. Call it
// after start, since the port in the addresses is 0 until then.
bool ESocialStandin::gravaTabelaServicos(const QString& arquivo, const QString& host) const
{
    const QString base = QStringLiteral("https://%1:%2").arg(host).arg(d->port);
    QString t;
    // Both sections get the same addresses, so the client reaches this server whichever of the two
    // it reads.
    for (const char* secao : {"eSocial_H", "eSocial_P"}) {
        t += QStringLiteral("[%1]\n").arg(QLatin1String(secao));
        t += QStringLiteral("EnviarLoteEventos=%1%2\n").arg(base, QLatin1String(kCaminhoEnvio));
        t += QStringLiteral("ConsultarLoteEventos=%1%2\n").arg(base, QLatin1String(kCaminhoConsulta));
        // These two entries carry only the base address, for which start registers no handler.
        t += QStringLiteral("ConsultarIdentificadoresEventos=%1\n").arg(base);
        t += QStringLiteral("DownloadEventos=%1\n\n").arg(base);
    }
    QFile f(arquivo);
    const QByteArray dados = t.toUtf8();
    // An existing file is replaced. A short write or a failed flush also returns false, so true
    // means that all the bytes were handed over.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size() && f.flush();
}

QList<ESocialStandin::Recebido> ESocialStandin::recebidos() const
{
    std::lock_guard<std::mutex> trava(d->mutex);
    // The list is copied while the lock is held, so the caller can read it as new requests come
    // in.
    return d->recebidos;
}

void ESocialStandin::limpaRecebidos()
{
    std::lock_guard<std::mutex> trava(d->mutex);
    // Clears the log only. Stored batches and the counters remain, so earlier protocols can still
    // be queried.
    d->recebidos.clear();
}

} // namespace qv::standin
