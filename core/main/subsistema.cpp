#include "core/main/subsistema.h"

#include "core/admin/administracao.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/padrao.h"
#include "core/forms/padraocadastro.h"
#include "core/forms/padraopesquisa.h"
#include "core/main/modulos.h"
#include "core/main/telas.h"
#include "core/report/restricaofinanceira.h"
#include "core/report/vinculos.h"
#include "core/session/sessao.h"

namespace qv::core {

namespace {

// The three default forms (never shown), rebuilt by the logoff.
TfrmPadrao* g_frmPadrao = nullptr;
TfrmPadraoCadastro* g_frmPadraoCadastro = nullptr;
TfrmPadraoPesquisa* g_frmPadraoPesquisa = nullptr;

void registraFormulariosPadroes()
{
    RegistraModulo(QStringLiteral("Criando Formulários Padrões"), QStringLiteral("TfrmPadrao"),
        [] {
            g_frmPadrao = new TfrmPadrao;
            g_frmPadraoCadastro = new TfrmPadraoCadastro;
            g_frmPadraoPesquisa = new TfrmPadraoPesquisa;
        },
        [] {
            delete g_frmPadrao;
            delete g_frmPadraoCadastro;
            delete g_frmPadraoPesquisa;
            g_frmPadrao = nullptr;
            g_frmPadraoCadastro = nullptr;
            g_frmPadraoPesquisa = nullptr;
        });
}

} // namespace

void RegistraSubsistema()
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    registraFormulariosPadroes();
    RegistraModulosCadastroConsulta();
    RegistraAdministracao();
    RegistraRotina(QStringLiteral("RelatorioRestricaoFinanceira"),
                   [] { RelatorioEmpresasRestricaoFinanceira(Sessao.NucCodigo, Sessao.UsuNome); });
    // The datasets of the core's modules that report templates show, by their
    // user names (the report data module's own five among them).
    RegistraDataSetsRelatorio({
        {"dsProfFaturamento", "dmArqConsulta", "cdsProfFaturamento"},
        {"dsFunAtestado", "dmArqConsulta", "cdsFunAtestado"},
        {"dsFunAtestadoRank", "dmArqConsulta", "cdsFunAtestadoRank"},
        {"dsEmpFatFixoAssessoria", "dmArqConsulta", "cdsEmpFatFixoAssessoria"},
        {"dsEmpFatExame", "dmArqConsulta", "cdsEmpFatExame"},
        {"dsEmpFatServicos", "dmArqConsulta", "cdsEmpFatServicos"},
        {"dsEmpFatAdicional", "dmArqConsulta", "cdsEmpFatAdicional"},
        {"dsEmpFatAdicionalDesc", "dmArqConsulta", "cdsEmpFatAdicionalDesc"},
        {"dsEmpFatFixo", "dmArqConsulta", "cdsEmpFatFixo"},
        {"dsRelFatPosto", "dmArqConsulta", "cdsRelFatPosto"},
        {"dsEmpFatAdicionalPosto", "dmArqConsulta", "cdsEmpFatAdicionalPosto"},
        {"dsEmpFatExamePosto", "dmArqConsulta", "cdsEmpFatExamePosto"},
        {"dsEmpFatAvulso", "dmArqConsulta", "cdsEmpFatAvulso"},
        {"dsEmpFatExameAvulso", "dmArqConsulta", "cdsEmpFatExameAvulso"},
        {"dsEmpBloqFaturamento", "dmArqConsulta", "cdsEmpBloqFaturamento"},
        {"dsRelAnual", "dmArqConsulta", "cdsRelAnual"},
        {"dsPrestadorCliente", "dmArqConsulta", "cdsPrestadorCliente"},
        {"dsRelDocumento", "dmArqConsulta", "cdsRelDocumento"},
        {"dsRelDivergencia", "dmArqConsulta", "cdsRelDivergencia"},
        {"dsImpRecibo", "dmArqConsulta", "cdsImpRecibo"},
        {"dsEmissaoRecibo", "dmArqConsulta", "cdsEmissaoRecibo"},
        {"dsAudioSemGrafico", "dmArqConsulta", "cdsAudioSemGrafico"},
        {"dsExaProtocolo", "dmArqConsulta", "cdsExaProtocolo"},
        {"dsProfFaturamentoDet", "dmArqConsulta", "cdsProfFaturamentoDet"},
        {"dsProfFaturamentoAdicional", "dmArqConsulta", "cdsProfFaturamentoAdicional"},
        {"dsTerceiro", "dmArqConsulta", "cdsTerceiro"},
        {"dsGraficoPainpse", "dmArqConsulta", "cdsGraficoPainpse"},
        {"dsRelPosAtendimento", "dmArqConsulta", "cdsRelPosAtendimento"},
        {"dsDetalheServico", "dmArqConsulta", "cdsDetalheServico"},
        {"dsParceiroFaturamentoRes", "dmArqConsulta", "cdsParceiroFaturamentoRes"},
        {"dsParceiroFaturamentoDet", "dmArqConsulta", "cdsParceiroFaturamentoDet"},
        {"dsFunPerIns", "dmArqConsulta", "cdsFunPerIns"},
        {"dsRAProvider", "dmArqConsulta", "cdsRAProvider"},
        {"dsRelVidasAtivas", "dmArqConsulta", "cdsRelVidasAtivas"},
        {"dsExternoVencido", "dmArqConsulta", "cdsExternoVencido"},
        {"dsRelExaFatFixo", "dmArqConsulta", "cdsRelExaFatFixo"},
        {"dsFatAdicional", "dmArqConsulta", "cdsRelAdicionalFat"},
        {"dsExaCliAnamnese", "dmArqConsulta", "cdsRelExaCliAnamnese"},
        {"dsFichaEncaminhamento", "dmArqConsulta", "cdsRelExaPendente"},
        {"dsPreviaAdm", "dmArqConsulta", "cdsPreviaFatAdm"},
        {"dsPreviaAdmDet", "dmArqConsulta", "cdsPreviaFatAdmDet"},
        {"dsPreviaAvulso", "dmArqConsulta", "cdsPreviaFatAvulso"},
        {"dsPreviaAvulsoDet", "dmArqConsulta", "cdsPreviaFatAvulsoDet"},
        {"dsEmpTerceiros", "dmArqConsulta", "cdsRelEmpTerceiros"},
        {"dsAdicionalFaturamentoTerceiros", "dmArqConsulta", "cdsRelAdicionalTerceiros"},
        {"dsFunAtivo", "dmArqConsulta", "cdsConfFuncAtivo"},
        {"dsExaPendente", "dmArqConsulta", "cdsRelExaPendente"},
        {"dsExaPendOrcamento", "dmArqConsulta", "cdsRelExaPendOrcamento"},
        {"dsOrcamentoPosto", "dmArqConsulta", "cdsRelExaPendOrcPosto"},
        {"dsGrafico", "dmArqConsulta", "cdsGraficoAudiometria"},
        {"dsClassificacoesAudiometria", "dmArqConsulta", "cdsGraficoClassificacoes"},
        {"dsHistoricoAudiometria", "dmArqConsulta", "cdsHistoricoAudiometrico"},
        {"dsPreviaFatTerceiro", "dmArqConsulta", "cdsPreviaFatAdm"},
        {"dsParceiroFaturamentoFun", "dmArqConsulta", "cdsParceiroFaturamentoFuncionario"},
        {"dsEmpFatDet", "dmArqConsulta", "cdsFatEmpDet"},
        {"dsConsNucleo", "dmArqCadastroGeral", "cdsConsNucleo"},
        {"dsDeficiencia", "dmArqCadastroGeral", "cdsDeficiencia"},
        {"dsModeloPCMSO", "dmArqCadastroGeral", "cdsModeloPCMSO"},
        {"dsModeloPPRA", "dmArqCadastroGeral", "cdsModeloPPRA"},
        {"dsModeloLaudo", "dmArqCadastroGeral", "cdsModeloLaudo"},
        {"dsEmpCertificado", "dmArqCadastroGeral", "cdsEmpCertificado"},
        {"dsEmpCerFuncionario", "dmArqCadastroGeral", "cdsEmpCerFuncionario"},
        {"dsRecibo", "dmArqCadastroGeral", "cdsRecibo"},
        {"dsAudiometro", "dmArqCadastroGeral", "cdsAudiometro"},
        {"dsModeloAnexo", "dmArqCadastroGeral", "cdsModeloAnexo"},
        {"dsProfissionalDados", "dmArqCadastroGeral", "cdsProfissional"},
        {"dsNucleo", "dmArqCadastroGeral", "cdsConsNucleo"},
        {"dsConsEmpresa", "dmArqCadastroGeral", "cdsTempEmpresa"},
        {"dsRelAudiometrico", "dmArqCadastroGeral", "cdsLaudoAudiometrico"},
        {"dsModeloRelAudiometrico", "dmArqCadastroGeral", "cdsRelAudiometricoModelo"},
        {"dsEtqFuncionario", "dmArqCadastroGeral", "cdsTempFun"},
        {"dsEmpFunCerDetalhado", "dmArqCadastroGeral", "cdsEmpCerFunDetalhado"},
        {"dsProHoraAtendimento", "TdmArqRelatorioFast", "cdsProHoraAtendimento"},
        {"dsTotalExameProtocolo", "TdmArqRelatorioFast", "cdsTotalExameProtocolo"},
        {"dsCertVencido", "TdmArqRelatorioFast", "cdsCertVencido"},
        {"dsExameAlterado", "TdmArqRelatorioFast", "cdsExamAlterado"},
        {"dsExaRealizado", "TdmArqRelatorioFast", "cdsRelExaRealizado"},
        {"dsRelAudioConduta", "dmArqConsulta", "dsRelAudioConduta", true},
    });
}

} // namespace qv::core
