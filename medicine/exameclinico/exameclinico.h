#pragma once
// The clinical exam of an employee, on the current row of dmArqClinico's
// cdsExaClinico (nested in cdsFuncionario, saved by applying the employee):
// the administrative data dialog (doctor, dates, exam type, with the edit
// permission, the billing lock and the master override of the dates), the
// seven-page exam form (its pages in abas.h), the anamnesis
// questionnaire, the history of earlier exams and the triage dialog.
#include "core/forms/padrao.h"
#include "medicine/exameclinico/contexto.h"

#include <QList>

#include <functional>

class QLabel;
class TExameAntecedentes;
class TExameConduta;
class TExameEncaminhamento;
class TExameFamiliares;
class TExameFinalizacao;
class TExameOcupacional;
class TExameTriagem;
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

// "Exames Clínico": the header with the time in the function, and the seven
// pages of the exam (abas.h), the first two built with the form and each
// other the first time it comes to the front (its pointer null until then).
class TfrmFunExaClinico : public TfrmPadrao, public TContextoExameClinico {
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

    TExameTriagem* abaTriagem = nullptr;
    TExameAntecedentes* abaAntecedentes = nullptr;
    TExameFamiliares* abaFamiliares = nullptr;
    TExameOcupacional* abaOcupacional = nullptr;
    TExameConduta* abaConduta = nullptr;
    TExameEncaminhamento* abaEncaminhamento = nullptr;
    TExameFinalizacao* abaFinalizacao = nullptr;

    void FormShow(QObject* sender) override;
    // The page of a title button (the titles stand in two rows over the pages).
    void btnAbaClick(QObject* sender);
    void cbxMesAnoChange();
    void chkReferenciaClick();

    // TContextoExameClinico: the exam's code; the tabs' dialogs over this form.
    int Codigo() const override;
    bool Gravado() override;
    bool Ativo(bool comoErro = false) override;
    void Edita() override;
    QWidget* Dono() override;
    void ReabreExamesComplementares() override;
    // "Visualizar Ficha Clínica": the employee saved, the clinical record in preview.
    void VisualizaFicha() override;
    // "Finalizar": the employee saved with the exam, the recovered exams linked
    // to it, the exam found again and, if asked, its ASO, referral and
    // prescription printed.
    void Finaliza() override;

    // The caption of the first conduct check for an exam type.
    static QString CaptionConduta(int tipoExame);

private:
    void montaPagina(int indice, std::function<void()> monta);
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
