// Opening every dataset of the general registry module against the stand-in server
// (in this process, over loopback HTTP), as start-up and the screens do, beside the
// same provider requests sent as raw libcurl POSTs on one keep-alive connection in the
// same run (target: at most 1.3 times the raw time). The two sides run in
// interleaved pairs (bench/pairs.h); QUILVANE_BENCH_PAIRS sets their number.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "platform/catalog/builtin.h"
#include "platform/catalog/catalog.h"
#include "server/appserver/appserver.h"

#include "pairs.h"
#include "servidordemo.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The demo server's configuration, the main data module's login and the raw client's basic
// authentication share this pair, so a change here reaches both sides.
const char* kUser = "bench";
const char* kPassword = "bench-only";

// Discards the response body. Without a write callback libcurl prints bodies to stdout, and
// returning less than size * n makes it abort the transfer.
size_t sink(char*, size_t size, size_t n, void*)
{
    return size * n;
}

size_t header(char* data, size_t size, size_t n, void* out)
{
    std::string line(data, size * n);
    if (line.rfind("Pragma:", 0) == 0 || line.rfind("pragma:", 0) == 0) {
        auto p = line.find("dssession=");
        if (p != std::string::npos) {
            auto e = line.find_first_of(",\r\n", p);
            *static_cast<std::string*>(out) = line.substr(p + 10, e - p - 10);
        }
    }
    return size * n;
}

// Owns one easy handle and its header list. Reusing the handle for each post is what keeps the
// connection alive. The handle holds the address of session, so the object must stay where it was
// built.
struct Raw {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    std::string base, session;
    std::vector<std::pair<std::string, std::string>> requests; // url, body

    explicit Raw(int port) : base("http://127.0.0.1:" + std::to_string(port) + "/datasnap/rest/")
    {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, sink);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // An empty string turns proxies off, including those set in the environment.
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(h, CURLOPT_USERNAME, kUser);
        curl_easy_setopt(h, CURLOPT_PASSWORD, kPassword);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, header);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &session);
        // Has to come before the header list is built, because the reply to this post fills
        // session.
        post(base + "DSAdmin/%22Connect%22", R"({"_parameters":[]})", false);
        headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
        headers = curl_slist_append(headers, ("Pragma: dssession=" + session).c_str());
        // A name with no value removes the header, so libcurl does not wait for a 100-continue
        // reply before sending a larger body.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        post(base + "TsmPrincipal/%22AutenticaUsuario%22", R"({"_parameters":["demo","demo123",0,1,"",false,false]})",
            false);
    }
    ~Raw()
    {
        curl_slist_free_all(headers);
        curl_easy_cleanup(h);
    }
    // Returns the HTTP status, or 0 when no response arrived.
    long post(const std::string& url, const std::string& body, bool)
    {
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        // libcurl keeps this pointer without copying, so body must outlive the perform call below.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_perform(h);
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
    // Serializes the request ahead of time, so runAll times only the posts. Parameters go with
    // their name and type and a null value.
    void add(const QString& serverClass, const qv::catalog::DataSetDef& d)
    {
        QJsonArray params;
        for (const auto& p : d.params)
            params.append(QJsonObject{
                {"name", p.name}, {"type", qv::catalog::fieldTypeName(p.type)}, {"value", QJsonValue::Null}});
        const QJsonObject body{{"_parameters", QJsonArray{d.provider, params, -1}}};
        requests.push_back({base + serverClass.toStdString() + "/%22AS_GetRecords%22",
            QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString()});
    }
    // Sends the requests in the order added and counts replies other than 200.
    int runAll()
    {
        int failures = 0;
        for (const auto& r : requests)
            failures += post(r.first, r.second, true) != 200;
        return failures;
    }
};

// Sorts its own copy and needs at least one value. With an even count it takes the upper middle
// one: of six rounds, index 3, the fourth smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir temp;
    qputenv("TEMP", temp.path().toLocal8Bit());
    qv::appserver::AppServer server(qvbench::configDemo(kUser, kPassword), qv::catalog::builtin());
    server.start();

    TdmArqMain main;
    qvbench::conectaDemo(main, server.httpPort(), kUser, kPassword);
    TdmArqCadastroGeral cad;

    // The constructor connects and logs in at once, so the server must already be started.
    Raw raw(server.httpPort());
    std::vector<qv::data::TClientDataSet*> abertos;
    for (const auto& d : qv::catalog::builtin().dataSets())
        if (d.module == "TdmArqCadastroGeral" && !d.provider.isEmpty()) {
            // Both lists grow together, giving each dataset opened one matching raw request.
            raw.add(d.serverClass.isEmpty() ? qv::catalog::serverClassOfBroker(d.broker) : d.serverClass, d);
            abertos.push_back(cad.DataSet(d.name));
        }

    // The module's dependent reloads open more datasets than the list (a company's
    // audiometric reports, a risk's agents...): measured apart, so that the
    // comparison holds the same requests on both sides.
    auto rodada = [&abertos] {
        QElapsedTimer t;
        t.start();
        for (auto* ds : abertos) {
            ds->Close();
            ds->Open();
        }
        // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
        return t.nsecsElapsed() / 1e6;
    };
    // Must run before the handlers below are cleared, as they trigger the reloads measured here.
    std::vector<double> tComRecargas;
    for (int round = 0; round < 6; ++round)
        tComRecargas.push_back(rodada());
    for (auto* ds : abertos)
        ds->AfterScroll = nullptr;
    for (const char* n :
        {"dsRisco", "dsAgenteRisco", "dsUnidadeRisco", "dsOcupacao", "dsGrupoAcesso", "dsModulo", "dsRotina"})
        cad.DataSource(QLatin1String(n))->OnDataChange = nullptr;

    // Accumulates over all raw runs, so one request failing in each run adds one per run.
    int falhas = 0;
    const qvbench::Ratios r
        = qvbench::interleave([&] { rodada(); }, [&] { falhas += raw.runAll(); }, qvbench::pairCount(31));
    std::printf("datasets opened: %zu (raw failures: %d)\n", abertos.size(), falhas);
    qvbench::report("TdmArqCadastroGeral open all / raw libcurl", r, 1.3);
    std::printf("with the dependent reloads:   median %.2f ms\n", median(tComRecargas));
    curl_global_cleanup();
    return 0;
}
