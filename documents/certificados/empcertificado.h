#pragma once
// The training certificates of the núcleo's companies: the list of companies
// and of the current company's certificates (TfrmEmpCertificado, "Cadastro -
// Certificados"), the certificate's five-page edit form
// (TfrmEmpCertificadoCadastro), the template pick (TfrmEmpCertificadoPesquisa),
// an attendee's link (TfrmFunCertificadoCadastro), the search over registered
// and temporary employees (TfrmFuncionarioConsultaTemp) and the register of a
// temporary employee (TfrmCadTempFuncionario). The prints are certificadoimpressao.h.
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

#include <QPointer>

class QLabel;
class QMenu;
class TPainelCampos;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TComboBox;
class TDBEdit;
class TDBGrid;
class TDBRichEdit;
class TEdit;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmEmpCertificado : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmEmpCertificado(QWidget* parent = nullptr);
    ~TfrmEmpCertificado() override;

    qv::ui::TEdit* edtPesquisa = nullptr;
    qv::ui::TComboBox* cbxTipoPesquisa = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdEmpresa = nullptr;
    qv::ui::TDBGrid* grdCertificado = nullptr;
    qv::ui::TcxButton* btnNovo = nullptr;
    qv::ui::TcxButton* btnEditar = nullptr;
    qv::ui::TcxButton* btnExcluir = nullptr;
    qv::ui::TcxButton* btnVisualizar = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;
    qv::data::TDataSource* dsEmpresa = nullptr;
    qv::data::TDataSource* dsEmpCertificado = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void btnPesquisarClick();
    void btnNovoClick();
    void btnEditarClick();
    void btnExcluirClick();
    void btnSairClick();

private:
    bool restrita() const;
};
// The screen while it exists (the risk module's company scroll asks).
extern QPointer<TfrmEmpCertificado> frmEmpCertificado;

class TfrmEmpCertificadoCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpCertificadoCadastro(QWidget* parent = nullptr);

    qv::ui::TPageControl* pcCertificado = nullptr;
    qv::ui::TTabSheet* tsCertificado = nullptr;
    qv::ui::TTabSheet* tsModelo = nullptr;
    qv::ui::TTabSheet* tsFuncionario = nullptr;
    qv::ui::TTabSheet* tsModeloFuncionario = nullptr;
    qv::ui::TTabSheet* tsConteudo = nullptr;
    qv::ui::TDBEdit* edtCerNome = nullptr;
    qv::ui::TDBEdit* edtProCodigo = nullptr;
    qv::ui::TDBEdit* edtProCodigoAss = nullptr;
    qv::ui::TcxButton* btnPesqCertificado = nullptr;
    qv::ui::TcxButton* btnPesqProfissional = nullptr;
    qv::ui::TcxButton* btnPesqProfissionalAss = nullptr;
    qv::ui::TDBRichEdit* rchCerEmpDados = nullptr;
    qv::ui::TDBRichEdit* rchCerFunDados = nullptr;
    qv::ui::TDBRichEdit* rchCerConteudo = nullptr;
    qv::ui::TDBGrid* grdFuncionario = nullptr;
    qv::ui::TcxButton* btnNovoFun = nullptr;
    qv::ui::TcxButton* btnEditarFun = nullptr;
    qv::ui::TcxButton* btnExcluirFun = nullptr;

    // True when the certificate may be saved or the page changed; otherwise
    // the first missing item is told and focused on the "Certificado" page.
    bool ValidaCertificado();
    bool Valida() override { return ValidaCertificado(); }
    void DepoisDeAplicar(bool novo) override;
    void Descarta() override;
    void FormShow(QObject* sender) override;

    void btnPesqCertificadoClick();
    void btnPesqProfissionalClick();
    void btnPesqProfissionalAssClick();
    void edtProCodigoExit();
    void edtProCodigoAssExit();
    void btnEditarModeloEmpresaClick();
    void btnEditarModeloFuncionarioClick();
    void btnEditarConteudoClick();
    void btnNovoFunClick();
    void btnEditarFunClick();
    void btnExcluirFunClick();

private:
    void editaModeloDoCampo(const QString& campo);
    TPainelCampos* campos_ = nullptr;
    bool salvo_ = false; // the certificate was stored when the form opened
};

class TfrmEmpCertificadoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmEmpCertificadoPesquisa(QWidget* parent = nullptr);
    ~TfrmEmpCertificadoPesquisa() override;
    void FormShow(QObject* sender) override;
};

class TfrmFunCertificadoCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmFunCertificadoCadastro(QWidget* parent = nullptr);
    qv::ui::TcxButton* btnPesqFuncionario = nullptr;
    bool Valida() override;
    void btnPesqFuncionarioClick();
};

class TfrmFuncionarioConsultaTemp : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmFuncionarioConsultaTemp(QWidget* parent = nullptr);
    ~TfrmFuncionarioConsultaTemp() override;
    qv::ui::TcxButton* btnEditar = nullptr;
    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    void btnIncluirClick();
    void btnEditarClick();

private:
    void pesquisa(int tipo, const QString& texto);
};

class TfrmCadTempFuncionario : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCadTempFuncionario(QWidget* parent = nullptr);
    // The CPF the row had when it was opened (an edit that keeps it asks nothing).
    QString CPFAnterior;
    bool Novo = false;
    bool Valida() override;
};
