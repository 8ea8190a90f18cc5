#include "registry/subsistema.h"

#include "core/catalog/ArqConsulta.h"
#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/solicitacoes/ateservico.h"
#include "platform/data/dataset.h"
#include "platform/ui/vcl.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/cliente/contatos.h"
#include "registry/cliente/postostrabalho.h"
#include "registry/cliente/prestadores.h"
#include "registry/cnpj/clienteinputcnpj.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/importacao/registro.h"
#include "registry/nucleo/cnaecadastro.h"
#include "registry/nucleo/nucleocadastro.h"
#include "registry/pesquisas/cnaepesquisa.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/pesquisas/empsetorpesquisa.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/pesquisas/pesqempposto.h"
#include "registry/pesquisas/postopesquisa.h"
#include "registry/pesquisas/terceiropesquisa.h"
#include "registry/prestador/integracao.h"
#include "registry/prestador/prestadorcadastro.h"
#include "registry/profissional/gerenciarmedicos.h"
#include "registry/profissional/pesquisas.h"
#include "registry/profissional/tipoprofissional.h"
#include "registry/terceiros/terceirocadastro.h"

namespace qv::registry {

namespace {

// The search dialogs every subsystem creates by class name.
void RegistraPesquisas()
{
    qv::core::RegistraTela<TfrmEmpresaPesquisa>();
    qv::core::RegistraTela<TfrmPostoPesquisa>();
    qv::core::RegistraTela<TfrmEmpSetorPesquisa>();
    qv::core::RegistraTela<TfrmPesqEmpPostoTrabalho>();
    qv::core::RegistraTela<TfrmCNAEPesquisa>();
    qv::core::RegistraTela<TfrmTerceiroPesquisa>();
    qv::core::RegistraTela<TfrmFuncionarioConsulta>();

    // Entry routines by name: out values EMPCODIGO/EMPRAZAOSOCIAL, and
    // TERCODIGO/TERNOME/EMPCODIGO/TERTIPOFATURAMENTO (kept when nothing is chosen).
    qv::contratos::Registra<qv::contratos::cadastro::PesquisaEmpresa>(
        [](qv::contratos::cadastro::PesquisaEmpresa& e) { return PesquisaEmpresa(e.EMPCODIGO, e.EMPRAZAOSOCIAL); });
    qv::core::RegistraRotinaValores(QStringLiteral("TfrmTerceiroPesquisa.PesquisarTerceiro"), [](QVariantMap& v) {
        int codigo = v.value(QStringLiteral("TERCODIGO")).toInt();
        QString nome = v.value(QStringLiteral("TERNOME")).toString();
        int empresa = v.value(QStringLiteral("EMPCODIGO")).toInt();
        int faturamento = v.value(QStringLiteral("TERTIPOFATURAMENTO")).toInt();
        if (!TfrmTerceiroPesquisa::PesquisarTerceiro(codigo, nome, empresa, faturamento))
            return false;
        v.insert(QStringLiteral("TERCODIGO"), codigo);
        v.insert(QStringLiteral("TERNOME"), nome);
        v.insert(QStringLiteral("EMPCODIGO"), empresa);
        v.insert(QStringLiteral("TERTIPOFATURAMENTO"), faturamento);
        return true;
    });

    // The query module reloads the sectors of the current company while the
    // company / sector search exists.
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmEmpSetorPesquisa"), [] { return frmEmpSetorPesquisa != nullptr; });
}

// The professional and provider searches other subsystems open: by class name,
// and the entry routines by name (out: the chosen row's PROCODIGO, PRONOME,
// PROFANTASIA, PROCNPJ and CLICODIGOINTEGRA; in: SELECAO shows the tick column).
void RegistraPesquisasProfissionais()
{
    qv::core::RegistraTela<TfrmProfPesquisa>();
    qv::core::RegistraTela<TfrmPrestadorPesquisa>();
    qv::core::RegistraTela<TfrmTecnicoPesquisa>();
    qv::contratos::Registra<qv::contratos::cadastro::PesquisaProfissionais>(
        [](qv::contratos::cadastro::PesquisaProfissionais& p) {
            if (::PesquisaProfissionais(p.SELECAO) != qv::ui::mrOk)
                return false;
            const auto ds = catalogo::ArqConsulta::cdsProfissionalPesq::De(dmArqConsulta);
            if (!ds->Active() || ds->IsEmpty())
                return false;
            p.PROCODIGO = ds.PROCODIGO()->Value();
            p.PRONOME = ds.PRONOME()->Value();
            p.PROFANTASIA = ds.PROFANTASIA()->Value();
            p.PROCNPJ = ds.PROCNPJ()->Value();
            p.CLICODIGOINTEGRA = ds.CLICODIGOINTEGRA()->Value();
            return true;
        });
    qv::core::RegistraRotinaValores(QStringLiteral("PesquisaPrestador"), [](QVariantMap& v) {
        int codigo = 0;
        QString nome;
        if (!::PesquisaPrestador(codigo, nome))
            return false;
        v.insert(QStringLiteral("PROCODIGO"), codigo);
        v.insert(QStringLiteral("PRONOME"), nome);
        return true;
    });
    // The service requests pick the provider who attends.
    TfrmAteServicoManut::PesquisaPrestador()
        = [](QWidget*, int& codigo, QString& nome) { return ::PesquisaPrestador(codigo, nome); };
}

// The CNPJ lookup other registries call by name: out CNPJ (digits) and JSON
// (the TCliente in JSON form, for JsonParaCliente).
void RegistraConsultaCNPJ()
{
    qv::contratos::Registra<qv::contratos::cadastro::ConsultaCNPJ>(
        [](qv::contratos::cadastro::ConsultaCNPJ& c) { return ConsultaCNPJ(c.CNPJ, c.JSON); });
}

// The client registry's child dialogs other screens open: a new work post of a
// company (EMPCODIGO in, POSCODIGO out), the contact dialog of a pre-client
// (PRECLIENTE in) and the company-professional dialog.
void RegistraFilhosCliente()
{
    qv::contratos::Registra<qv::contratos::cadastro::CriarPostoTrabalho>(
        [](qv::contratos::cadastro::CriarPostoTrabalho& p) {
            return TfrmPostoTrabalhoManut::CriarPostoTrabalho(p.EMPCODIGO, p.POSCODIGO);
        });
    qv::core::RegistraRotinaValores(QStringLiteral("CadastraContato"), [](QVariantMap& v) {
        CadastraContato(v.value(QStringLiteral("PRECLIENTE")).toBool());
        return true;
    });
    qv::core::RegistraTela<TfrmEmpProfissionalManut>();
}

} // namespace

void RegistraSubsistema()
{
    RegistraModuloDados<TdmArqAdmCadEmpresa>(QStringLiteral("Criando Modulo de Empresa"),
        QStringLiteral("TdmArqAdmCadEmpresa"), QStringLiteral("dmArqAdmCadEmpresa"), &dmArqAdmCadEmpresa);
    RegistraPesquisas();
    RegistraConsultaCNPJ();
    RegistraImportacoes();

    // Professionals and service providers.
    qv::core::RegistraTela<TfrmTipoProfissionalCadastro>();
    qv::core::RegistraTela<TfrmGerenciarMedicos>();
    qv::core::RegistraTela<TfrmProfissionalCadastro>();
    qv::core::RegistraTela<TfrmIntegracaoGerenciar>();
    RegistraPesquisasProfissionais();

    // Third parties.
    qv::core::RegistraTela<TfrmTerceiroCadastro>();

    // Núcleos, CNAE and occupations.
    qv::core::RegistraTela<TfrmNucleoCadastro>();
    qv::core::RegistraTela<TfrmCnaeCadastro>();
    qv::core::RegistraTela<TfrmOcupacaoCadastro>();
    qv::core::RegistraTela<TfrmClienteCadastro>();
    // The employee register, and its opener on one employee (FUNCODIGO in).
    qv::core::RegistraTela<TfrmFuncionarioCadastro>();
    qv::core::RegistraRotinaValores(QStringLiteral("MostraCadastroFuncionario"), [](QVariantMap& v) {
        MostraCadastroFuncionario(v.value(QStringLiteral("FUNCODIGO")).toInt());
        return true;
    });
    RegistraFilhosCliente();
    // One new CNAE code from the CNAE search: CNACODIGO out.
    qv::contratos::Registra<qv::contratos::cadastro::CriarCNAE>(
        [](qv::contratos::cadastro::CriarCNAE& c) { return TfrmCnaeCadastro::CriarCNAE(c.CNACODIGO); });
}

} // namespace qv::registry
