#include "core/session/transporte.h"

#include <curl/curl.h>
#include <memory>
#include <stdexcept>

namespace qv::core {

namespace {

size_t recebe(char* dados, size_t tamanho, size_t n, void* destino)
{
    static_cast<QByteArray*>(destino)->append(dados, qsizetype(tamanho * n));
    return tamanho * n;
}

struct Global {
    Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

QString& CaBundleHttp()
{
    static QString bundle;
    return bundle;
}

RespostaHttp EnviaHttp(const RequisicaoHttp& r)
{
    static Global global;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw std::runtime_error("Error sending data: não foi possível iniciar o cliente HTTP");
    const QByteArray url = r.url.toEncoded();
    const QByteArray ca = (r.caBundle.isEmpty() ? CaBundleHttp() : r.caBundle).toLocal8Bit();
    RespostaHttp resposta;
    char erro[CURL_ERROR_SIZE] = {0};
    curl_slist* cabecalhos = nullptr;
    for (const auto& h : r.cabecalhos)
        cabecalhos = curl_slist_append(cabecalhos, (h.first + ": " + h.second).constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> guarda(cabecalhos, curl_slist_free_all);

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(r.timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recebe);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta.corpo);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);
    if (r.metodo == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, r.metodo.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.corpo.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(r.corpo.size()));
    }
    const CURLcode codigo = curl_easy_perform(c);
    if (codigo != CURLE_OK) {
        const QString detalhe = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
        // The texts the application's handler knows a lost connection by.
        const char* tipo = codigo == CURLE_COULDNT_CONNECT ? "Connection refused"
                         : codigo == CURLE_RECV_ERROR ? "Error receiving data"
                                                      : "Error sending data";
        throw std::runtime_error(QStringLiteral("%1: %2").arg(QLatin1String(tipo), detalhe).toStdString());
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resposta.status = int(status);
    return resposta;
}

} // namespace qv::core
