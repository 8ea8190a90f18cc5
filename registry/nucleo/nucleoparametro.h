#pragma once
// TfrmNucleoParametroCadastro ("Parâmetros do Núcleo"): the typed settings of
// the núcleo chosen at login. Each editing control names its parameter in its
// help keyword, so loading and saving walk the form's controls: a list keeps
// the chosen row's key, a numeric or text edit its text, a check box "1" or "0".
// A value is stored in the field its form calls for (an integer in PARINT, a
// decimal number in PARFLOAT, other text in PARVARCHAR, a check box in
// PARLOGICO). Other screens read the values through ParametroNucleo
// (parametronucleo.h).
#include "core/forms/padrao.h"

#include <QList>
#include <QString>

#include <memory>

class QComboBox;
class QWidget;
class TModuloDados;

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TcxButton;
class TPageControl;
} // namespace qv::ui

class TfrmNucleoParametroCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmNucleoParametroCadastro(QWidget* parent = nullptr);
    ~TfrmNucleoParametroCadastro() override;

    // Creates the dialog, loads the lists and the parameters, shows it, and frees it.
    static void ParametrosNucleo();

    qv::data::TClientDataSet* cdsParametro = nullptr;
    qv::ui::TPageControl* pcParametros = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    // The lists' choices (from the finance, registry and query modules).
    void CarregaListas();
    // The parameters into the controls.
    void CarregaParametros();
    // The controls into the parameter rows, then the apply; raises with the
    // server's text when it refused.
    void SalvaParametros();
    void btnGravarClick();

    // The control of a parameter (tests); nullptr when unknown.
    QWidget* Controle(const QString& parametro) const;

    // The value of a parameter row: the first filled of PARVARCHAR, PARLOGICO,
    // PARINT, PARFLOAT as text (a decimal number with the workstation's
    // separator); empty when the row is missing or holds none.
    QString Valor(const QString& parametro) const;

private:
    QList<QWidget*> controles_; // in the form's order
    std::unique_ptr<TModuloDados> modulo_;
};
