/*
 * Shows the archived files of the current quote in a read-only grid, with one button that opens
 * the chosen file through VisualizarArquivoRevisao. The constructor builds the controls and
 * registers Reabre for the moment the tab is shown, so the rows are fetched then and not at
 * construction. The quote's key comes from the form's context on each fetch.
 */
#include "finance/comercial/orcamento/revisoesorcamento.h"

#include "core/forms/abalista.h"
#include "core/forms/padrao.h"
#include "core/session/sessao.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/orcamento/contexto.h"
#include "finance/comercial/orcamento/documentoorcamento.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

namespace ncm = catalogo::ArqComercial;
using CposRevOrc = ncm::cdsArquivoRevisao::Campo;

TOrcamentoRevisoes::TOrcamentoRevisoes(TContextoOrcamento* form, qv::ui::TTabSheet* tsRevisoes)
    : QObject(form->Dono()), form_(form)
{
    TAbaLista l(tsRevisoes, dmArqComercial->dsArquivoRevisao, "grdRevisoes", {.somenteLeitura = true});
    grdRevisoes = l.grade;
    grdRevisoes->AddColumns({{CposRevOrc::CORNOMEARQUIVO, QStringLiteral("Nome do Arquivo"), 320},
        {CposRevOrc::CDOREVISAO, QStringLiteral("Revisão"), 80}});
    btnVisualizarArquivo = l.Botao("btnVisualizarArquivo", QStringLiteral("Visualizar Arquivo"), 1, this,
        &TOrcamentoRevisoes::btnVisualizarArquivoClick);
    form_->AoMostrar(tsRevisoes, [this] { Reabre(); });
}

TOrcamentoRevisoes::~TOrcamentoRevisoes() = default;

void TOrcamentoRevisoes::Reabre()
{
    // A quote without a number has no key to query by, so the dataset is left as it stands.
    if (!form_->TemOrcamento())
        return;
    const ncm::cdsArquivoRevisao a(dmArqComercial->cdsArquivoRevisao);
    // Closed before the parameters change, so that Open fetches the rows of the new key and does
    // not keep the loaded ones.
    a->Close();
    a.Params().CDONUMERO().SetAsInteger(form_->Numero());
    a.Params().CDOANO().SetAsString(TdmArqComercial::AnoOrcamento(form_->Ano()));
    a.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    a->Open();
}

void TOrcamentoRevisoes::btnVisualizarArquivoClick()
{
    qv::finance::comercial::VisualizarArquivoRevisao();
}

#include "moc_revisoesorcamento.cpp"
