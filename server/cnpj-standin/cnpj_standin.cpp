/*
 * Serves a two-step company query over loopback HTTP: an image of six random digits tied to a
 * session cookie, then a form post that must repeat those digits to get the company's page. GET
 * /captcha stores the expected text under the session, and POST /consulta removes it, checks it
 * and only then looks up the company. The companies, the pending texts and the last text issued
 * share one mutex, because requests and the public methods may run on different threads. The pages
 * are built by small helpers that escape the values put into them.
 */
#include "server/cnpj-standin/cnpj_standin.h"

#include "server/common/loopback_http.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <atomic>
#include <mutex>

namespace qv::standin {

namespace {

// 5 x 7 glyphs of the digits, one row per byte (bit 4 the leftmost pixel).
const unsigned char kDigitos[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

// Draws the text as a PNG, a character every 7 * 5 = 35 pixels. The text must be digits only,
// because each character's value indexes kDigitos. Six digits give an image of 24 + 6 * 35 = 234
// by 55 pixels.
QByteArray imagem(const QString& texto)
{
    const int escala = 5, largura = 24 + texto.size() * 7 * escala, altura = 9 * escala + 10;
    QImage img(largura, altura, QImage::Format_RGB32);
    img.fill(qRgb(235, 240, 245));
    QRandomGenerator* r = QRandomGenerator::global();
    // One noise dot for every 12 pixels, 1072 for six digits. It is drawn before the digits so
    // that it never covers them.
    for (int i = 0; i < largura * altura / 12; ++i) // noise
        img.setPixel(r->bounded(largura), r->bounded(altura), qRgb(r->bounded(120, 220), r->bounded(120, 220), 200));
    for (int c = 0; c < texto.size(); ++c) {
        const int d = texto.at(c).digitValue();
        // The random offset is 0 to 9, so a digit's top lies between 5 and 14; with 7 * 5 = 35
        // rows it ends by 49, inside the 55. setPixel needs coordinates within the image, so a
        // change of scale or margins must keep this true.
        const int x0 = 12 + c * 7 * escala, y0 = 5 + r->bounded(escala * 2);
        const QRgb cor = qRgb(r->bounded(20, 90), r->bounded(20, 90), r->bounded(60, 140));
        // Each set bit of a glyph row becomes a square of escala by escala pixels; 0x10 >> x walks
        // from the leftmost column to the right.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (kDigitos[d][y] & (0x10 >> x))
                    for (int dy = 0; dy < escala; ++dy)
                        for (int dx = 0; dx < escala; ++dx)
                            img.setPixel(x0 + x * escala + dx, y0 + y * escala + dy, cor);
    }
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

QString escapa(const QString& s)
{
    return s.toHtmlEscaped();
}

// Escapes the value but not the label, so labels must be plain literals. Both go through one arg()
// call, which keeps a "%1" inside a value from being taken for a placeholder.
QString bloco(const char* rotulo, const QString& valor)
{
    return QStringLiteral("<td><font face=\"Arial\" style=\"font-size: 6pt\">%1</font><br>"
                          "<font face=\"Arial\" style=\"font-size: 8pt\"><b>%2</b></font></td>\n")
        .arg(QString::fromUtf8(rotulo), escapa(valor));
}

// corpo is inserted as it is, so callers escape their values first. It is passed as an argument
// and not as the template, so a percent sign in it, as in width="100%", does no harm.
QString pagina(const QString& corpo)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                          "<title>Emissão de Comprovante de Inscrição e de Situação Cadastral</title></head>\n"
                          "<body>\n%1</body></html>\n")
        .arg(corpo);
}

QString erro(const QString& texto)
{
    return pagina(
        QStringLiteral("<div id=\"erro\"><b>Erro na Consulta</b><br>\n<span class=\"mensagem\">%1</span></div>\n")
            .arg(escapa(texto)));
}

// Formats by position and does not check lengths, so cnpj must be 14 bare digits and cep 8:
// 11222333000181 becomes 11.222.333/0001-81, and 01001000 becomes 01.001-000.
QString comprovante(const EmpresaReceita& e)
{
    const QString cnpj = e.cnpj.mid(0, 2) + QLatin1Char('.') + e.cnpj.mid(2, 3) + QLatin1Char('.') + e.cnpj.mid(5, 3)
        + QLatin1Char('/') + e.cnpj.mid(8, 4) + QLatin1Char('-') + e.cnpj.mid(12, 2);
    const QString cep = e.cep.left(2) + QLatin1Char('.') + e.cep.mid(2, 3) + QLatin1Char('-') + e.cep.mid(5);
    QString s
        = QStringLiteral("<table border=\"0\" width=\"100%\"><tr><td align=\"center\"><b>COMPROVANTE DE INSCRIÇÃO E DE "
                         "SITUAÇÃO CADASTRAL</b></td></tr></table>\n<table border=\"1\">\n<tr>");
    s += bloco("NÚMERO DE INSCRIÇÃO", cnpj) + bloco("", e.tipo) + bloco("DATA DE ABERTURA", e.abertura);
    s += QStringLiteral("</tr>\n<tr>") + bloco("NOME EMPRESARIAL", e.nome);
    s += QStringLiteral("</tr>\n<tr>") + bloco("TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)", e.fantasia);
    s += QStringLiteral("</tr>\n<tr>")
        + bloco("CÓDIGO E DESCRIÇÃO DA ATIVIDADE ECONÔMICA PRINCIPAL", e.atividadePrincipal);
    s += QStringLiteral(
        "</tr>\n<tr><td><font face=\"Arial\" style=\"font-size: 6pt\">CÓDIGO E DESCRIÇÃO DAS ATIVIDADES "
        "ECONÔMICAS SECUNDÁRIAS</font><br>");
    // An empty list still yields one line, "Não informada", so the block is never without a value.
    for (const QString& a :
        e.atividadesSecundarias.isEmpty() ? QStringList{QStringLiteral("Não informada")} : e.atividadesSecundarias)
        s += QStringLiteral("<font face=\"Arial\" style=\"font-size: 8pt\"><b>%1</b></font><br>").arg(escapa(a));
    s += QStringLiteral("</td></tr>\n<tr>") + bloco("CÓDIGO E DESCRIÇÃO DA NATUREZA JURÍDICA", e.naturezaJuridica);
    s += QStringLiteral("</tr>\n<tr>") + bloco("LOGRADOURO", e.logradouro) + bloco("NÚMERO", e.numero)
        + bloco("COMPLEMENTO", e.complemento.isEmpty() ? QStringLiteral("********") : e.complemento);
    s += QStringLiteral("</tr>\n<tr>") + bloco("CEP", cep) + bloco("BAIRRO/DISTRITO", e.bairro)
        + bloco("MUNICÍPIO", e.municipio) + bloco("UF", e.uf);
    s += QStringLiteral("</tr>\n<tr>") + bloco("ENDEREÇO ELETRÔNICO", e.email) + bloco("TELEFONE", e.telefone);
    s += QStringLiteral("</tr>\n<tr>") + bloco("SITUAÇÃO CADASTRAL", e.situacao);
    s += QStringLiteral("</tr>\n</table>\n");
    return pagina(s);
}

// Finds the session among the cookies, empty when there is none. The value is cut to 64
// characters, which bounds the keys a client can put into captchas.
QString sessaoDe(const httplib::Request& req)
{
    const QString cookies = QString::fromStdString(req.get_header_value("Cookie"));
    for (const QString& c : cookies.split(QLatin1Char(';'))) {
        const QString t = c.trimmed();
        if (t.startsWith(QLatin1String("sessao=")))
            return t.mid(7).left(64);
    }
    return {};
}

} // namespace

// Contains no character that HTML escaping changes, so it appears in the page exactly as returned
// here and a caller can search for it.
QString textoCaptchaErrado()
{
    return QStringLiteral("Os caracteres digitados não correspondem aos caracteres da imagem. Tente novamente.");
}

QString textoCnpjInexistente()
{
    return QStringLiteral("Não existe no Cadastro de Pessoas Jurídicas o número de CNPJ informado. "
                          "Verifique se o mesmo foi digitado corretamente.");
}

struct CnpjStandin::Impl {
    LoopbackHttpServer http;
    mutable std::mutex mutex;
    QHash<QString, EmpresaReceita> empresas;
    // An entry lives from the image to the next query of that session; a new image for the same
    // session replaces the text.
    QHash<QString, QString> captchas; // session -> text
    QString ultimo;
    std::atomic<int> consultas{0};
};

CnpjStandin::CnpjStandin() : d(std::make_unique<Impl>())
{
    EmpresaReceita e;
    e.cnpj = QStringLiteral("11222333000181");
    e.abertura = QStringLiteral("12/05/2009");
    e.tipo = QStringLiteral("MATRIZ");
    e.nome = QStringLiteral("CERÂMICA NOVA ERA INDÚSTRIA E COMÉRCIO LTDA");
    e.fantasia = QStringLiteral("NOVA ERA CERÂMICA");
    e.atividadePrincipal = QStringLiteral("23.42-7-02 - Fabricação de azulejos e pisos");
    e.atividadesSecundarias = {QStringLiteral("46.79-6-99 - Comércio atacadista de materiais de construção em geral")};
    e.naturezaJuridica = QStringLiteral("206-2 - Sociedade Empresária Limitada");
    e.logradouro = QStringLiteral("R DAS OLARIAS");
    e.numero = QStringLiteral("1200");
    e.complemento = QStringLiteral("GALPAO 2");
    e.cep = QStringLiteral("01001000");
    e.bairro = QStringLiteral("DISTRITO INDUSTRIAL");
    e.municipio = QStringLiteral("SAO PAULO");
    e.uf = QStringLiteral("SP");
    e.email = QStringLiteral("CONTATO@NOVAERA.COM.BR");
    e.telefone = QStringLiteral("(11) 3456-7890 / (11) 3456-7891");
    e.situacao = QStringLiteral("ATIVA");
    addEmpresa(e);
    // Clears what the first company set. The fields not filled below, such as complemento and the
    // secondary activities, would otherwise carry over.
    e = {};
    e.cnpj = QStringLiteral("11444777000161"); // the demo's Metalúrgica Exemplo
    e.abertura = QStringLiteral("03/02/1998");
    e.tipo = QStringLiteral("MATRIZ");
    e.nome = QStringLiteral("METALURGICA EXEMPLO LTDA");
    e.fantasia = QStringLiteral("METALURGICA EXEMPLO");
    e.atividadePrincipal = QStringLiteral("25.39-0-01 - Serviços de usinagem, tornearia e solda");
    e.naturezaJuridica = QStringLiteral("206-2 - Sociedade Empresária Limitada");
    e.logradouro = QStringLiteral("R DIREITA");
    e.numero = QStringLiteral("250");
    e.cep = QStringLiteral("01002000");
    e.bairro = QStringLiteral("CENTRO");
    e.municipio = QStringLiteral("SAO PAULO");
    e.uf = QStringLiteral("SP");
    e.telefone = QStringLiteral("(11) 3333-0001");
    e.situacao = QStringLiteral("ATIVA");
    addEmpresa(e);

    httplib::Server& s = d->http.server();
    // httplib refuses bodies above 16384 bytes itself, so they neither reach the handler nor count
    // in consultas.
    s.set_payload_max_length(16 * 1024);
    s.Get("/captcha", [this](const httplib::Request& req, httplib::Response& res) {
        // A visitor who already has a cookie keeps the session, so reloading the image makes the
        // earlier one invalid.
        QString sessao = sessaoDe(req);
        if (sessao.isEmpty())
            sessao = QString::number(QRandomGenerator::global()->generate64(), 16);
        QString texto;
        for (int i = 0; i < 6; ++i)
            texto += QChar(u'0' + QRandomGenerator::global()->bounded(10));
        {
            std::lock_guard lock(d->mutex);
            // Past 10000 entries all are dropped, including those of visitors still typing, who
            // then get the wrong-captcha page. Clearing before the insert keeps the new text.
            if (d->captchas.size() > 10000) // visitors that never came back
                d->captchas.clear();
            d->captchas.insert(sessao, texto);
            d->ultimo = texto;
        }
        // Drawn from the local copy after the lock is released, so other requests do not wait for
        // the image.
        const QByteArray png = imagem(texto);
        res.set_header("Set-Cookie", ("sessao=" + sessao + "; Path=/; HttpOnly").toStdString());
        res.set_content(png.constData(), size_t(png.size()), "image/png");
    });
    s.Post("/consulta", [this](const httplib::Request& req, httplib::Response& res) {
        ++d->consultas;
        // QUrlQuery does not read "+" as a space, so it is replaced before decoding; a real plus
        // sign arrives as %2B and is kept.
        const QUrlQuery form(
            QString::fromUtf8(QByteArray::fromStdString(req.body)).replace(QLatin1Char('+'), QLatin1Char(' ')));
        QString cnpj;
        // Drops the punctuation, so 11.222.333/0001-81 finds the key 11222333000181.
        for (const QChar c : form.queryItemValue(QStringLiteral("cnpj"), QUrl::FullyDecoded))
            if (c.isDigit())
                cnpj += c;
        const QString captcha = form.queryItemValue(QStringLiteral("captcha"), QUrl::FullyDecoded).trimmed();
        const QString sessao = sessaoDe(req);
        QString html;
        {
            std::lock_guard lock(d->mutex);
            // take() removes the text whatever the outcome, so even a query for an unknown CNPJ
            // needs a new image. An unknown session yields an empty text, and the isEmpty() test
            // keeps an empty captcha from matching it.
            const QString esperado = d->captchas.take(sessao); // one query per image
            if (esperado.isEmpty() || captcha != esperado)
                html = erro(textoCaptchaErrado());
            else if (!d->empresas.contains(cnpj))
                html = erro(textoCnpjInexistente());
            else
                html = comprovante(d->empresas.value(cnpj));
        }
        // Error pages go out with the same success status as the company's page, so a client has
        // to tell them apart by their text.
        res.set_content(html.toStdString(), "text/html; charset=utf-8");
    });
}

CnpjStandin::~CnpjStandin()
{
    // Both handlers capture this and use d, so the server is stopped before d is destroyed.
    stop();
}

// Stored under cnpj exactly as given, so it must be the bare digits the query is reduced to.
// Adding the same number again replaces the company.
void CnpjStandin::addEmpresa(const EmpresaReceita& empresa)
{
    std::lock_guard lock(d->mutex);
    d->empresas.insert(empresa.cnpj, empresa);
}

int CnpjStandin::start(int port)
{
    return d->http.start(port);
}
void CnpjStandin::stop()
{
    d->http.stop();
}

// Call it after start(), which settles the port. The final slash lets "captcha" and "consulta" be
// resolved against it.
QUrl CnpjStandin::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(d->http.port()));
}

// One value for the whole server, not per session: with several visitors it belongs to whoever
// asked last. It stays set after the query has used the text up.
QString CnpjStandin::ultimoCaptcha() const
{
    std::lock_guard lock(d->mutex);
    return d->ultimo;
}

// Counted as a query reaches the handler, so those with a wrong captcha or an unknown CNPJ are
// included.
int CnpjStandin::consultas() const
{
    return d->consultas;
}

} // namespace qv::standin
