/*
 * Answers postal-code queries over loopback HTTP from a table in memory, and holds the client
 * function that asks such a service and turns failures into messages for the user. The constructor
 * seeds the table and registers the route; start() then opens the port. Requests read the table
 * under the same mutex addAddress() takes, so addresses can be added while it serves.
 */
#include "server/cep-standin/cep_standin.h"

#include "platform/net/http.h"
#include "server/common/loopback_http.h"

#include <QHash>
#include <QJsonDocument>
#include <atomic>
#include <mutex>

namespace qv::standin {

struct CepStandin::Impl {
    LoopbackHttpServer http;
    std::atomic<int> requests{0};
    // Guards addresses only; requests is atomic and needs no lock.
    std::mutex mutex;
    QHash<QString, QJsonObject> addresses;
};

CepStandin::CepStandin() : d(std::make_unique<Impl>())
{
    addAddress(QStringLiteral("01001000"),
        {{"cep", "01001-000"}, {"logradouro", QStringLiteral("Praça da Sé")},
            {"complemento", QStringLiteral("lado ímpar")}, {"bairro", QStringLiteral("Sé")},
            {"localidade", QStringLiteral("São Paulo")}, {"uf", "SP"}, {"unidade", ""}, {"ibge", "3550308"},
            {"gia", "1004"}});
    addAddress(QStringLiteral("57020000"),
        {{"cep", "57020-000"}, {"logradouro", QStringLiteral("Rua do Comércio")}, {"complemento", ""},
            {"bairro", QStringLiteral("Centro")}, {"localidade", QStringLiteral("Maceió")}, {"uf", "AL"},
            {"unidade", ""}, {"ibge", "2704302"}, {"gia", ""}});
    // The pattern takes whatever stands between the slashes, even nothing, so a malformed code
    // reaches the handler and gets its 400. The final slash is optional.
    d->http.server().Get(R"(/ws/([^/]*)/json/?)", [this](const httplib::Request& req, httplib::Response& res) {
        ++d->requests;
        const QString cep = QString::fromStdString(req.matches[1]);
        // Length is checked along with the characters: "01001-000" has nine and is refused, though
        // the seeded answer shows the code in that form.
        bool digits = cep.size() == 8;
        for (const QChar c : cep)
            digits = digits && c.isDigit();
        if (!digits) {
            res.status = 400;
            res.set_content("<h2>Bad Request (400)</h2>", "text/html");
            return;
        }
        QJsonObject answer;
        {
            std::lock_guard lock(d->mutex);
            // A well-formed code that is not in the table is answered with {"erro": true} and a
            // success status, not with an HTTP error.
            answer = d->addresses.value(cep, QJsonObject{{"erro", true}});
        }
        res.set_content(
            QJsonDocument(answer).toJson(QJsonDocument::Indented).toStdString(), "application/json; charset=utf-8");
    });
}

CepStandin::~CepStandin()
{
    // The route's handler captures this and reads d, so the server is stopped before d is
    // destroyed.
    stop();
}

// The key must be the eight bare digits, since the handler looks up nothing else. Adding a code
// again replaces its address.
void CepStandin::addAddress(const QString& cep, const QJsonObject& address)
{
    std::lock_guard lock(d->mutex);
    d->addresses.insert(cep, address);
}

int CepStandin::start(int port)
{
    return d->http.start(port);
}
void CepStandin::stop()
{
    d->http.stop();
}

QUrl CepStandin::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(d->http.port()));
}
int CepStandin::requestCount() const
{
    return d->requests.load();
}

// Keeps only the ASCII digits, so "01001-000" is asked as 01001000. True means the service
// answered, not that the code exists: the {"erro": true} object also comes back as true, and the
// caller has to look for it.
bool ConsultarCEPServico(const QUrl& baseUrl, const QString& cep, QString& resposta)
{
    QString digits;
    for (const QChar c : cep) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    // Decided here without a request, so it does not show in requestCount().
    if (digits.size() != 8) {
        resposta = QStringLiteral("CEP inválido!");
        return false;
    }
    try {
        qv::net::HttpClient client;
        // The path is relative, so baseUrl must end in "/"; otherwise resolved() would replace its
        // last segment instead of adding to it.
        const qv::net::HttpResponse r = client.get(baseUrl.resolved(QUrl(QStringLiteral("ws/%1/json/").arg(digits))));
        if (r.status == 400) {
            resposta = QStringLiteral("CEP inválido!");
            return false;
        }
        if (!r.isSuccess()) {
            resposta = QStringLiteral("Não foi possível consultar o CEP (HTTP %1).").arg(r.status);
            return false;
        }
        resposta = r.text();
        return true;
    } catch (const qv::net::HttpError& e) {
        resposta = QStringLiteral("Não foi possível consultar o CEP. %1").arg(e.message());
        return false;
    }
}

} // namespace qv::standin
