/*
 * Builds the form that takes a cancellation's reason and justification; its button sets mrOk only
 * once the justification holds text, and the two const getters read both values straight from the
 * controls.
 */
#include "finance/nfse/emissao/motivocancelamento.h"

#include "core/util/mensagens.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmMotivoCancelamento::TfrmMotivoCancelamento(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmMotivoCancelamento"));
    setWindowTitle(QStringLiteral("Motivo de Cancelamento de Nota Fiscal"));
    resize(460, 220);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    rgMotivo = new qv::ui::TRadioGroup(QStringLiteral(" Motivo "), this);
    rgMotivo->setObjectName(QStringLiteral("rgMotivo"));
    // The order fixes the codes, since Codigo() returns the position plus one: an item inserted or
    // moved here changes the code of the others.
    rgMotivo->SetItems({QStringLiteral("Erro de Emissão"), QStringLiteral("Serviço não Concluido"),
        QStringLiteral("RPS Cancelado na Emissão")});
    rgMotivo->SetItemIndex(0);
    raiz->addWidget(rgMotivo);
    raiz->addWidget(new QLabel(QStringLiteral("Justificativa"), this));
    edtJustificativa = new qv::ui::TEdit(this);
    edtJustificativa->setObjectName(QStringLiteral("edtJustificativa"));
    // The RPS keeps at most 200 characters of the reason.
    edtJustificativa->setMaxLength(200);
    raiz->addWidget(edtJustificativa);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnCancelarNota = Botao(this, "btnCancelarNota", QStringLiteral("Cancelar Nota"), 1,
        &TfrmMotivoCancelamento::btnCancelarNotaClick, QColor(0x80, 0x00, 0x00));
    botoes->addWidget(btnCancelarNota);
    raiz->addLayout(botoes);
}

void TfrmMotivoCancelamento::btnCancelarNotaClick()
{
    // The text comes trimmed, so three spaces count as blank; with no modal result set, the form
    // stays open for another try.
    if (Justificativa().isEmpty()) {
        MsgInformacao(QStringLiteral("Justificativa inválida"));
        edtJustificativa->setFocus();
        return;
    }
    SetModalResult(qv::ui::mrOk);
}

QString TfrmMotivoCancelamento::Codigo() const
{
    // The second reason, index 1, gives "2"; a negative index is raised to 0 and gives "1".
    return QString::number(std::max(0, rgMotivo->ItemIndex()) + 1);
}

QString TfrmMotivoCancelamento::Justificativa() const
{
    return edtJustificativa->text().trimmed();
}
