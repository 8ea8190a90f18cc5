/*
 * Sends one request through qv::net::HttpClient and turns its failures into qv::sys::Error, with a
 * leading text that tells connecting, receiving and other transport failures apart.
 */
#include "core/session/transporte.h"
#include "platform/sys/error.h"

#include "platform/net/http.h"

#include <curl/curl.h>
#include <stdexcept>

namespace qv::core {

QString& CaBundleHttp()
{
    static QString bundle;
    return bundle;
}

RespostaHttp EnviaHttp(const RequisicaoHttp& r)
{
    qv::net::HttpRequest req;
    req.method = r.metodo;
    req.url = r.url;
    req.headers = r.cabecalhos;
    req.body = r.corpo;
    req.timeoutMs = r.timeoutMs;
    // A bundle given with the request wins over the process-wide one, which is read anew at each
    // send.
    req.caBundle = r.caBundle.isEmpty() ? CaBundleHttp() : r.caBundle;
    try {
        qv::net::HttpClient client;
        const qv::net::HttpResponse resp = client.send(req);
        return RespostaHttp{resp.status, resp.body};
    } catch (const qv::net::HttpError& e) {
        // The REST client's failures name the socket's failure as the
        // application's handler knows it (it reconnects on these texts).
        if (e.transportCode() == 0 || e.transportCode() == CURLE_URL_MALFORMAT
            || e.transportCode() == CURLE_UNSUPPORTED_PROTOCOL)
            throw qv::sys::Error(e.message());
        // Failures other than a failed connect or a receive error, such as a timeout, fall under
        // "Error sending data".
        const char* tipo = e.transportCode() == CURLE_COULDNT_CONNECT ? "Connection refused"
            : e.transportCode() == CURLE_RECV_ERROR                   ? "Error receiving data"
                                                                      : "Error sending data";
        throw qv::sys::Error(
            QStringLiteral("%1: %2").arg(QLatin1String(tipo), e.message()), qv::sys::ErrorCategory::Transport);
    }
}

} // namespace qv::core
