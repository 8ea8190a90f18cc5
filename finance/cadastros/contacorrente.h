#pragma once
// TfrmCadContaCorrente ("Cadastro - Conta Corrente", 07001006): the customer's
// accounts over cdsContaCorrente, of three kinds ("Tipo Conta"): a bank account
// with its bank, agency, number and boleto settings, a card with its brand and
// dates, or the internal cash. The page of the kind shows under the fields every
// kind has; its tabs are hidden. The boleto fields are enabled only while "Conta
// Corrente Emite Boleto" is ticked. "Gravar" checks the description and, for a
// bank account, the agency, the number and its digit; a boleto or remittance
// number lowered is asked about first (numbers between may already have been
// issued). The list shows the opening balance as an amount.
#include "core/forms/padraocadastro.h"

#include <QString>

#include <functional>

namespace qv::ui {
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TDBRadioGroup;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TPainelCampos;

class TfrmCadContaCorrente : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCadContaCorrente(QWidget* parent = nullptr);
    ~TfrmCadContaCorrente() override;

    // The kinds, in the order of "Tipo Conta" (the stored CCOTIPO).
    enum TipoConta { ContaBancaria = 0, Cartao = 1, CaixaInterno = 2 };

    qv::data::TClientDataSet* cdsContaCorrente = nullptr;
    qv::ui::TDBRadioGroup* rgTipoConta = nullptr;
    qv::ui::TPageControl* pcTipoConta = nullptr;
    qv::ui::TTabSheet* tsContaBancaria = nullptr;
    qv::ui::TTabSheet* tsCartao = nullptr;
    qv::ui::TTabSheet* tsCaixaInterno = nullptr;
    qv::ui::TDBLookupComboBox* lcbBanco = nullptr;
    qv::ui::TDBLookupComboBox* lcbNucleo = nullptr;
    qv::ui::TDBCheckBox* chkEmiteBoleto = nullptr;
    qv::ui::TDBCheckBox* chkBoletoRegistrado = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void chkEmiteBoletoClick();
    // The page of the kind in the field and the boleto fields' state.
    void AtualizaTela();

private:
    QWidget* controle(const QString& campo) const;
    bool confirmaNumeroMenor(const QString& campo, qint64 antes, const QString& rotulo);
    TPainelCampos* camposBanco_ = nullptr;
    TPainelCampos* camposCartao_ = nullptr;
    qint64 numBoleto_ = -1, numRemessa_ = -1; // as the edit began (-1: a new account)
    std::function<void(qv::data::TClientDataSet*)> antesAbrir_; // the data module's own, given back on closing
};
