/*
 * Ties a row of formatting buttons and an optional size spin to a QTextEdit in both directions. A
 * toggle or size change builds a QTextCharFormat holding just one property and merges it, so the
 * other formatting of a mixed selection survives. The editor's cursor, selection and format
 * signals lead back to atualiza(), which reads the current format and sets the buttons and the
 * spin. The bar keeps no formatting of its own, and it does not own the editor, which must outlive
 * its use here.
 */
#include "platform/ui/richtoolbar.h"

#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QToolButton>

namespace qv::ui {

TBarraFormatacao::TBarraFormatacao(QTextEdit* editor, const Opcoes& opcoes, QWidget* parent)
    : QWidget(parent), editor_(editor)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto botao = [&](const char* nome, const QString& texto, const QString& dica, bool estreito) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setCheckable(true);
        b->setAutoRaise(true);
        if (estreito)
            b->setFixedWidth(28);
        l->addWidget(b);
        return b;
    };
    auto estilo = [](QToolButton* b, void (QFont::*marca)(bool)) {
        QFont f = b->font();
        (f.*marca)(true);
        b->setFont(f);
    };
    // This also governs N, S and I: with the alignment words written out, no button gets the fixed
    // 28-pixel width.
    const bool curtos = !opcoes.alinhamentoPorExtenso;
    btnNegrito = botao("btnNegrito", QStringLiteral("N"), QStringLiteral("Negrito"), curtos);
    estilo(btnNegrito, &QFont::setBold);
    btnSublinhado = botao("btnSublinhado", QStringLiteral("S"), QStringLiteral("Sublinhado"), curtos);
    estilo(btnSublinhado, &QFont::setUnderline);
    btnItalico = botao("btnItalico", QStringLiteral("I"), QStringLiteral("Itálico"), curtos);
    estilo(btnItalico, &QFont::setItalic);
    btnEsquerda = botao("btnEsquerda", curtos ? QStringLiteral("E") : QStringLiteral("Esquerda"),
        QStringLiteral("Alinhar à esquerda"), curtos);
    btnCentro = botao(
        "btnCentro", curtos ? QStringLiteral("C") : QStringLiteral("Centro"), QStringLiteral("Centralizar"), curtos);
    btnDireita = botao("btnDireita", curtos ? QStringLiteral("D") : QStringLiteral("Direita"),
        QStringLiteral("Alinhar à direita"), curtos);
    SetTag(btnEsquerda, 0);
    SetTag(btnDireita, 1);
    SetTag(btnCentro, 2);
    if (opcoes.tamanho) {
        if (opcoes.rotuloTamanho)
            l->addWidget(new QLabel(QStringLiteral("Tamanho"), this));
        edtTamanho = new TSpinEdit(this);
        edtTamanho->setObjectName(opcoes.nomeTamanho);
        edtTamanho->setRange(5, 40);
        // The value is set before the signal is connected, so building the bar leaves the editor's
        // format alone.
        edtTamanho->setValue(qBound(5, opcoes.tamanhoInicial, 40));
        edtTamanho->setToolTip(QStringLiteral("Tamanho da fonte"));
        l->addWidget(edtTamanho);
        connect(edtTamanho, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
            QTextCharFormat c;
            c.setFontPointSize(v);
            editor_->mergeCurrentCharFormat(c);
        });
    }
    l->addStretch(1);

    // clicked is not emitted by setChecked, so atualiza() can set the toggles without formatting
    // the text again.
    connect(btnNegrito, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat c;
        c.setFontWeight(on ? QFont::Bold : QFont::Normal);
        editor_->mergeCurrentCharFormat(c);
    });
    connect(btnSublinhado, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat c;
        c.setFontUnderline(on);
        editor_->mergeCurrentCharFormat(c);
    });
    connect(btnItalico, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat c;
        c.setFontItalic(on);
        editor_->mergeCurrentCharFormat(c);
    });
    for (QToolButton* b : {btnEsquerda, btnCentro, btnDireita}) {
        connect(b, &QToolButton::clicked, this, [this, b] {
            const int tag = Tag(b);
            editor_->setAlignment(tag == 2 ? Qt::AlignHCenter : tag == 1 ? Qt::AlignRight : Qt::AlignLeft);
            // The button has just toggled itself, so clicking the checked one would leave none
            // down; reading the alignment back keeps exactly one of the three checked.
            Atualiza();
        });
    }
    connect(editor_, &QTextEdit::cursorPositionChanged, this, [this] { Atualiza(); });
    connect(editor_, &QTextEdit::selectionChanged, this, [this] { Atualiza(); });
    connect(editor_, &QTextEdit::currentCharFormatChanged, this, [this] { Atualiza(); });
    // The initial size stays until the cursor meets text.
    atualiza(false);
}

void TBarraFormatacao::Atualiza()
{
    atualiza(true);
}

// tamanhoDoEditor allows the editor's own font as the fallback size. The constructor passes false,
// or that font would replace Opcoes::tamanhoInicial at once.
void TBarraFormatacao::atualiza(bool tamanhoDoEditor)
{
    const QTextCharFormat c = editor_->currentCharFormat();
    btnNegrito->setChecked(c.fontWeight() >= QFont::Bold);
    btnSublinhado->setChecked(c.fontUnderline());
    btnItalico->setChecked(c.fontItalic());
    const Qt::Alignment a = editor_->alignment();
    btnCentro->setChecked(a & Qt::AlignHCenter);
    btnDireita->setChecked((a & Qt::AlignRight) && !(a & Qt::AlignHCenter));
    // Left takes whatever is neither centred nor right, so justified text shows as left.
    btnEsquerda->setChecked(!btnCentro->isChecked() && !btnDireita->isChecked());
    if (edtTamanho) {
        // Text without a size of its own shows in the editor's font.
        const double tamanho = c.fontPointSize() > 0 ? c.fontPointSize()
            : tamanhoDoEditor                        ? editor_->font().pointSizeF()
                                                     : 0;
        // A font sized in pixels reports a point size of -1, which leaves the spin as it was.
        if (tamanho > 0) {
            // Without the blocker, valueChanged would merge the rounded and clamped number into
            // the text. A size of 10.5 shows as 11 and 48 as 40, while the text keeps its own.
            const QSignalBlocker b(edtTamanho);
            edtTamanho->setValue(qBound(5, int(tamanho + 0.5), 40));
        }
    }
}

} // namespace qv::ui

#include "moc_richtoolbar.cpp"
