#pragma once
// "Cadastro - Relatórios": the register of the report templates kept on the
// server (the main module's cdsRelatorio, the rows CarregaRelatorio fetches). A
// template is general (no núcleo: every núcleo falls back to it) or specific to
// one núcleo, which CarregaRelatorio prefers. Shown only in a support session.
// Templates are data: the engine and the designer never run a template's script.
#include "core/forms/padraocadastro.h"

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TComboBox;
class TDBEdit;
} // namespace qv::ui
class TModuloDados;

class TfrmRelatorioCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmRelatorioCadastro(QWidget* parent = nullptr);
    ~TfrmRelatorioCadastro() override;

    qv::ui::TDBEdit* edtRELNOME = nullptr; // kept as typed (tag 1: never normalised)
    qv::ui::TDBEdit* edtRELCAMINHO = nullptr; // kept as typed
    qv::ui::TComboBox* cbxNucleo = nullptr; // item data: NUCCODIGO (0: a general template)
    qv::ui::TcxButton* btnAbrirArquivo = nullptr; // "Abri Arquivo"
    qv::ui::TcxButton* btnRecarregar = nullptr; // "Recarrega Arquivo"
    qv::ui::TcxButton* btnEditarFormulario = nullptr; // the template in the designer
    qv::data::TClientDataSet* cdsNucleo = nullptr; // every núcleo, the combo's list

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;
    void btnAbrirArquivoClick();
    void btnRecarregarClick();
    void btnEditarFormularioClick();

private:
    qv::data::TClientDataSet* relatorios() const;
    void mostraNucleo();
    // Reads the file into RELRELATORIO; false (told) when it does not exist.
    bool carrega(const QString& caminho);
    std::unique_ptr<TModuloDados> modulo_;
};
