#pragma once
// Connection settings and provisioning: before each connect of the application
// server's connection, CONFIG.INI beside the executable gives the host, the
// protocol and port and the customer code; when it is missing or incomplete the
// program asks the maker's management API by CNPJ (kept in CFG.CONFIG, asked in
// a dialog when there is none) and keeps the answer in CFG.CONFIG.
#include "core/session/parametroconexao.h"

#include <QString>
#include <functional>
#include <memory>

namespace qv::core {

// The connection's parameters that the set-up fills in (texts as they stand).
struct ParametrosConexao {
    QString HostName;
    QString CommunicationProtocol = QStringLiteral("http"); // "http" or "tcp/ip"
    QString Port = QStringLiteral("1213");
};

// The folder of CONFIG.INI and CFG.CONFIG: the executable's (tests point it elsewhere).
QString PastaExecutavel();
void DefinePastaExecutavel(const QString& pasta); // empty restores the executable's

// The management API's base address: a setting of the installation (the
// variable QUILVANE_API_GERENCIAMENTO); empty when it is not set.
QString EnderecoAPIGerenciamento();
void DefineEnderecoAPIGerenciamento(const QString& endereco); // empty restores the setting

// The connection set-up (the before-connect event). Raises when provisioning
// fails; returns after asking the program to end when the CNPJ dialog was left.
void ConfiguraConexao(ParametrosConexao& conexao);

// The CNPJ dialog; true with the typed digits when "Confirmar" succeeded.
bool SolicitaCNPJ(QString& pCNPJ);
// Tests put their own dialog in place (nullptr restores the real one).
void DefineSolicitaCNPJ(std::function<bool(QString&)> substituto);

} // namespace qv::core

class TValidaCliente {
public:
    // Asks the management API for the customer's parameters; raises with the
    // answer's JSON text when it is not HTTP 200.
    static std::unique_ptr<TParametroConexao> ValidarCliente(const QString& pCNPJ);
};
