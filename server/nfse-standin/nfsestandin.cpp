// HTTPS: Debian's cpp-httplib.pc defines this already; a build without it still
// needs it here.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include "server/nfse-standin/nfsestandin.h"

#include "platform/xml/assinatura.h"
#include "platform/xml/documento.h"
#include "platform/xml/esquema.h"
#include "resources/nfse/nfse.h"
#include "server/common/certificado.h"
#include "server/common/loopback_http.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libxml/tree.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::standin {

namespace {

// The single path served: start registers it for POST and url appends it, so the INI files written
// by gravaIni point at the same place.
const char kCaminho[] = "/nfse/abrasf";
const char kNsSoap[] = "http://schemas.xmlsoap.org/soap/envelope/";
// Namespace of the SOAP wrapper elements, and also the prefix of the expected SOAPAction: atende
// compares the header with this value, a slash and the operation name. The payload inside the
// wrapper uses kNsAbrasf instead.
const char kNsServico[] = "http://nfse.abrasf.org.br";
const char kNsAbrasf[] = "http://www.abrasf.org.br/nfse.xsd";
const char kEsquema[] = "nfse-v2_02.xsd";
// 8 * 1024 * 1024 = 8388608 bytes, given to the HTTP server as its limit for a request body, so a
// larger one is refused before atende parses anything.
constexpr size_t kCorpoMaximo = 8 * 1024 * 1024;

// Escapes <, >, & and double quotes, which covers both element text and the double-quoted
// attributes built here. Values taken from a request must pass through it before they go into a
// message, or they could break the answer's XML.
QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

// The element's name without its prefix, as libxml2 keeps the prefix apart in the namespace. A
// null node gives an empty string, so atende can ask for the operation's name even after a failed
// parse.
QString nomeLocal(xmlNodePtr n)
{
    return n && n->name ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : QString();
}

// First child element with this local name, or the first child element whatever its name when nome
// is null; atende uses that form to find the operation inside Body. Text and comment nodes are
// skipped and namespaces are not compared. A null parent gives null, so calls can be nested
// without checks between them.
xmlNodePtr filho(xmlNodePtr n, const char* nome)
{
    for (xmlNodePtr f = n ? n->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && (!nome || xmlStrEqual(f->name, BAD_CAST nome)))
            return f;
    return nullptr;
}

// Direct children only, in document order, so the RPS of a batch are handled and later numbered in
// the order they were sent.
QList<xmlNodePtr> filhos(xmlNodePtr n, const char* nome)
{
    QList<xmlNodePtr> r;
    for (xmlNodePtr f = n ? n->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && xmlStrEqual(f->name, BAD_CAST nome))
            r.append(f);
    return r;
}

// Depth-first search below n, not counting n itself: a child is tested before its own descendants,
// and those before the next sibling. The first match wins.
xmlNodePtr descendente(xmlNodePtr n, const char* nome)
{
    for (xmlNodePtr f = n ? n->children : nullptr; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(f->name, BAD_CAST nome))
            return f;
        if (xmlNodePtr a = descendente(f, nome))
            return a;
    }
    return nullptr;
}

QString texto(xmlNodePtr n)
{
    if (!n)
        return {};
    // Joins the text of the whole subtree with entities resolved. This is what turns the escaped
    // document inside nfseDadosMsg back into XML that can be parsed. The buffer belongs to the
    // caller, hence the xmlFree after the copy into s.
    xmlChar* t = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t)).trimmed();
    xmlFree(t);
    return s;
}

// Follows one child name per level and returns the text of the last. A missing level makes n null,
// filho and texto pass that on, and the result is an empty string: an absent element and an empty
// one look the same to the callers.
QString caminho(xmlNodePtr n, std::initializer_list<const char*> nomes)
{
    for (const char* nome : nomes)
        n = filho(n, nome);
    return texto(n);
}

// An amount of the layout ("1500.00") in cents; 0 when absent.
qint64 centavos(const QString& t)
{
    if (t.isEmpty())
        return 0;
    const int ponto = t.indexOf(QLatin1Char('.'));
    const QString inteiro = ponto < 0 ? t : t.left(ponto);
    QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    // Padding before cutting gives exactly two digits: "1500.5" has the fraction "5", then "500",
    // then "50", so the result is 150050. Further decimals are dropped, not rounded: "1.999" gives
    // 199.
    fracao = (fracao + QStringLiteral("00")).left(2);
    return inteiro.toLongLong() * 100 + fracao.toLongLong();
}

// Inverse of centavos, with a point and two decimals whatever the locale. The sign is taken off
// first because integer division would lose it: -5 / 100 is 0, yet the text must be "-0.05". The
// remainder is padded, so 150005 becomes "1500.05".
QString textoCentavos(qint64 c)
{
    const bool negativo = c < 0;
    if (negativo)
        c = -c;
    return QStringLiteral("%1%2.%3")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(c / 100)
        .arg(c % 100, 2, 10, QLatin1Char('0'));
}

// Local date and time without zone or fraction. The values passed in come from agora, which has
// already cut the milliseconds, so the text holds the full stored value.
QString dataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
}

struct Mensagem {
    QString codigo, mensagem, correcao;
};

// Escapes the texts itself, so callers pass them raw. Message and correction are cut to 200
// characters before escaping; cutting afterwards could split an entity such as &amp;. Correcao is
// left out altogether when empty.
QString listaMensagens(const QList<Mensagem>& lista)
{
    QString t = QStringLiteral("<ListaMensagemRetorno>");
    for (const Mensagem& m : lista) {
        t += QStringLiteral("<MensagemRetorno><Codigo>%1</Codigo><Mensagem>%2</Mensagem>")
                 .arg(esc(m.codigo), esc(m.mensagem.left(200)));
        if (!m.correcao.isEmpty())
            t += QStringLiteral("<Correcao>%1</Correcao>").arg(esc(m.correcao.left(200)));
        t += QStringLiteral("</MensagemRetorno>");
    }
    return t + QStringLiteral("</ListaMensagemRetorno>");
}

// Wraps corpo in the answer's root element. corpo is inserted as markup, so its values must be
// escaped already. The three values go into one arg call, which replaces them in a single pass: a
// "%1" inside corpo stays as it is.
QString resposta(const char* raiz, const QString& corpo)
{
    return QStringLiteral("<%1 xmlns=\"%2\">%3</%1>").arg(QLatin1String(raiz), QLatin1String(kNsAbrasf), corpo);
}

// The answer document travels as text inside outputXML, so it is escaped whole here, on top of the
// escaping its own values already had. The client undoes one level to get the document back.
QString envelopeResposta(const QString& operacao, const QString& documento)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"%1\"><soap:Body>"
                          "<nfse:%2Response xmlns:nfse=\"%3\"><outputXML>%4</outputXML></nfse:%2Response>"
                          "</soap:Body></soap:Envelope>")
        .arg(QLatin1String(kNsSoap), operacao, QLatin1String(kNsServico), esc(documento));
}

// A SOAP 1.1 fault, where codigo is the part after the prefix: "Client" when the request is at
// fault, "Server" for the simulated internal error. It starts with the XML declaration, which
// atende relies on to choose the content type.
QString falhaSoap(const QString& codigo, const QString& textoFalha)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"%1\"><soap:Body>"
                          "<soap:Fault><faultcode>soap:%2</faultcode><faultstring>%3</faultstring></soap:Fault>"
                          "</soap:Body></soap:Envelope>")
        .arg(QLatin1String(kNsSoap), codigo, esc(textoFalha));
}

} // namespace

// What the stand-in keeps of each batch it accepted.
namespace nfse_recebidos {

// One RPS of an accepted batch, with amounts in cents. The rate stays as the received text because
// it is echoed and not calculated with. The note is referred to by index and not by pointer, since
// notas may move its elements when it grows.
struct RpsRecebido {
    QString numero, serie, tipo;
    QByteArray declaracao; // InfDeclaracaoPrestacaoServico and its Signature, as received
    QString tomador, discriminacao;
    qint64 servicos = 0, deducoes = 0, descIncond = 0, descCond = 0, iss = 0, retencoes = 0;
    QString aliquota;
    bool issRetido = false;
    int nota = -1; // index in notas once issued
};

// pendentes counts the consultations still to be answered "in process"; processa lowers it and
// issues the notes once it finds it at 0. cnpj is the provider's, already matched with the client
// certificate, and limits who can see the batch.
struct Lote {
    QString protocolo, numero, cnpj;
    QDateTime recepcao;
    int pendentes = 1;
    QList<RpsRecebido> rps;
};

} // namespace nfse_recebidos

using namespace nfse_recebidos;

struct NFSeStandin::Impl {
    mutable std::mutex mutex;
    // Wakes a handler sleeping out the delay of Modo::Atraso. It goes with parando, which stop
    // sets under mutex before notifying and start clears again.
    std::condition_variable parar;
    bool parando = false;
    Modo modo = Modo::Normal;
    int atrasoMs = 8000;
    // Copied into each batch on reception, so a change affects batches received afterwards and not
    // those already waiting.
    int emProcesso = 1;
    bool somenteTls11 = false;
    // Folder the schemas are written to by the constructor and read from at each validation; it is
    // removed together with this object.
    QTemporaryDir esquemas;
    bool esquemasProntos = false;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    QString host;
    int port = 0;
    // Batches and notes are added and never removed. That keeps the indexes in RpsRecebido::nota
    // valid and lets recepciona derive an unused protocol from the size of lotes.
    QList<Lote> lotes;
    QList<Nota> notas;
    QList<Recebido> recebidos;
    // Last note number given out. It runs across batches and providers, so the first note is 1 and
    // a number is not reused after a cancellation.
    int sequencia = 0;
    std::function<QDateTime()> relogio;

    // Now by the stand-in's clock, to the second (as its answers write it).
    QDateTime agora() const
    {
        QDateTime d = relogio ? relogio() : QDateTime::currentDateTime();
        return d.addMSecs(-d.time().msec());
    }

    // Needs r.nota to be a valid index, so callers must have got true from processa or seen nota
    // >= 0. The declaration is joined on as received, outside the arg call, so that its signature
    // is kept and a percent sign in it is not taken for a placeholder.
    QString compNfse(const Lote& l, const RpsRecebido& r) const
    {
        const Nota& n = notas[r.nota];
        // Example in cents: services 100000, deductions 10000, unconditional discount 5000 give a
        // base of 85000. With withholdings 3000 and conditional discount 2000 the net is 100000 -
        // 3000 - 5000 - 2000 = 90000, and withheld ISS of 4250 lowers it to 85750. Deductions
        // reduce the base but not the net. The ISS is the provider's own figure, not worked out
        // from base and rate.
        const qint64 base = r.servicos - r.deducoes - r.descIncond;
        qint64 liquido = r.servicos - r.retencoes - r.descIncond - r.descCond;
        if (r.issRetido)
            liquido -= r.iss;
        QString t = QStringLiteral("<CompNfse xmlns=\"%1\"><Nfse versao=\"2.02\"><InfNfse Id=\"nfse%2\">"
                                   "<Numero>%2</Numero><CodigoVerificacao>%3</CodigoVerificacao>"
                                   "<DataEmissao>%4</DataEmissao><ValoresNfse><BaseCalculo>%5</BaseCalculo>"
                                   "<Aliquota>%6</Aliquota><ValorIss>%7</ValorIss><ValorLiquidoNfse>%8"
                                   "</ValorLiquidoNfse></ValoresNfse><DeclaracaoPrestacaoServico>")
                        .arg(QLatin1String(kNsAbrasf), n.numero, n.codigoVerificacao, dataHora(n.emissao),
                            textoCentavos(base), r.aliquota.isEmpty() ? QStringLiteral("0.0000") : r.aliquota,
                            textoCentavos(r.iss), textoCentavos(liquido))
            + QString::fromUtf8(r.declaracao) + QStringLiteral("</DeclaracaoPrestacaoServico></InfNfse></Nfse>");
        // A cancelled note is still returned in full, with the cancellation added after it, so a
        // consultation shows both the note and its state.
        if (n.cancelada)
            t += QStringLiteral("<NfseCancelamento versao=\"2.02\"><Confirmacao Id=\"conf%1\"><Pedido>"
                                "<InfPedidoCancelamento><IdentificacaoNfse><Numero>%1</Numero><CpfCnpj><Cnpj>%2"
                                "</Cnpj></CpfCnpj><CodigoMunicipio>3518800</CodigoMunicipio></IdentificacaoNfse>"
                                "<CodigoCancelamento>%3</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                                "<DataHora>%4</DataHora></Confirmacao></NfseCancelamento>")
                     .arg(n.numero, l.cnpj, esc(n.codigoCancelamento), dataHora(n.dataCancelamento));
        return t + QStringLiteral("</CompNfse>");
    }

    // Issues the notes of a batch whose consultations "in process" are spent.
    // False while it is still in process.
    bool processa(Lote& l)
    {
        // With pendentes at 1, the first consultation lowers it to 0 and is told to wait; the
        // second issues the notes. With 0 the first one already does. Consultations by protocol
        // and by RPS both use up the same count.
        if (l.pendentes > 0) {
            --l.pendentes;
            return false;
        }
        for (RpsRecebido& r : l.rps) {
            // Makes repeated calls harmless: an RPS that already has its note keeps its number and
            // issue time.
            if (r.nota >= 0)
                continue;
            Nota n;
            n.numero = QString::number(++sequencia);
            // First 8 hexadecimal digits of a SHA-1 over protocol, RPS number and series, in
            // capitals. The same inputs give the same code, so no random source is involved.
            n.codigoVerificacao = QString::fromLatin1(
                QCryptographicHash::hash((l.protocolo + r.numero + r.serie).toUtf8(), QCryptographicHash::Sha1)
                    .toHex()
                    .left(8)
                    .toUpper());
            n.emissao = agora();
            n.cnpjPrestador = l.cnpj;
            n.rpsNumero = r.numero;
            n.rpsSerie = r.serie;
            n.protocolo = l.protocolo;
            n.tomador = r.tomador;
            n.discriminacao = r.discriminacao;
            n.valorServicos = textoCentavos(r.servicos);
            notas.append(n);
            // Set after the append, so the index is that of the note just added.
            r.nota = int(notas.size()) - 1;
        }
        return true;
    }

    // The batch and RPS of an RPS identification of this provider.
    bool achaRps(const QString& cnpj, const QString& numero, const QString& serie, Lote*& lote, RpsRecebido*& rps)
    {
        // Numbers are compared as integers, so "007" finds "7", while the series must match
        // exactly. lote and rps must come in null, because the result is judged by lote alone. The
        // pointers lead into lotes and hold only until it next changes size.
        for (Lote& l : lotes)
            for (RpsRecebido& r : l.rps)
                if (l.cnpj == cnpj && r.numero.toLongLong() == numero.toLongLong() && r.serie == serie) {
                    lote = &l;
                    rps = &r;
                }
        return lote != nullptr;
    }

    // Checks signatures first, then the provider against the certificate, then each RPS. The batch
    // is accepted or refused as a whole: it reaches lotes only if no RPS raised an error. dados is
    // the text that raiz was parsed from; signatures are verified on the text and values are read
    // from the tree.
    QString recepciona(xmlNodePtr raiz, const QByteArray& dados, X509* cliente, const QString& cnpjCertificado)
    {
        QList<Mensagem> erros;
        // A copy, so the altered text of Modo::AssinaturaInvalida serves the signature check alone
        // and leaves dados and raiz as received.
        QByteArray verificado = dados;
        if (modo == Modo::AssinaturaInvalida)
            // The batch as if changed on the way: its signatures no longer hold.
            verificado.replace("<Discriminacao>", "<Discriminacao>X");
        int quantas = 0;
        QString motivo;
        try {
            motivo = qv::xml::VerificaAssinaturasIrmasXml(verificado, cliente, &quantas);
        } catch (const qv::xml::XmlError& e) {
            motivo = e.message();
        }
        xmlNodePtr loteRps = filho(raiz, "LoteRps");
        const QList<xmlNodePtr> listaRps = filhos(filho(loteRps, "ListaRps"), "Rps");
        // One signature for the batch and one per RPS: a batch of 3 needs at least 4. Without this
        // count a batch with valid but too few signatures would pass, as motivo is empty then.
        if (motivo.isEmpty() && quantas < listaRps.size() + 1)
            motivo = QStringLiteral("o lote e cada RPS devem vir assinados");
        if (!motivo.isEmpty())
            return resposta("EnviarLoteRpsResposta",
                listaMensagens({{QStringLiteral("E508"), QStringLiteral("Assinatura digital inválida: ") + motivo,
                    QStringLiteral("Assine o lote e os RPS com o certificado do prestador.")}}));
        const QString cnpj = caminho(loteRps, {"Prestador", "CpfCnpj", "Cnpj"});
        if (cnpj != cnpjCertificado)
            return resposta("EnviarLoteRpsResposta",
                listaMensagens({{QStringLiteral("E157"),
                    QStringLiteral("O CNPJ do prestador (%1) difere do CNPJ do certificado digital (%2).")
                        .arg(cnpj, cnpjCertificado),
                    {}}}));
        Lote l;
        l.numero = caminho(loteRps, {"NumeroLote"});
        l.cnpj = cnpj;
        l.recepcao = agora();
        l.pendentes = emProcesso;
        // Errors are collected instead of returned at once, so one answer reports the problems of
        // all the RPS in the batch.
        for (xmlNodePtr rpsNo : listaRps) {
            xmlNodePtr inf = filho(rpsNo, "InfDeclaracaoPrestacaoServico");
            RpsRecebido r;
            r.numero = caminho(inf, {"Rps", "IdentificacaoRps", "Numero"});
            r.serie = caminho(inf, {"Rps", "IdentificacaoRps", "Serie"});
            r.tipo = caminho(inf, {"Rps", "IdentificacaoRps", "Tipo"});
            if (caminho(inf, {"Prestador", "CpfCnpj", "Cnpj"}) != cnpj)
                erros.append({QStringLiteral("E157"),
                    QStringLiteral("RPS %1 série %2: o prestador difere do lote.").arg(r.numero, r.serie), {}});
            Lote* anterior = nullptr;
            RpsRecebido* ja = nullptr;
            if (achaRps(cnpj, r.numero, r.serie, anterior, ja)) {
                // Both branches refuse the repeated RPS, but the text differs. Once a note exists
                // the answer names its number and verification code, so the client can recover a
                // note whose answer it missed; before that it names the protocol to consult.
                if (ja->nota >= 0) {
                    const Nota& n = notas[ja->nota];
                    erros.append({QStringLiteral("E10"),
                        QStringLiteral("RPS %1 série %2 já informado: convertido na NFS-e %3 em %4.")
                            .arg(r.numero, r.serie, n.numero, n.emissao.toString(QStringLiteral("dd/MM/yyyy"))),
                        QStringLiteral("NFS-e %1, código de verificação %2.").arg(n.numero, n.codigoVerificacao)});
                } else
                    erros.append({QStringLiteral("E10"),
                        QStringLiteral("RPS %1 série %2 já informado no lote de protocolo %3, em processamento.")
                            .arg(r.numero, r.serie, anterior->protocolo),
                        {}});
            }
            // Joins the element children of the Rps, the declaration and its signature, which
            // compNfse later puts back unchanged inside the note.
            QByteArray declaracao;
            for (xmlNodePtr f = rpsNo->children; f; f = f->next)
                if (f->type == XML_ELEMENT_NODE)
                    declaracao += ElementoComoTexto(f);
            r.declaracao = declaracao;
            xmlNodePtr valores = filho(filho(inf, "Servico"), "Valores");
            r.servicos = centavos(caminho(valores, {"ValorServicos"}));
            r.deducoes = centavos(caminho(valores, {"ValorDeducoes"}));
            r.descIncond = centavos(caminho(valores, {"DescontoIncondicionado"}));
            r.descCond = centavos(caminho(valores, {"DescontoCondicionado"}));
            r.iss = centavos(caminho(valores, {"ValorIss"}));
            r.aliquota = caminho(valores, {"Aliquota"});
            // Withheld federal taxes and other withholdings in one sum. Absent elements count as
            // 0. ISS is kept apart because it lowers the net amount only when issRetido is set.
            r.retencoes = centavos(caminho(valores, {"ValorPis"})) + centavos(caminho(valores, {"ValorCofins"}))
                + centavos(caminho(valores, {"ValorInss"})) + centavos(caminho(valores, {"ValorIr"}))
                + centavos(caminho(valores, {"ValorCsll"})) + centavos(caminho(valores, {"OutrasRetencoes"}));
            r.issRetido = caminho(inf, {"Servico", "IssRetido"}) == QLatin1String("1");
            r.tomador = caminho(inf, {"Tomador", "RazaoSocial"});
            r.discriminacao = caminho(inf, {"Servico", "Discriminacao"});
            l.rps.append(r);
        }
        if (!erros.isEmpty())
            return resposta("EnviarLoteRpsResposta", listaMensagens(erros));
        // Reception day followed by the batch's position, padded to 8 digits: the third batch ends
        // in 00000003. The position alone is already unique, so batches of the same day do not
        // clash.
        l.protocolo = QStringLiteral("%1%2")
                          .arg(l.recepcao.toString(QStringLiteral("yyyyMMdd")))
                          .arg(lotes.size() + 1, 8, 10, QLatin1Char('0'));
        lotes.append(l);
        return resposta("EnviarLoteRpsResposta",
            QStringLiteral("<NumeroLote>%1</NumeroLote><DataRecebimento>%2</DataRecebimento><Protocolo>%3</Protocolo>")
                .arg(esc(l.numero), dataHora(l.recepcao), l.protocolo));
    }

    // Each call for a batch still in process uses up one of its waits. Situacao is 2 while
    // waiting, 4 with the notes and 1 when nothing matches.
    QString consultaLote(xmlNodePtr raiz, const QString& cnpjCertificado)
    {
        const QString protocolo = caminho(raiz, {"Protocolo"});
        for (Lote& l : lotes) {
            // A protocol of another provider is passed over like an unknown one, so the caller
            // gets the same E86 answer and does not learn that it exists.
            if (l.protocolo != protocolo || l.cnpj != cnpjCertificado)
                continue;
            if (!processa(l))
                return resposta("ConsultarLoteRpsResposta",
                    QStringLiteral("<Situacao>2</Situacao>")
                        + listaMensagens({{QStringLiteral("E92"),
                            QStringLiteral("Lote em processamento; consulte mais tarde."), {}}}));
            QString lista;
            for (const RpsRecebido& r : l.rps)
                lista += compNfse(l, r);
            return resposta("ConsultarLoteRpsResposta",
                QStringLiteral("<Situacao>4</Situacao><ListaNfse>") + lista + QStringLiteral("</ListaNfse>"));
        }
        return resposta("ConsultarLoteRpsResposta",
            QStringLiteral("<Situacao>1</Situacao>")
                + listaMensagens(
                    {{QStringLiteral("E86"), QStringLiteral("Número do protocolo de recebimento inexistente."), {}}}));
    }

    // Finds the note from the RPS identification, for a client that has no protocol, for example
    // because the answer to its batch was lost. The provider is taken from the certificate and not
    // from the request.
    QString consultaRps(xmlNodePtr raiz, const QString& cnpjCertificado)
    {
        const QString numero = caminho(raiz, {"IdentificacaoRps", "Numero"});
        const QString serie = caminho(raiz, {"IdentificacaoRps", "Serie"});
        Lote* l = nullptr;
        RpsRecebido* r = nullptr;
        if (!achaRps(cnpjCertificado, numero, serie, l, r))
            return resposta("ConsultarNfseRpsResposta",
                listaMensagens({{QStringLiteral("E4"),
                    QStringLiteral("Esse RPS (%1 série %2) não foi enviado para a nossa base de dados.")
                        .arg(numero, serie),
                    {}}}));
        // An issued RPS skips processa. Otherwise the call counts as a consultation of the whole
        // batch, and when it gets through, the notes of all its RPS are issued. r points into that
        // batch, so r->nota is already set when compNfse reads it.
        if (r->nota < 0 && !processa(*l))
            return resposta("ConsultarNfseRpsResposta",
                listaMensagens({{QStringLiteral("E92"),
                    QStringLiteral("RPS %1 série %2 ainda em processamento; consulte mais tarde.").arg(numero, serie),
                    {}}}));
        return resposta("ConsultarNfseRpsResposta", compNfse(*l, *r));
    }

    // Verifies the signature on the text, then looks for a note of this provider. The cancellation
    // is stored in the note itself, so later consultations report it through compNfse.
    QString cancela(xmlNodePtr raiz, const QByteArray& dados, X509* cliente, const QString& cnpjCertificado)
    {
        QString motivo;
        try {
            motivo = qv::xml::VerificaAssinaturasIrmasXml(dados, cliente);
        } catch (const qv::xml::XmlError& e) {
            motivo = e.message();
        }
        // The simulated failure is added only when the real check passed; a genuine reason is
        // reported as it is.
        if (modo == Modo::AssinaturaInvalida && motivo.isEmpty())
            motivo = QStringLiteral("a assinatura não confere com o certificado");
        if (!motivo.isEmpty())
            return resposta("CancelarNfseResposta",
                listaMensagens(
                    {{QStringLiteral("E508"), QStringLiteral("Assinatura digital inválida: ") + motivo, {}}}));
        xmlNodePtr inf = descendente(raiz, "InfPedidoCancelamento");
        const QString numero = caminho(inf, {"IdentificacaoNfse", "Numero"});
        const QString cnpj = caminho(inf, {"IdentificacaoNfse", "CpfCnpj", "Cnpj"});
        for (Nota& n : notas) {
            // The note's provider, the CNPJ in the request and the one in the certificate must all
            // agree. If one differs, the loop ends without a match and the answer is E78, as for a
            // number that does not exist.
            if (n.numero != numero || n.cnpjPrestador != cnpj || cnpj != cnpjCertificado)
                continue;
            // A second cancellation gets E79 and leaves the date, code and reason of the first
            // untouched.
            if (n.cancelada)
                return resposta("CancelarNfseResposta",
                    listaMensagens({{QStringLiteral("E79"), QStringLiteral("Essa NFS-e já está cancelada."), {}}}));
            n.cancelada = true;
            n.dataCancelamento = agora();
            n.codigoCancelamento = caminho(inf, {"CodigoCancelamento"});
            n.motivoCancelamento = caminho(inf, {"MotivoCancelamento"});
            QString pedido = QStringLiteral("<Pedido><InfPedidoCancelamento Id=\"canc%1\"><IdentificacaoNfse>"
                                            "<Numero>%1</Numero><CpfCnpj><Cnpj>%2</Cnpj></CpfCnpj>"
                                            "<CodigoMunicipio>3518800</CodigoMunicipio></IdentificacaoNfse>"
                                            "<CodigoCancelamento>%3</CodigoCancelamento>")
                                 .arg(n.numero, cnpj, esc(n.codigoCancelamento));
            if (!n.motivoCancelamento.isEmpty())
                pedido += QStringLiteral("<MotivoCancelamento>%1</MotivoCancelamento>").arg(esc(n.motivoCancelamento));
            pedido += QStringLiteral("</InfPedidoCancelamento></Pedido>");
            return resposta("CancelarNfseResposta",
                QStringLiteral("<RetCancelamento><NfseCancelamento versao=\"2.02\"><Confirmacao Id=\"conf%1\">%2"
                               "<DataHora>%3</DataHora></Confirmacao></NfseCancelamento></RetCancelamento>")
                    .arg(n.numero, pedido, dataHora(n.dataCancelamento)));
        }
        return resposta("CancelarNfseResposta",
            listaMensagens(
                {{QStringLiteral("E78"), QStringLiteral("NFS-e %1 inexistente para o prestador.").arg(numero), {}}}));
    }

    // Handles one POST. Broken envelopes and wrong actions become SOAP faults with status 500;
    // problems in the payload come back as messages inside a normal answer with status 200. mutex
    // is held from parsing to the finished answer, so requests are worked on one at a time, except
    // while one waits out its delay.
    void atende(const httplib::Request& req, httplib::Response& res)
    {
        Recebido r;
        r.soapAction = QByteArray::fromStdString(req.get_header_value("SOAPAction"));
        // Returns a reference of our own, which X509_free gives back at the end. It has to last
        // until then because recepciona and cancela verify signatures against it.
        X509* cliente = req.ssl ? SSL_get1_peer_certificate(req.ssl) : nullptr;
        r.certificado = NomeComum(cliente);
        const QString cnpjCertificado = InscricaoDoNomeComum(r.certificado);
        int status = 200;
        QString corpo;
        bool atrasa = false;
        {
            std::unique_lock<std::mutex> trava(mutex);
            QString problema;
            // Declared outside the try because operacao points into its tree and is still read
            // after the parse.
            qv::xml::Documento envelope;
            xmlNodePtr operacao = nullptr;
            try {
                envelope = qv::xml::Documento::Le(QByteArray::fromStdString(req.body));
                xmlNodePtr body = filho(envelope.raiz(), "Body");
                operacao = filho(body, nullptr);
                if (nomeLocal(envelope.raiz()) != QLatin1String("Envelope") || !operacao)
                    problema = QStringLiteral("envelope SOAP 1.1 inválido");
            } catch (const qv::xml::XmlError& e) {
                problema = e.message();
            }
            QString nomeOperacao = nomeLocal(operacao);
            if (nomeOperacao.endsWith(QLatin1String("Request")))
                nomeOperacao.chop(7);
            r.operacao = nomeOperacao;
            // Clients may send the action with or without quotes. They are removed for the
            // comparison, while r.soapAction keeps the header as it came.
            QByteArray acao = r.soapAction.trimmed();
            if (acao.size() >= 2 && acao.startsWith('"') && acao.endsWith('"'))
                acao = acao.mid(1, acao.size() - 2);
            static const QStringList conhecidas{QStringLiteral("RecepcionarLoteRps"),
                QStringLiteral("ConsultarLoteRps"), QStringLiteral("ConsultarNfsePorRps"),
                QStringLiteral("CancelarNfse")};
            // Each check runs only while problema is empty, so the first problem found is the one
            // reported.
            if (problema.isEmpty() && !conhecidas.contains(nomeOperacao))
                problema = QStringLiteral("operação desconhecida: ") + nomeOperacao;
            if (problema.isEmpty() && acao != QByteArray(kNsServico) + '/' + nomeOperacao.toUtf8())
                problema = QStringLiteral("ação SOAP desconhecida: ") + QString::fromLatin1(acao);
            if (problema.isEmpty())
                r.dados = texto(filho(operacao, "nfseDadosMsg")).toUtf8();
            // Recorded before the mode is looked at, so requests answered with a simulated
            // failure, and those with an invalid envelope, also show up in recebidos(). For the
            // latter dados stays empty.
            recebidos.append(r);
            if (!problema.isEmpty()) {
                status = 500;
                corpo = falhaSoap(QStringLiteral("Client"), problema);
            } else if (modo == Modo::FalhaSoap) {
                status = 500;
                corpo = falhaSoap(QStringLiteral("Server"), QStringLiteral("Erro interno do serviço de NFS-e."));
            } else if (modo == Modo::Http500) {
                status = 500;
                corpo = QStringLiteral("Internal Server Error");
            } else {
                QString documento;
                qv::xml::Documento dados;
                QString erroLeitura;
                try {
                    dados = qv::xml::Documento::Le(r.dados);
                } catch (const qv::xml::XmlError& e) {
                    erroLeitura = e.message();
                }
                // The root names of the answers do not follow the operation names:
                // RecepcionarLoteRps is answered by EnviarLoteRpsResposta. It is chosen before
                // validation because error answers need the right root too.
                const char* raizResposta = nomeOperacao == QLatin1String("RecepcionarLoteRps") ? "EnviarLoteRpsResposta"
                    : nomeOperacao == QLatin1String("ConsultarLoteRps")    ? "ConsultarLoteRpsResposta"
                    : nomeOperacao == QLatin1String("ConsultarNfsePorRps") ? "ConsultarNfseRpsResposta"
                                                                           : "CancelarNfseResposta";
                QString esquema;
                if (erroLeitura.isEmpty()) {
                    try {
                        esquema = qv::xml::ValidaEsquema(dados, esquemas.path(), QLatin1String(kEsquema));
                    } catch (const qv::xml::XmlError& e) {
                        esquema = e.message();
                    }
                }
                if (!erroLeitura.isEmpty()) {
                    documento = resposta(raizResposta,
                        listaMensagens({{QStringLiteral("E160"),
                            QStringLiteral("Arquivo em desacordo com o XML Schema: ") + erroLeitura, {}}}));
                } else if (!esquema.isEmpty() || modo == Modo::ErroEsquema) {
                    // Real schema errors take precedence; the two sample lines are used only when
                    // Modo::ErroEsquema meets a valid document.
                    if (esquema.isEmpty())
                        esquema = QStringLiteral("linha 1: Element 'Discriminacao': [facet 'maxLength'] The value has "
                                                 "a length of 2001; this exceeds the allowed maximum length of 2000.\n"
                                                 "linha 1: Element 'ItemListaServico': This element is not expected.");
                    QList<Mensagem> m;
                    int i = 0;
                    // One message per line of the validator's text, with rising codes: the two
                    // sample lines become E160 and E161.
                    for (const QString& linha : esquema.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                        m.append({QStringLiteral("E%1").arg(160 + i++),
                            QStringLiteral("Arquivo em desacordo com o XML Schema: ") + linha.trimmed(), {}});
                    documento = resposta(raizResposta, listaMensagens(m));
                } else if (nomeOperacao == QLatin1String("RecepcionarLoteRps"))
                    documento = recepciona(dados.raiz(), r.dados, cliente, cnpjCertificado);
                else if (nomeOperacao == QLatin1String("ConsultarLoteRps"))
                    documento = consultaLote(dados.raiz(), cnpjCertificado);
                else if (nomeOperacao == QLatin1String("ConsultarNfsePorRps"))
                    documento = consultaRps(dados.raiz(), cnpjCertificado);
                else
                    documento = cancela(dados.raiz(), r.dados, cliente, cnpjCertificado);
                corpo = envelopeResposta(nomeOperacao, documento);
            }
            // The delay comes after the work, so a batch is already stored, or a note cancelled,
            // when the client gives up waiting; it can find the outcome by consulting later.
            // wait_for releases mutex while it sleeps, so other requests and the setters go on,
            // and stop ends it early with status 503.
            atrasa = modo == Modo::Atraso;
            if (atrasa) {
                parar.wait_for(trava, std::chrono::milliseconds(atrasoMs), [this] { return parando; });
                if (parando)
                    status = 503;
            }
        }
        if (cliente)
            X509_free(cliente);
        // Of the bodies sent with status 500, the faults begin with the XML declaration and the
        // text of Modo::Http500 does not; that difference selects text/plain.
        res.status = status;
        res.set_content(corpo.toStdString(),
            status == 500 && !corpo.startsWith(QLatin1String("<?xml")) ? "text/plain; charset=utf-8"
                                                                       : "text/xml; charset=utf-8");
    }
};

// Writes the schemas once, ahead of the first start. A failure is not reported here: it is kept in
// esquemasProntos and makes start return 0.
NFSeStandin::NFSeStandin() : d(std::make_unique<Impl>())
{
    d->esquemasProntos = d->esquemas.isValid() && qv::resources::gravaEsquemasNFSe(d->esquemas.path());
}

// The server's handler holds a plain pointer to Impl, so the server must be stopped before d is
// destroyed.
NFSeStandin::~NFSeStandin()
{
    stop();
}

void NFSeStandin::setModo(Modo modo)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    d->modo = modo;
}

void NFSeStandin::setAtrasoMs(int ms)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    d->atrasoMs = ms;
}

// Number of consultations answered "in process" before the notes are issued; negative values count
// as 0, which issues on the first one.
void NFSeStandin::setConsultasEmProcesso(int n)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    d->emProcesso = qMax(0, n);
}

// The function is called while mutex is held, so it must not call the setters, notas() or
// recebidos(), which lock the same mutex and would deadlock. An empty function restores the system
// clock.
void NFSeStandin::setRelogio(std::function<QDateTime()> relogio)
{
    std::lock_guard<std::mutex> trava(d->mutex);
    d->relogio = std::move(relogio);
}

// Read by start when it sets up TLS, so a change has no effect on a server already running.
void NFSeStandin::setSomenteTls11(bool sim)
{
    d->somenteTls11 = sim;
}

// Returns the port in use, or 0 when the schemas, a file, the certificates or the listening
// failed. A running server is stopped first, so it can be called again. Port 0 asks for any free
// port, and the result tells which one it was.
int NFSeStandin::start(
    const QString& certFile, const QString& keyFile, const QString& clientCaFile, const QString& host, int port)
{
    stop();
    if (!d->esquemasProntos || !QFileInfo(certFile).isFile() || !QFileInfo(keyFile).isFile()
        || !QFileInfo(clientCaFile).isFile())
        return 0;
    {
        std::lock_guard<std::mutex> trava(d->mutex);
        // stop, just called, left this true; without the reset, delayed answers would end at once
        // with status 503.
        d->parando = false;
    }
    const QByteArray cert = certFile.toLocal8Bit();
    const QByteArray key = keyFile.toLocal8Bit();
    const QByteArray ca = clientCaFile.toLocal8Bit();
    // Passing the authority's file makes the server demand a client certificate issued by it
    // during the handshake. atende relies on that certificate to identify the provider.
    d->server = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData(), ca.constData());
    if (!d->server->is_valid()) {
        d->server.reset();
        return 0;
    }
    if (d->somenteTls11) {
        SSL_CTX* ctx = d->server->ssl_context();
        // OpenSSL 3 refuses TLS 1.1 above security level 0, so the level is lowered both in the
        // context and in the cipher list. Minimum and maximum are then set to the same version,
        // leaving no other to negotiate.
        SSL_CTX_set_security_level(ctx, 0);
        SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(ctx, TLS1_1_VERSION);
        SSL_CTX_set_max_proto_version(ctx, TLS1_1_VERSION);
    }
    d->server->set_payload_max_length(kCorpoMaximo);
    d->server->set_keep_alive_max_count(20);
    d->host = host;
    Impl* impl = d.get();
    d->server->Post(kCaminho, [impl](const httplib::Request& req, httplib::Response& res) { impl->atende(req, res); });
    d->port = runOnThread(*d->server, d->thread, host.toStdString(), port);
    if (d->port <= 0) {
        d->server.reset();
        d->port = 0;
    }
    return d->port;
}

// Can be called again or before any start: without a server it only sets the flag and the port.
// Received data is kept and can still be read afterwards.
void NFSeStandin::stop()
{
    {
        std::lock_guard<std::mutex> trava(d->mutex);
        // Set under mutex and before notifying; otherwise a handler between testing parando and
        // falling asleep could miss the wake-up. Done before stopping the server, so a delayed
        // answer does not hold up the stop for the whole delay.
        d->parando = true;
    }
    d->parar.notify_all();
    if (d->server) {
        stopOnThread(*d->server, d->thread);
        d->server.reset();
    }
    d->port = 0;
}

int NFSeStandin::port() const
{
    return d->port;
}

// Contains the current port, which is 0 before start and after stop, so the address is of use only
// while the server runs.
QString NFSeStandin::url(const QString& host) const
{
    return QStringLiteral("https://%1:%2%3").arg(host).arg(d->port).arg(QLatin1String(kCaminho));
}

// Call it after start, since the port is written into the file. Production and homologation get
// the same address, so either environment leads here. False means a folder or file could not be
// written; a file finished before the failure stays.
bool NFSeStandin::gravaIni(const QString& pasta, const QString& host) const
{
    if (!QDir().mkpath(pasta))
        return false;
    const QString endereco = url(host);
    // The section number is the municipality code that compNfse and cancela put in their answers,
    // and Provedor names the other file, ABRASF.ini. These must be changed together.
    const QByteArray cidades = "[3518800]\nNome=Guarulhos\nUF=SP\nProvedor=ABRASF\n";
    const QByteArray provedor
        = QStringLiteral("[Provedor]\nNome=ABRASF\nVersao=2.02\nHomologacaoURL=%1\nProducaoURL=%1\n")
              .arg(endereco)
              .toUtf8();
    for (const auto& [nome, dados] :
        {std::pair{QStringLiteral("Cidades.ini"), cidades}, std::pair{QStringLiteral("ABRASF.ini"), provedor}}) {
        QFile f(QDir(pasta).filePath(nome));
        // A short write or a failed flush counts as failure too, so a full disk does not pass for
        // success.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size() || !f.flush())
            return false;
    }
    return true;
}

// A copy taken under the lock, so the caller can go through it while requests keep arriving; it
// does not show later issues or cancellations.
QList<NFSeStandin::Nota> NFSeStandin::notas() const
{
    std::lock_guard<std::mutex> trava(d->mutex);
    return d->notas;
}

QList<NFSeStandin::Recebido> NFSeStandin::recebidos() const
{
    std::lock_guard<std::mutex> trava(d->mutex);
    return d->recebidos;
}

} // namespace qv::standin
