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
    QProgressBar* dxActivityIndicator1 = nullptr;   // busy indicator (no range)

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
    // Download progress: the bar follows the bytes read; the event queue runs so
    // that it repaints. False once the user cancelled.
    bool Progresso(qint64 lidos, qint64 total);
    void ParaIndicador();
    bool Cancelado() const { return m_cancelado; }

    // The choice made on the first page (Nenhuma until a button was pressed).
    Escolha escolha() const { return m_escolha; }
    // Runs the chosen action; false keeps the dialog open (a refused replacement).
    std::function<bool(Escolha)> AoEscolher;

private:
    void escolhe(Escolha e);
    Escolha m_escolha = Escolha::Nenhuma;
    bool m_cancelado = false;
};
