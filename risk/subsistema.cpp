#include "risk/subsistema.h"

#include "core/contratos/risco.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "platform/data/datasethelpers.h"
#include "risk/analise/analiseriscomanut.h"
#include "risk/analise/anastatuscomentario.h"
#include "risk/ativacao/analiseriscoativacao.h"
#include "risk/ativacao/copiaanaliserisco.h"
#include "risk/cadastros/equipamento.h"
#include "risk/cadastros/protecao.h"
#include "risk/cadastros/riscos.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/cipa/verificacipa.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/estrutura/analiseriscocadrisco.h"
#include "risk/estrutura/analiseriscosetor.h"
#include "risk/lista/analiseriscocadastro.h"
#include "risk/modelos/modeloghe.h"
#include "risk/pcmso/pcmsomanut.h"
#include "risk/pesquisas/ocupacaopesquisa.h"
#include "risk/ppp/cadppp.h"
#include "risk/programas/programa.h"
#include "risk/programas/recomendacao.h"

namespace qv::risk {

namespace {

// TsmPrincipal.ConfEmpresa by name: in pEmpCodigo, pNovaAnalise, pGerarSetor,
// pCNPJPosto, pPostoLocalAmbiente, pPostoCodLotacao, pAssina; out pAnaCodigo (the
// analysis set up) and pRetorno (the reason when it was not).
bool ConfEmpresa(QVariantMap& v)
{
    int anaCodigo = v.value(QStringLiteral("pAnaCodigo")).toInt();
    QString retorno;
    bool ok = false;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.ConfEmpresa(v.value(QStringLiteral("pEmpCodigo")).toInt(),
            v.value(QStringLiteral("pNovaAnalise")).toBool(), v.value(QStringLiteral("pGerarSetor")).toBool(),
            v.value(QStringLiteral("pCNPJPosto")).toString(), v.value(QStringLiteral("pPostoLocalAmbiente")).toInt(),
            v.value(QStringLiteral("pPostoCodLotacao")).toString(), v.value(QStringLiteral("pAssina")).toString(),
            anaCodigo, retorno);
    }
    v.insert(QStringLiteral("pAnaCodigo"), anaCodigo);
    v.insert(QStringLiteral("pRetorno"), retorno);
    return ok;
}

// AbreAnaliseRisco by name, as the client registry calls it: the company
// (TIPOPARAMETRO, EMPCODIGO, USUCODIGO) and the analysis (EMPCODIGO, ANACODIGO,
// TP1, POSNOME) opened in the module, each value keyed by the parameter it
// sets, then the editor in MODO (1 edit, 2 view).
bool AbreAnaliseRiscoValores(QVariantMap& v)
{
    using PEmp = catalogo::ArqAnaliseRisco::cdsEmpresa::Param;
    using PAna = catalogo::ArqAnaliseRisco::cdsAnaliseRisco::Param;
    const QVariant empresa = v.value(PEmp::EMPCODIGO);
    qv::data::Reabre(dmArqAnaliseRisco->cdsEmpresa,
        {{PEmp::TIPOPARAMETRO, v.value(PEmp::TIPOPARAMETRO, 3)}, {PEmp::EMPCODIGO, empresa},
            {PEmp::USUCODIGO, v.value(PEmp::USUCODIGO)}});
    qv::data::Reabre(dmArqAnaliseRisco->cdsAnaliseRisco,
        {{PAna::EMPCODIGO, empresa}, {PAna::ANACODIGO, v.value(PAna::ANACODIGO)}, {PAna::TP1, v.value(PAna::TP1, 1)},
            {PAna::POSNOME, v.value(PAna::POSNOME).toString()}});
    if (dmArqAnaliseRisco->cdsEmpresa->IsEmpty() || dmArqAnaliseRisco->cdsAnaliseRisco->IsEmpty())
        return false;
    AbreAnaliseRisco(v.value(QStringLiteral("MODO"), 1).toInt());
    return true;
}

} // namespace

void RegistraSubsistema()
{
    // The risk-analysis module first, the PCMSO module right after it; both are
    // re-created at logoff. Their report names come from their catalog entries.
    RegistraModuloDados<TdmArqAnaliseRisco>(QStringLiteral("Criando Modulo de Segurança do Trabalho"),
        QStringLiteral("TdmArqAnaliseRisco"), QStringLiteral("dmArqAnaliseRisco"), &dmArqAnaliseRisco);
    RegistraModuloDados<TdmArqPCMSO>(QStringLiteral("Criando Modulo de Segurança do Trabalho"),
        QStringLiteral("TdmArqPCMSO"), QStringLiteral("dmArqPCMSO"), &dmArqPCMSO);

    qv::core::RegistraRotinaValores(QStringLiteral("ConfEmpresa"), &ConfEmpresa);

    // The analysis editor and its status comment dialog; the editor opens
    // through AbreAnaliseRisco, which the client registry calls by name.
    qv::core::RegistraTela<TfrmAnaliseRiscoManut>();
    qv::core::RegistraTela<TfrmAnaStatusCometario>();
    qv::core::RegistraRotinaValores(QStringLiteral("AbreAnaliseRisco"), &AbreAnaliseRiscoValores);
    // The PCMSO editor, opened by the analysis list's "Editar" -> "PCMSO".
    qv::core::RegistraTela<TfrmAnaliseRiscoPCMSOManut>();

    // The searches of an analysis's structure, which the employee's job history
    // and the GHE templates open by name, and the GHE risk dialog's two
    // operations, which the attendance management calls by name.
    qv::core::RegistraTela<TfrmSetorPesquisa>();
    qv::core::RegistraTela<TfrmCargoPesquisa>();
    qv::core::RegistraTela<TfrmOcupacaoPesquisa>();
    qv::contratos::Registra<qv::contratos::risco::IncluirRisco>([](qv::contratos::risco::IncluirRisco& c) {
        return TfrmAnaliseRiscoCadRisco::IncluirRisco(c.pGHE, c.pRetorno);
    });
    qv::contratos::Registra<qv::contratos::risco::EditarRisco>([](qv::contratos::risco::EditarRisco& c) {
        return TfrmAnaliseRiscoCadRisco::EditarRisco(c.pGHE, c.pRisco, c.pAgente, c.pFonteGeradora, c.pRetorno);
    });

    // The screens of the main window's menu.
    qv::core::RegistraTela<TfrmAnaliseRiscoCadastro>();
    qv::core::RegistraTela<TfrmProgramaCadastro>();
    qv::core::RegistraTela<TfrmRecomendacaoCadastro>();
    qv::core::RegistraTela<TfrmRiscosCadastro>();
    qv::core::RegistraTela<TfrmEpcCadastro>();
    qv::core::RegistraTela<TfrmEPICadastro>();
    qv::core::RegistraTela<TfrmPericulosidadeCadastro>();
    qv::core::RegistraTela<TfrmEquipamentoCadastro>();
    qv::core::RegistraTela<TfrmEmpVerificaCipa>();
    qv::core::RegistraTela<TfrmCadPPP>();
    // "Geral > Modelo de GHE": the núcleo's GHE templates.
    qv::core::RegistraRotina(QStringLiteral("AbreModeloGHE"), &AbreModeloGHE);

    // The exam search, which the registry's núcleo and provider screens open by
    // name: the form itself, and PesquisaExame (out EXACODIGO, EXANOMECOMERCIAL).
    qv::core::RegistraTela<TfrmExamePesquisa>();
    qv::core::RegistraRotinaValores(QStringLiteral("PesquisaExame"), [](QVariantMap& v) {
        int codigo = 0;
        QString nome;
        if (!PesquisaExame(codigo, nome))
            return false;
        v.insert(QStringLiteral("EXACODIGO"), codigo);
        v.insert(QStringLiteral("EXANOMECOMERCIAL"), nome);
        return true;
    });

    // The module's handlers ask whether the editor is open; while the analysis
    // list is open, a move to another company lists its analyses (the risk
    // module's company scroll).
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmAnaliseRiscoManut"), [] { return frmAnaliseRiscoManut != nullptr; });
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmAnaliseRiscoCadastro"), [] { return frmAnaliseRiscoCadastro != nullptr; });
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmAnaliseRiscoPCMSOManut"), [] { return frmAnaliseRiscoPCMSOManut != nullptr; });

    // The list's activation of a new analysis and its import of an analysis
    // (with the núcleo picker and the analysis search, whose company moves
    // reload the query module's analyses while it exists).
    qv::core::RegistraTela<TfrmAnaliseRiscoAtivacao>();
    qv::core::RegistraTela<TfrmCopiaAnaliseRisco>();
    qv::core::RegistraTela<TfrmLoginNucleo>();
    qv::core::RegistraTela<TfrmPesquisaAnaliseRisco>();
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmPesquisaAnaliseRisco"), [] { return frmPesquisaAnaliseRisco != nullptr; });
}

} // namespace qv::risk
