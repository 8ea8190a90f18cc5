#pragma once
// "Comentários - Analise de Risco": the comment every status change of a risk
// analysis carries. The caller sets the action (iStatus: 1 liberation, 2
// conferência, 3 conclusion, 5 archiving), shows the dialog and reads the
// comment back; ready phrases of the action write themselves into it. Only
// "Gravar" (confirmed) leaves a comment: "Cancelar", Esc and the close box
// empty it, so the caller sees none.
#include "core/forms/padrao.h"

class QLabel;

namespace qv::ui {
class TCheckBox;
class TMemo;
class TcxButton;
} // namespace qv::ui

class TfrmAnaStatusCometario : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAnaStatusCometario(QWidget* parent = nullptr);

    int iStatus = 0;

    QLabel* lblComentario = nullptr;
    qv::ui::TMemo* mmComentario = nullptr;
    qv::ui::TCheckBox *chkIncFuncao = nullptr, *chkFunAtivo = nullptr, *chkConferir = nullptr, *chkPendencia = nullptr,
                      *chkRevisado = nullptr, *ckArquivado = nullptr;
    qv::ui::TcxButton *btnCancelar = nullptr, *btnGravar = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void chkFraseClick(QObject* sender);
    void btnGravarClick();
    void btnCancelarClick();

    // The comment the dialog leaves (empty unless "Gravar" was confirmed).
    QString Comentario() const;

    // Creates the dialog for one action, shows it modally and gives the comment.
    static QString Pede(int iStatus, QWidget* dono = nullptr);
};

namespace qv::risk {

// A phrase appended to the comment as a new line, or its first occurrence
// (followed by its line break) taken out of it.
QString AcrescentaFrase(const QString& comentario, const QString& frase);
QString RetiraFrase(const QString& comentario, const QString& frase);

} // namespace qv::risk
