#pragma once
// "Atendimento ao Funcionário": the work list of the logged professional, the
// employees waiting in his queues at the session's núcleo and post or those he
// attended today (the server picks the day). "Atender Paciente" opens the exam
// screen of the queue row's attendance kind and, once the attendance is
// confirmed, sends the employee to the next exam of the scheduling's order or
// to the release desk; on "Atendidos Hoje" it reopens an exam done today.
// While the screen lives the registry answers that the queue is open
// (frmAtendimentoFuncionario, TdmArqConsulta::TelaExiste).
#include "core/forms/padrao.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QRadioButton;
class QTimer;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBGrid;
} // namespace qv::ui

class TfrmAtendimentoFuncionario : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAtendimentoFuncionario(QWidget* parent = nullptr);
    ~TfrmAtendimentoFuncionario() override;

    qv::ui::TDBGrid* dbgFilaAtendimento = nullptr;
    qv::ui::TDBEdit *edtEmpresa = nullptr, *edtSetor = nullptr, *edtFuncao = nullptr, *edtDataHora = nullptr,
                    *edtTipoExame = nullptr, *edtExame = nullptr;
    QRadioButton *rbFila = nullptr, *rbAtendidos = nullptr;
    qv::ui::TcxButton *btnAtender = nullptr, *btnCancelar = nullptr, *btnFechar = nullptr;
    // Reloads the waiting list every 120 000 ms (see tmrAtualizaTimer).
    QTimer* tmrAtualiza = nullptr;
    qv::data::TDataSource* dsAteFuncionario = nullptr;

    void FormShow(QObject* sender) override;
    // The queue of the professional: waiting (0) or attended (1); the server
    // chooses the day, so `Data` is not sent.
    void ConsultaAtendimento(int ProCodigo, int TipoAtendimento, const QDateTime& Data);
    // The refresh step: the waiting list again, only while "Fila de
    // Atendimento" is checked and this screen is the one the user works in.
    void Atualiza();
    // One tick of the timer.
    void tmrAtualizaTimer();
    void rbFilaClick();
    void rbAtendidosClick();
    void btnAtenderClick();
    void btnCancelarClick();
    void btnFecharClick();

    // The logged professional (null when the user has none).
    QVariant ProCodigo() const { return proCodigo_; }
    // Whether this screen is the active form (no other window or dialog over it).
    bool Ativa() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    // The queue row being attended, read before the queue is reloaded.
    struct Linha {
        int ATECODIGO = 0, ATETIPOEXAME = 0, NUCCODIGO = 0, PROCODIGO = 0, EXACODIGO = 0, FUNCODIGO = 0, EXAATETIPO = 0,
            ATEREFERENCIA = 0;
        QString FUNNOME, FEATPEXDESC;
        QDateTime FILDATAHORA;
    };
    Linha linhaAtual() const;
    // Opens the exam of the row (waiting list); true when its screen ended OK.
    bool atendeExame(const Linha& l);
    // Reopens an exam done today (attended list).
    void reabreExame(const Linha& l);
    // After a confirmed attendance: the next exam's queue or the release queue.
    void encaminha(const Linha& l);
    // The employee's row reopened for the day.
    void reabreFuncionario(int funCodigo, const QDateTime& dia);
    // The required exams of the row's scheduling.
    void reabreExameNecessario(const Linha& l);
    // Whether the screen of that class is in the program (the user is told when not).
    static bool telaDisponivel(const QString& classe);
    // Shows a screen of another subsystem by name; its modal result.
    static int mostraTela(const QString& classe, const std::function<void(QDialog*)>& prepara = {});
    // The evaluation (5 clinical, 6 psychological) of the row; true when saved.
    bool avaliacao(const Linha& l, bool clinica);
    QVariant proCodigo_;
    bool fechando_ = false;
};

// The professional's queue while it lives (cleared when it goes).
extern QPointer<TfrmAtendimentoFuncionario> frmAtendimentoFuncionario;
