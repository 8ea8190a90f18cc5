#pragma once
// "Impressão de ASOs por periodo": the ASO of every chosen employee of one
// client company whose clinical exam falls in a period, printed in one run
// (the printer dialog for the first certificate only) or written as one PDF
// file per employee into a folder. The employees come from the screen's own
// dataset cdsImpAso (dspImpASOPeriodo of the query module); each certificate is
// printed by ImprimirASO from the employee record of the clinical module, and
// the run writes a line per employee into the "Log" page.
#include "core/forms/padrao.h"

#include <memory>

class QGroupBox;
class QItemDelegate;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TCheckBox;
class TcxButtonEdit;
class TDateEdit;
class TDBGrid;
class TEdit;
class TMemo;
class TPageControl;
class TRadioGroup;
class TTabSheet;
} // namespace qv::ui

class TModuloDados;

class TfrmImpressaoASOPeriodo : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmImpressaoASOPeriodo(QWidget* parent = nullptr);
    ~TfrmImpressaoASOPeriodo() override;

    qv::data::TClientDataSet* cdsImpAso = nullptr;
    qv::data::TDataSource* dsImpAso = nullptr;

    qv::ui::TEdit *edtEmpCodigo = nullptr, *edtEmpRazaoSocial = nullptr;
    qv::ui::TcxButton* btnPesqEmpresa = nullptr;
    qv::ui::TDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TCheckBox* chkSelecionarTodos = nullptr;
    QGroupBox* grpGerar = nullptr;
    qv::ui::TRadioGroup* rdgTipo = nullptr;
    qv::ui::TcxButtonEdit* edtCaminho = nullptr;
    qv::ui::TcxButton* btnGerar = nullptr;
    qv::ui::TPageControl* pgcDados = nullptr;
    qv::ui::TTabSheet *tbsFuncionarios = nullptr, *tbsLog = nullptr;
    qv::ui::TDBGrid* grdFuncionarios = nullptr;
    qv::ui::TMemo* mmoLog = nullptr;

    // Positions of " Tipo ".
    enum Tipo { Impressao = 0, PDF = 1 };

    void FormShow(QObject* sender) override;
    void btnPesqEmpresaClick();
    void btnPesquisarClick();
    void chkSelecionarTodosClick();
    void edtCaminhoButtonClick();
    void btnGerarClick();
    // A click on a row of the grid ticks or unticks it.
    void grdFuncionariosCellClick();

    // The PDF of one employee's exam inside `pasta`: the employee's name, " - ",
    // the exam date as DD-MM-YYYY and ".pdf", with the characters a file name
    // cannot hold removed. Empty when the name would not stay in the folder.
    static QString ArquivoASO(const QString& pasta, const QString& funcionario, const QDate& data);

private:
    std::unique_ptr<TModuloDados> modulo_;
    // The company kept by the search (the code box's tag); 0 when none.
    int empresa_ = 0;
};
