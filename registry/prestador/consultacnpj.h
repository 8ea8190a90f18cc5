#pragma once
// The CNPJ lookup as the provider registry uses it: the typed CNPJ (digits) and
// the company's public data. The lookup screen lives with the company registry;
// its subsystem installs it here at start-up. Until one is installed the registry
// tells the user that the lookup is not available and goes on with an empty CNPJ.
#include <QString>

#include <functional>

struct TDadosCNPJ {
    QString CNPJ;   // digits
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

// The exam pick of the service dialog: true with the chosen exam's code and name.
using RotinaPesquisaExame = std::function<bool(int& codigo, QString& nome)>;
void DefinePesquisaExame(RotinaPesquisaExame rotina);
bool PesquisaExameServico(int& codigo, QString& nome);

} // namespace qv::registry
