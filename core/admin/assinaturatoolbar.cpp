/*
 * Builds a row of small tool buttons that format the text of a QTextEdit it does not create.
 * Control runs both ways: a click writes one property into the editor, and the editor's cursor and
 * format signals call atualiza, which reads the state back into the buttons. The two directions
 * must not feed each other, which decides the signals used and the blocking around the size box.
 */
#include "core/admin/assinaturatoolbar.h"

#include "platform/ui/vcl.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

TBarraAssinatura::TBarraAssinatura(QTextEdit* editor, bool comTamanho, QWidget* parent) : QWidget(parent), editor_(editor)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // All the buttons are built here, so they share one width and join the layout in the order of
    // the calls.
    auto botao = [&](const char* nome, const QString& texto, const QString& dica, bool marca) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setCheckable(marca);
        b->setAutoRaise(true);
        b->setFixedWidth(28);
        l->addWidget(b);
        return b;
    };
    btnNegrito = botao("btnNegrito", QStringLiteral("N"), QStringLiteral("Negrito"), true);
    QFont f = btnNegrito->font();
    f.setBold(true);
    btnNegrito->setFont(f);
    btnSublinhado = botao("btnSublinhado", QStringLiteral("S"), QStringLiteral("Sublinhado"), true);
    f = btnSublinhado->font();
    f.setUnderline(true);
    btnSublinhado->setFont(f);
    btnItalico = botao("btnItalico", QStringLiteral("I"), QStringLiteral("Itálico"), true);
    f = btnItalico->font();
    f.setItalic(true);
    btnItalico->setFont(f);
    btnEsquerda = botao("btnEsquerda", QStringLiteral("E"), QStringLiteral("Alinhar à esquerda"), true);
    btnCentro = botao("btnCentro", QStringLiteral("C"), QStringLiteral("Centralizar"), true);
    btnDireita = botao("btnDireita", QStringLiteral("D"), QStringLiteral("Alinhar à direita"), true);
    // The alignment values of the tags: 0 left, 1 right, 2 centre.
    qv::ui::SetTag(btnEsquerda, 0);
    qv::ui::SetTag(btnDireita, 1);
    qv::ui::SetTag(btnCentro, 2);
    if (comTamanho) {
        edtTamanho = new QSpinBox(this);
        edtTamanho->setObjectName(QStringLiteral("edtTamanho"));
        edtTamanho->setRange(5, 40);
        edtTamanho->setValue(10);
        edtTamanho->setToolTip(QStringLiteral("Tamanho da fonte"));
        l->addWidget(edtTamanho);
        // Connected after the range and the initial 10 are set, so building the bar does not push
        // that size into the editor.
        connect(edtTamanho, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
            QTextCharFormat c;
            // Only the size is set in this format, so merging it leaves bold, italic and the rest
            // of the selection's formatting alone.
            c.setFontPointSize(v);
            editor_->mergeCurrentCharFormat(c);
        });
    }
    l->addStretch(1);
    // clicked fires for the user's action but not for setChecked, so the updates made by atualiza
    // do not come back as formatting commands. The same holds for the other buttons.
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
            const int tag = qv::ui::Tag(b);
            editor_->setAlignment(tag == 2 ? Qt::AlignHCenter : tag == 1 ? Qt::AlignRight : Qt::AlignLeft);
            // A change of alignment need not move the cursor or alter the character format, so the
            // refresh is asked for here. It also unchecks the other two buttons, which share no
            // exclusive group, and rechecks a button clicked while already down.
            atualiza();
        });
    }
    connect(editor_, &QTextEdit::cursorPositionChanged, this, [this] { atualiza(); });
    connect(editor_, &QTextEdit::currentCharFormatChanged, this, [this] { atualiza(); });
    atualiza();
}

void TBarraAssinatura::atualiza()
{
    const QTextCharFormat c = editor_->currentCharFormat();
    // Weights above bold also show the button pressed.
    btnNegrito->setChecked(c.fontWeight() >= QFont::Bold);
    btnSublinhado->setChecked(c.fontUnderline());
    btnItalico->setChecked(c.fontItalic());
    const Qt::Alignment a = editor_->alignment();
    btnCentro->setChecked(a & Qt::AlignHCenter);
    btnDireita->setChecked(a & Qt::AlignRight);
    // Left is what remains when neither centre nor right is set, so justified text shows as left
    // too.
    btnEsquerda->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    // A size of 0 means the format carries no point size; the box then keeps its last value.
    if (edtTamanho && c.fontPointSize() > 0) {
        // Without the blocker, setValue would emit valueChanged and write the rounded or limited
        // size into the text. With the cursor in 72-point text the box shows 40 and the text stays
        // at 72; 10.5 shows as 10.
        const QSignalBlocker b(edtTamanho);
        edtTamanho->setValue(qBound(5, int(c.fontPointSize()), 40));
    }
}

#include "moc_assinaturatoolbar.cpp"
