#include "registry/prestador/consultacnpj.h"

#include "core/registro/telas.h"
#include "core/util/mensagens.h"

#include <QVariantMap>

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
    return static_cast<bool>(consulta());
}

bool ConsultaCNPJ(TDadosCNPJ& dados)
{
    if (consulta())
        return consulta()(dados);
    // The lookup of the company registry, by name: its values by the names of TCliente.
    QVariantMap v;
    const bool ok = qv::core::ChamaRotina(QStringLiteral("ConsultaCNPJ"), v);
    auto texto = [&v](const char* nome) { return v.value(QString::fromLatin1(nome)).toString(); };
    dados.CNPJ = texto("CNPJ");
    dados.RazaoSocial = texto("RazaoSocial");
    dados.Fantasia = texto("Fantasia");
    dados.Telefone = texto("Telefone");
    dados.Endereco = texto("Endereco");
    dados.Numero = texto("Numero");
    dados.Complemento = texto("Complemento");
    dados.Bairro = texto("Bairro");
    dados.Cidade = texto("Cidade");
    dados.UF = texto("UF");
    dados.CEP = texto("CEP");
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
    QVariantMap v;
    if (!qv::core::ChamaRotina(QStringLiteral("PesquisaExame"), v))
        return false;
    codigo = v.value(QStringLiteral("EXACODIGO")).toInt();
    nome = v.value(QStringLiteral("EXANOMECOMERCIAL")).toString();
    return true;
}

} // namespace qv::registry
