#pragma once
// The web portal's client requests: the núcleo's open requests (TfrmSolicitacaoCliente),
// the answer to one of them (TfrmSolicitacaoClienteManut), e-mailed to the requester
// from the user's account; its password is asked by the administration's
// TfrmConfirmaSenhaEmail.
#include "core/admin/usuariomaster.h"
#include "core/forms/padrao.h"

#include <functional>

class QLabel;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
class TDBMemo;
class TDBDateEdit;
class TDBEdit;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TfrmSolicitacaoCliente : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmSolicitacaoCliente(QWidget* parent = nullptr);
    ~TfrmSolicitacaoCliente() override;

    QLabel* lblSolicitacoes = nullptr;
    qv::ui::TDBGrid* grdSolicitacao = nullptr;

    void FormShow(QObject* sender) override;
    // Double click: the answer form on the current request.
    void grdSolicitacaoDblClick();

private:
    qv::data::TDataSource* dsSolicitacao = nullptr;
};

class TfrmSolicitacaoClienteManut : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmSolicitacaoClienteManut(QWidget* parent = nullptr);
    ~TfrmSolicitacaoClienteManut() override;

    qv::ui::TDBMemo* mmSolicitacao = nullptr; // "Solução": the request's text
    qv::ui::TDBMemo* mmResolucao = nullptr; // "Resolução"
    qv::ui::TDBDateEdit* edtResolvidoEm = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void btnGravarClick();
    void btnCancelarClick();

    // Asks the account's password (TfrmConfirmaSenhaEmail); false when the dialog
    // was cancelled. Tests answer it.
    static std::function<bool(const QString& conta, QString& senha)>& PedeSenha();

private:
    // Sends the answer's e-mail; false (with the reason shown) when it failed.
    bool enviaEmail();
    qv::data::TDataSource* dsSolicitacao = nullptr;
};

// The one answer form, created at its first use and kept to the end of the program.
extern TfrmSolicitacaoClienteManut* frmSolicitacaoClienteManut;
