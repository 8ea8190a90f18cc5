#pragma once
// The CNPJ dialog of the first configuration: asks the customer's CNPJ (or
// CPF), checks it with the management API and keeps the answer in CFG.CONFIG.
#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmValidaClienteCNPJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmValidaClienteCNPJ(QWidget* parent = nullptr);
    QString CNPJ() const;

    QLineEdit* edtCNPJCPF;
    QPushButton* btnConfirmar;
    QPushButton* btnSair;
    QProgressBar* indicador; // the activity indicator along the bottom edge

    void btnConfirmarClick();
    void btnSairClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
