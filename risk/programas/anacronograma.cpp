/*
 * Edits one schedule item: the constructor binds the controls to the current row of
 * cdsAnaCronograma, and the search button copies a recommendation's texts into that row. The
 * required fields and the behaviour on a refused send are declared on the base form, which does
 * the saving. The dataset is taken from dmArqAnaliseRisco during construction, so that data module
 * must exist before the form does.
 */
#include "risk/programas/anacronograma.h"

#include "core/forms/painelcampos.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/programas/recomendacao.h"

#include <QHBoxLayout>
#include <QLabel>

#include <memory>

namespace nar = catalogo::ArqAnaliseRisco;
namespace npc = catalogo::ArqPCMSO;

TfrmAnaliseRiscoAnaCronograma::TfrmAnaliseRiscoAnaCronograma(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsAnaCronograma, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoAnaCronograma"));
    SetCaption(QStringLiteral("Manutençao - Cronograma"));
    resize(720, 520);
    dsAnaCronograma = dsLinha;
    btnPesquisar = BotaoPadrao(Panel2, "btnPesquisar", QStringLiteral("Pesquisar"), 1, {}, false);
    btnPesquisar->setIcon(imgPadrao16(1));
    btnPesquisar->setToolTip(QStringLiteral("Pesquisar Recomendações"));
    btnPesquisar->setMaximumWidth(130);
    LigaBotao(btnPesquisar, this, &TfrmAnaliseRiscoAnaCronograma::btnPesquisarClick);
    using C = nar::cdsAnaCronograma::Campo;
    // The priority and the search button share the first of two columns' rows; each memo then
    // spans both columns.
    Campos(2)
        .Campo({C::CROPRIORIDADE, QStringLiteral("Prioridade"), 20})
        .Widget(QString(), btnPesquisar)
        .Quebra()
        .Campo({C::CRORECOMENDACAO, QStringLiteral("Medidas Propostas"), 0, {}, TipoCampo::Memo}, 2)
        .Campo({C::CROESTRATEGIA, QStringLiteral("Estratégia e Metodologia de Ação"), 0, {}, TipoCampo::Memo}, 2)
        .Campo({C::CROREFERENCIA, QStringLiteral("Referência Legal"), 0, {}, TipoCampo::Memo}, 2);
    Campos().Monta();
    edtCroPrioridade = Campos().Controle<qv::ui::TDBEdit>(C::CROPRIORIDADE);
    mmoCroRecomendacao = Campos().Controle<qv::ui::TDBMemo>(C::CRORECOMENDACAO);
    mmoCroEstrategia = Campos().Controle<qv::ui::TDBMemo>(C::CROESTRATEGIA);
    mmoCroReferencia = Campos().Controle<qv::ui::TDBMemo>(C::CROREFERENCIA);
    lblEstrategia = Campos().Rotulo(C::CROESTRATEGIA);
    // The legal reference is not in this list, so an item may be saved without it.
    Exige({{C::CROPRIORIDADE, QStringLiteral("Prioridade inválida. Verifique!")},
        {C::CRORECOMENDACAO, QStringLiteral("Medidas Propostas inválidas. Verifique!")},
        {C::CROESTRATEGIA, QStringLiteral("Estratégia inválida. Verifique!")}});
    // Enter in the strategy acts as "Gravar"; a refused send leaves the item in edit.
    EnterGrava(mmoCroEstrategia);
    ReeditaNaRecusa(true);
}

void TfrmAnaliseRiscoAnaCronograma::btnPesquisarClick()
{
    // The dialog has to outlive ShowModal, because its cdsRecomendacao is read after it closes.
    auto pesquisa = std::make_unique<TfrmRecomendacaoPesquisa>(this);
    if (pesquisa->ShowModal() != qv::ui::mrOk)
        return;
    const auto rec = npc::cdsRecomendacao(pesquisa->cdsRecomendacao);
    // An OK with no recommendation to copy leaves the item as it was.
    if (!rec->Active() || rec->IsEmpty())
        return;
    const auto cro = nar::cdsAnaCronograma(dmArqAnaliseRisco->cdsAnaCronograma);
    // A row still being inserted stays in insert; Edit is called only when the row is in neither
    // state.
    if (!qv::data::Editando(cro))
        cro->Edit();
    // The three texts replace whatever was typed, while the priority is kept. RECMOTIVO feeds the
    // strategy field. Nothing is posted here, so the copied texts can still be changed.
    cro.CRORECOMENDACAO()->SetValue(rec.RECMEDIDAPROPOSTA()->Value());
    cro.CROESTRATEGIA()->SetValue(rec.RECMOTIVO()->Value());
    cro.CROREFERENCIA()->SetValue(rec.RECREFERENCIA()->Value());
}

#include "moc_anacronograma.cpp"
