#pragma once
// TfrmAnaliseRiscoCadastro ("Cadastro - Analise de Risco"): the entry of the
// risk subsystem. The companies found by a search above, the analyses of the
// selected company below, coloured by status, with a clickable legend that
// filters them; new analysis, editing and viewing in the analysis editor, the
// PCMSO editor, deletion, activation, import of an analysis, the S-1060 import,
// the link of a service order, the functions' head counts, the record stamp and
// the printing of the programme documents. Everything lives in dmArqAnaliseRisco
// and on the application server.
#include "core/forms/padrao.h"
#include "risk/comum/ghecopiado.h"

#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
namespace qv::ui {
class TcxButton;
class TComboBox;
class TDBGrid;
class TEdit;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmAnaliseRiscoCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoCadastro(QWidget* parent = nullptr);
    ~TfrmAnaliseRiscoCadastro() override;

    // The company search kinds, in the combo's order.
    enum TipoPesquisaEmpresa { Codigo, RazaoSocial, PostoTrabalho, CNPJ };
    // The analysis search kinds, in the combo's order.
    enum TipoPesquisaAnalise { AnaCodigo, AnaRazaoSocial, AnaPostoTrabalho };

    // The background and text colours of an analysis row (first match: active,
    // then the status); invalid colours keep the grid's own.
    static void CoresAnalise(const QVariant& ativa, const QVariant& status, QColor& fundo, QColor& texto);
    // The same for a company row by its type (1 to 4).
    static void CoresEmpresa(const QVariant& tipo, QColor& fundo, QColor& texto);

    // The last answers of the module check for the company ("M", "S").
    QString sEmpModulo;
    QString sEmpModuloSeg;
    // The GHE copied in the analysis editor: kept while this screen is open.
    qv::risk::TGHECopiado GHECopiado;

    qv::ui::TPageControl* pcEmpresas = nullptr;
    qv::ui::TTabSheet* tsEmpresas = nullptr;
    qv::ui::TEdit* edtPesquisa = nullptr;
    qv::ui::TComboBox* cbxTipoPesquisa = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* dbgEmpresas = nullptr;
    qv::ui::TEdit* edtPesqAnalise = nullptr;
    qv::ui::TComboBox* cbxTipoPesquisaAnalise = nullptr;
    qv::ui::TcxButton* btnPesqAnalise = nullptr;
    qv::ui::TcxButton* btnLimparFiltros = nullptr;
    qv::ui::TDBGrid* dbgAnaliseRisco = nullptr;
    QAction* LerAssinatura1 = nullptr;
    // The legend: "Andamento", "Liberado", "Conferência", "Concluído",
    // "Arquivado", "Análise Ativa".
    QLabel *Panel4 = nullptr, *Panel5 = nullptr, *Panel6 = nullptr, *Panel7 = nullptr, *Panel8 = nullptr,
           *Panel9 = nullptr;
    qv::ui::TcxButton* btnIncluir = nullptr;
    qv::ui::TcxButton* btnAlterar = nullptr;
    qv::ui::TcxButton* btnExcluir = nullptr;
    qv::ui::TcxButton* btnVisualizar = nullptr;
    qv::ui::TcxButton* btnOpeAtivaAnalise = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;
    // "Editar"
    QAction *AnalisedeRisco1 = nullptr, *PCMSO1 = nullptr, *AtualizarNmerodeFuncionrios1 = nullptr;
    // "Opções"
    QAction *Funcionrios1 = nullptr, *mnuCapaPcmso = nullptr, *mnuCapaPPRA = nullptr, *mnuCapaLaudo = nullptr,
            *CopiarAnalisedeRisco1 = nullptr, *ImportarArquivoseSocialS10601 = nullptr,
            *VincularOrdemdeServio1 = nullptr, *Analise1 = nullptr, *Laudo1 = nullptr, *PCMSO2 = nullptr,
            *PPRA1 = nullptr, *ImprimirProcotolo1 = nullptr, *CertificadodePCMSO1 = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void btnPesqAnaliseClick();
    void btnLimparFiltrosClick();
    void btnIncluirClick();
    void AnalisedeRisco1Click();
    void Analise1Click();
    void PCMSO1Click();
    void AtualizarNmerodeFuncionrios1Click();
    void btnExcluirClick();
    void btnOpeAtivaAnaliseClick();
    void CopiarAnalisedeRisco1Click();
    void ImportarArquivoseSocialS10601Click();
    void VincularOrdemdeServio1Click();
    void LerAssinatura1Click();
    // The status filter of the analyses already loaded: 99 off, above 5 the
    // active analyses, otherwise that status.
    void FiltraStatus(int n);

    // The printing of the programme documents (analiseriscoimpressao.cpp): the
    // server's validation of the current analysis (false: the list of
    // inconsistencies was shown), the Laudo, the PPRA and the PCMSO previewed,
    // exported as PDF/A and filed among the company's documents, the covers,
    // the delivery protocol, the PCMSO certificate and the exposed employees.
    bool ValidaAnaliseRisco();
    bool ValidaPCMSO();
    void Laudo1Click();
    void PPRA1Click();
    void PCMSO2Click();
    void PreencheAusenciaRisco();
    void ImprimeCapa(const QString& sigla, const QString& descricao, const QString& norma);
    void mnuCapaPcmsoClick();
    void mnuCapaPPRAClick();
    void mnuCapaLaudoClick();
    void ImprimirProcotolo1Click();
    void CertificadodePCMSO1Click();
    void Funcionrios1Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The analysis editor on the current analysis (1 edit, 2 view), by name.
    void abreAnaliseRisco(int modo);
    // Puts the company list back as this screen's search left it, on the same
    // company and analysis, when a screen opened from here read it anew.
    void restauraPesquisa(int empresa, int analise);
    bool temEmpresa() const;
    bool temAnalise() const;
    // The pipeline of the three programme documents (0 Laudo, 1 PPRA, 2 PCMSO).
    void imprimeDocumento(int documento);

    // The company search last run (kind and text), to restore it.
    int tipoPesquisa_ = -1;
    QString textoPesquisa_;
};

extern TfrmAnaliseRiscoCadastro* frmAnaliseRiscoCadastro;

namespace qv::risk {

// The copied-GHE holder of the open analysis list; nullptr while the list is
// not open (an editor opened from elsewhere keeps no copy).
TGHECopiado* GHECopiadoDaLista();

} // namespace qv::risk
