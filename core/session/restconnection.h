#pragma once
// TRestConnection: one REST client, request and response made and freed
// together. Parameters added with AddGetParams go into the query string of a
// GET; the body goes with the other methods.
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class TRestConnection {
public:
    enum class Metodo { GET, POST, PUT, DELETE_ };

    QString BaseURL;
    QString Resource;
    bool RaiseOnErro500 = true; // an HTTP 500 answer raises instead of answering
    int TimeoutMs = 30000;

    QList<QPair<QString, QString>>& Params() { return FParams; }
    void AddGetParams(const QString& pName, const QString& pValue);
    void ClearGetParams();
    void AddBody(const QByteArray& ABodyContent, const QByteArray& AContentType);
    void ClearBody();
    void AddHeader(const QByteArray& nome, const QByteArray& valor);

    // Runs the request synchronously. Transport failures raise std::runtime_error.
    void Execute(Metodo pMethod);
    void ResetConnection();

    int HTTPCode() const { return FHTTPCode; }
    QString Content() const { return QString::fromUtf8(FContent); }
    const QByteArray& ContentBytes() const { return FContent; }
    QJsonValue JSONValue() const; // null when the answer is not JSON

    // The address the request goes to (base + resource + query).
    QString Url() const;

private:
    QList<QPair<QString, QString>> FParams;
    QList<QPair<QByteArray, QByteArray>> FHeaders;
    QByteArray FBody;
    QByteArray FContentType;
    int FHTTPCode = 0;
    QByteArray FContent;
};

// The REST client of the token login's API: on TQVConnectionConfig's URL, with
// "Authorization: Bearer <token>" when a token is held.
class TQVRestClient {
public:
    static std::unique_ptr<TRestConnection> New();
};

// The token login: POST /auth/login with the four string members; the answer's
// "token" is kept on HTTP 200. Every failure is ignored (the token stays).
void LoginTokenAPI(const QString& login, const QString& senha, int nucCodigo, int cliCodigo);
