#pragma once
// "Liberação de Funcionários": the release desk of the session's núcleo and
// attendance post. The day's release queue of the date chosen on the month
// calendar (released rows green); for the chosen employee the release steps the
// núcleo's rules require for his company's type, each performed by a click
// (the referral guides, the receipt, the coordinator's copy of the ASO, the
// clinical record, or a manual step), and, once every step is confirmed, the
// release with the server's time. The list reloads every two minutes while
// its tab is on show.
//
// "Regras para Liberação de Funcionário": the register of the núcleo's rules.
#include "core/forms/padrao.h"
#include "core/forms/padraocadastro.h"

#include <QDate>
#include <QVector>

class QAction;
class QCalendarWidget;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmLiberacao : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmLiberacao(QWidget* parent = nullptr);
    ~TfrmLiberacao() override;

    // The reload period of the list.
    static constexpr int kIntervaloRecarga = 120000;

    qv::ui::TPageControl* pcLiberacao = nullptr;
    qv::ui::TTabSheet *tsLiberacao = nullptr, *tsValidacao = nullptr;

    // "Liberação"
    QCalendarWidget* mcData = nullptr;
    qv::ui::TDBGrid* dbgLiberacao = nullptr;
    QMenu* pmLiberacao = nullptr;
    QAction* LerAssinatura1 = nullptr;
    qv::ui::TcxButton* btnLiberar = nullptr;

    // "Validação da Liberação"
    QLabel *lblTitulo = nullptr, *lblFuncionario = nullptr, *lblEmpresa = nullptr;
    qv::ui::TcxButton* btnConfirmar = nullptr;
    // The steps, one clickable text per row, eight rows in view.
    QScrollArea* cgValidacao = nullptr;
    // The texts of the steps on show, in the steps' order.
    QVector<QLabel*> lblPassos;

    QTimer* tmrLiberacao = nullptr;
    qv::data::TDataSource *dsLiberacao = nullptr, *dsLibValidacao = nullptr;

    void FormShow(QObject* sender) override;
    // The list reloaded for the calendar's date while the tab "Liberação" is on show.
    void CarregaLiberacao();
    void mcDataClick();
    // One tick of the timer (the seam the tests call).
    void tmrLiberacaoTimer();
    void btnLiberarClick();
    void tsValidacaoShow();
    // A click on the step of that code.
    void PassoClick(int valCodigo);
    void btnConfirmarClick();
    void LerAssinatura1Click();

    QDate Data() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reabrePassos();
    // The steps' texts rebuilt from cdsLibValidacao.
    void montaPassos();
    // Marks the current step confirmed and applies it.
    void confirmaPasso();
    // Each action: true when the step was performed.
    bool passoGuia();
    bool passoRecibo();
    bool passoASO(bool ficha);
};

class TfrmRegraLiberacao : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmRegraLiberacao(QWidget* parent = nullptr);

    qv::ui::TDBEdit *edtValDescricao = nullptr, *edtValParametro = nullptr;
    qv::ui::TDBCheckBox *chkAdministrada = nullptr, *chkAvulsa = nullptr, *chkBalcao = nullptr, *chkTerceira = nullptr;

    void FormShow(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};

extern TfrmLiberacao* frmLiberacao;
