/*
 * Fetches a captcha image and posts a query over HTTP, then picks the registration data out of the
 * answer page by searching for its labels. Captcha comes first: it stores the session cookie that
 * Consulta sends back. LePagina needs no connection, and it writes the fields only after it has
 * found a registration number, so an answer that raises or returns false leaves the earlier values
 * in place.
 */
#include "registry/cnpj/consultareceita.h"

#include "platform/net/http.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

QUrl enderecoConfigurado()
{
    const QString url = qEnvironmentVariable("QUILVANE_URL_CONSULTA_CNPJ").trimmed();
    if (url.isEmpty())
        throw qv::sys::Error(QStringLiteral("A consulta de CNPJ não está configurada: defina a variável "
                                            "QUILVANE_URL_CONSULTA_CNPJ com o endereço da consulta."));
    // The slash matters to QUrl::resolved, which replaces the last path segment: "a/b" with
    // "captcha" gives "a/captcha", while "a/b/" gives "a/b/captcha". A base passed to the
    // constructor does not get this treatment.
    return QUrl(url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/'));
}

// A page is the peer's: its values are bounded in number and length before they
// are read as HTML (no field of a company holds more).
constexpr int kMaxValores = 1000;
// Applies to the markup before it is parsed; kMaxTextoValor then applies to the plain text that
// comes out.
constexpr int kMaxHtmlValor = 4096;
constexpr int kMaxTextoValor = 1000;

QString textoDe(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html.left(kMaxHtmlValor)).toPlainText().trimmed().left(kMaxTextoValor);
}

// The values shown under a label: the bold texts of its block.
QStringList valores(const QString& html, const QString& rotulo)
{
    // Requiring ">" and "<" around the label makes it match whole, so "NÚMERO" does not stop at
    // "NÚMERO DE INSCRIÇÃO".
    const int i = html.indexOf(QLatin1Char('>') + rotulo + QLatin1Char('<'));
    if (i < 0)
        return {};
    // The block ends with the table cell, which keeps the next label's bold texts out. With no
    // closing tag it runs to the end of the page.
    const int fim = html.indexOf(QLatin1String("</td>"), i);
    const QString bloco = html.mid(i, fim < 0 ? -1 : fim - i);
    static const QRegularExpression negrito(
        QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
    QStringList r;
    // Matches are found one at a time as the iterator advances, so stopping at the limit also
    // stops the scan.
    for (auto it = negrito.globalMatch(bloco); it.hasNext() && r.size() < kMaxValores;)
        r << textoDe(it.next().captured(1));
    return r;
}

QString valor(const QString& html, const char* rotulo)
{
    const QStringList v = valores(html, QString::fromUtf8(rotulo));
    return v.isEmpty() ? QString() : v.first();
}

QString semDuplos(QString s, bool remove)
{
    if (remove)
        s = s.simplified();
    return s;
}

} // namespace

TConsultaCNPJReceita::TConsultaCNPJReceita(const QUrl& base)
    : base_(base), http_(std::make_unique<qv::net::HttpClient>())
{
    http_->setTimeout(30000);
}

TConsultaCNPJReceita::~TConsultaCNPJReceita() = default;

void TConsultaCNPJReceita::Captcha(QByteArray& imagem)
{
    // The setting is read on first use, not in the constructor, so the object can be built without
    // it and the error appears when a request is made.
    if (base_.isEmpty())
        base_ = enderecoConfigurado();
    qv::net::HttpRequest req;
    req.url = base_.resolved(QUrl(QStringLiteral("captcha")));
    req.maxResponseBytes = kMaxImagem;
    if (!cookie_.isEmpty())
        req.setHeader("Cookie", cookie_);
    const qv::net::HttpResponse r = http_->send(req);
    if (!r.isSuccess())
        throw qv::sys::Error(QStringLiteral("A consulta de CNPJ respondeu %1 ao pedir a imagem.").arg(r.status));
    const QByteArray cookie = r.header("Set-Cookie");
    // Only the name and value go back to the server: "a=1; Path=/" is kept as "a=1". A response
    // without the header leaves the earlier cookie in use.
    if (!cookie.isEmpty())
        cookie_ = cookie.left(cookie.indexOf(';') < 0 ? cookie.size() : cookie.indexOf(';'));
    // Catches a page sent with a success status in place of the image. The caller's buffer is
    // assigned only after this check.
    if (!r.body.startsWith("\x89PNG"))
        throw qv::sys::Error(QStringLiteral("A consulta de CNPJ não enviou uma imagem."));
    imagem = r.body;
}

bool TConsultaCNPJReceita::Consulta(const QString& cnpj, const QString& captcha, bool removeEspacosDuplos)
{
    if (base_.isEmpty())
        base_ = enderecoConfigurado();
    qv::net::HttpRequest req;
    req.method = "POST";
    req.url = base_.resolved(QUrl(QStringLiteral("consulta")));
    req.maxResponseBytes = kMaxPagina;
    req.setHeader("Content-Type", "application/x-www-form-urlencoded");
    if (!cookie_.isEmpty())
        req.setHeader("Cookie", cookie_);
    // A masked CNPJ has 18 characters and the dialog's captcha box takes 20, so the cut at 32 does
    // not touch normal input.
    req.body
        = qv::net::encodeForm({{QStringLiteral("cnpj"), cnpj.left(32)}, {QStringLiteral("captcha"), captcha.left(32)}});
    const qv::net::HttpResponse r = http_->send(req);
    if (!r.isSuccess())
        throw qv::sys::Error(QStringLiteral("A consulta de CNPJ respondeu %1.").arg(r.status));
    return LePagina(r.text(), removeEspacosDuplos);
}

bool TConsultaCNPJReceita::LePagina(const QString& html, bool removeEspacosDuplos)
{
    static const QRegularExpression mensagem(
        QStringLiteral("<span class=\"mensagem\">(.*?)</span>"), QRegularExpression::DotMatchesEverythingOption);
    // Checked before anything else, so an error page raises its own text, or a fixed one when it
    // has no message span.
    if (html.contains(QLatin1String("Erro na Consulta"))) {
        const auto m = mensagem.match(html);
        throw qv::sys::Error(m.hasMatch() ? textoDe(m.captured(1)) : QStringLiteral("Erro na consulta do CNPJ."));
    }
    const QString numero = valor(html, "NÚMERO DE INSCRIÇÃO");
    if (numero.isEmpty())
        return false;
    // CNPJ and CNAE2 bypass this helper, so removeEspacosDuplos does not affect them.
    auto v = [&](const char* rotulo) { return semDuplos(valor(html, rotulo), removeEspacosDuplos); };
    CNPJ = numero;
    Abertura = v("DATA DE ABERTURA");
    RazaoSocial = v("NOME EMPRESARIAL");
    Fantasia = v("TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)");
    CNAE1 = v("CÓDIGO E DESCRIÇÃO DA ATIVIDADE ECONÔMICA PRINCIPAL");
    CNAE2 = valores(html, QStringLiteral("CÓDIGO E DESCRIÇÃO DAS ATIVIDADES ECONÔMICAS SECUNDÁRIAS"));
    NaturezaJuridica = v("CÓDIGO E DESCRIÇÃO DA NATUREZA JURÍDICA");
    Endereco = v("LOGRADOURO");
    Numero = v("NÚMERO");
    Complemento = v("COMPLEMENTO");
    // A row of asterisks stands for no value here, so it is stored as empty.
    if (Complemento.startsWith(QLatin1String("***")))
        Complemento.clear();
    CEP = v("CEP");
    Bairro = v("BAIRRO/DISTRITO");
    Cidade = v("MUNICÍPIO");
    UF = v("UF");
    EndEletronico = v("ENDEREÇO ELETRÔNICO");
    Telefone = v("TELEFONE");
    Situacao = v("SITUAÇÃO CADASTRAL");
    // The establishment kind sits in the block with no label beside the number.
    static const QRegularExpression tipo(QStringLiteral(">(MATRIZ|FILIAL)<"));
    const auto t = tipo.match(html);
    EmpresaTipo = t.hasMatch() ? t.captured(1) : QString();
    return true;
}
