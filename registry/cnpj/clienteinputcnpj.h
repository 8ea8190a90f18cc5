#pragma once
// The CNPJ lookup dialog "Clientes - Digite o CNPJ" and its entry routine
// ConsultaCNPJ: the user types the CNPJ and the captcha shown, "Consultar"
// queries the revenue's page and, when the company is found, fills the
// dialog's TCliente and closes with OK.
#include "core/forms/padrao.h"
#include "registry/cnpj/cliente.h"
#include "registry/cnpj/consultareceita.h"

#include <QJsonObject>

class QCheckBox;
class QLabel;
class QLineEdit;

class TfrmClienteInputCNPJ : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmClienteInputCNPJ(QWidget* parent = nullptr);
    ~TfrmClienteInputCNPJ() override;

    QLineEdit* edtCNPJ = nullptr;
    QLabel* imgCaptcha = nullptr;
    QLabel* lblAtualizaCaptcha = nullptr;
    QLabel* lblCaptcha = nullptr;
    QLineEdit* edtCaptcha = nullptr;
    qv::ui::TcxButton* btnConsultar = nullptr;
    QCheckBox* ckRemoveEspacosDuplos = nullptr;

    TConsultaCNPJReceita ACBrConsultaCNPJ1;
    TCliente* Cliente = nullptr; // filled on a successful query (not owned)

    // Clears the captcha box and shows a new image (an error box on failure).
    void AtualizaCaptcha();
    virtual void btnConsultarClick(QObject* sender);
    void FormKeyPress(QObject* sender, QChar& key) override;

    // The phone pieces of the page: split at every "/".
    static void Telefones(const QString& texto, TCliente& c);
    // The component's answer into the record (names through NomeProprio).
    static void PreencheCliente(const TConsultaCNPJReceita& consulta, TCliente& c);
};

extern TfrmClienteInputCNPJ* frmClienteInputCNPJ;

// Runs the lookup; the CNPJ typed (digits) and the record in JSON form, also
// when cancelled (then empty); true when the dialog closed with OK.
bool ConsultaCNPJ(QString& pCNPJ, QJsonObject& pJson);
