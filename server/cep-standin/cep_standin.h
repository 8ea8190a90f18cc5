#pragma once
// Stand-in for the postal-code web service the application server consults
// (the ViaCEP form: GET <base>ws/<8 digits>/json/), and the application
// server's side of ConsultarCEP over it.
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <memory>

namespace qv::standin {

class CepStandin {
public:
    CepStandin(); // seeded with a few addresses
    ~CepStandin();
    CepStandin(const CepStandin&) = delete;
    CepStandin& operator=(const CepStandin&) = delete;

    void addAddress(const QString& cep, const QJsonObject& address);
    // Listens on the loopback interface; 0 picks a free port. Returns the port.
    int start(int port = 0);
    void stop();
    QUrl baseUrl() const; // "http://127.0.0.1:<port>/"
    int requestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ConsultarCEP as the application server answers it: true with the service's
// JSON object; false with a message for the user ("CEP inválido!" for a code
// that is not eight digits, or why the service could not be asked).
bool ConsultarCEPServico(const QUrl& baseUrl, const QString& cep, QString& resposta);

} // namespace qv::standin
