#pragma once
// "Preparação para Realização do Externo": the day a client company's pending
// exams are performed at the company, prepared from the pending-exams report.
// For each exam of the quote chosen in the grid it creates the employees' exam
// records of the chosen date and issues what the day needs: the ASOs (A4 to the
// printer or as PDF files, or the pre-printed form), the blank audiometry sheets
// and the visual acuity forms; the other exams are only registered. Closing the
// screen writes what was done into the company's movement log and offers to
// register the external session in the company's record.
//
// The pending-exams report creates it by name (routine "TfrmExternoPreparacao"),
// with its pending datasets (dmArqConsulta.cdsRelExaPendOrcamento and
// cdsRelExaPendente) open.
#include "core/forms/padrao.h"

#include <QDate>

class QLabel;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TCheckBox;
class TComboBox;
class TcxButtonEdit;
class TDateEdit;
class TDBGrid;
class TEdit;
class TMemo;
class TRadioGroup;
} // namespace qv::ui

class TfrmExternoPreparacao : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmExternoPreparacao(QWidget* parent = nullptr);
    ~TfrmExternoPreparacao() override;

    // Set by the caller before showing the screen.
    int iEmpCodigo = 0;
    QDate dDataExame;
    QString sFiltroAtivo;
    QString sEmpRazaoSocial; // the company name the report shows
    QLabel* lblDataRealizacao = nullptr; // the forecast date, "DD/MM/YYYY"

    // The núcleo's clinical exam, the chosen physician's registration, the log flag.
    int iExaCodigoCli = 0;
    QString sProRegistro;
    bool bMovimenta = false;

    qv::data::TClientDataSet* cdsExaPro = nullptr;
    qv::data::TDataSource *dsOrcamento = nullptr, *dsProfissional = nullptr, *dsExaPro = nullptr;
    qv::ui::TDBGrid *grdOrcamento = nullptr, *grdProfissional = nullptr, *grdExaPro = nullptr;
    qv::ui::TcxButton* btnAdicionar = nullptr;
    qv::ui::TDateEdit* deDataExame = nullptr;
    qv::ui::TEdit *edtMedCodigo = nullptr, *edtMedNome = nullptr;
    qv::ui::TcxButton* btnPesqMedico = nullptr;
    qv::ui::TRadioGroup *rdgModeloASO = nullptr, *rdgDestino = nullptr, *rdgTipoExame = nullptr;
    qv::ui::TcxButtonEdit* edtCaminho = nullptr;
    qv::ui::TCheckBox *chkExameRealizado = nullptr, *chkImprimirData = nullptr;
    qv::ui::TComboBox* cbxFiltro = nullptr;
    qv::ui::TMemo* mmoLog = nullptr;
    qv::ui::TcxButton *btnImprimir = nullptr, *btnSair = nullptr;

    enum Modelo { ASOPadrao = 0, ASOGrafica = 1 };
    enum Destino { Impressora = 0, PDF = 1 };

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void AtualizaControles();
    void ReabreProfissionais();
    void btnAdicionarClick();
    void btnPesqMedicoClick();
    void edtCaminhoButtonClick();
    void btnImprimirClick();
    void btnSairClick();

    // The exam code whose visual form is titled "Triagem Visual": CONFIG.INI
    // [EXAMES] TRIAGEMVISUAL, 351 when it is not set.
    static int ExaCodigoTriagem();

    // The filter prefix of a work post's name: "(POSNOME='...') AND ", the
    // name's quotes doubled; empty for no post.
    static QString FiltroPosto(const QString& posto);

private:
    // The cases of "Imprimir"; false stops the run.
    bool CasoASO(const QString& prefixo);
    bool CasoAudiometria(const QString& prefixo, int exame);
    bool CasoVisual(const QString& prefixo, int exame, const QString& nome);
    bool CasoOutros(const QString& prefixo, int exame, const QString& nome);
    // The chosen professional of an exam in cdsExaPro by a field; 0 when none.
    int Profissional(QLatin1String campo, int valor, QString* nome = nullptr) const;
    // The employees of the pending list passing the filter, by name: code, row values.
    struct Pendente {
        int funcionario;
        int exame;
        int periodicidade;
        QString nome;
    };
    QList<Pendente> Pendentes(const QString& filtro) const;
    void ReabreFuncionario(int funcionario);
    // The complementary exam of the chosen date and exam in cdsExaComplementar,
    // inserted and applied when missing; left current.
    void GaranteComplementar(int exame, int profissional, const QString& nome, int periodicidade);
    QString Agora() const;
};

namespace qv::medicine {
// The routine "TfrmExternoPreparacao" of the pending-exams report.
void RegistraExternoPreparacao();
} // namespace qv::medicine
