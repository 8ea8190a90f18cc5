#pragma once
// Dialogs of the billing subsystem over a row the client registry prepared in
// the company data module, each applying its row itself (a refusal keeps the
// dialog open with the server's reason):
//
// - TfrmEmpFaturamento ("Cadastro - Adicionais de Faturamento"): a one-off
//   billing additional of cdsEmpFaturamento; its date, description, quantity and
//   value are required, and a date in a period already billed is refused.
// - TfrmEmpFaturamentoFixo ("Manutenção - Faturamento Recorrente"): a recurring
//   billing item of cdsEmpFaturamentoFixo, its fields following its kind; its
//   active flag follows its final date, and a start in a billed period is refused.
// - TfrmVendedorClienteModal ("Vendedores responsável - Cadastro"): a seller of
//   the company with the commission, over cdsVendedorCliente; a seller already
//   linked is refused. ModalVendedorCliente runs it for the registry.
#include "core/forms/padraofilho.h"

#include <QString>

namespace qv::ui {
class TDBCalcEdit;
class TDBDateEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDBRadioGroup;
} // namespace qv::ui

class TfrmEmpFaturamento : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpFaturamento(QWidget* parent = nullptr);
    qv::ui::TDBDateEdit* dteFATDATA = nullptr;
    qv::ui::TDBEdit *edtFATDESCRICAO = nullptr, *edtFATQUANTIDADE = nullptr, *edtFATVALOR = nullptr;

protected:
    bool Valida() override;
};

class TfrmEmpFaturamentoFixo : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpFaturamentoFixo(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtFATCODIGO = nullptr, *edtFATDESCRICAO = nullptr, *edtFATVALOR = nullptr,
                    *edtFATQTDFUNCIONARIO = nullptr, *edtFATVALORADICIONAL = nullptr;
    qv::ui::TDBRadioGroup* rgFATTIPO = nullptr;
    qv::ui::TDBDateEdit *dteFATDATA = nullptr, *dteFATDATAFINAL = nullptr;
    qv::ui::TDBLookupComboBox *lcbEmpresaIntegracao = nullptr, *lcbGrupoFaturamento = nullptr;

    void FormShow(QObject* sender) override;
    // "Empresa Integradora" only for kind 4, the employee count and excess only for kind 5.
    void rgFATTIPOClick();

protected:
    bool Valida() override;
};

class TfrmVendedorClienteModal : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmVendedorClienteModal(QWidget* parent, int empresa, int nucleo);
    qv::ui::TDBLookupComboBox* lcbVendedor = nullptr;
    qv::ui::TDBCalcEdit* calAEVCOMISSAO = nullptr;

    void FormShow(QObject* sender) override;

    // The dialog over the row the registry prepared in cdsVendedorCliente: true
    // when it stored the row (told so) or was closed without; false, with the
    // error in pRetorno, when something failed on the way.
    static bool ModalVendedorCliente(int pEmpCodigo, int pNucCodigo, QString& pRetorno);

protected:
    bool Valida() override;
    bool AntesDeAplicar() override;

private:
    int empresa_;
    int nucleo_;
};
