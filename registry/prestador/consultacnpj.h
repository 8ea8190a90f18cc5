#pragma once
// The CNPJ lookup as the provider registry uses it: the typed CNPJ (digits) and
// the company's public data. The lookup lives with the company registry and is
// called by name (the contract ConsultaCNPJ of core/contratos/cadastro.h: out the
// CNPJ and the company in TCliente's JSON form); a routine installed here takes
// its place (tests). Until it exists the user is told so and
// the registry goes on with an empty CNPJ.
#include <QString>

#include <functional>

struct TDadosCNPJ {
    QString CNPJ; // digits
    QString RazaoSocial, Fantasia, Telefone, Endereco, Numero, Complemento, Bairro, Cidade, UF, CEP;
};

namespace qv::registry {

// Shows the lookup; its answer is ignored by the caller, which uses whatever
// CNPJ and data it left.
using RotinaConsultaCNPJ = std::function<bool(TDadosCNPJ& dados)>;
void DefineConsultaCNPJ(RotinaConsultaCNPJ rotina);
bool ConsultaCNPJDisponivel();
// Runs the installed lookup; without one, tells the user and returns false.
bool ConsultaCNPJ(TDadosCNPJ& dados);

// The exam pick of the service dialog: true with the chosen exam's code and name
// (the contract PesquisaExame of core/contratos/medicina.h).
using RotinaPesquisaExame = std::function<bool(int& codigo, QString& nome)>;
void DefinePesquisaExame(RotinaPesquisaExame rotina);
bool PesquisaExameServico(int& codigo, QString& nome);

} // namespace qv::registry
