#pragma once
// TfrmGerenciamentoArquivo: the transfer window of the stored files (progress of
// an upload or a download) and the choice asked when a document being filed
// already has a namesake (store both, replace, ignore).
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;

class TfrmGerenciamentoArquivo : public QDialog {
    Q_OBJECT
public:
    enum class Escolha { Nenhuma, Substituir, Ignorar, Manter };

    explicit TfrmGerenciamentoArquivo(QWidget* parent = nullptr);

    QStackedWidget* pcDados = nullptr;
    QWidget* tsBotao = nullptr;
    QWidget* tsProgresso = nullptr;
    QPlainTextEdit* mmDetalhe = nullptr;
    QPushButton* btnSubstituir = nullptr;
    QPushButton* btnIgnorar = nullptr;
    QPushButton* btnManter = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* progress1 = nullptr;
    QProgressBar* dxActivityIndicator1 = nullptr; // busy indicator (no range)
    QPushButton* btnCancelar = nullptr; // stops the transfer under way

    // Set by the filing routine.
    QString FileDir;
    QString FileName;
    QString Guid;
    int EmpCodigo = 0;
    QString ArqDescricao;
    QString ArqNome;
    int TipoDocumento = 0;
    int ChaveReferencia = 0;
    bool ArqWeb = false;
    int Revisao = 0;

    // The progress page with the indicator running and the bar at 0.
    void MostraProgresso();
    // Transfer progress: the bar follows the bytes moved; the event queue runs
    // (at most every few tens of milliseconds) so that it repaints and the cancel
    // button answers. False once the user cancelled.
    bool Progresso(qint64 lidos, qint64 total);
    // What "Cancelar" (or closing the window) during a transfer does.
    void Cancela();
    void ParaIndicador();
    bool Cancelado() const { return m_cancelado; }

    // The choice made on the first page (Nenhuma until a button was pressed).
    Escolha escolha() const { return m_escolha; }
    // Runs the chosen action; false keeps the dialog open (a refused replacement).
    std::function<bool(Escolha)> AoEscolher;

    void reject() override;

private:
    void escolhe(Escolha e);
    qint64 m_ultimaAtualizacao = -1; // ms of the last repaint
    Escolha m_escolha = Escolha::Nenhuma;
    bool m_cancelado = false;
};
