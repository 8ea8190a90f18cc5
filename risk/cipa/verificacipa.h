#pragma once
// "Consulta - Necessidade de Cipa": whether a company needs an internal
// accident-prevention commission and with how many effective and substitute
// members, for a registered company (its CNAE and its current head count on the
// server) or for a CNAE and a head count typed by the user. The sizing table
// lives on the server; the screen sends the key values and shows the counts.
#include "core/forms/padrao.h"

class QLabel;
class QRadioButton;
class QGroupBox;

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TEdit;
class TcxButton;
} // namespace qv::ui

class TfrmEmpVerificaCipa : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmEmpVerificaCipa(QWidget* parent = nullptr);

    QRadioButton *rbEmpresa = nullptr, *rbCNAE = nullptr;
    QGroupBox *pnlEmpresa = nullptr, *pnlCNAE = nullptr;
    qv::ui::TEdit *edtEmpCodigo = nullptr, *edtRazaoSocial = nullptr, *edtCNAE = nullptr, *edtNumFuncionarios = nullptr;
    qv::ui::TcxButton *btnPesqEmpresa = nullptr, *btnOpeAtivaAnalise = nullptr;
    QLabel *lblMensagem = nullptr, *lblEfetivos = nullptr, *lblSuplentes = nullptr, *lblQtdeEfetivos = nullptr,
           *lblQtdeSuplentes = nullptr;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    void rbEmpresaClick();
    void rbCNAEClick();
    void btnPesqEmpresaClick();
    // Enter in the code edit: the company of that code looked up in the núcleo.
    bool edtEmpCodigoKeyPress();
    void btnOpeAtivaAnaliseClick();

    // The message and counts shown for one row of the sizing table (the two
    // counts; an empty answer reads as 0 and 0).
    void MostraResultado(qv::data::TClientDataSet* ds);

    // Whether a row's counts mean a commission is needed: both above zero.
    static bool NecessitaCipa(int efetivos, int suplentes) { return efetivos > 0 && suplentes > 0; }

private:
    // The company found last (by the search or by Enter), 0 when none.
    int empresaAchada() const;
};
