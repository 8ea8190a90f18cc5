#pragma once
// The formatting bar of a rich edit (the user's document signature, the núcleo's
// report header): bold, underline and italic toggles, left, centred and right
// alignment (tags 0, 2 and 1, the alignment values left, centre and right) and,
// when asked, a font size from 5 to 40. Toggles and size act on the selected
// text, or on what is typed next when nothing is selected; moving the cursor or
// the selection shows the formatting under it.
//
//     TBarraFormatacao::Opcoes o;
//     o.tamanhoInicial = 5;
//     auto* barra = new TBarraFormatacao(rchCabecalho, o, parent);
#include <QString>
#include <QWidget>

class QTextEdit;
class QToolButton;

namespace qv::ui {

class TSpinEdit;

class TBarraFormatacao : public QWidget {
    Q_OBJECT
public:
    struct Opcoes {
        bool tamanho = true; // the font-size spin
        int tamanhoInicial = 10;
        bool rotuloTamanho = false; // "Tamanho" before the spin
        bool alinhamentoPorExtenso = false; // "Esquerda", "Centro", "Direita" instead of E, C, D
        QString nomeTamanho = QStringLiteral("edtTamanho"); // the spin's object name
    };
    TBarraFormatacao(QTextEdit* editor, const Opcoes& opcoes, QWidget* parent = nullptr);

    QToolButton *btnNegrito = nullptr, *btnSublinhado = nullptr, *btnItalico = nullptr;
    QToolButton *btnEsquerda = nullptr, *btnCentro = nullptr, *btnDireita = nullptr;
    TSpinEdit* edtTamanho = nullptr; // null without Opcoes::tamanho

    QTextEdit* Editor() const { return editor_; }
    // Shows the formatting under the cursor (done on every cursor, selection and format change).
    void Atualiza();

private:
    void atualiza(bool tamanhoDoEditor);
    QTextEdit* editor_;
};

} // namespace qv::ui
