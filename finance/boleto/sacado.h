/*
 * Stores each text exactly as given, with no check or formatting. The driver copies the fields
 * unchanged into the component's title, and a CEP such as "0100" is refused only when the
 * remittance is written.
 */
#pragma once
// The payer of a boleto (sacado): name, CNPJ or CPF and address, all text.
#include <QString>

namespace qv::finance {

class TSacado {
public:
    // The getters return references into the object, so a kept reference sees later changes and
    // must not outlive it.
    const QString& NomeSacado() const { return FNomeSacado; }
    void SetNomeSacado(const QString& v) { FNomeSacado = v; }
    const QString& CNPJCPF() const { return FCNPJCPF; }
    void SetCNPJCPF(const QString& v) { FCNPJCPF = v; }
    const QString& Logradouro() const { return FLogradouro; }
    void SetLogradouro(const QString& v) { FLogradouro = v; }
    const QString& Numero() const { return FNumero; }
    void SetNumero(const QString& v) { FNumero = v; }
    const QString& Bairro() const { return FBairro; }
    void SetBairro(const QString& v) { FBairro = v; }
    const QString& Cidade() const { return FCidade; }
    void SetCidade(const QString& v) { FCidade = v; }
    const QString& UF() const { return FUF; }
    void SetUF(const QString& v) { FUF = v; }
    const QString& CEP() const { return FCEP; }
    void SetCEP(const QString& v) { FCEP = v; }

private:
    QString FNomeSacado, FCNPJCPF, FLogradouro, FNumero, FBairro, FCidade, FUF, FCEP;
};

} // namespace qv::finance
