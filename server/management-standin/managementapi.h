#pragma once
// Stand-in for the maker's management API: provisioning by CNPJ.
//
//   GET /v1/management/quilvaneconfig?cnpj=<digits>
//     200 and the customer's connection parameters (the TParametroConexao JSON
//         form) when the CNPJ is known;
//     404 {"msgErro": "Cliente não encontrado", "status": false} otherwise;
//     400 when the query has no cnpj.
//
// Plain HTTP, or HTTPS when a certificate and key are given. The customers come
// from a JSON file (an object: CNPJ -> parameters) or from setCustomer().
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv::standin {

class ManagementApi {
public:
    ManagementApi();
    ~ManagementApi();
    ManagementApi(const ManagementApi&) = delete;
    ManagementApi& operator=(const ManagementApi&) = delete;

    void setCustomer(const QString& cnpj, const QJsonObject& parameters);
    // Answers this status and body for the CNPJ instead (tests of failures).
    void setFailure(const QString& cnpj, int status, const QByteArray& body);
    // Loads customers from a JSON file; false with a message when it cannot.
    bool loadCustomers(const QString& file, QString* error = nullptr);

    // Starts serving on host:port (0: an ephemeral port) in a background thread;
    // returns the port, or 0 when it could not listen.
    int start(const QString& host = QStringLiteral("127.0.0.1"), int port = 0, const QString& certFile = {},
        const QString& keyFile = {});
    void stop();
    int port() const;
    QString baseUrl() const; // "http(s)://host:port/"

    // The CNPJs asked so far, in order.
    QStringList requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::standin
