#pragma once
// The pages of the clinical exam form, one class a page, on the current row of
// dmArqClinico.cdsExaClinico. The first ("Dados Gerais, Triagem e Exame
// Físico", with its blood-pressure alarm), which the form opens on, and the
// second, whose questions give the window its height, are built with the form;
// the others the first time they come to the front. Each fills the body
// of its sheet; the sheets, their titles and their "Anterior" / "Próximo" row
// are the form's.
#include <QColor>
#include <QList>
#include <QObject>

class QGroupBox;
class QTimer;
class QVBoxLayout;
class TContextoExameClinico;
namespace qv::ui {
class TcxButton;
class TCheckBox;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBRadioGroup;
class TTabSheet;
} // namespace qv::ui

// Page 1: the triage, whose box blinks red while the pressure is 150 x 100 or
// more (a tick a second while the page is in front), and the physical exam.
class TExameTriagem : public QObject {
public:
    TExameTriagem(TContextoExameClinico* form, qv::ui::TTabSheet* aba, QVBoxLayout* corpo);

    QGroupBox* pnlTriagem = nullptr;
    qv::ui::TDBEdit *edtPA1 = nullptr, *edtPA2 = nullptr;
    QTimer* tmrAlarme = nullptr;
    qv::ui::TCheckBox* chkNadaConstatado = nullptr;
    qv::ui::TcxButton* btnHistorico = nullptr;

    // The page in front: the alarm ticking (at once, then each second).
    void Mostra();
    void tmrAlarmeTimer(); // one tick of the alarm
    QColor CorTriagem() const;
    void chkNadaConstatadoClick();
    void btnHistoricoClick();
};

// Page 2: personal antecedents and habits.
class TExameAntecedentes : public QObject {
public:
    TExameAntecedentes(TContextoExameClinico* form, qv::ui::TTabSheet* aba, QVBoxLayout* corpo);

    qv::ui::TDBRadioGroup *rgDIP = nullptr, *rgDST = nullptr, *rgConvulsao = nullptr, *rgEtilista = nullptr,
                          *rgTabagismo = nullptr, *rgEsporte = nullptr;
    qv::ui::TDBEdit *edtDIPDesc = nullptr, *edtDSTDesc = nullptr, *edtConvulsaoDesc = nullptr,
                    *edtEsporteDesc = nullptr;
    qv::ui::TDBComboBox *cbxEtilistaDesc = nullptr, *cbxTabagismoDesc = nullptr;
    qv::ui::TCheckBox *chkNadaAntecedentes = nullptr, *chkNadaHabitos = nullptr;

    void chkNadaAntecedentesClick();
    void chkNadaHabitosClick();
};

// Page 3: family antecedents and the complementary exams of the ASO (read
// again each time the page comes to the front).
class TExameFamiliares : public QObject {
public:
    TExameFamiliares(TContextoExameClinico* form, qv::ui::TTabSheet* aba, QVBoxLayout* corpo);

    qv::ui::TCheckBox* chkNadaFamiliares = nullptr;
    qv::ui::TDBGrid* grdExaCompAso = nullptr;

    void chkNadaFamiliaresClick();
};

// Page 4: occupational history and the questions for women.
class TExameOcupacional : public QObject {
public:
    TExameOcupacional(TContextoExameClinico* form, qv::ui::TTabSheet* aba, QVBoxLayout* corpo);

    qv::ui::TDBRadioGroup* rgSofreuAT = nullptr;
    qv::ui::TDBEdit* edtSofreuATDesc = nullptr;
    qv::ui::TCheckBox *chkNadaOcupacional = nullptr, *chkNadaMulher = nullptr;

    void chkNadaOcupacionalClick();
    void chkNadaMulherClick();
};

// Page 5: anamnesis and conduct, with the balance test; the first conduct's
// caption follows the exam's type each time the page comes to the front.
class TExameConduta : public QObject {
public:
    TExameConduta(TContextoExameClinico* form, qv::ui::TTabSheet* aba, QVBoxLayout* corpo);

    qv::ui::TDBMemo *mmAnamnese = nullptr, *mmConduta = nullptr;
    qv::ui::TCheckBox *chkConduta1 = nullptr, *chkConduta2 = nullptr, *chkConduta3 = nullptr;
    qv::ui::TDBCheckBox* chkTesteEquilibrio = nullptr;
    qv::ui::TDBRadioGroup* rgTesteEquilibrio = nullptr;

    // A conduct check's caption added to the conduct text, or taken out.
    void chkCondutaClick(QObject* sender);
    void chkTesteEquilibrioClick();
    void rgTesteEquilibrioClick();
};

// Page 6: referral to a specialist and prescription, each text enabled by its tick.
class TExameEncaminhamento : public QObject {
public:
    TExameEncaminhamento(TContextoExameClinico* form, qv::ui::TTabSheet* aba, QVBoxLayout* corpo);

    qv::ui::TDBCheckBox *chkEncaminhar = nullptr, *chkReceituario = nullptr;
    qv::ui::TDBEdit* edtEspecialista = nullptr;
    qv::ui::TDBMemo *mmHipotese = nullptr, *mmReceita = nullptr;
};

// Page 7: the ASO's result and recommendations, and the form's last steps.
class TExameFinalizacao : public QObject {
public:
    TExameFinalizacao(TContextoExameClinico* form, qv::ui::TTabSheet* aba, QVBoxLayout* corpo);

    qv::ui::TDBRadioGroup* rgResultado = nullptr;
    qv::ui::TDBMemo* mmRecomendacao = nullptr;
    QList<qv::ui::TDBCheckBox*> chksRecomendacao;
    qv::ui::TcxButton *btnVisualizarFicha = nullptr, *btnFinalizar = nullptr;

    // A recommendation's caption added to the ASO's text, or taken out.
    void chkRecomendacaoClick(QObject* sender);
    void btnVisualizarFichaClick();
    void btnFinalizarClick();

private:
    TContextoExameClinico* form_;
};
