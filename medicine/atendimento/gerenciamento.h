#pragma once
// "Gerenciamento de Atendimento": the reception's day book of the session's
// núcleo and attendance post. The day's schedulings of the date chosen on the
// month calendar (all of the post, those not attended, those of accredited
// providers), coloured by company type; new and edited schedulings through the
// scheduling dialog; release and cancellation written to the company's movement
// log with a reason; the details of the current scheduling (needed exams, ASO
// exams, time slots, online recommendations, attachments, risks) and the day's
// queues per professional and exam with their employees.
#include "core/forms/padrao.h"

#include <QDate>

#include <functional>

class QAction;
class QCalendarWidget;
class QLabel;
class QMenu;
class QRadioButton;

namespace qv::data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
class TMemo;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmGerenciamentoAtendimento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmGerenciamentoAtendimento(QWidget* parent = nullptr);
    ~TfrmGerenciamentoAtendimento() override;

    qv::ui::TPageControl* pcPrincipal = nullptr;
    qv::ui::TTabSheet *tsAgendamentos = nullptr, *tsFila = nullptr;

    // "Agendamentos"
    QRadioButton *rbTodos = nullptr, *rbNaoAtendidos = nullptr, *rbCredenciado = nullptr;
    QCalendarWidget* mcData = nullptr;
    qv::ui::TDBGrid* dbgAtendimento = nullptr;
    QMenu* pmAtendimento = nullptr;
    QAction *Cancelaragendamento1 = nullptr, *LerAssinatura1 = nullptr, *mmLiberarAtendimento = nullptr;
    qv::ui::TcxButton* btnImprimir = nullptr;
    qv::ui::TPageControl* pcDetalhe = nullptr;
    qv::ui::TTabSheet *tsExameNecessario = nullptr, *tsExameASO = nullptr, *tsHorario = nullptr,
                      *tsObservacao = nullptr, *tsAnexos = nullptr, *tsRiscos = nullptr;
    qv::ui::TDBGrid *dbgExameNecessario = nullptr, *dbgExameASO = nullptr, *dbgHorario = nullptr, *dbgAnexos = nullptr,
                    *dbgRiscos = nullptr;
    // Read-only: the online recommendations and the observations of the scheduling.
    qv::ui::TMemo *mmRecomendacoes = nullptr, *mmObservacoes = nullptr;
    qv::ui::TcxButton *btnAnexarArquivo = nullptr, *btnVisualizarArquivo = nullptr;
    qv::ui::TcxButton *btnNovoRisco = nullptr, *btnEditarRisco = nullptr, *btnExcluirRisco = nullptr;
    // The print menu "Imprimir".
    QAction *mmAtendimentos = nullptr, *mmAtestadoHoras = nullptr, *mmDeclaracaoDeficiencia = nullptr, *mmASO = nullptr,
            *mmASOComData = nullptr, *mmASOSemData = nullptr, *mmASOFichaClinica = nullptr, *mmExameGuia = nullptr;

    // "Atendimentos em Andamento"
    qv::ui::TDBGrid *dbgFilaExame = nullptr, *dbgFilaAtendimento = nullptr;
    QLabel* pnlFuncionariosFila = nullptr;
    QMenu* pmFila = nullptr;
    QAction *Cancelaratendimento1 = nullptr, *LerAssinatura2 = nullptr;

    qv::data::TDataSource *dsAtendimento = nullptr, *dsExameNecessario = nullptr, *dsExameASO = nullptr,
                          *dsHorarioAgenda = nullptr, *dsNucArquivos = nullptr, *dsFunRiscos = nullptr,
                          *dsFilaExame = nullptr, *dsFilaAtendimento = nullptr;

    void FormShow(QObject* sender) override;
    void FormActivate();
    // Reloads the day list: a refresh on the same day, else reopened for the
    // calendar's date with the session's post, customer, núcleo and user.
    void ConsultaAgendamento();
    void mcDataClick();
    void mcDataDblClick();
    void dbgAtendimentoDblClick();
    void mmLiberarAtendimentoClick();
    void Cancelaragendamento1Click();
    void tsFilaShow();
    void Cancelaratendimento1Click();
    void LerAssinatura1Click();
    void LerAssinatura2Click();
    // The filter of the checked radio button.
    void AplicaFiltro();
    // The detail of the tab on show for the current scheduling.
    void CarregaDetalhe();

    // The day on the calendar.
    QDate Data() const;

    // --- The actions on the current scheduling (gerenciamentoacoes.cpp).
    void AtendimentosClick();
    void AtestadoHorasClick();
    void DeclaracaoDeficienciaClick();
    // "ASO" and "ASO + Ficha Clínica", told apart by the sender.
    void ASOClick(QObject* sender);
    void ASOGraficaClick(bool datas);
    void ExameGuiaClick();
    void btnAnexarArquivoClick();
    void btnVisualizarArquivoClick();
    void btnNovoRiscoClick();
    void btnEditarRiscoClick();
    void btnExcluirRiscoClick();
    // The file picker of "Anexar Arquivo" (tests answer it): the chosen path, or
    // empty when cancelled.
    static std::function<QString(QWidget* dono, const QString& filtro)>& EscolheArquivo();
    // The storage bucket a scheduling's attachments are read from: the general
    // one for the núcleo set in QUILVANE_NUCLEO_BUCKET_GERAL (3 when unset),
    // else the company files'.
    static QString BucketAnexos(int nucCodigo);

protected:
    void changeEvent(QEvent* e) override;

private:
    // Reopens the time slots of the calendar's day.
    void reabreHorarios();
    // The exam-order check of release and cancellation: false (the user was
    // told) when the employee is already attended or queued.
    bool semOrdemFila();
    // Writes the movement-log entry, asks its reason and, once saved, sets the
    // status and applies; without a saved reason the screen closes.
    void mudaStatus(const QString& titulo, const QString& descricao, int status);
    // Whether this screen is the one the user works in (no dialog over it).
    bool ativa() const;
    void dsFilaExameDataChange(qv::data::TField* field);
    void reabreFilaAtendimento();
    void mostraObservacoes();
    // The menu, the attachment and the risk buttons wired to their actions.
    void criaAcoes();
    // Asks whether to run the quick ASO first (a scheduling of no provider).
    void perguntaASORapido();
    // The employee straight to the release desk (no attendance at the post):
    // false with the reason when the queue row could not be written.
    bool filaLiberacao(QString& motivo);
    // Whether the risk of a partner's scheduling (another núcleo) may be touched.
    bool riscoDoNucleo(const QString& mensagem);
    bool carregando_ = false;
};

extern TfrmGerenciamentoAtendimento* frmGerenciamentoAtendimento;
