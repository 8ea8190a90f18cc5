#pragma once
// Stand-in of a municipal NFS-e web service of the national layout (ABRASF
// 2.02), over HTTPS with mutual TLS: the client must show a certificate of the
// authority given to start() (none, another authority's or an expired one is
// refused at the handshake).
//
//   POST /nfse/abrasf   SOAP 1.1, the operations of the layout's WSDL:
//     RecepcionarLoteRps   a signed batch: the SOAP action, the schema, every
//                          signature (with the client certificate's key) and
//                          the provider's CNPJ (the certificate's) are checked;
//                          an RPS already turned into a note is answered with
//                          that note; otherwise a protocol.
//     ConsultarLoteRps     by protocol: "in process" as many times as set
//                          (once by default), then the batch's notes.
//     ConsultarNfsePorRps  the note of an RPS (number, verification code,
//                          issue date, its cancellation), "in process", or an
//                          unknown RPS.
//     CancelarNfse         a signed request: the date and time of the
//                          cancellation with the request echoed.
// Switches answer instead a bad signature, schema errors, a SOAP fault, an
// HTTP 500 or an answer slower than the client's time-out; another one serves
// TLS 1.1 only. Every note issued is kept, for the tests to count.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace qv::standin {

class NFSeStandin {
public:
    enum class Modo { Normal, AssinaturaInvalida, ErroEsquema, FalhaSoap, Http500, Atraso };

    struct Nota {
        QString numero, codigoVerificacao;
        QDateTime emissao;
        QString cnpjPrestador, rpsNumero, rpsSerie, protocolo;
        QString tomador, discriminacao, valorServicos;
        bool cancelada = false;
        QDateTime dataCancelamento;
        QString codigoCancelamento, motivoCancelamento;
    };

    struct Recebido {
        QString operacao;
        QByteArray soapAction;
        QByteArray dados; // the data message
        QString certificado; // the client certificate's common name
    };

    NFSeStandin();
    ~NFSeStandin();
    NFSeStandin(const NFSeStandin&) = delete;
    NFSeStandin& operator=(const NFSeStandin&) = delete;

    void setModo(Modo modo);
    void setAtrasoMs(int ms); // Modo::Atraso (default 8000 ms)
    // How many consultations of a batch answer "in process" before its notes (default 1).
    void setConsultasEmProcesso(int n);
    // The stand-in's clock (default: the machine's), for dates a test can tell.
    void setRelogio(std::function<QDateTime()> relogio);
    // Before start(): serve TLS 1.1 only (for the client's refusal).
    void setSomenteTls11(bool sim);

    // Serves HTTPS with `certFile`/`keyFile` on host:port (0: a free port),
    // requiring client certificates of `clientCaFile`; the port, or 0.
    int start(const QString& certFile, const QString& keyFile, const QString& clientCaFile,
        const QString& host = QStringLiteral("127.0.0.1"), int port = 0);
    void stop();
    int port() const;
    QString url(const QString& host = QStringLiteral("localhost")) const; // the service's address

    // "Cidades.ini" (Guarulhos, 3518800) and "ABRASF.ini" pointing at this server, into `pasta`.
    bool gravaIni(const QString& pasta, const QString& host = QStringLiteral("localhost")) const;

    QList<Nota> notas() const;
    QList<Recebido> recebidos() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::standin
