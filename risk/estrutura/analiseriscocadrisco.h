#pragma once
// "Manutenção - Riscos": one risk of a GHE (an agent of a risk type with its
// source, measurements, exposure and eSocial answers) held in a
// TAnaliseRiscoGHEAgenteRisco and sent to the server as one JSON object. Opened
// by IncluirRisco for a new risk and by EditarRisco for a stored one (its type
// then fixed); the field rules follow the chosen type, and "Gravar" checks the
// risk in a fixed order before anything is sent.
#include "core/forms/padrao.h"
#include "risk/estrutura/agenterisco.h"

#include <memory>

class QLabel;
namespace qv::ui {
class TcxButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TMemo;
class TRadioGroup;
} // namespace qv::ui

class TfrmAnaliseRiscoCadRisco : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoCadRisco(QWidget* parent = nullptr);
    ~TfrmAnaliseRiscoCadRisco() override;

    // A new risk of the GHE: the dialog shown modally; true once it was shown.
    static bool IncluirRisco(int pGHE, QString& pRetorno);
    // The stored risk of that key read from the server and shown with its type
    // fixed; false with the server's text (nothing shown) when it is not there.
    static bool EditarRisco(int pGHE, int pRisco, int pAgente, const QString& pFonteGeradora, QString& pRetorno);

    // The dialog of a new risk of the GHE as IncluirRisco shows it: the
    // qualitative evaluation and the habitual exposure chosen, no type.
    static std::unique_ptr<TfrmAnaliseRiscoCadRisco> CriaNovo(int pGHE);

    // The record the dialog holds (it owns it from now on).
    void SetRisco(std::unique_ptr<TAnaliseRiscoGHEAgenteRisco> risco);
    const TAnaliseRiscoGHEAgenteRisco* Risco() const { return FRisco.get(); }
    // Record to controls, controls to record.
    void CarregaRisco();
    void AtualizaRisco();
    // The field rules of the record's type.
    void HabilitaCampos();
    // The agent standing for the absence of risk, from the server.
    void PreencheRiscoAusente();
    // The type cannot change (an edit).
    void FixaTipo();

    qv::ui::TEdit *edtCodAgente, *edtDescricaoAgente, *edtCodESocial, *edtFonteGeradora, *edtPropagacao, *edtTipoVE,
        *edtValorEncontrado, *edtTipoLT, *edtLimiteTolerancia, *edtUnidadeMedida, *edtTempoExposicao, *edtTecnica;
    qv::ui::TcxButton *btnPesquisar, *btnGravar, *btnCancelar;
    qv::ui::TComboBox *cbxTemExpTipo, *cbxFrequencia;
    qv::ui::TCheckBox *chkUltrapassaLimTolBiologico, *chkInsalubridade, *chkPericulosidade, *chkAposentadoriaEspecial;
    qv::ui::TRadioGroup *rgbTipoAvaliacao, *rgbTipoExposicao, *rgRisco;
    qv::ui::TMemo* mmoDetalhe;
    QLabel *lblTipoVE, *lblTipoLT;

    void FormKeyPress(QObject* sender, QChar& key) override;
    void rgRiscoClick();
    void rgbTipoAvaliacaoClick();
    void edtCodAgenteKeyPress();
    void btnPesquisarClick();
    void btnGravarClick();
    void btnCancelarClick();

private:
    // Whether a type was chosen; told (and the group focused) when not.
    bool tipoEscolhido();
    bool grava();
    void preencheUnidade(const QVariant& codigo, const QString& texto, const QVariant& limite);

    std::unique_ptr<TAnaliseRiscoGHEAgenteRisco> FRisco;
    bool FTipoFixo = false;
};

namespace qv::risk {
// A number typed in a box ("0,01", "85", "1.5"): 0 when blank or not a number.
double NumeroDigitado(const QString& texto);
// The number as the box shows it: empty for 0.
QString NumeroMostrado(double valor);
} // namespace qv::risk
