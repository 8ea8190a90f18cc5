#pragma once
// Stand-in of the government's eSocial web services, over HTTPS with mutual
// TLS: the client must show a certificate of the authority given to start()
// (none, another authority's or an expired one is refused at the handshake).
//
//   POST /servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc
//     the sending of a batch (SOAP 1.1): the SOAP action and the envelope are
//     checked (a SOAP fault otherwise), then the batch: an empty one, one that
//     fails the batch schema, an event whose signature does not hold with the
//     client's certificate, an employer the certificate may not send for are
//     refused with their occurrences; otherwise the batch is accepted with a
//     protocol number and the reception data (code 201, or 202 by a switch).
//     A switch answers instead a SOAP fault, an answer without the return
//     element, a body that is not XML, or waits before answering.
//   POST /servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc
//     the result of a batch by its protocol: each event's receipt number or
//     occurrences. Only the certificate that sent the batch may ask.
//
// Every request received is kept, for the tests to read back.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace qv::standin {

class ESocialStandin {
public:
    enum class Modo { Normal, FalhaSoap, SemRetorno, NaoXml, Atraso };

    struct Recebido {
        QString caminho;
        QByteArray soapAction;
        QByteArray contentType;
        QByteArray corpo;
        QString certificado; // the subject's common name of the client certificate
        int cdResposta = 0; // what the stand-in answered (0: no reply document)
        QString protocolo;
    };

    ESocialStandin();
    ~ESocialStandin();
    ESocialStandin(const ESocialStandin&) = delete;
    ESocialStandin& operator=(const ESocialStandin&) = delete;

    void setModo(Modo modo);
    // The acceptance code: 201 (default) or 202.
    void setCodigoAceite(int codigo);
    // How long Modo::Atraso waits before answering (default 8000 ms).
    void setAtrasoMs(int ms);
    // The reply document written as text inside the result element rather than as XML.
    void setRetornoComoTexto(bool texto);
    // The certificate of CNPJ `cnpjCertificado` may also send for employers of
    // root `raizEmpregador` ("*": for any employer).
    void autorizaEmpregador(const QString& cnpjCertificado, const QString& raizEmpregador);

    // Serves HTTPS with `certFile`/`keyFile` on host:port (0: a free port) on
    // threads of its own, requiring client certificates of `clientCaFile`; the
    // port, or 0 when it cannot (a file missing, the port taken).
    int start(const QString& certFile, const QString& keyFile, const QString& clientCaFile,
        const QString& host = QStringLiteral("127.0.0.1"), int port = 0);
    void stop();
    int port() const;
    QString baseUrl() const; // "https://host:port"

    // The service table (sections eSocial_H and eSocial_P) pointing at this
    // server, written to `arquivo`; false when it cannot be written.
    bool gravaTabelaServicos(const QString& arquivo, const QString& host = QStringLiteral("localhost")) const;

    QList<Recebido> recebidos() const;
    void limpaRecebidos();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::standin
