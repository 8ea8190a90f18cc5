#include "registry/prestador/consultacnpj.h"

#include "core/util/mensagens.h"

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
    if (!consulta()) {
        MsgInformacao(QStringLiteral("A consulta de CNPJ ainda não está disponível nesta versão. Informe os dados do "
                                     "prestador manualmente."));
        return false;
    }
    return consulta()(dados);
}

void DefinePesquisaExame(RotinaPesquisaExame rotina)
{
    exame() = std::move(rotina);
}

bool PesquisaExameServico(int& codigo, QString& nome)
{
    if (!exame()) {
        MsgInformacao(QStringLiteral("A pesquisa de exames ainda não está disponível nesta versão."));
        return false;
    }
    return exame()(codigo, nome);
}

} // namespace qv::registry
