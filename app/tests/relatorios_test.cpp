// The report datasets every subsystem registers at start-up: the user names that
// the report templates on the server use, each bound to the same module and
// dataset (or data source) as the templates expect.
#include "app/subsistemas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/vinculos.h"
#include "platform/data/dataset.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Vinculo {
    const char* userName;
    const char* modulo;
    const char* dataSet;
    bool dataSource = false;
};

// The templates' contract: user name, module or form, dataset.
const Vinculo kVinculos[] = {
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
    {"dsEmissaoRPS", "dmArqFinanceiro", "cdsEmissaoRPS"},
    {"dsFaturamento", "dmArqFinanceiro", "cdsFaturamento"},
    {"dsLcto1", "dmArqFinanceiro", "cdsLcto"},
    {"dsCarta", "dmArqFinanceiro", "cdsEmissaoNota"},
    {"dsReciboPagamento", "dmArqFinanceiro", "cdsLancamentoTitulo"},
    {"dsRPSNotas", "dmArqFinanceiro", "cdsRelRPSNota"},
    {"dsTituloFin", "dmArqFinanceiro", "cdsRelTitulo"},
    {"dsAtendimento", "dmArqClinico", "cdsAtendimento"},
    {"dsAteFuncionario", "dmArqClinico", "cdsAteFuncionario"},
    {"dsTempASO", "dmArqClinico", "cdsTempASO"},
    {"dsExaComplementar", "dmArqClinico", "cdsExaComplementar"},
    {"dsFunAnamnese", "dmArqClinico", "cdsFunAnamnese"},
    {"dsRisAso", "dmArqClinico", "cdsRisAso"},
    {"dsAvaliacaoClinica", "dmArqClinico", "cdsAvaliacaoClinica"},
    {"dsAvaliacaoPsicologica", "dmArqClinico", "cdsAvaliacaoPsicologica"},
    {"dsExaClinico", "dmArqClinico", "cdsImpExaClinico"},
    {"dsCadFuncionario", "dmArqClinico", "cdsFuncionario"},
    {"dsFunPPP", "dmArqClinico", "cdsImpPPP"},
    {"dsFunPPPRiscos", "dmArqClinico", "cdsPPPRisco"},
    {"dsFunPPPRespAmb", "dmArqClinico", "cdsPPPRespAmb"},
    {"dsFunPPPLotacao", "dmArqClinico", "cdsPPPLotacao"},
    {"dsFunPPPRespBio", "dmArqClinico", "cdsPPPRespBio"},
    {"dsFuncionario", "dmArqClinico", "cdsImpFuncionario"},
    {"dsExaCompASO", "dmArqClinico", "cdsExaCompAso"},
    {"dsFuncionarioAudio", "dmArqClinico", "cdsFuncionario"},
    {"dsAudiometria", "dmArqClinico", "cdsExaAudiometrico"},
    {"dsFuncionarioAcuidade", "dmArqClinico", "cdsFuncionario"},
    {"dsFunDinanometrico", "dmArqClinico", "cdsFunDinamometrico"},
    {"dsEmpresa", "dmArqAnaliseRisco", "cdsEmpresa"},
    {"dsNucRegistro", "dmArqAnaliseRisco", "cdsNucRegistro"},
    {"dsAnaCronograma", "dmArqAnaliseRisco", "cdsAnaCronograma"},
    {"dsRisDanoSaude", "dmArqAnaliseRisco", "cdsRisDanoSaude"},
    {"dsRelAnaCronograma", "dmArqAnaliseRisco", "cdsRelAnaCronograma"},
    {"dsLaudoFuncao", "dmArqAnaliseRisco", "cdsLaudoFuncao"},
    {"dsLaudoSetCaracteristica", "dmArqAnaliseRisco", "cdsLaudoSetCaracteristica"},
    {"dsGHEPericulosidade", "dmArqAnaliseRisco", "cdsGHEPericulosidade"},
    {"dsPPRASetFoto", "dmArqAnaliseRisco", "cdsPPRASetFoto"},
    {"dsEmpresaAR", "dmArqAnaliseRisco", "cdsAnaliseRisco"},
    {"dsAnaProfissional", "dmArqAnaliseRisco", "cdsAnaProfInf"},
    {"dsSetor", "dmArqAnaliseRisco", "cdsPPRASetor"},
    {"dsSetCaracteristica", "dmArqAnaliseRisco", "cdsPPRASetCarac"},
    {"dsSetCondConforto", "dmArqAnaliseRisco", "cdsPPRAMedConforto"},
    {"dsSetEPC", "dmArqAnaliseRisco", "cdsPPRASetEPC"},
    {"dsSetFuncionario", "dmArqAnaliseRisco", "cdsPPRASetFuncionario"},
    {"dsGHE", "dmArqAnaliseRisco", "cdsPPRAGHE"},
    {"dsGHEFuncao", "dmArqAnaliseRisco", "cdsPPRAGHEFuncao"},
    {"dsGHERisFisico", "dmArqAnaliseRisco", "cdsPPRAGHERisFis"},
    {"dsGHERisQuimico", "dmArqAnaliseRisco", "cdsPPRAGHERisQui"},
    {"dsGHERisBiologico", "dmArqAnaliseRisco", "cdsPPRAGHERisBio"},
    {"dsGHERisErgonomico", "dmArqAnaliseRisco", "cdsPPRAGHERisErg"},
    {"dsGHERisAcidente", "dmArqAnaliseRisco", "cdsPPRAGHERisAci"},
    {"dsGHEEPI", "dmArqAnaliseRisco", "cdsPPRAGHEEPI"},
    {"dsLaudoRiscoFisico", "dmArqAnaliseRisco", "cdsLaudoSetRisFisico"},
    {"dsLaudoRiscoQuimico", "dmArqAnaliseRisco", "cdsLaudoSetRisQuimico"},
    {"dsLaudoRiscoBiologico", "dmArqAnaliseRisco", "cdsLaudoSetRisBiologico"},
    {"dsLaudoRiscoErgonomico", "dmArqAnaliseRisco", "cdsLaudoSetRisErgonomico"},
    {"dsLaudoRiscoAcidente", "dmArqAnaliseRisco", "cdsLaudoSetRisAcidente"},
    {"dsLaudoSETEPI", "dmArqAnaliseRisco", "cdsLaudoSetEPI"},
    {"dsLaudoPericulo", "dmArqAnaliseRisco", "cdsLaudoPericulosidade"},
    {"dsLaudoSETEPC", "dmArqAnaliseRisco", "cdsLaudoSetEPC"},
    {"dsPPRAEquipamento", "dmArqAnaliseRisco", "cdsAnaEquipamento"},
    {"dsGHECaracteristica", "dmArqAnaliseRisco", "cdsPPRAGHECarac"},
    {"dsConsFcoExaClinico", "dmArqPCMSO", "cdsConsFcoExaClinico"},
    {"dsConsSetExame", "dmArqPCMSO", "cdsConsSetExame"},
    {"dsPrograma", "dmArqPCMSO", "cdsPrograma"},
    {"dsGHEFcoRel", "dmArqPCMSO", "cdsGHEFcoRel"},
    {"dsGHEExameRel", "dmArqPCMSO", "cdsGHEExameRel"},
    {"dsGHEExameRiscoRel", "dmArqPCMSO", "cdsGHEExameRiscoRel"},
    {"dsGHEFcoFuncionario", "dmArqPCMSO", "cdsGHEFuncionario"},
    {"dsEmpFaturamentoRel", "dmArqAdmCadEmpresa", "cdsEmpFaturamentoRel"},
    {"dsEmpContFaturamentoRel", "dmArqAdmCadEmpresa", "cdsEmpContFaturamentoRel"},
    {"dsDadosEmpresa", "dmArqAdmCadEmpresa", "cdsEmpRel"},
    {"dsEmpExame", "dmArqAdmCadEmpresa", "cdsEmpExameRel"},
    {"dsEmpFaturamentoFixoRel", "dmArqAdmCadEmpresa", "cdsEmpFaturamentoFixo"},
    {"dsEmpresas", "dmArqAdmCadEmpresa", "cdsEmpresa"},
    {"dsGuia", "frmDlgRelGuia", "cdsExameComplementarImp"},
    {"dsGrafAudiometria", "frmFunExaAudiometria", "cdsAudGrafigo"},
    {"dsFichaEncaminhamentoPro", "frmImpEncaminhamento", "cdsProfissional"},
    {"dsConsultaUsuario", "dmArqComercial", "cdsConsultaUsuario"},
    {"dsRelatorioAcoes", "dmArqComercial", "cdsRelatorioAcoes"},
    {"dsDadosPreCliente", "dmArqComercial", "cdsCadClienteRel"},
    {"dsDadosPreClienteContatos", "dmArqComercial", "cdsCadClienteContato"},
    {"dsComCliente", "dmArqComercial", "cdsCadCliente"},
    {"dsOrcamentoCliente", "dmArqComercial", "cdsOrcamento"},
    {"dsOrcamentoServicos", "dmArqComercial", "cdsServicosOrcamentoRelatorio"},
    {"dsOrcamentoExames", "dmArqComercial", "cdsExamesOrcamentoRelatorio"},
    {"dsTotalOrcamento", "dmArqComercial", "cdsTotaisOrcamento"},
    {"dsParcelaOrcamento", "dmArqComercial", "cdsParcelaOrcamentoRelatorio"},
    {"dsRelAudioConduta", "dmArqConsulta", "dsRelAudioConduta", true},
    {"dsExtratoFinanceiro", "dmArqFinanceiro", "dsFinBaixaLancamento", true},
};

} // namespace

TEST(DataSetsRelatorio, EveryUserNameBindsToItsModuleAndDataset)
{
    qv::app::RegistraSubsistemas();
    const QVector<TRelatorioDataSet>& registrados = DataSetsRelatorio();

    QSet<QString> esperados;
    for (const Vinculo& v : kVinculos) {
        esperados.insert(QString::fromLatin1(v.userName).toLower());
        const TRelatorioDataSet* e = DataSetRelatorio(QString::fromLatin1(v.userName));
        ASSERT_NE(e, nullptr) << v.userName;
        EXPECT_EQ(e->Modulo, QLatin1String(v.modulo)) << v.userName;
        EXPECT_EQ(e->DataSet, QLatin1String(v.dataSet)) << v.userName;
        EXPECT_EQ(e->DataSource, v.dataSource) << v.userName;
    }
    for (const TRelatorioDataSet& e : registrados)
        EXPECT_TRUE(esperados.contains(e.UserName.toLower())) << "not a template's name: " << e.UserName.toStdString();
    EXPECT_EQ(registrados.size(), esperados.size());

    // With every module present, each name gives the report a dataset; a module
    // that goes takes its names with it.
    QHash<QString, std::shared_ptr<QObject>> modulos;
    for (const Vinculo& v : kVinculos) {
        const QString nome = QString::fromLatin1(v.modulo);
        if (nome == QLatin1String("TdmArqRelatorioFast"))
            continue; // the report module's own datasets
        std::shared_ptr<QObject>& m = modulos[nome];
        if (!m) {
            m = std::make_shared<QObject>();
            RegistraModuloRelatorio(nome, m.get());
        }
        const QString alvo = QString::fromLatin1(v.dataSet);
        if (v.dataSource) {
            auto* fonte = new qv::data::TDataSource(new qv::data::TClientDataSet(m.get()), m.get());
            fonte->setObjectName(alvo);
        } else if (!m->findChild<qv::data::TClientDataSet*>(alvo)) {
            (new qv::data::TClientDataSet(m.get()))->setObjectName(alvo);
        }
    }
    TdmArqRelatorioFast dm;
    for (const Vinculo& v : kVinculos)
        EXPECT_NE(dm.RelatorioDataSet(QString::fromLatin1(v.userName)), nullptr) << v.userName;
    modulos.remove(QStringLiteral("dmArqClinico"));
    EXPECT_EQ(dm.RelatorioDataSet(QStringLiteral("dsAtendimento")), nullptr);
    EXPECT_NE(dm.RelatorioDataSet(QStringLiteral("dsEmpresa")), nullptr);
}
