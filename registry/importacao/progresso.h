#pragma once
// TfrmImportacaoFuncionario: the window shown while a spreadsheet import runs
// (not modal): a memo with one line per step, a progress bar with the rows done
// and "Cancelar", which stops the import between two rows. Closing the window
// asks the same.
#include "registry/importacao/comum.h"

#include <QDialog>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmImportacaoFuncionario : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportacaoFuncionario(QWidget* parent = nullptr,
        const QString& titulo = QStringLiteral("Aguarde - Realizando importação de funcionários"));

    QPlainTextEdit* mmoLog = nullptr;
    QProgressBar* pbProgresso = nullptr;
    QPushButton* btnCancelar = nullptr;

    // The register's callback: the bar's maximum, then its position, then the
    // message as a line of the memo; pending window messages run after it.
    void AtualizarProgressoImportacao(const QString& mensagem, int posicao, int maximo);
    bool Cancelado() const { return cancelado_; }
    // The seam an import reports to.
    qv::registry::importacao::Acompanhamento Acompanhamento();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool cancelado_ = false;
};

// Runs an import with the progress window shown over the active window; the
// window is freed in every case.
bool ExecutaComProgresso(
    const QString& titulo, const std::function<bool(const qv::registry::importacao::Acompanhamento&)>& importacao);
