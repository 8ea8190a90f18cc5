#pragma once
// Stand-in for the REST API of the token login.
//
//   POST /auth/login  body {"jwtusername": "...", "jwtpassword": "...",
//                           "NUCCODIGO": "<n>", "CLICODIGO": "<n>"} (all strings)
//     200 {"token": "<new token>"} when every member is a string and the login
//         is not refused; 400 for a malformed body; 401 for a refused login.
//
// Every request is recorded with its Authorization header, so tests can see
// that a new login after a logoff carries "Bearer <previous token>".
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

namespace qv::standin {

struct TokenRequest {
    QByteArray body;
    QJsonObject json;
    QByteArray authorization; // empty when absent
};

class TokenApi {
public:
    TokenApi();
    ~TokenApi();
    TokenApi(const TokenApi&) = delete;
    TokenApi& operator=(const TokenApi&) = delete;

    int start(const QString& host = QStringLiteral("127.0.0.1"), int port = 0);
    void stop();
    int port() const;
    QString baseUrl() const; // "http://host:port"

    void setRefuseLogins(bool refuse);
    QList<TokenRequest> requests() const;
    QString lastToken() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::standin
