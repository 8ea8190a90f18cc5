#pragma once
// Integrations with providers that run the system: each row names a client
// company of the customer and the provider's own customer code as destination.
// TfrmIntegracaoGerenciar lists and filters them; TfrmIntegracaoManut, a row
// dialog that sends its rows itself, creates one row per marked company or
// edits one row.
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"

class QLabel;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
class TEdit;
class TCheckBox;
class TcxButton;
} // namespace qv::ui

// A read-only box holding a display text and a code (0 when empty), with a pick
// and a clear button.
class TFiltroCodigo : public QWidget {
    Q_OBJECT
public:
    explicit TFiltroCodigo(QWidget* parent, bool limpar);
    qv::ui::TEdit* edtTexto = nullptr;
    qv::ui::TcxButton* btnPesquisa = nullptr;
    qv::ui::TcxButton* btnLimpar = nullptr;
    int Codigo = 0;
    void Define(const QString& texto, int codigo);
    void Limpa() { Define(QString(), 0); }
    QString Texto() const;
};

class TfrmIntegracaoGerenciar : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmIntegracaoGerenciar(QWidget* parent = nullptr);
    TFiltroCodigo* edtEmpresa = nullptr;
    TFiltroCodigo* edtDestino = nullptr;
    qv::ui::TcxButton *btnPesquisar = nullptr, *btnNovo = nullptr, *btnEditar = nullptr, *btnSair = nullptr;
    qv::ui::TDBGrid* grdIntegracoes = nullptr;
    QLabel* lblAviso = nullptr;
    qv::data::TDataSource* dsIntegraCliente = nullptr;

    // Presets the destination filter (the registry opens the screen for one provider).
    void DefineDestino(const QString& nome, int cliCodigo);
    void btnPesquisarClick(QObject* sender);
    void btnPesqEmpresaClick();
    void btnPesqDestinoClick();
    void btnNovoClick();
    void btnEditarClick();
};

class TfrmIntegracaoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmIntegracaoManut(QWidget* parent = nullptr);
    TFiltroCodigo* edtEmpresa = nullptr;
    TFiltroCodigo* edtDestino = nullptr;
    qv::ui::TCheckBox* chkAtivo = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesqEmpresaClick();
    void btnPesqDestinoClick();
    bool Valida() override;
    // The row edited, or one row per marked company, each sent at once.
    bool AntesDeAplicar() override;
};

namespace qv::registry {
// The destination pick shared by both screens: the professional search limited to
// integrated providers; true with the provider's name and its own customer code.
bool PesquisaDestinoIntegracao(QString& nome, int& cliCodigo);
// The company search (single or with its selection column); true on OK.
bool PesquisaEmpresaIntegracao(bool multipla);
} // namespace qv::registry
