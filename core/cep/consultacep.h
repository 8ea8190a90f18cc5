#pragma once
// Postal-code lookup (unit QV.ConsultaCEP.Logradouro): the server method
// ConsultarCEP answers with a JSON object, read into a TCEPRetorno whose
// fields the address screens copy into their datasets.
#include <QString>
#include <functional>
#include <memory>

class TCEPRetorno {
public:
    const QString& CEP() const { return FCEP; }
    void SetCEP(const QString& v) { FCEP = v; }
    const QString& Logradouro() const { return FLogradouro; }
    void SetLogradouro(const QString& v) { FLogradouro = v; }
    const QString& Complemento() const { return FComplemento; }
    void SetComplemento(const QString& v) { FComplemento = v; }
    const QString& Bairro() const { return FBairro; }
    void SetBairro(const QString& v) { FBairro = v; }
    const QString& Localidade() const { return FLocalidade; }
    void SetLocalidade(const QString& v) { FLocalidade = v; }
    const QString& UF() const { return FUF; }
    void SetUF(const QString& v) { FUF = v; }
    const QString& Unidade() const { return FUnidade; }
    void SetUnidade(const QString& v) { FUnidade = v; }
    const QString& IBGE() const { return FIBGE; }
    void SetIBGE(const QString& v) { FIBGE = v; }
    const QString& GIA() const { return FGIA; }
    void SetGIA(const QString& v) { FGIA = v; }
    bool Erro() const { return FErro; }
    void SetErro(bool v) { FErro = v; }

    // Members matched to the properties by name ignoring case; members that are
    // missing leave their property empty. Raises qv::sys::Error for a text that
    // is not a JSON object.
    static std::unique_ptr<TCEPRetorno> FromJSON(const QString& json);

private:
    QString FCEP, FLogradouro, FComplemento, FBairro, FLocalidade, FUF, FUnidade, FIBGE, FGIA;
    bool FErro = false;
};

// TsmPrincipalClient.ConsultarCEP (postal code; out answer) → true with the
// JSON answer, false with a message for the user. Installed when the server
// proxy exists; tests install their own.
using ConsultarCEPFn = std::function<bool(const QString& cep, QString& resposta)>;
void DefineConsultarCEP(ConsultarCEPFn fn);

// The lookup as the address screens do it: the server's answer converted, or
// nullptr with the server's message in `mensagem` (which the screen shows in
// an error box captioned "Atenção" where it reports it). The server being
// unreachable raises its error. Shows the wait cursor meanwhile.
std::unique_ptr<TCEPRetorno> ConsultaCEP(const QString& cep, QString& mensagem);
