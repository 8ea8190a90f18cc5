#pragma once
// Stand-in for the federal revenue's public CNPJ query: a captcha image per
// visitor (a cookie), the query by CNPJ and typed captcha, and the answer page
// with the company's registration data in labelled blocks. A wrong captcha and
// a CNPJ it does not know are answered with the error pages of the query.
//
//   GET  <base>captcha            PNG image; sets the cookie "sessao"
//   POST <base>consulta           form fields "cnpj" (with or without punctuation)
//                                 and "captcha"; the page (HTML, UTF-8)
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace qv::standin {

struct EmpresaReceita {
    QString cnpj; // 14 digits
    QString abertura; // "dd/MM/yyyy"
    QString tipo; // "MATRIZ" / "FILIAL"
    QString nome, fantasia;
    QString atividadePrincipal; // "00.00-0-00 - descrição"
    QStringList atividadesSecundarias;
    QString naturezaJuridica;
    QString logradouro, numero, complemento, cep, bairro, municipio, uf;
    QString email, telefone; // telephones separated by " / "
    QString situacao;
};

class CnpjStandin {
public:
    CnpjStandin(); // seeded with a few companies
    ~CnpjStandin();
    CnpjStandin(const CnpjStandin&) = delete;
    CnpjStandin& operator=(const CnpjStandin&) = delete;

    void addEmpresa(const EmpresaReceita& empresa);
    int start(int port = 0); // loopback; 0 picks a free port; the port, or -1
    void stop();
    QUrl baseUrl() const; // "http://127.0.0.1:<port>/"
    // The text of the captcha last issued (tests read it as a person would).
    QString ultimoCaptcha() const;
    int consultas() const; // queries answered

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The answer page's texts.
QString textoCaptchaErrado();
QString textoCnpjInexistente();

} // namespace qv::standin
