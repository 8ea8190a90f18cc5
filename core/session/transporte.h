#pragma once
// The HTTP exchange under TRestConnection: one synchronous request. Transport
// failures (name not found, refused, timeout, TLS) raise std::runtime_error
// whose text carries the transport's own message; any HTTP status is an answer.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace qv::core {

struct RequisicaoHttp {
    QByteArray metodo = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    int timeoutMs = 30000;
    QString caBundle; // extra CA file; empty for the system's
};

struct RespostaHttp {
    int status = 0;
    QByteArray corpo;
};

RespostaHttp EnviaHttp(const RequisicaoHttp& requisicao);

// The CA bundle used for HTTPS peers besides the system's (a setting of the
// installation; the tests point it at their own authority). Empty by default.
QString& CaBundleHttp();

} // namespace qv::core
