#pragma once
// The CNPJ query of the federal revenue's public page: Captcha fetches the
// image the page demands, Consulta sends the CNPJ and the typed captcha and
// reads the registration data from the answer page. The page's address is the
// setting QUILVANE_URL_CONSULTA_CNPJ; the visitor's cookie is kept between the
// two calls. A wrong captcha, an unknown CNPJ and a transport failure raise
// qv::sys::Error with the page's (or the transport's) text.
#include "platform/sys/error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace qv::net {
class HttpClient;
}

class TConsultaCNPJReceita {
public:
    // base: the page's address; empty reads QUILVANE_URL_CONSULTA_CNPJ.
    explicit TConsultaCNPJReceita(const QUrl& base = QUrl());
    ~TConsultaCNPJReceita();

    // The captcha image (PNG) into `imagem`.
    void Captcha(QByteArray& imagem);
    // True when the company was found; its data are then in the fields below.
    bool Consulta(const QString& cnpj, const QString& captcha, bool removeEspacosDuplos = false);

    QString EmpresaTipo, RazaoSocial, Abertura, Fantasia, Endereco, Numero, Complemento, Bairro, Cidade, UF, CEP,
        Situacao, CNAE1, CNPJ, Telefone, NaturezaJuridica, EndEletronico;
    QStringList CNAE2;

    // Reads an answer page into the fields (raises with the page's error text).
    bool LePagina(const QString& html, bool removeEspacosDuplos = false);

    static constexpr qint64 kMaxImagem = 512 * 1024;
    static constexpr qint64 kMaxPagina = 2 * 1024 * 1024;

private:
    QUrl base_;
    QByteArray cookie_;
    std::unique_ptr<qv::net::HttpClient> http_;
};
