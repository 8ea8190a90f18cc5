#pragma once
// The program's own eSocial event model: its enumerations and the description
// routines the eSocial data module's calculated fields use. An enumerated value
// holds whatever ordinal it is given (the loaders store the server's integer
// unchanged), so it may lie outside the members listed.
#include "esocial/datamodules/descricoes.h"

#include <QString>

#include <memory>
#include <vector>

namespace qv::esocial::modelo {

enum TpTpAmb : int { taProducao, taProducaoRestritaDadosReais, taProducaoRestritaDadosFicticios };
enum TpProcEmi : int { peAplicEmpregador };
enum tpTpInsc : int { tiCNPJ, tiCPF, tiCAEPF, tiCNO };
enum tpModoLancamento : int { mlInclusao, mlAlteracao, mlExclusao };
enum tpLocalAmb : int { laEstabProprioEmpregador, laEstabTerceiro, laPrestServicoInstalacaoTerceiro };
enum tpInscAmbTab : int { atCNPJ, atCPF, atCAEPF, atCNO, atCGC };
enum tpIndRetificacao : int { ireOriginal, ireRetificacao };
enum tpTipoRegistrador : int {
    trEmpregador,
    trCooperativa,
    trSindicatoTrabAvulsosNaoPortuarios,
    trOrgaoGestorMaoObra,
    trEmpregado,
    trDependenteEmpregado,
    trEntidadeSindicalCompetente,
    trMedicoAssistente,
    trAutoridadePublica
};
enum tpCat : int { tcInicial, tcReabertura, tcComunicacaoObito };
enum tpSimNao : int { tpSim, tpNao };
enum tpIniciatCAT : int { icIniciativaEmpregador, icOrdemJudicial, icDeterminacaoOrgaoFiscalizador };
enum tpLocal : int {
    tlEstabEmpregador,
    tlEmpresaOndeEmpregadorPrestaServico,
    tlViaPublica,
    tlAreaRural,
    tlEmbarcacao,
    tlOutros
};
enum tpLateralidade : int { laNaoAplicavel, laEsquerda, laDireita, laAmbas };
enum tpIdeOC : int { idCRM, idCRO };
enum tpTpExameOcup : int { taPeriodico, taRetornoAoTrabalho, taMudancaDeFuncao, taMonitoracaoPontual };
enum tpResAso : int { raApto, raInapto };
enum tpOrdExame : int { orReferencial, oeSequencial };
enum tpIndResult : int { irNormal, irAlterado, irEstavel, irAgravamento };
enum tpAcidTransito : int { tpatAtropelamento, tpatColisao, tpatOutros };
enum tpInfOnus : int { ocCedente, ocCessionario, ocCedenteCessionario };
enum tpOnusRemun : int { orEmpregador, orSindicato, orEmpregadorSindicato };
enum tpOrigRetif : int { orIniciativaEmpregador, orRevisaoAdministrativa, orDeterminacaoJudicial };
enum tpProc : int { tpAdministrativo, tpJudicial, tpBeneficioInss };
enum tpUtilizEPC : int { uEPCNaoAplica, uEPCNaoImplementa, uEPCImplementa };
enum tpUtilizEPI : int { uEPINaoAplica, uEPINaoUtilizado, uEPIUtilizado };

// The description routines DescricaoEvento, DescricaoStatusEvento and
// DescricaoTipoEvento come with esocial/datamodules/descricoes.h.

// A list of items that own their groups; Add appends a new item with its
// groups made. An item knows its position (Index, from 0).
template <class Item> class TColecaoModelo {
public:
    TColecaoModelo() = default;
    TColecaoModelo(const TColecaoModelo&) = delete;
    TColecaoModelo& operator=(const TColecaoModelo&) = delete;

    Item& Add()
    {
        FItens.push_back(std::make_unique<Item>());
        FItens.back()->Index = int(FItens.size()) - 1;
        return *FItens.back();
    }
    int Count() const { return int(FItens.size()); }
    Item& Items(int i) const { return *FItens.at(std::size_t(i)); }
    Item& operator[](int i) const { return Items(i); }
    void Clear() { FItens.clear(); }
    auto begin() const { return FItens.begin(); }
    auto end() const { return FItens.end(); }

private:
    std::vector<std::unique_ptr<Item>> FItens;
};

// The position an item holds in its collection.
struct TItemModelo {
    int Index = 0;
};

} // namespace qv::esocial::modelo
