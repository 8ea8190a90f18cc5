/*
 * Turns a note into the XML of the service requests, wraps those requests for SOAP, and reads the
 * answers back into notes. Outgoing data goes from XmlRps, signed by the caller, into XmlLote and
 * then EnvelopeAbrasf; incoming data goes through LeRespostaSoap, which unwraps the output
 * document, and then LeResposta, which reads it. No state is kept between calls: the node helpers
 * walk a libxml2 tree owned by a local document, and results are copied out of it. The lookup
 * helpers accept a null node and answer null or empty, so a path through missing elements needs no
 * checks.
 */
#include "finance/nfse/componente/abrasf.h"

#include "platform/sys/error.h"
#include "platform/xml/documento.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <libxml/tree.h>

namespace qv::finance::nfse::componente {

namespace {

const QString kNs = QString::fromLatin1(kNamespaceAbrasf);
constexpr char kNsSoap[] = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr char kNsServico[] = "http://nfse.abrasf.org.br";
// The largest answer read from a service.
constexpr qint64 kRespostaMaxima = 8LL * 1024 * 1024;

// Keeps the ASCII digits, so "12.345-6" gives "123456" and text without digits gives an empty
// string. QChar::isDigit also accepts the digits of other scripts, which the test below 128 leaves
// out.
QString digitos(const QString& s)
{
    QString r;
    for (const QChar c : s)
        if (c.isDigit() && c.unicode() < 128)
            r += c;
    return r;
}

// An element with text, only when there is text.
void opcional(QXmlStreamWriter& w, const char* nome, const QString& valor)
{
    if (!valor.trimmed().isEmpty())
        w.writeTextElement(QLatin1String(nome), valor.trimmed());
}

// The length picks the element: 11 digits are written as Cpf, and any other length, 14 included,
// as Cnpj.
void cpfCnpj(QXmlStreamWriter& w, const QString& numero)
{
    const QString d = digitos(numero);
    w.writeStartElement(QStringLiteral("CpfCnpj"));
    w.writeTextElement(d.size() == 11 ? QStringLiteral("Cpf") : QStringLiteral("Cnpj"), d);
    w.writeEndElement();
}

void identificacaoPrestador(QXmlStreamWriter& w, const char* nome, const QString& cnpj, const QString& im)
{
    w.writeStartElement(QLatin1String(nome));
    cpfCnpj(w, cnpj);
    opcional(w, "InscricaoMunicipal", im);
    w.writeEndElement();
}

QString nomeLocal(xmlNodePtr n)
{
    return n && n->name ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : QString();
}

// Looks at the direct children and compares the local name, so the namespace prefix a service
// chooses does not matter. Text and comment nodes between the elements are passed over.
xmlNodePtr filho(xmlNodePtr n, const char* nome)
{
    for (xmlNodePtr f = n ? n->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && xmlStrEqual(f->name, BAD_CAST nome))
            return f;
    return nullptr;
}

// Collects the elements of that name at any depth, in document order. A match is not searched
// further inside, so an element of the same name nested in it is not returned. The node n itself
// is not tested either, which is why LeResposta adds a matching root by hand.
QList<xmlNodePtr> descendentes(xmlNodePtr n, const char* nome)
{
    QList<xmlNodePtr> r;
    for (xmlNodePtr f = n ? n->children : nullptr; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(f->name, BAD_CAST nome))
            r.append(f);
        else
            r.append(descendentes(f, nome));
    }
    return r;
}

xmlNodePtr descendente(xmlNodePtr n, const char* nome)
{
    const QList<xmlNodePtr> r = descendentes(n, nome);
    return r.isEmpty() ? nullptr : r.first();
}

// Joins the text of the whole subtree, not just of the direct text nodes, and trims it.
// xmlNodeGetContent hands over a buffer that the caller must release with xmlFree, so the text is
// copied into the QString first.
QString texto(xmlNodePtr n)
{
    if (!n)
        return {};
    xmlChar* t = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t)).trimmed();
    xmlFree(t);
    return s;
}

// Goes down one child per name. A missing step makes n null and the later steps keep it null, so a
// missing element and an empty one look the same to the caller.
QString caminho(xmlNodePtr n, std::initializer_list<const char*> nomes)
{
    for (const char* nome : nomes)
        n = filho(n, nome);
    return texto(n);
}

// A missing or blank element leaves the default-constructed Decimal, but text that does not parse
// raises: a malformed amount stops the reading of the whole document instead of passing as an
// absent one.
Decimal decimal(xmlNodePtr n, const char* nome)
{
    Decimal d;
    const QString t = texto(filho(n, nome));
    if (!t.isEmpty() && Decimal::parse(QStringView(t), d) != Decimal::Ok)
        throw qv::sys::Error(QStringLiteral("Valor inválido em %1: %2").arg(QLatin1String(nome), t));
    return d;
}

// Text that is not a date with time is tried again as a plain date, taken at the start of its day.
// Empty or unreadable text gives an invalid QDateTime and no error, so callers that depend on the
// date have to test isValid, as CancelarNFSe does.
QDateTime dataHora(const QString& t)
{
    if (t.isEmpty())
        return {};
    QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, Qt::ISODate).startOfDay();
    return d;
}

// Copies the node and its subtree into a new document, leaving the source tree intact. libxml2
// declares again on the copy the namespaces the node inherited from its ancestors, so the result
// can stand alone. The copy belongs to novo and goes with xmlFreeDoc; the dumped buffer is a
// separate allocation and needs its own xmlFree.
QByteArray comoDocumento(xmlNodePtr n)
{
    xmlDocPtr novo = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr copia = xmlDocCopyNode(n, novo, 1);
    xmlDocSetRootElement(novo, copia);
    xmlChar* buf = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(novo, &buf, &tamanho, "UTF-8");
    const QByteArray r(reinterpret_cast<const char*>(buf), tamanho);
    xmlFree(buf);
    xmlFreeDoc(novo);
    return r;
}

// Reads the declaration, the part that an RPS and an issued note have in common. For an issued
// note leCompNfse calls this first and then replaces some of the values computed here.
void leDeclaracao(xmlNodePtr inf, TDocNFSe& n)
{
    xmlNodePtr rps = filho(inf, "Rps");
    n.IdentificacaoRps.Numero = caminho(rps, {"IdentificacaoRps", "Numero"});
    n.IdentificacaoRps.Serie = caminho(rps, {"IdentificacaoRps", "Serie"});
    // toInt gives 0 for missing or non-numeric text and qBound raises that to 1, while a 7 would
    // come down to 3. The cast therefore always lands on a value of TTipoRps.
    n.IdentificacaoRps.Tipo = TTipoRps(qBound(1, caminho(rps, {"IdentificacaoRps", "Tipo"}).toInt(), 3));
    n.DataEmissaoRps = dataHora(caminho(rps, {"DataEmissao"}));
    n.DataEmissao = n.DataEmissaoRps;
    xmlNodePtr servico = filho(inf, "Servico");
    xmlNodePtr valores = filho(servico, "Valores");
    auto& v = n.Servico.Valores;
    v.ValorServicos = decimal(valores, "ValorServicos");
    v.ValorDeducoes = decimal(valores, "ValorDeducoes");
    v.ValorPis = decimal(valores, "ValorPis");
    v.ValorCofins = decimal(valores, "ValorCofins");
    v.ValorInss = decimal(valores, "ValorInss");
    v.ValorIr = decimal(valores, "ValorIr");
    v.ValorCsll = decimal(valores, "ValorCsll");
    v.OutrasRetencoes = decimal(valores, "OutrasRetencoes");
    v.ValorIss = decimal(valores, "ValorIss");
    v.Aliquota = decimal(valores, "Aliquota");
    v.DescontoIncondicionado = decimal(valores, "DescontoIncondicionado");
    v.DescontoCondicionado = decimal(valores, "DescontoCondicionado");
    // Just the text "1" means withheld; another value or a missing element gives stNormal. XmlRps
    // writes the same choice as "1" or "2".
    v.IssRetido = caminho(servico, {"IssRetido"}) == QLatin1String("1") ? stRetencao : stNormal;
    // The declaration as XmlRps writes it carries no tax base, so it is computed: a service of
    // 1000.00 with deductions of 100.00 and an unconditional discount of 50.00 gives 850.00. The
    // conditional discount does not lower the base, though it does lower the net value below.
    v.BaseCalculo = v.ValorServicos - v.ValorDeducoes - v.DescontoIncondicionado;
    // The net value as the layout defines it: the service less the retentions
    // and the discounts.
    Decimal liquido = v.ValorServicos - v.ValorPis - v.ValorCofins - v.ValorInss - v.ValorIr - v.ValorCsll
        - v.OutrasRetencoes - v.DescontoIncondicionado - v.DescontoCondicionado;
    // ISS lowers the net value only when it is withheld. With a service of 1000.00, PIS of 6.50,
    // COFINS of 30.00 and a withheld ISS of 20.00, the net is 943.50; without the withholding it
    // is 963.50.
    if (v.IssRetido == stRetencao)
        liquido -= v.ValorIss;
    v.ValorLiquidoNfse = liquido;
    n.Servico.ItemListaServico = caminho(servico, {"ItemListaServico"});
    n.Servico.CodigoCnae = caminho(servico, {"CodigoCnae"});
    n.Servico.CodigoTributacaoMunicipio = caminho(servico, {"CodigoTributacaoMunicipio"});
    n.Servico.Discriminacao = caminho(servico, {"Discriminacao"});
    n.Servico.CodigoMunicipio = caminho(servico, {"CodigoMunicipio"});
    n.Servico.CodigoPais = caminho(servico, {"CodigoPais"}).toInt();
    n.Servico.MunicipioIncidencia = caminho(servico, {"MunicipioIncidencia"}).toInt();
    n.Servico.NumeroProcesso = caminho(servico, {"NumeroProcesso"});
    xmlNodePtr prestador = filho(inf, "Prestador");
    // The number sits one level down, inside CpfCnpj, hence the search by depth. Cpf is tried when
    // no Cnpj text is found, and both kinds end up in the same field. The taker's number is read
    // the same way.
    n.Prestador.Cnpj = texto(descendente(prestador, "Cnpj"));
    if (n.Prestador.Cnpj.isEmpty())
        n.Prestador.Cnpj = texto(descendente(prestador, "Cpf"));
    n.Prestador.InscricaoMunicipal = caminho(prestador, {"InscricaoMunicipal"});
    xmlNodePtr tomador = filho(inf, "Tomador");
    xmlNodePtr idTomador = filho(tomador, "IdentificacaoTomador");
    n.Tomador.IdentificacaoTomador.CpfCnpj = texto(descendente(idTomador, "Cnpj"));
    if (n.Tomador.IdentificacaoTomador.CpfCnpj.isEmpty())
        n.Tomador.IdentificacaoTomador.CpfCnpj = texto(descendente(idTomador, "Cpf"));
    n.Tomador.IdentificacaoTomador.InscricaoMunicipal = caminho(idTomador, {"InscricaoMunicipal"});
    n.Tomador.RazaoSocial = caminho(tomador, {"RazaoSocial"});
    xmlNodePtr end = filho(tomador, "Endereco");
    n.Tomador.Endereco.Endereco = caminho(end, {"Endereco"});
    n.Tomador.Endereco.Numero = caminho(end, {"Numero"});
    n.Tomador.Endereco.Complemento = caminho(end, {"Complemento"});
    n.Tomador.Endereco.Bairro = caminho(end, {"Bairro"});
    n.Tomador.Endereco.CodigoMunicipio = caminho(end, {"CodigoMunicipio"});
    n.Tomador.Endereco.UF = caminho(end, {"Uf"});
    n.Tomador.Endereco.CEP = caminho(end, {"Cep"});
    n.OptanteSimplesNacional = caminho(inf, {"OptanteSimplesNacional"}) == QLatin1String("1");
}

// The order matters: the declaration is read first, with its computed base and net value, and the
// figures the service gives in ValoresNfse then take their place. Reading them the other way round
// would put the computed figures over the service's.
void leCompNfse(xmlNodePtr comp, TDocNFSe& n)
{
    xmlNodePtr inf = filho(filho(comp, "Nfse"), "InfNfse");
    if (xmlNodePtr decl = filho(filho(inf, "DeclaracaoPrestacaoServico"), "InfDeclaracaoPrestacaoServico"))
        leDeclaracao(decl, n);
    n.Numero = caminho(inf, {"Numero"});
    n.CodigoVerificacao = caminho(inf, {"CodigoVerificacao"});
    n.DataEmissaoNfse = dataHora(caminho(inf, {"DataEmissao"}));
    if (xmlNodePtr valores = filho(inf, "ValoresNfse")) {
        auto& v = n.Servico.Valores;
        // The element is looked for first because decimal returns the default value for a missing
        // one, which would wipe out what leDeclaracao had already read or computed.
        if (filho(valores, "BaseCalculo"))
            v.BaseCalculo = decimal(valores, "BaseCalculo");
        if (filho(valores, "Aliquota"))
            v.Aliquota = decimal(valores, "Aliquota");
        if (filho(valores, "ValorIss"))
            v.ValorIss = decimal(valores, "ValorIss");
        v.ValorLiquidoNfse = decimal(valores, "ValorLiquidoNfse");
    }
    // The cancellation is a sibling of Nfse inside CompNfse. Its presence alone marks the note as
    // cancelled, even when the date cannot be read and DataCancelamento stays invalid.
    if (xmlNodePtr canc = filho(comp, "NfseCancelamento")) {
        n.Cancelada = true;
        n.DataCancelamento = dataHora(caminho(canc, {"Confirmacao", "DataHora"}));
    }
}

} // namespace

QString TextoValor(const Decimal& v)
{
    return v.rescaled(2).toString();
}

QString TextoAliquota(const Decimal& v)
{
    return v.rescaled(4).toString();
}

// The letters in front are needed because an XML Id may not start with a digit, and the series
// loses the characters outside A-Z, a-z and 0-9. Number "15" with series "A-1" gives "rps15A1".
QString IdRps(const TDocNFSe& n)
{
    QString serie = n.IdentificacaoRps.Serie;
    serie.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    return QStringLiteral("rps") + digitos(n.IdentificacaoRps.Numero) + serie;
}

// The order of the writer calls is the order of the elements, and Enviar validates the finished
// batch against the schema before posting it, so a moved or added element has to agree with that
// schema. Elements written through opcional vanish when blank; the others are written even if
// empty.
QByteArray XmlRps(const TDocNFSe& n)
{
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.writeStartElement(QStringLiteral("Rps"));
    // Declared on this root although the batch declares it too, because the RPS is signed as a
    // document of its own before XmlLote places it in the batch.
    w.writeDefaultNamespace(kNs);
    w.writeStartElement(QStringLiteral("InfDeclaracaoPrestacaoServico"));
    w.writeAttribute(QStringLiteral("Id"), IdRps(n));
    w.writeStartElement(QStringLiteral("Rps"));
    w.writeStartElement(QStringLiteral("IdentificacaoRps"));
    w.writeTextElement(QStringLiteral("Numero"), digitos(n.IdentificacaoRps.Numero));
    w.writeTextElement(QStringLiteral("Serie"), n.IdentificacaoRps.Serie.trimmed());
    w.writeTextElement(QStringLiteral("Tipo"), QString::number(int(n.IdentificacaoRps.Tipo)));
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("DataEmissao"), n.DataEmissaoRps.date().toString(Qt::ISODate));
    // TDocNFSe has no field for this, so the value is the same for each RPS. ExigibilidadeISS and
    // IncentivoFiscal further down are constant in the same way.
    w.writeTextElement(QStringLiteral("Status"), QStringLiteral("1"));
    w.writeEndElement(); // Rps
    w.writeTextElement(QStringLiteral("Competencia"), n.DataEmissao.date().toString(Qt::ISODate));

    const auto& s = n.Servico;
    const auto& v = s.Valores;
    w.writeStartElement(QStringLiteral("Servico"));
    w.writeStartElement(QStringLiteral("Valores"));
    w.writeTextElement(QStringLiteral("ValorServicos"), TextoValor(v.ValorServicos));
    w.writeTextElement(QStringLiteral("ValorDeducoes"), TextoValor(v.ValorDeducoes));
    w.writeTextElement(QStringLiteral("ValorPis"), TextoValor(v.ValorPis));
    w.writeTextElement(QStringLiteral("ValorCofins"), TextoValor(v.ValorCofins));
    w.writeTextElement(QStringLiteral("ValorInss"), TextoValor(v.ValorInss));
    w.writeTextElement(QStringLiteral("ValorIr"), TextoValor(v.ValorIr));
    w.writeTextElement(QStringLiteral("ValorCsll"), TextoValor(v.ValorCsll));
    w.writeTextElement(QStringLiteral("OutrasRetencoes"), TextoValor(v.OutrasRetencoes));
    w.writeTextElement(QStringLiteral("ValorIss"), TextoValor(v.ValorIss));
    w.writeTextElement(QStringLiteral("Aliquota"), TextoAliquota(v.Aliquota));
    w.writeTextElement(QStringLiteral("DescontoIncondicionado"), TextoValor(v.DescontoIncondicionado));
    w.writeTextElement(QStringLiteral("DescontoCondicionado"), TextoValor(v.DescontoCondicionado));
    w.writeEndElement(); // Valores
    w.writeTextElement(
        QStringLiteral("IssRetido"), v.IssRetido == stRetencao ? QStringLiteral("1") : QStringLiteral("2"));
    if (v.IssRetido == stRetencao)
        w.writeTextElement(QStringLiteral("ResponsavelRetencao"), QStringLiteral("1"));
    w.writeTextElement(QStringLiteral("ItemListaServico"), s.ItemListaServico.trimmed());
    opcional(w, "CodigoCnae", digitos(s.CodigoCnae));
    opcional(w, "CodigoTributacaoMunicipio", s.CodigoTributacaoMunicipio);
    w.writeTextElement(QStringLiteral("Discriminacao"), s.Discriminacao.trimmed());
    w.writeTextElement(QStringLiteral("CodigoMunicipio"), digitos(s.CodigoMunicipio));
    // Zero stands for no country, and the element is left out. Other codes are padded to four
    // digits: 76 is written as "0076", which leDeclaracao reads back as 76.
    if (s.CodigoPais > 0)
        w.writeTextElement(
            QStringLiteral("CodigoPais"), QStringLiteral("%1").arg(s.CodigoPais, 4, 10, QLatin1Char('0')));
    w.writeTextElement(QStringLiteral("ExigibilidadeISS"), QStringLiteral("1"));
    if (s.MunicipioIncidencia > 0)
        w.writeTextElement(QStringLiteral("MunicipioIncidencia"), QString::number(s.MunicipioIncidencia));
    opcional(w, "NumeroProcesso", s.NumeroProcesso);
    w.writeEndElement(); // Servico

    identificacaoPrestador(w, "Prestador", n.Prestador.Cnpj, n.Prestador.InscricaoMunicipal);

    const auto& t = n.Tomador;
    w.writeStartElement(QStringLiteral("Tomador"));
    // Without this test a taker with no number would get an empty Cnpj element from cpfCnpj. Such
    // a taker simply goes without identification, and the name and address are still written.
    if (!digitos(t.IdentificacaoTomador.CpfCnpj).isEmpty()) {
        w.writeStartElement(QStringLiteral("IdentificacaoTomador"));
        cpfCnpj(w, t.IdentificacaoTomador.CpfCnpj);
        opcional(w, "InscricaoMunicipal", t.IdentificacaoTomador.InscricaoMunicipal);
        w.writeEndElement();
    }
    opcional(w, "RazaoSocial", t.RazaoSocial);
    w.writeStartElement(QStringLiteral("Endereco"));
    // The layout's address has no separate element for the street type here, so "Rua" and "das
    // Flores" are joined as "Rua das Flores". Read back, the whole text lands in Endereco and
    // TipoLogradouro stays empty, so writing it again gives the same result.
    QString rua = t.Endereco.Endereco.trimmed();
    if (!t.Endereco.TipoLogradouro.trimmed().isEmpty() && !rua.isEmpty())
        rua = t.Endereco.TipoLogradouro.trimmed() + QLatin1Char(' ') + rua;
    opcional(w, "Endereco", rua);
    opcional(w, "Numero", t.Endereco.Numero);
    opcional(w, "Complemento", t.Endereco.Complemento);
    opcional(w, "Bairro", t.Endereco.Bairro);
    opcional(w, "CodigoMunicipio", digitos(t.Endereco.CodigoMunicipio));
    opcional(w, "Uf", t.Endereco.UF);
    opcional(w, "Cep", digitos(t.Endereco.CEP));
    w.writeEndElement(); // Endereco
    w.writeEndElement(); // Tomador
    w.writeTextElement(
        QStringLiteral("OptanteSimplesNacional"), n.OptanteSimplesNacional ? QStringLiteral("1") : QStringLiteral("2"));
    w.writeTextElement(QStringLiteral("IncentivoFiscal"), QStringLiteral("2"));
    w.writeEndElement(); // InfDeclaracaoPrestacaoServico
    w.writeEndElement(); // Rps
    return saida;
}

QByteArray XmlLote(const QString& numeroLote, const QString& cnpj, const QString& inscricaoMunicipal,
    const QList<QByteArray>& rpsAssinados)
{
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.writeStartElement(QStringLiteral("EnviarLoteRpsEnvio"));
    w.writeDefaultNamespace(kNs);
    w.writeStartElement(QStringLiteral("LoteRps"));
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("lote") + digitos(numeroLote));
    w.writeAttribute(QStringLiteral("versao"), QLatin1String(kVersaoAbrasf));
    w.writeTextElement(QStringLiteral("NumeroLote"), digitos(numeroLote));
    identificacaoPrestador(w, "Prestador", cnpj, inscricaoMunicipal);
    w.writeTextElement(QStringLiteral("QuantidadeRps"), QString::number(rpsAssinados.size()));
    w.writeStartElement(QStringLiteral("ListaRps"));
    // The signed documents cannot go through the writer, which would escape their markup, and
    // writing them anew could change bytes that the signatures cover. A marker holds their place
    // and is replaced by the raw bytes once the writer is done.
    w.writeCharacters(QStringLiteral("@@RPS@@"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    QByteArray rps;
    for (QByteArray r : rpsAssinados) {
        // An XML declaration is allowed only at the very start of a document, so each RPS loses
        // its own before being placed inside the batch. The loop works on a copy, and the caller's
        // list stays as it was.
        if (r.startsWith("<?xml"))
            r = r.mid(r.indexOf("?>") + 2);
        rps += r.trimmed();
    }
    saida.replace("@@RPS@@", rps);
    return saida;
}

QByteArray XmlConsultarLote(const QString& cnpj, const QString& im, const QString& protocolo)
{
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.writeStartElement(QStringLiteral("ConsultarLoteRpsEnvio"));
    w.writeDefaultNamespace(kNs);
    identificacaoPrestador(w, "Prestador", cnpj, im);
    w.writeTextElement(QStringLiteral("Protocolo"), protocolo);
    w.writeEndElement();
    return saida;
}

QByteArray XmlConsultarNfseRps(
    const QString& numero, const QString& serie, int tipo, const QString& cnpj, const QString& im)
{
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.writeStartElement(QStringLiteral("ConsultarNfseRpsEnvio"));
    w.writeDefaultNamespace(kNs);
    w.writeStartElement(QStringLiteral("IdentificacaoRps"));
    w.writeTextElement(QStringLiteral("Numero"), digitos(numero));
    w.writeTextElement(QStringLiteral("Serie"), serie.trimmed());
    w.writeTextElement(QStringLiteral("Tipo"), QString::number(tipo));
    w.writeEndElement();
    identificacaoPrestador(w, "Prestador", cnpj, im);
    w.writeEndElement();
    return saida;
}

// Gives only the Pedido element, because that is the part to be signed; CancelarNFSe puts the
// CancelarNfseEnvio element around it afterwards. The Id follows the pattern of the batch: note 15
// gives "canc15".
QByteArray XmlCancelarNfse(const QString& numeroNfse, const QString& cnpj, const QString& im,
    const QString& codigoMunicipio, const QString& codigoCancelamento, const QString& motivo)
{
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.writeStartElement(QStringLiteral("Pedido"));
    w.writeDefaultNamespace(kNs);
    w.writeStartElement(QStringLiteral("InfPedidoCancelamento"));
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("canc") + digitos(numeroNfse));
    w.writeStartElement(QStringLiteral("IdentificacaoNfse"));
    w.writeTextElement(QStringLiteral("Numero"), digitos(numeroNfse));
    cpfCnpj(w, cnpj);
    opcional(w, "InscricaoMunicipal", im);
    w.writeTextElement(QStringLiteral("CodigoMunicipio"), digitos(codigoMunicipio));
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("CodigoCancelamento"), codigoCancelamento.trimmed());
    opcional(w, "MotivoCancelamento", motivo);
    w.writeEndElement();
    w.writeEndElement();
    return saida;
}

QByteArray EnvelopeAbrasf(const QString& operacao, const QByteArray& dados)
{
    // Built as a string because it travels as text inside nfseCabecMsg, where the writer escapes
    // it. %2 occurs twice, so the same version fills both the attribute and versaoDados.
    const QString cabecalho
        = QStringLiteral("<cabecalho xmlns=\"%1\" versao=\"%2\"><versaoDados>%2</versaoDados></cabecalho>")
              .arg(kNs, QLatin1String(kVersaoAbrasf));
    QByteArray semDeclaracao = dados;
    if (semDeclaracao.startsWith("<?xml"))
        semDeclaracao = semDeclaracao.mid(semDeclaracao.indexOf("?>") + 2);
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    w.writeStartDocument();
    // Called before any element is open, so both declarations go on the Envelope that follows. The
    // two message elements are written without a namespace and therefore carry no prefix.
    w.writeNamespace(QLatin1String(kNsSoap), QStringLiteral("soap"));
    w.writeNamespace(QLatin1String(kNsServico), QStringLiteral("nfse"));
    w.writeStartElement(QLatin1String(kNsSoap), QStringLiteral("Envelope"));
    w.writeStartElement(QLatin1String(kNsSoap), QStringLiteral("Body"));
    w.writeStartElement(QLatin1String(kNsServico), operacao + QStringLiteral("Request"));
    w.writeTextElement(QStringLiteral("nfseCabecMsg"), cabecalho);
    w.writeTextElement(QStringLiteral("nfseDadosMsg"), QString::fromUtf8(semDeclaracao));
    // Closes the elements still open, from the request up to the Envelope, so no separate end
    // calls are needed.
    w.writeEndDocument();
    return saida;
}

// Joins the service namespace and the operation name with a slash. EnvelopeAbrasf takes the
// namespace of the request element from the same constant, which keeps action and body in step.
QByteArray AcaoAbrasf(const QString& operacao)
{
    return QByteArray(kNsServico) + '/' + operacao.toUtf8();
}

TRespostaSoap LeRespostaSoap(const QByteArray& corpo)
{
    qv::xml::Limites limites;
    limites.bytes = kRespostaMaxima;
    qv::xml::Documento doc;
    try {
        doc = qv::xml::Documento::Le(corpo, limites);
    } catch (const qv::xml::XmlError& e) {
        throw qv::sys::Error(QStringLiteral("A resposta do serviço não é um XML: %1").arg(e.message()));
    }
    TRespostaSoap r;
    xmlNodePtr raiz = doc.raiz();
    // The fault is looked for before any output, so an answer with a fault never yields a
    // document. When there is no faultstring child, the text of the whole Fault is used instead,
    // so the reason is not lost.
    if (xmlNodePtr falha = descendente(raiz, "Fault")) {
        r.falha = texto(filho(falha, "faultstring"));
        if (r.falha.isEmpty())
            r.falha = texto(falha);
        return r;
    }
    if (xmlNodePtr saida = descendente(raiz, "outputXML")) {
        // Services answer in two ways: with the document as real child elements, which are
        // serialised again, or as escaped text, which the parser has already unescaped and which
        // is taken as it is.
        for (xmlNodePtr f = saida->children; f; f = f->next)
            if (f->type == XML_ELEMENT_NODE) {
                r.documento = comoDocumento(f);
                return r;
            }
        r.documento = texto(saida).toUtf8();
        return r;
    }
    // A service that answers the output document itself in the body.
    xmlNodePtr corpoSoap = nomeLocal(raiz) == QLatin1String("Envelope") ? filho(raiz, "Body") : raiz;
    for (xmlNodePtr f = corpoSoap ? corpoSoap->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE) {
            r.documento = comoDocumento(f);
            break;
        }
    return r;
}

// Serves the answers of all the operations: whatever an answer lacks stays at its default, and the
// caller decides from Protocolo, Situacao, Notas or the cancellation date whether the operation
// succeeded.
TLeitura LeResposta(const QByteArray& documento)
{
    qv::xml::Limites limites;
    limites.bytes = kRespostaMaxima;
    qv::xml::Documento doc;
    try {
        doc = qv::xml::Documento::Le(documento, limites);
    } catch (const qv::xml::XmlError& e) {
        throw qv::sys::Error(QStringLiteral("O retorno do serviço não é um XML: %1").arg(e.message()));
    }
    TLeitura l;
    xmlNodePtr raiz = doc.raiz();
    // Messages are collected at any depth, since their place varies with the answer, while the
    // batch fields below are taken only from the root's direct children.
    for (xmlNodePtr m : descendentes(raiz, "MensagemRetorno"))
        l.Mensagens.append({texto(filho(m, "Codigo")), texto(filho(m, "Mensagem")), texto(filho(m, "Correcao"))});
    l.NumeroLote = texto(filho(raiz, "NumeroLote"));
    l.Protocolo = texto(filho(raiz, "Protocolo"));
    l.DataRecebimento = dataHora(texto(filho(raiz, "DataRecebimento")));
    l.Situacao = texto(filho(raiz, "Situacao")).toInt();
    QList<xmlNodePtr> comps = descendentes(raiz, "CompNfse");
    if (nomeLocal(raiz) == QLatin1String("CompNfse"))
        comps.prepend(raiz);
    for (xmlNodePtr c : comps) {
        TDocNFSe n;
        leCompNfse(c, n);
        l.Notas.append(n);
        // Notas and XmlNotas grow together, so the same index means the same note in both;
        // tomaNotas relies on this.
        l.XmlNotas.append(comoDocumento(c));
    }
    // The code and reason come from the copy of the request that the service returns within its
    // confirmation. If a level is missing, the fields stay empty and the date stays invalid.
    if (xmlNodePtr ret = filho(raiz, "RetCancelamento")) {
        xmlNodePtr conf = descendente(ret, "Confirmacao");
        l.DataHoraCancelamento = dataHora(texto(filho(conf, "DataHora")));
        xmlNodePtr pedido = descendente(conf, "InfPedidoCancelamento");
        l.CodigoCancelamento = texto(filho(pedido, "CodigoCancelamento"));
        l.MotivoCancelamento = texto(filho(pedido, "MotivoCancelamento"));
    }
    return l;
}

TDocNFSe LeDocumento(const QByteArray& xml)
{
    const qv::xml::Documento doc = qv::xml::Documento::Le(xml);
    xmlNodePtr raiz = doc.raiz();
    TDocNFSe n;
    // CompNfse has to be tested first: an issued note also contains a declaration, and the search
    // below would read it as a bare RPS with an empty Numero, which LoadFromFile uses to tell the
    // two apart.
    if (nomeLocal(raiz) == QLatin1String("CompNfse")) {
        leCompNfse(raiz, n);
        return n;
    }
    xmlNodePtr inf = nomeLocal(raiz) == QLatin1String("InfDeclaracaoPrestacaoServico")
        ? raiz
        : descendente(raiz, "InfDeclaracaoPrestacaoServico");
    if (!inf)
        throw qv::sys::Error(QStringLiteral("O arquivo não traz um RPS nem uma NFS-e do layout ABRASF."));
    leDeclaracao(inf, n);
    return n;
}

} // namespace qv::finance::nfse::componente
