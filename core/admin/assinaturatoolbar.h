#pragma once
// The formatting bar of a user's document signature: bold, underline and italic
// toggles, left, centred and right alignment and, when asked, a font size from
// 5 to 40. They act on the selected text, or on what is typed next when nothing
// is selected; moving the selection shows the formatting under it.
#include <QWidget>

class QSpinBox;
class QTextEdit;
class QToolButton;

class TBarraAssinatura : public QWidget {
    Q_OBJECT
public:
    TBarraAssinatura(QTextEdit* editor, bool comTamanho, QWidget* parent = nullptr);
    QToolButton *btnNegrito, *btnSublinhado, *btnItalico;
    QToolButton *btnEsquerda, *btnCentro, *btnDireita;   // tags 0, 2 and 1
    QSpinBox* edtTamanho = nullptr;

private:
    void atualiza();
    QTextEdit* editor_;
};
