/*
 * Two lookups for the provider registry, each answered by an installed routine or, when none is
 * installed, by a contract run through Chama. The routines sit in function-local statics that the
 * Define functions overwrite, so an install counts from the next lookup and an empty function
 * brings the contract back.
 */
#include "registry/prestador/consultacnpj.h"

#include "core/contratos/cadastro.h"
#include "core/contratos/medicina.h"
#include "core/util/mensagens.h"

#include <QJsonObject>

namespace qv::registry {

namespace {
RotinaConsultaCNPJ& consulta()
{
    static RotinaConsultaCNPJ r;
    return r;
}
RotinaPesquisaExame& exame()
{
    static RotinaPesquisaExame r;
    return r;
}
} // namespace

void DefineConsultaCNPJ(RotinaConsultaCNPJ rotina)
{
    consulta() = std::move(rotina);
}

bool ConsultaCNPJDisponivel()
{
    // Tells whether a routine is installed; the contract can still answer when this is false.
    return static_cast<bool>(consulta());
}

bool ConsultaCNPJ(TDadosCNPJ& dados)
{
    if (consulta())
        return consulta()(dados);
    // The lookup of the company registry, by name: the typed CNPJ and the company
    // in TCliente's JSON form ({"fields": {"FRazaoSocial": ...}}).
    qv::contratos::cadastro::ConsultaCNPJ c;
    const bool ok = qv::contratos::Chama(c);
    // The fields are copied whatever ok says, because the caller uses what is left in dados. A
    // name absent from the JSON gives an empty string.
    const QJsonObject campos = c.JSON.value(QLatin1String("fields")).toObject();
    auto texto = [&campos](const char* nome) { return campos.value(QLatin1String(nome)).toString(); };
    dados.CNPJ = c.CNPJ;
    dados.RazaoSocial = texto("FRazaoSocial");
    dados.Fantasia = texto("FFantasia");
    dados.Telefone = texto("FTelefone");
    dados.Endereco = texto("FEndereco");
    dados.Numero = texto("FNumero");
    dados.Complemento = texto("FComplemento");
    dados.Bairro = texto("FBairro");
    dados.Cidade = texto("FCidade");
    dados.UF = texto("FUF");
    dados.CEP = texto("FCEP");
    return ok;
}

void DefinePesquisaExame(RotinaPesquisaExame rotina)
{
    exame() = std::move(rotina);
}

bool PesquisaExameServico(int& codigo, QString& nome)
{
    if (exame())
        return exame()(codigo, nome);
    qv::contratos::medicina::PesquisaExame pesquisa;
    // On failure codigo and nome keep the caller's values.
    if (!qv::contratos::Chama(pesquisa))
        return false;
    codigo = pesquisa.EXACODIGO;
    nome = pesquisa.EXANOMECOMERCIAL;
    return true;
}

} // namespace qv::registry
