/*
 * Builds an HTTP request from a base address, a resource, query parameters, headers and a body,
 * sends it through EnviaHttp and keeps the status and body for the caller to read.
 * TQVRestClient::New makes a client already pointed at the address held by TQVConnectionConfig and
 * carrying its token. LoginTokenAPI uses such a client to fetch a token and puts it back in that
 * same holder, so clients made later send it.
 */
#include "core/session/restconnection.h"
#include "platform/sys/error.h"

#include "core/session/qvconnectionconfig.h"
#include "core/session/transporte.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <stdexcept>

void TRestConnection::AddGetParams(const QString& pName, const QString& pValue)
{
    FParams.append({pName, pValue});
}

void TRestConnection::ClearGetParams()
{
    FParams.clear();
}

void TRestConnection::AddBody(const QByteArray& ABodyContent, const QByteArray& AContentType)
{
    FBody = ABodyContent;
    FContentType = AContentType;
}

void TRestConnection::ClearBody()
{
    FBody.clear();
    FContentType.clear();
}

void TRestConnection::AddHeader(const QByteArray& nome, const QByteArray& valor)
{
    FHeaders.append({nome, valor});
}

// Clears the base address and the headers too, so a client from TQVRestClient::New loses its
// address and its Authorization header. TimeoutMs is left as set.
void TRestConnection::ResetConnection()
{
    BaseURL.clear();
    Resource.clear();
    RaiseOnErro500 = true;
    FParams.clear();
    FHeaders.clear();
    ClearBody();
    FHTTPCode = 0;
    FContent.clear();
}

// Keeps one slash between the two parts: "srv/" with "/x" and "srv" with "x" both give "srv/x".
// Parameters are not included; Execute adds them.
QString TRestConnection::Url() const
{
    QString base = BaseURL;
    QString recurso = Resource;
    if (!base.isEmpty() && !recurso.isEmpty()) {
        if (base.endsWith(QLatin1Char('/')) && recurso.startsWith(QLatin1Char('/')))
            recurso.remove(0, 1);
        else if (!base.endsWith(QLatin1Char('/')) && !recurso.startsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
    }
    return base + recurso;
}

void TRestConnection::Execute(Metodo pMethod)
{
    qv::core::RequisicaoHttp r;
    QUrl url(Url());
    // An address without scheme or host is refused before anything is sent. "srv:8080/x" fails
    // too, as QUrl takes "srv" for the scheme and finds no host.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw qv::sys::Error(QStringLiteral("Endereço inválido: %1").arg(Url()), qv::sys::ErrorCategory::Validation);
    switch (pMethod) {
    case Metodo::GET:
        r.metodo = "GET";
        break;
    case Metodo::POST:
        r.metodo = "POST";
        break;
    case Metodo::PUT:
        r.metodo = "PUT";
        break;
    case Metodo::DELETE_:
        r.metodo = "DELETE";
        break;
    }
    if (!FParams.isEmpty()) {
        // QUrlQuery expects items already percent-encoded, so a value "a&b" goes in as "a%26b" and
        // cannot split into two parameters. Building q from url keeps a query that the resource
        // already had.
        QUrlQuery q(url);
        for (const auto& p : FParams)
            q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(p.first)),
                QString::fromUtf8(QUrl::toPercentEncoding(p.second)));
        url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    r.url = url;
    r.timeoutMs = TimeoutMs;
    r.cabecalhos = FHeaders;
    r.cabecalhos.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    if (pMethod != Metodo::GET) {
        r.corpo = FBody;
        if (!FContentType.isEmpty())
            r.cabecalhos.append(qMakePair(QByteArray("Content-Type"), FContentType));
    }
    const qv::core::RespostaHttp resposta = qv::core::EnviaHttp(r);
    // Both are stored before the 500 check, so a caller that catches the error can still read the
    // answer. When EnviaHttp raises, the previous answer stays.
    FHTTPCode = resposta.status;
    FContent = resposta.corpo;
    if (RaiseOnErro500 && FHTTPCode == 500)
        throw qv::sys::Error(QStringLiteral("HTTP/1.1 500 %1").arg(Content()), qv::sys::ErrorCategory::Server);
}

QJsonValue TRestConnection::JSONValue() const
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(FContent, &erro);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Null);
}

std::unique_ptr<TRestConnection> TQVRestClient::New()
{
    auto rest = std::make_unique<TRestConnection>();
    const TQVConnectionConfig& cfg = TQVConnectionConfig::GetInstance();
    rest->BaseURL = cfg.URL();
    if (!cfg.Token().isEmpty())
        rest->AddHeader("Authorization", "Bearer " + cfg.Token().toUtf8());
    return rest;
}

void LoginTokenAPI(const QString& login, const QString& senha, int nucCodigo, int cliCodigo)
{
    try {
        auto rest = TQVRestClient::New();
        rest->Resource = QStringLiteral("/auth/login");
        rest->RaiseOnErro500 = false;
        rest->TimeoutMs = 15000;
        // The members in the order of the API's form (QJsonObject would sort them).
        const QByteArray json = "{\"jwtusername\":"
            + QJsonDocument(QJsonArray{login}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ",\"jwtpassword\":"
            + QJsonDocument(QJsonArray{senha}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + ",\"NUCCODIGO\":\""
            + QByteArray::number(nucCodigo) + "\"" + ",\"CLICODIGO\":\"" + QByteArray::number(cliCodigo) + "\"}";
        // Each text goes through a one-element array to have Qt escape it: the login a"b becomes
        // ["a\"b"], and mid(1).chopped(1) takes off the brackets but keeps the quotes.
        rest->AddBody(json, "application/json");
        rest->Execute(TRestConnection::Metodo::POST);
        if (rest->HTTPCode() != 200)
            return;
        // An answer that is not a JSON object yields an empty object here, so token is undefined
        // and nothing is stored.
        const QJsonValue token = rest->JSONValue().toObject().value(QStringLiteral("token"));
        if (token.isString() && !token.toString().isEmpty())
            TQVConnectionConfig::GetInstance().SetToken(token.toString());
    } catch (...) {
        // The token login is best effort: no answer, another status or an
        // answer without a token leaves the token as it was.
    }
}
