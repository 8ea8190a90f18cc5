/*
 * Asks for a written reason in a modal dialog and hands it to the caller. Motivo creates the
 * dialog, btnGravarClick lets it close with mrOk only when the text is more than blanks, and
 * Motivo then reads the memo.
 */
#include "finance/titulos/motivodescricao.h"

#include "core/forms/padraocadastro.h"
#include "core/util/mensagens.h"
#include "platform/ui/controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmMotivoDescricao::TfrmMotivoDescricao(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmMotivoDescricao"));
    SetCaption(QStringLiteral("Motivo"));
    resize(460, 220);
    auto* lay = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Motivo"), this);
    lay->addWidget(rotulo);
    mmoMotivo = new qv::ui::TMemo(this);
    mmoMotivo->setObjectName(QStringLiteral("mmoMotivo"));
    rotulo->setBuddy(mmoMotivo);
    lay->addWidget(mmoMotivo, 1);
    QWidget* pnlBotoes = PainelPadrao(this, "pnlBotoes");
    auto* lb = new QHBoxLayout(pnlBotoes);
    lb->setContentsMargins(0, 4, 0, 0);
    lb->addStretch(1);
    btnGravar = Botao(
        pnlBotoes, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmMotivoDescricao::btnGravarClick, CorBotaoGravar());
    btnCancelar
        = Botao(pnlBotoes, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmMotivoDescricao::btnCancelarClick);
    lb->addWidget(btnGravar);
    lb->addWidget(btnCancelar);
    lay->addWidget(pnlBotoes);
}

void TfrmMotivoDescricao::btnGravarClick()
{
    // Line breaks and spaces alone count as blank. Returning without a modal result is what keeps
    // the dialog open for another try.
    if (mmoMotivo->toPlainText().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Motivo inválido!"), QStringLiteral("Atenção"));
        mmoMotivo->setFocus(Qt::OtherFocusReason);
        return;
    }
    SetModalResult(qv::ui::mrOk);
}

void TfrmMotivoDescricao::btnCancelarClick()
{
    SetModalResult(qv::ui::mrCancel);
}

// The caller's text is emptied before the dialog opens, so a cancelled call leaves it empty and
// not with its former content.
bool TfrmMotivoDescricao::Motivo(QString& pMotivo)
{
    pMotivo.clear();
    TfrmMotivoDescricao f(nullptr);
    if (f.ShowModal() != qv::ui::mrOk)
        return false;
    // Read while f still exists; the trim drops outer blanks but keeps line breaks inside the
    // reason.
    pMotivo = f.mmoMotivo->toPlainText().trimmed();
    return true;
}

#include "moc_motivodescricao.cpp"
