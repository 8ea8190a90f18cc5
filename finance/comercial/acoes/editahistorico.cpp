/*
 * Edits the agenda date and observations of one history row in a modal dialog bound to the
 * commercial module's cdsAcoesOrcamento. EditarHistorico is the way in: the caller has already
 * placed the dataset on the row, and the method keeps its original date, starts the edit and runs
 * the dialog. Valida then compares the typed date with the kept one.
 */
#include "finance/comercial/acoes/editahistorico.h"

#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"

#include <exception>

namespace ncm = catalogo::ArqComercial;
using CposHistorico = ncm::cdsAcoesOrcamento::Campo;

TfrmEditaHistoricoModal::TfrmEditaHistoricoModal(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqComercial->dsAcoesOrcamento, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmEditaHistoricoModal"));
    SetCaption(QStringLiteral("Editar Histórico"));
    resize(520, 320);
    btnGravar->setText(QStringLiteral("Confirmar"));
    Campos(1)
        .Campo({CposHistorico::COHDTAGENDAMENTO, QStringLiteral("Data de Agendamento"), 12, {}, TipoCampo::Data})
        .Campo({CposHistorico::COHOBSERVACAO, QStringLiteral("Observações:"), 0, {}, TipoCampo::Memo});
    Campos().Monta();
    dteAgendamento = Campos().Controle<qv::ui::TDBDateEdit>(CposHistorico::COHDTAGENDAMENTO);
}

// With yesterday stored, leaving it passes, because nothing changed; changing it to two days ago
// is refused and changing it to today passes. A row that had no date may stay blank, but clearing
// an existing date is refused.
bool TfrmEditaHistoricoModal::Valida()
{
    const QDateTime data = ncm::cdsAcoesOrcamento(Linha()).COHDTAGENDAMENTO()->AsDateTime();
    // Days are compared as text, so a different time of day is no change, and two blank dates are
    // equal as empty strings.
    const auto dia
        = [](const QDateTime& d) { return d.isValid() ? d.date().toString(QStringLiteral("yyyy-MM-dd")) : QString(); };
    const bool mudou = dia(data) != dia(FDataAgendada);
    // A blank date would take the action off the agenda: it counts as before today.
    const bool antes = !data.isValid() || data.date() < qv::sys::Clock::today();
    return Confere(
        {{mudou && antes, QStringLiteral("A Data de Agendamento não pode ser inferior à Hoje!"), dteAgendamento}});
}

void TfrmEditaHistoricoModal::DepoisDeAplicar(bool novo)
{
    TfrmPadraoFilho::DepoisDeAplicar(novo);
    ReabreConjunto(Linha(), CposHistorico::COHCODIGO);
    MsgInformacao(QStringLiteral("Ação alterada com Sucesso!"));
}

// Answering no keeps the editor open with what was typed.
void TfrmEditaHistoricoModal::btnCancelarClick(QObject* sender)
{
    if (MsgConfirma(QStringLiteral("Deseja cancela a edição da Ação?")))
        TfrmPadraoFilho::btnCancelarClick(sender);
}

bool TfrmEditaHistoricoModal::EditarHistorico(QString& pRetorno, QWidget* parent)
{
    try {
        qv::data::TClientDataSet* h = dmArqComercial->cdsAcoesOrcamento;
        const ncm::cdsAcoesOrcamento a(h);
        TfrmEditaHistoricoModal f(parent);
        // Kept before the dialog can change the field. A null date becomes an invalid QDateTime,
        // which Valida reads as blank.
        f.SetDataAgendada(a.COHDTAGENDAMENTO()->IsNull() ? QDateTime() : a.COHDTAGENDAMENTO()->AsDateTime());
        h->Edit(); // the module stamps COHDTALTERACAO
        // The row must be in edit before a field can be set, so this follows Edit.
        a.COHUSUARIOALTERACAO()->SetAsInteger(Sessao.UsuCodigo);
        // The result is not looked at, so the true below does not tell the caller whether anything
        // was saved.
        f.Executa(true);
        return true;
    } catch (const std::exception& e) {
        pRetorno = QStringLiteral("Houve um problema ao Editar a Ação: \r") + QString::fromUtf8(e.what());
        return false;
    }
}

#include "moc_editahistorico.cpp"
