#pragma once
// The copy of a whole risk analysis into the company selected in the list:
// TfrmCopiaAnaliseRisco ("Importação Analise de Risco") takes the list's
// current analysis or one found in the same or another of the user's núcleos
// (the núcleo picker TfrmLoginNucleo, the search TfrmPesquisaAnaliseRisco) and
// asks TsmPrincipal.CopiaAnaliseRisco for the copy.
#include "core/forms/padrao.h"

class QLabel;
class QRadioButton;
class QWidget;
namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBGrid;
class TEdit;
} // namespace qv::ui

// "Nucleo de Serviços": the user's núcleos (the main module's cdsUsuNucleo);
// the caller reads the row left current after "Entrar".
class TfrmLoginNucleo : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmLoginNucleo(QWidget* parent = nullptr);
    qv::ui::TDBGrid* dbgOK = nullptr;
    qv::ui::TcxButton* btnOK = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;
    void btnOKClick();
    void btnCancelarClick();
};

// "Pesquisa - Analise de Risco": the companies of a núcleo by name and, below,
// the analyses of the current one (the query module's cdsEmpAnaliseRisco,
// reloaded by that module while this form exists). No confirm button: the
// caller reads the row left current.
class TfrmPesquisaAnaliseRisco : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPesquisaAnaliseRisco(QWidget* parent = nullptr);
    ~TfrmPesquisaAnaliseRisco() override;
    int iNucleo = 0;
    qv::ui::TEdit* edtPesquisa = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* dbgEmpresa = nullptr;
    qv::ui::TDBGrid* dbgAnaliseRisco = nullptr;
    void btnPesquisarClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
extern TfrmPesquisaAnaliseRisco* frmPesquisaAnaliseRisco;

class TfrmCopiaAnaliseRisco : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmCopiaAnaliseRisco(QWidget* parent = nullptr);
    // The source analysis.
    int iAnaCodigo = 0;

    QLabel* lblEmpresa = nullptr;
    QRadioButton* rbCopiaAnaliseRisco = nullptr;
    QRadioButton* rbCopiaAnaliseRiscoExtena = nullptr;
    QWidget* pnlAnalise = nullptr;
    QWidget* pnlAnaliseExterna = nullptr;
    QLabel* lblAnaliseExterna = nullptr;
    qv::ui::TcxButton* btnOpeAnaliseNucleo = nullptr;
    qv::ui::TcxButton* btnOpeOutraEmpresa = nullptr;
    qv::ui::TcxButton* btnFechar = nullptr;
    qv::ui::TcxButton* btnOpeOK = nullptr;

    void FormShow(QObject* sender) override;
    void rbCopiaAnaliseRiscoClick();
    void rbCopiaAnaliseRiscoExtenaClick();
    void btnOpeAnaliseNucleoClick();
    void btnOpeOutraEmpresaClick();
    void btnOpeOKClick();

private:
    // The search in that núcleo; the analysis left current becomes the source.
    void pesquisa(int nucleo);
    int anaExterna_ = 0; // the source chosen in the second mode (0: none yet)
};
