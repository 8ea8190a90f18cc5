#pragma once
// "Cadastro - Exames": the customer's exam catalogue over the registry module's
// cdsExame, searched by code, CBHPM code, commercial or technical name. The
// price of an exam follows the CBHPM table: the size class (porte), its
// quantity, the operating cost and, for exams that use film, the film
// quantity; it is worked out again while any of them is typed.
#include "core/forms/padraocadastro.h"

class QGroupBox;
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
} // namespace qv::ui

class TfrmExameCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmExameCadastro(QWidget* parent = nullptr);
    ~TfrmExameCadastro() override;

    qv::ui::TDBEdit *edtExaCodigo = nullptr, *edtCBHPM = nullptr, *edtNomeComercial = nullptr,
                    *edtNomeTecnico = nullptr, *edtTipoExame = nullptr, *edtCustoOperacao = nullptr,
                    *edtPorDescricao = nullptr, *edtPorValor = nullptr, *edtQtdPorte = nullptr,
                    *edtValorExame = nullptr, *edtFilmeValor = nullptr, *edtPorteAnestesico = nullptr,
                    *edtNumAuxiliar = nullptr, *edtCodESocial = nullptr;
    qv::ui::TcxButton* btnTipoExame = nullptr;
    qv::ui::TDBCheckBox *chkImprimirASO = nullptr, *chkFilme = nullptr;
    qv::ui::TDBRadioGroup* rgTipoAtendimento = nullptr;
    QGroupBox *gbCBHPM = nullptr, *gbComplementos = nullptr;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnTipoExameClick();
    // Enter in the size-class box: the size class of that name, when there is one.
    void edtPorDescricaoEnter();
    // The price from what the boxes hold now (typed texts, session number format).
    void CalculaValor();
    void chkFilmeClick();

private:
    void habilitaFilme();
    QList<int> somenteLeitura_; // fields this form made writable, given back on close
};
