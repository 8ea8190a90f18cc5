#include "risk/programas/anacronograma.h"

#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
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
#include <QKeyEvent>
#include <QLabel>

#include <memory>

namespace nar = catalogo::ArqAnaliseRisco;
namespace npc = catalogo::ArqPCMSO;

TfrmAnaliseRiscoAnaCronograma::TfrmAnaliseRiscoAnaCronograma(QWidget* parent) : TfrmPadraoManut(parent)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoAnaCronograma"));
    SetCaption(QStringLiteral("Manutençao - Cronograma"));
    resize(720, 520);
    dsAnaCronograma = new qv::data::TDataSource(dmArqAnaliseRisco->cdsAnaCronograma, this);
    btnPesquisar = BotaoPadrao(Panel2, "btnPesquisar", QStringLiteral("Pesquisar"), 1, {}, false);
    btnPesquisar->setIcon(imgPadrao16(1));
    btnPesquisar->setToolTip(QStringLiteral("Pesquisar Recomendações"));
    btnPesquisar->setMaximumWidth(130);
    LigaBotao(btnPesquisar, this, &TfrmAnaliseRiscoAnaCronograma::btnPesquisarClick);
    using C = nar::cdsAnaCronograma::Campo;
    Campos(dsAnaCronograma, 2)
        .Campo({C::CROPRIORIDADE, QStringLiteral("Prioridade"), 20})
        .Widget(QString(), btnPesquisar)
        .Quebra()
        .Campo({C::CRORECOMENDACAO, QStringLiteral("Medidas Propostas"), 0, {}, TipoCampo::Memo}, 2)
        .Campo({C::CROESTRATEGIA, QStringLiteral("Estratégia e Metodologia de Ação"), 0, {}, TipoCampo::Memo}, 2)
        .Campo({C::CROREFERENCIA, QStringLiteral("Referência Legal"), 0, {}, TipoCampo::Memo}, 2);
    Campos(dsAnaCronograma).Monta();
    edtCroPrioridade = Campos(dsAnaCronograma).Controle<qv::ui::TDBEdit>(C::CROPRIORIDADE);
    mmoCroRecomendacao = Campos(dsAnaCronograma).Controle<qv::ui::TDBMemo>(C::CRORECOMENDACAO);
    mmoCroEstrategia = Campos(dsAnaCronograma).Controle<qv::ui::TDBMemo>(C::CROESTRATEGIA);
    mmoCroReferencia = Campos(dsAnaCronograma).Controle<qv::ui::TDBMemo>(C::CROREFERENCIA);
    lblEstrategia = Campos(dsAnaCronograma).Rotulo(C::CROESTRATEGIA);
    if (mmoCroEstrategia)
        mmoCroEstrategia->installEventFilter(this);
}

bool TfrmAnaliseRiscoAnaCronograma::eventFilter(QObject* o, QEvent* e)
{
    // Enter in the strategy acts as "Gravar".
    if (o == mmoCroEstrategia && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            Protegido([this] { btnGravarClick(btnGravar); });
            return true;
        }
    }
    return TfrmPadraoManut::eventFilter(o, e);
}

void TfrmAnaliseRiscoAnaCronograma::btnPesquisarClick()
{
    auto pesquisa = std::make_unique<TfrmRecomendacaoPesquisa>(this);
    if (pesquisa->ShowModal() != qv::ui::mrOk)
        return;
    const auto rec = npc::cdsRecomendacao(pesquisa->cdsRecomendacao);
    if (!rec->Active() || rec->IsEmpty())
        return;
    const auto cro = nar::cdsAnaCronograma(dmArqAnaliseRisco->cdsAnaCronograma);
    if (!qv::data::Editando(cro))
        cro->Edit();
    cro.CRORECOMENDACAO()->SetValue(rec.RECMEDIDAPROPOSTA()->Value());
    cro.CROESTRATEGIA()->SetValue(rec.RECMOTIVO()->Value());
    cro.CROREFERENCIA()->SetValue(rec.RECREFERENCIA()->Value());
}

void TfrmAnaliseRiscoAnaCronograma::btnGravarClick(QObject*)
{
    NormalizaEdits();
    dsAnaCronograma->updateData();
    const auto cro = nar::cdsAnaCronograma(dmArqAnaliseRisco->cdsAnaCronograma);
    const struct {
        qv::data::TField* campo;
        QWidget* controle;
        const char* texto;
    } exigidos[] = {
        {cro.CROPRIORIDADE(), edtCroPrioridade, "Prioridade inválida. Verifique!"},
        {cro.CRORECOMENDACAO(), mmoCroRecomendacao, "Medidas Propostas inválidas. Verifique!"},
        {cro.CROESTRATEGIA(), mmoCroEstrategia, "Estratégia inválida. Verifique!"},
    };
    for (const auto& e : exigidos) {
        if (e.campo->AsString().trimmed().isEmpty()) {
            MsgInformacao(QString::fromUtf8(e.texto));
            if (e.controle)
                e.controle->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (qv::data::Editando(cro))
        cro->Post();
    if (cro->ApplyUpdates(0) > 0) {
        cro->Edit(); // refused: the reason was shown; the item stays to be corrected
        return;
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmAnaliseRiscoAnaCronograma::FormClose(QObject* sender)
{
    // Anything but "Gravar" leaves the schedule as it was.
    if (ModalResult() != qv::ui::mrOk) {
        qv::data::TClientDataSet* cro = dmArqAnaliseRisco->cdsAnaCronograma;
        if (cro->Active()) {
            cro->Cancel();
            cro->CancelUpdates();
        }
    }
    TfrmPadraoManut::FormClose(sender);
}

#include "moc_anacronograma.cpp"
