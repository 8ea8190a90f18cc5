#pragma once
// The required-field validator of wizard pages. Each control that wants a
// check carries its rule in its help keyword and the name it is reported under
// in its hint; ValidaGuia checks every control of the page, paints the failing
// ones in the error colour and lists all failures in TfrmValidador.

#include <QDialog>
#include <QStringList>

#include <functional>

class QPlainTextEdit;

namespace qv::ui {

class TcxButton;

class TfrmValidador : public QDialog {
    Q_OBJECT
public:
    explicit TfrmValidador(QWidget* parent = nullptr);
    QPlainTextEdit* mmErro = nullptr;
    TcxButton* btnGravar = nullptr;
    void btnGravarClick();
};

// True when no control of the page failed its rule; false after the failures
// were shown.
bool ValidaGuia(QWidget* form, QWidget* tabSheet);

// The checks themselves, without showing anything: the messages, in order (at
// most 50), with the controls painted.
QStringList ValidaControles(QWidget* form, QWidget* tabSheet);

// The value the validator reads from a control ("" for controls it cannot read).
QString ValorDoControle(const QWidget* w);

// The error colour (a light red) and the colours a control gets back.
QColor CorErroValidacao();

// How the result form is shown (tests replace the modal showing).
using ValidadorPresenter = std::function<void(TfrmValidador* form, const QStringList& messages)>;
ValidadorPresenter SetValidadorPresenter(ValidadorPresenter presenter);

} // namespace qv::ui
