#pragma once
// The small dialogs around a scheduling: "Agendamento" (a new or edited row of
// dmArqClinico.cdsAtendimento: the employee searched or newly registered, the
// kind of exam, day, time, ticket, observation, reference flag and the exams the
// employee needs), the locator check of a provider's scheduling and the
// external attendance session of a company.
#include "core/forms/padrao.h"

#include <QDate>

class QLabel;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDateEdit;
class TDBCheckBox;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBRadioGroup;
class TEdit;
} // namespace qv::ui

class TfrmAtendimentoCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAtendimentoCadastro(QWidget* parent = nullptr);
    ~TfrmAtendimentoCadastro() override;

    qv::data::TDataSource *dsAtendimento = nullptr, *dsExameNecessario = nullptr;
    qv::ui::TDBEdit *edtFunCodigo = nullptr, *edtFunNome = nullptr, *edtEmpRazaoSocial = nullptr, *edtFcoNome = nullptr,
                    *edtAteHora = nullptr, *edtAteSenha = nullptr;
    qv::ui::TDBDateEdit* edtAteData = nullptr;
    qv::ui::TDBRadioGroup* rgTipoAtendimento = nullptr;
    qv::ui::TDBMemo* mmObservacao = nullptr;
    qv::ui::TDBCheckBox* chkReferencia = nullptr;
    qv::ui::TDBGrid* dbgExameNecessario = nullptr;
    QLabel* lblLegenda = nullptr;
    qv::ui::TcxButton *btnPesquisarFuncionario = nullptr, *btnIncluirFuncionario = nullptr, *btnGravar = nullptr,
                      *btnCancelar = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarFuncionarioClick(QObject* sender);
    void btnIncluirFuncionarioClick(QObject* sender);
    void btnGravarClick(QObject* sender);
    void btnCancelarClick(QObject* sender);
    void chkReferenciaClick();
    void edtFunNomeDblClick();
    // The needed exams of the chosen employee for the scheduling's kind.
    void CarregaExames();

protected:
    void DoClose() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The checks of a chosen employee (dismissed, medicine module, blocked
    // company); false when the scheduling was cancelled.
    bool aceitaFuncionario(bool moduloAntes);
    // Copies the employee of the search set into the scheduling.
    void copiaFuncionario();
    // The search set reopened for the scheduling's employee (active and dismissed).
    void reabreConsulta(int funcionario);
    // The kind of exam chosen: false (the user was told) when none is.
    bool tipoEscolhido();
    // Cancels the scheduling and closes.
    void cancela();
};

extern TfrmAtendimentoCadastro* frmAtendimentoCadastro;

class TfrmAtendimentoValidacao : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmAtendimentoValidacao(int pProCodigo, int pAteCodigo, QWidget* parent = nullptr);

    // Asks the locator of the provider's scheduling; true once the server took it.
    static bool Localizador(int pProCodigo, int pAteCodigo);

    qv::ui::TEdit* edtLocalizador = nullptr;
    qv::ui::TcxButton* btnValidar = nullptr;
    void btnValidarClick(QObject* sender);

private:
    int proCodigo_ = 0;
    int ateCodigo_ = 0;
};

class TfrmAtendimentoExterno : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAtendimentoExterno(QWidget* parent = nullptr);
    ~TfrmAtendimentoExterno() override;

    // Set by the caller before showing it.
    int EmpCodigo = 0;
    qv::ui::TDateEdit *edtDataRealizacao = nullptr, *edtDataValidade = nullptr;
    qv::ui::TcxButton *btnGravar = nullptr, *btnCancelar = nullptr;

    void SetDatas(const QDate& realizacao, const QDate& validade);
    void btnGravarClick(QObject* sender);
    void btnCancelarClick(QObject* sender);

protected:
    void DoClose() override;
};

// The registry's entry by name (EMPCODIGO, EXTDATAREALIZACAO, EXTDATAVALIDADE,
// EDICAO in): the dialog over dmArqConsulta.cdsAtendimentoExterno; true when
// the session was saved.
bool AtendimentoExterno(int empresa, const QDate& realizacao, const QDate& validade, bool edicao);
