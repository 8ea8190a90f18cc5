#pragma once
// The certificate templates of the núcleo (TfrmCertificadoCadastro,
// "Cadastro - Certificado"): a named training with its company model, employee
// model and syllabus in rich text, and the name dialog of a new template
// (TfrmCertificadoManut).
#include "core/forms/padraocadastro.h"
#include "core/forms/padraofilho.h"

class QMenu;

namespace qv::ui {
class TDBRichEdit;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmCertificadoCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCertificadoCadastro(QWidget* parent = nullptr);
    ~TfrmCertificadoCadastro() override;

    qv::data::TClientDataSet* cdsCertificado = nullptr;
    qv::ui::TPageControl* pcModelos = nullptr;
    qv::ui::TTabSheet* tsModeloEmpresa = nullptr;
    qv::ui::TTabSheet* tsModeloFuncionario = nullptr;
    qv::ui::TTabSheet* tsConteudo = nullptr;
    qv::ui::TDBRichEdit* rchCerDados = nullptr;
    qv::ui::TDBRichEdit* rchCerFunDados = nullptr;
    qv::ui::TDBRichEdit* rchCerConteudo = nullptr;
    qv::ui::TcxButton* btnEditarModelo = nullptr;
    qv::ui::TcxButton* btnInserirCampo = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    // The screen keeps Enter and Esc for its rich edits.
    void FormKeyPress(QObject*, QChar&) override { }
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnExcluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnEditarModeloClick();

private:
    void editaSeNecessario();
    void menuDaPagina();
    QMenu* menuCampos_ = nullptr;
};

class TfrmCertificadoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCertificadoManut(QWidget* parent, qv::data::TClientDataSet* certificado);
    bool AntesDeAplicar() override;
};
