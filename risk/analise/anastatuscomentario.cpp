/*
 * Asks for the comment of one status change in a modal dialog and hands it back as plain text.
 * Pede sets iStatus before showing the dialog, FormShow uses it to pick the phrase boxes and size
 * the memo, and chkFraseClick writes or removes a box's caption in the memo through
 * AcrescentaFrase and RetiraFrase. The memo is the only store of the result: every way out but a
 * confirmed save empties it, so an empty string means no comment was given.
 */
#include "risk/analise/anastatuscomentario.h"

#include "core/util/mensagens.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"

#include <QFrame>
#include <QLabel>

using qv::ui::TCheckBox;

namespace {

// Kept as a dynamic property on each box, so that unticking can tell a line break added by the box
// from one the user typed.
const char* const kSeparador = "separadorFrase"; // the box added a line break before its phrase

} // namespace

namespace qv::risk {

// The phrase ends up on a line of its own: "abc" with "Revisado" gives "abc\nRevisado\n", while an
// empty text or one already ending in a break gets no extra break before the phrase.
QString AcrescentaFrase(const QString& comentario, const QString& frase)
{
    QString t = comentario;
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('\n')))
        t += QLatin1Char('\n');
    return t + frase + QLatin1Char('\n');
}

// Matches the phrase together with its line break, so a phrase the user has since altered or
// continued on the same line is not found and the text comes back unchanged.
QString RetiraFrase(const QString& comentario, const QString& frase)
{
    QString t = comentario;
    const int i = t.indexOf(frase + QLatin1Char('\n'));
    if (i >= 0)
        t.remove(i, frase.size() + 1);
    return t;
}

} // namespace qv::risk

TfrmAnaStatusCometario::TfrmAnaStatusCometario(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAnaStatusCometario"));
    SetCaption(QStringLiteral("Comentários - Analise de Risco"));
    setFixedSize(409, 317);

    lblComentario = new QLabel(QStringLiteral("Comentário das Analise de Risco"), this);
    lblComentario->setObjectName(QStringLiteral("lblComentario"));
    lblComentario->setGeometry(8, 8, 393, 16);

    // The caption doubles as the phrase written into the memo, so changing a caption changes the
    // saved text. Boxes start hidden and several share a position, because FormShow shows only
    // those of one status.
    auto frase = [this](const char* nome, const char* texto, int left, int top) {
        auto* c = new TCheckBox(QString::fromUtf8(texto), this);
        c->setObjectName(QLatin1String(nome));
        c->setGeometry(left, top, c->sizeHint().width(), 19);
        c->hide();
        LigaBotao(c, this, &TfrmAnaStatusCometario::chkFraseClick);
        return c;
    };
    chkIncFuncao = frase("chkIncFuncao", "Incluir Funções e Descrições", 8, 27);
    chkFunAtivo = frase("chkFunAtivo", "Relatório de Funcionários Ativos", 8, 50);
    chkConferir = frase("chkConferir", "Favor conferir", 8, 27);
    chkPendencia = frase("chkPendencia", "Pêndencia por", 8, 50);
    chkRevisado = frase("chkRevisado", "Revisado", 8, 27);
    ckArquivado = frase("ckArquivado", "Arquivado", 8, 27);

    mmComentario = new qv::ui::TMemo(this);
    mmComentario->setObjectName(QStringLiteral("mmComentario"));
    mmComentario->setGeometry(8, 27, 393, 246);

    auto* linha = new QFrame(this);
    linha->setObjectName(QStringLiteral("bvlLinha"));
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    linha->setGeometry(8, 277, 393, 2);

    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAnaStatusCometario::btnCancelarClick);
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAnaStatusCometario::btnGravarClick,
        QColor(0x00, 0x80, 0x00));
    btnCancelar->setGeometry(214, 284, 90, 27);
    btnGravar->setGeometry(311, 284, 90, 27);
}

void TfrmAnaStatusCometario::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // Back to a known state before the status picks its boxes: all hidden, unticked and with no
    // separator remembered.
    for (TCheckBox* c : {chkIncFuncao, chkFunAtivo, chkConferir, chkPendencia, chkRevisado, ckArquivado}) {
        c->hide();
        c->setChecked(false);
        c->setProperty(kSeparador, false);
    }
    // The memo starts below the last visible box and its height shrinks to match, so its bottom
    // stays at 273, just above the line at 277: 73 + 200, 50 + 223 or 27 + 246. A status with no
    // phrases gets the full height.
    switch (iStatus) {
    case 1:
        chkIncFuncao->show();
        chkFunAtivo->show();
        mmComentario->setGeometry(8, 73, 393, 200);
        break;
    case 2:
        chkConferir->show();
        chkPendencia->show();
        mmComentario->setGeometry(8, 73, 393, 200);
        break;
    case 3:
        chkRevisado->show();
        mmComentario->setGeometry(8, 50, 393, 223);
        break;
    case 5:
        ckArquivado->show();
        mmComentario->setGeometry(8, 50, 393, 223);
        break;
    default:
        mmComentario->setGeometry(8, 27, 393, 246);
        break;
    }
    mmComentario->setFocus();
}

void TfrmAnaStatusCometario::chkFraseClick(QObject* sender)
{
    auto* c = qobject_cast<TCheckBox*>(sender);
    if (!c)
        return;
    const QString frase = c->text();
    const QString texto = mmComentario->toPlainText();
    if (c->isChecked()) {
        // Noted from the text before the phrase goes in, since afterwards it always ends in a
        // break.
        c->setProperty(kSeparador, !texto.isEmpty() && !texto.endsWith(QLatin1Char('\n')));
        mmComentario->setPlainText(qv::risk::AcrescentaFrase(texto, frase));
    } else {
        QString resto = qv::risk::RetiraFrase(texto, frase);
        // The phrase appended last and taken out again leaves the text as it was.
        const int i = texto.indexOf(frase + QLatin1Char('\n'));
        // Drops the break the box added, but only when the phrase is still the end of the text.
        // "abc" ticked with "Revisado" is "abc\nRevisado\n" (13 characters); the phrase is at 4
        // and 4 + 8 + 1 = 13, so unticking gives "abc" again. With text typed after the phrase the
        // break stays, as it now separates two lines.
        if (i >= 0 && i + frase.size() + 1 == texto.size() && c->property(kSeparador).toBool()
            && resto.endsWith(QLatin1Char('\n')))
            resto.chop(1);
        c->setProperty(kSeparador, false);
        mmComentario->setPlainText(resto);
    }
    // Setting the whole text puts the cursor back at the start; moving it lets the user go on
    // typing after the phrase.
    mmComentario->moveCursor(QTextCursor::End);
}

void TfrmAnaStatusCometario::btnGravarClick()
{
    // Trimming serves the test only: a comment of blanks is refused, but an accepted one is kept
    // with its spaces and breaks. Both early returns leave the modal result unset, so the dialog
    // stays open with its text.
    if (mmComentario->toPlainText().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Comentário inválido!!"), QStringLiteral("Atenção"));
        mmComentario->setFocus();
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a gravação do Comentário?")))
        return;
    SetModalResult(qv::ui::mrOk);
}

void TfrmAnaStatusCometario::btnCancelarClick()
{
    mmComentario->clear();
    SetModalResult(qv::ui::mrCancel);
}

void TfrmAnaStatusCometario::FormClose(QObject* sender)
{
    // Esc and the close box are "Cancelar": only a confirmed "Gravar" keeps the text.
    if (ModalResult() != qv::ui::mrOk)
        mmComentario->clear();
    TfrmPadrao::FormClose(sender);
}

QString TfrmAnaStatusCometario::Comentario() const
{
    return mmComentario->toPlainText();
}

QString TfrmAnaStatusCometario::Pede(int iStatus, QWidget* dono)
{
    TfrmAnaStatusCometario dlg(dono);
    dlg.iStatus = iStatus;
    dlg.ShowModal();
    // The modal result need not be checked, because closing without a confirmed save has already
    // emptied the memo.
    return dlg.Comentario();
}
