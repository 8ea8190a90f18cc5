#pragma once
// The "Dados Gerais" tab of the quote screen: the quote's boxes, its seller
// (the seller row's choice among the núcleo's sellers), the pre-client chosen
// with the pre-client search, the status in its colour and the pre-client's
// contacts ("Contatos do Cliente", through the registry's contact editor in its
// pre-client mode). Built with the form: the form's save checks focus its boxes.
#include <QObject>

class TContextoOrcamento;
class TPainelCampos;

namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TDBRadioGroup;
class TDBDateEdit;
class TTabSheet;
} // namespace qv::ui

class TOrcamentoDadosGerais : public QObject {
    Q_OBJECT
public:
    TOrcamentoDadosGerais(TContextoOrcamento* form, qv::ui::TTabSheet* tsDadosGerais);
    ~TOrcamentoDadosGerais() override;

    qv::ui::TDBEdit* edtNumero = nullptr;
    qv::ui::TDBEdit* edtRevisao = nullptr;
    qv::ui::TDBEdit* edtDescricao = nullptr;
    qv::ui::TDBEdit* edtCliente = nullptr;
    qv::ui::TcxButton* btnPesqCliente = nullptr;
    qv::ui::TDBEdit* edtRazaoSocial = nullptr;
    qv::ui::TDBLookupComboBox* lcbVendedor = nullptr;
    qv::ui::TDBEdit* edtStatus = nullptr;
    qv::ui::TDBEdit* edtValidade = nullptr;
    qv::ui::TDBMemo* mmoObservacao = nullptr;
    qv::ui::TDBMemo* mmoDetalhePagamento = nullptr;
    qv::ui::TDBDateEdit* dteInicioContrato = nullptr;
    qv::ui::TDBRadioGroup* rgTipoEmpresa = nullptr;
    qv::ui::TDBGrid* grdContatos = nullptr;
    qv::ui::TcxButton *btnIncContato = nullptr, *btnAltContato = nullptr, *btnExcContato = nullptr;

    // The status in its colour: green when closed with success, red without, orange while open.
    void PintaStatus();
    // The pre-client's contacts read again.
    void ReabreContatos();

    void btnPesqClienteClick();
    void btnIncContatoClick();
    void btnAltContatoClick();
    void btnExcContatoClick();

private:
    void liga(bool liberada);
    void aplicaContatos();
    TContextoOrcamento* form_;
    TPainelCampos* campos_ = nullptr;
};
