#pragma once
// The clinical exam of an employee, on the current row of dmArqClinico's
// cdsExaClinico (nested in cdsFuncionario, saved by applying the employee):
// the administrative data dialog (doctor, dates, exam type, with the edit
// permission, the billing lock and the master override of the dates), the
// seven-page exam form with its blood-pressure alarm, the anamnesis
// questionnaire, the history of earlier exams and the triage dialog.
#include "core/forms/padrao.h"

#include <QColor>
#include <QList>

class QLabel;
class QTimer;
class QGroupBox;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TCheckBox;
class TComboBox;
class TDBCheckBox;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBRadioGroup;
class TPageControl;
class TSpinEdit;
class TTabSheet;
} // namespace qv::ui

// The screen code whose operate permission lets a user change another doctor's exam.
inline constexpr const char* kTelaEdicaoExameClinico = "05003001";

// "Dados Administrativo do Exame Clínico".
class TfrmFunExaClinicoSelMedico : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFunExaClinicoSelMedico(QWidget* parent = nullptr);

    QLabel *lblDataCadastro = nullptr, *lblDataExame = nullptr;
    qv::ui::TDBEdit *edtProCodigo = nullptr, *edtProNome = nullptr, *edtMedicoCoordenador = nullptr;
    qv::ui::TcxButton* btnPesqMedico = nullptr;
    qv::ui::TDBDateEdit *deDataCadastro = nullptr, *deDataExame = nullptr;
    qv::ui::TDBRadioGroup* rgTipoExame = nullptr;
    qv::ui::TDBCheckBox* chkExameAnterior = nullptr;
    qv::ui::TcxButton *btnRelacionarExames = nullptr, *btnContinuar = nullptr, *btnGravar = nullptr,
                      *btnCancelar = nullptr, *btnAnamnese = nullptr;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override; // Enter in the doctor's code
    void edtProCodigoKeyPress();
    void btnPesqMedicoClick();
    void deDataCadastroExit();
    void btnRelacionarExamesClick();
    void btnAnamneseClick();
    void btnContinuarClick();
    void btnGravarClick();
    void btnCancelarClick();
    void lblDataDblClick();

    // The rules by themselves: whether the user may change the exam (the
    // group's row for 05003001 with operate permission or no anamnesis yet,
    // else only the exam's own doctor), and whether the registration date
    // falls outside the company's billed periods.
    bool PermissaoEdicao();
    bool FaturamentoLiberado();

private:
    bool validaBasico(bool erro);
    QVariant profissionalLogado();
};

// "Exames Clínico": the seven pages of the exam.
class TfrmFunExaClinico : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFunExaClinico(QWidget* parent = nullptr);

    QLabel *lblNome = nullptr, *lblEmpresa = nullptr, *lblFuncao = nullptr, *lblTipoExame = nullptr,
           *lblIdade = nullptr, *lblTempoEmpresa = nullptr, *lblTempoFuncao = nullptr;
    qv::ui::TComboBox* cbxMes = nullptr;
    qv::ui::TSpinEdit* speAno = nullptr;
    qv::ui::TDBCheckBox* chkReferencia = nullptr;
    qv::ui::TPageControl* pcExame = nullptr;
    QList<qv::ui::TTabSheet*> paginas;
    QList<qv::ui::TcxButton*> btnsProximo, btnsAnterior;

    // Page 1.
    QGroupBox* pnlTriagem = nullptr;
    qv::ui::TDBEdit *edtPA1 = nullptr, *edtPA2 = nullptr;
    QTimer* tmrAlarme = nullptr; // 1000 ms while page 1 shows
    qv::ui::TCheckBox* chkNadaConstatado = nullptr;
    qv::ui::TcxButton* btnHistorico = nullptr;
    // Page 2.
    qv::ui::TDBRadioGroup *rgDIP = nullptr, *rgDST = nullptr, *rgConvulsao = nullptr, *rgEtilista = nullptr,
                          *rgTabagismo = nullptr, *rgEsporte = nullptr;
    qv::ui::TDBEdit *edtDIPDesc = nullptr, *edtDSTDesc = nullptr, *edtConvulsaoDesc = nullptr,
                    *edtEsporteDesc = nullptr;
    qv::ui::TDBComboBox *cbxEtilistaDesc = nullptr, *cbxTabagismoDesc = nullptr;
    qv::ui::TCheckBox *chkNadaAntecedentes = nullptr, *chkNadaHabitos = nullptr;
    // Page 3.
    qv::ui::TCheckBox* chkNadaFamiliares = nullptr;
    qv::ui::TDBGrid* grdExaCompAso = nullptr;
    // Page 4.
    qv::ui::TDBRadioGroup* rgSofreuAT = nullptr;
    qv::ui::TDBEdit* edtSofreuATDesc = nullptr;
    qv::ui::TCheckBox *chkNadaOcupacional = nullptr, *chkNadaMulher = nullptr;
    // Page 5.
    qv::ui::TDBMemo *mmAnamnese = nullptr, *mmConduta = nullptr;
    qv::ui::TCheckBox *chkConduta1 = nullptr, *chkConduta2 = nullptr, *chkConduta3 = nullptr;
    qv::ui::TDBCheckBox* chkTesteEquilibrio = nullptr;
    qv::ui::TDBRadioGroup* rgTesteEquilibrio = nullptr;
    // Page 6.
    qv::ui::TDBCheckBox *chkEncaminhar = nullptr, *chkReceituario = nullptr;
    qv::ui::TDBEdit* edtEspecialista = nullptr;
    qv::ui::TDBMemo *mmHipotese = nullptr, *mmReceita = nullptr;
    // Page 7.
    qv::ui::TDBRadioGroup* rgResultado = nullptr;
    qv::ui::TDBMemo* mmRecomendacao = nullptr;
    QList<qv::ui::TDBCheckBox*> chksRecomendacao;
    qv::ui::TcxButton *btnVisualizarFicha = nullptr, *btnFinalizar = nullptr;

    void FormShow(QObject* sender) override;
    void pcExameChange();
    // The page of a title button (the titles stand in two rows over the pages).
    void btnAbaClick(QObject* sender);
    void tmrAlarmeTimer(); // one tick of the alarm
    QColor CorTriagem() const;
    void cbxMesAnoChange();
    void chkNadaConstatadoClick();
    void chkNadaClick(QObject* sender);
    void chkCondutaClick(QObject* sender);
    void chkTesteEquilibrioClick();
    void rgTesteEquilibrioClick();
    void chkRecomendacaoClick(QObject* sender);
    void chkReferenciaClick();
    void btnHistoricoClick();
    void btnVisualizarFichaClick();
    void btnFinalizarClick();

    // The caption of the first conduct check for an exam type.
    static QString CaptionConduta(int tipoExame);

private:
    void simNao(qv::ui::TDBRadioGroup* rg, QWidget* detalhe, const char* campoDetalhe, bool usuario);
    void reabreExamesComplementares();
    void mostraTempoFuncao();
    bool carregando_ = false;
};

// "Anamnese / Questionário" on the current cdsFunAnamnese row.
class TfrmFunAnamnese : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmFunAnamnese(QWidget* parent = nullptr);
    QLabel* lblFuncionario = nullptr;
    QList<qv::ui::TDBCheckBox*> chkPerguntas;
    qv::ui::TDBEdit* edtDUM = nullptr;
    qv::ui::TcxButton *btnGravar = nullptr, *btnImprimir = nullptr, *btnCancelar = nullptr;
    void FormShow(QObject* sender) override;
    void btnGravarClick();
    void btnCancelarClick();
};

// "Exames Clínico - Histórico": the employee's other clinical exams.
class TfrmHistoricoClinico : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmHistoricoClinico(QWidget* parent = nullptr);
    qv::ui::TDBGrid* grdHistorico = nullptr;
    qv::ui::TcxButton* btnFechar = nullptr;
    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void grdHistoricoDblClick();
};

// "Atendimento - Triagem" on the current cdsTriagem row.
class TfrmAteTriagem : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAteTriagem(QWidget* parent = nullptr);
    QLabel* lblFuncionario = nullptr;
    qv::ui::TcxButton *btnConfirmar = nullptr, *btnCancelar = nullptr;
    void btnConfirmarClick();
    void btnCancelarClick();
};

namespace qv::medicine {
// The ASO recommendation text with a caption added (alone when the text is
// blank, else after the trimmed text and CR LF; unchanged when already there)
// or every occurrence removed.
QString AdicionaRecomendacao(const QString& texto, const QString& caption);
QString RemoveRecomendacao(const QString& texto, const QString& caption);
} // namespace qv::medicine
