#pragma once
// The editors of the núcleo's document models (laudo, PPRA, PCMSO), one model at
// a time: the name, the rich-text sections (each on its page, edited in the
// rich-text editor), the option flags, the model's own report form (chosen,
// reloaded, edited in the report designer) and, for PPRA and PCMSO, the JPEG
// attachments kept as stored files. One screen, TfrmModeloDocumento, built
// from the editor's DefinicaoModelo (definicao.h); the three classes the menu
// opens only name theirs. The models are the registry module's datasets over
// the same tables the risk analyses' printing reads, so what is saved here is
// what the documents print.
#include "core/forms/padrao.h"
#include "core/forms/padraofilho.h"
#include "documents/modelos/definicao.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBGrid;
class TDBRichEdit;
class TDBSpinEdit;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmModeloDocumento : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmModeloDocumento(const qv::documents::modelos::DefinicaoModelo& definicao, QWidget* parent);

    const qv::documents::modelos::DefinicaoModelo& Definicao() const { return def_; }
    qv::data::TClientDataSet* Modelo() const { return modelo_; }

    qv::ui::TDBEdit *edtMODNOME = nullptr, *edtMODCAMINHO = nullptr;
    qv::ui::TPageControl* pcModelo = nullptr;
    // The section pages in the definition's order, their rich views, and the
    // options and attachment pages.
    QList<qv::ui::TTabSheet*> tsSecoes;
    QList<qv::ui::TDBRichEdit*> rchSecoes;
    qv::ui::TTabSheet *tsOpcoes = nullptr, *tsAnexos = nullptr;
    qv::ui::TDBGrid* grdAnexos = nullptr;
    qv::ui::TcxButton *btnAnterior = nullptr, *btnProximo = nullptr, *btnIncModelo = nullptr, *btnAltTexto = nullptr,
                      *btnAltSelecionarArquivo = nullptr, *btnAltRecarregarArquivo = nullptr,
                      *btnAltEditarFormulario = nullptr, *btnOpeCopiarModelo = nullptr, *btnOpeColarModelo = nullptr,
                      *btnGravar = nullptr, *btnCancelar = nullptr, *btnSair = nullptr;
    qv::ui::TcxButton *btnIncAnexo = nullptr, *btnAltAnexo = nullptr, *btnExcAnexo = nullptr, *btnVisAnexo = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    bool TemAlteracoes() const override { return false; }
    bool CanCloseByUser() override;

    void btnAnteriorClick();
    void btnProximoClick();
    void btnIncModeloClick();
    void btnGravarClick();
    void btnCancelarClick();
    void btnSairClick();
    void btnAltTextoClick();
    void btnAltSelecionarArquivoClick();
    // Reloads the form from MODCAMINHO; false (told) when there is no such file.
    bool btnAltRecarregarArquivoClick();
    void btnAltEditarFormularioClick();
    void btnOpeCopiarModeloClick();
    void btnOpeColarModeloClick();
    void btnIncAnexoClick();
    void btnAltAnexoClick();
    void btnExcAnexoClick();
    void btnVisAnexoClick();

    // The section of the active page; -1 on a page without one.
    int SecaoAtiva() const;

    // The file choices (tests answer them): a file to open, with its filter,
    // and where to keep a copy of an edited form (empty: none).
    static std::function<QString(QWidget* dono, const QString& titulo, const QString& filtro)>& EscolheArquivo();
    static std::function<QString(QWidget* dono, const QString& sugerido)>& EscolheDestino();

private:
    // The close question; false keeps the screen open (a refused apply).
    bool confirmaFechamento();
    void botoesEdicao(bool editando);
    void edita();
    bool aplica();
    void reabreAnexos();
    bool anexosAtivos() const;
    void mostraAnexo();

    const qv::documents::modelos::DefinicaoModelo& def_;
    qv::data::TClientDataSet* modelo_;
    qv::data::TDataSource* dsModelo_;
    qv::data::TDataSource* dsAnexo_ = nullptr;
    bool copiado_ = false;
    int copiaNucleo_ = 0, copiaModelo_ = 0;
    QString copiaNome_;
    bool fechando_ = false;
};

// "Configuração de Modelo de Laudo" (menu "Laudos").
class TfrmModeloLaudo : public TfrmModeloDocumento {
    Q_OBJECT
public:
    explicit TfrmModeloLaudo(QWidget* parent = nullptr);
};

// "Configurações de Modelos de PPRA" (menu "PPRA").
class TfrmModeloPPRA : public TfrmModeloDocumento {
    Q_OBJECT
public:
    explicit TfrmModeloPPRA(QWidget* parent = nullptr);
};

// "Configurações de Modelos de PCMSO" (menu "PCMSO").
class TfrmModeloPCMSO : public TfrmModeloDocumento {
    Q_OBJECT
public:
    explicit TfrmModeloPCMSO(QWidget* parent = nullptr);
};

// "Manutenção - Anexo": one attachment of a PPRA or PCMSO model, over the
// current row of the registry module's cdsModeloAnexo (appended or in edit by
// the caller). Every save needs an image chosen here; the row is applied, then
// the image is stored as a file of the attachments' stored-file table (the row's
// ARQTABELA, from the server) keyed by ANECODIGO.
class TfrmModeloAnexoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmModeloAnexoManut(QWidget* parent = nullptr);
    qv::ui::TDBSpinEdit* edtANEORDEM = nullptr;
    qv::ui::TDBEdit* edtANEDESCRICAO = nullptr;
    qv::ui::TcxButton* btnSelecionarArquivo = nullptr;
    QLabel* lblArquivo = nullptr;
    QString Arquivo; // the image chosen (full path)

    void btnSelecionarArquivoClick();
    bool Valida() override;
    void DepoisDeAplicar(bool novo) override;
    void Descarta() override;
};
