#pragma once
// TfrmCadFinLancamento ("Cadastro - Movimentação de Títulos", 07001006): the
// titles payable ("P") and receivable ("R") of the núcleo, searched by code or
// number (or by the advanced search), created and edited, and everything that
// happens to one title: its movements (TfrmFinMovimento, posted by the server's
// MovimentoFinanceiro), the cost-centre split, attached receipts kept in the
// stored files under the titles' table name, its log, the boleto of a receivable, the
// undoing of a settlement with its reason, and the payment receipt
// ("ReciboPagamento.fr3").
//
// The paid value, the settlement date and the boleto number are the server's:
// the screen shows them read-only and reads the title's row again after each
// step that changes them. A movement is offered the amount still open. Titles
// are not deleted here ("Excluir" carries tag 0).
#include "core/forms/padraocadastro.h"
#include "platform/data/decimal.h"

#include <functional>

class QAction;
class QLineEdit;

namespace qv::ui {
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBRadioGroup;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmCadFinLancamento : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCadFinLancamento(QWidget* parent = nullptr);
    ~TfrmCadFinLancamento() override;

    // The search kinds, in the combo's order.
    enum TipoPesquisa { Codigo, DescricaoTitulo };

    qv::data::TClientDataSet* cdsLancamentoTitulo = nullptr;
    QAction* mnuPesquisaAvancada = nullptr;
    qv::ui::TcxButton* btnOpcoes = nullptr;
    QAction* mnuGerarBoleto = nullptr;
    QAction* mnuDesfazerLiquidacao = nullptr;
    QAction* mnuImprimirRecibo = nullptr;

    qv::ui::TDBEdit* edtLanNumero = nullptr;
    qv::ui::TDBLookupComboBox* lcbCategoria = nullptr;
    qv::ui::TDBLookupComboBox* lcbContaCorrente = nullptr;
    qv::ui::TDBEdit* edtEmpresa = nullptr;
    qv::ui::TcxButton* btnPesquisarEmpresa = nullptr;
    qv::ui::TDBRadioGroup* rgTipoLancamento = nullptr;
    QLineEdit* edtCentroCusto = nullptr;
    qv::ui::TcxButton* btnCentroCusto = nullptr;
    qv::ui::TcxButton* btnAssinatura = nullptr;
    qv::ui::TcxButton* btnImprimirRecibo = nullptr;

    qv::ui::TPageControl* pcDetalhes = nullptr;
    qv::ui::TTabSheet* tsLancamentos = nullptr;
    qv::ui::TTabSheet* tsComprovantes = nullptr;
    qv::ui::TTabSheet* tsLog = nullptr;
    qv::ui::TDBGrid* grdMovimentos = nullptr;
    QAction* mnuLancarMovimentos = nullptr;
    qv::ui::TcxButton* btnNovoMovimento = nullptr;
    qv::ui::TDBGrid* grdComprovantes = nullptr;
    qv::ui::TcxButton* btnNovoComprovante = nullptr;
    qv::ui::TcxButton* btnVisualizarArquivo = nullptr;
    qv::ui::TDBGrid* grdLog = nullptr;

    // The file "Novo Comprovante" attaches (a file dialog; tests put their own).
    static std::function<QString(QWidget* dono)>& EscolheArquivo();

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;

    void CarregarDadosTitulo();
    void AtualizarMovimentos();
    void AbrirPesquisaAvancada();
    void LancarMovimentoTitulo();
    bool ValidaTitulo();
    void ImprimirReciboPagamento();

    void btnPesquisarEmpresaClick();
    void btnCentroCustoClick();
    void btnAssinaturaClick();
    void btnNovoComprovanteClick();
    void btnVisualizarArquivoClick();
    void mnuGerarBoletoClick();
    void mnuDesfazerLiquidacaoClick();
    void mnuImprimirReciboClick();

    // The amount still open of the current title: face value plus fine, interest
    // and addition, less discount and what was paid.
    qv::data::Decimal ValorEmAberto() const;
    // The maintenance tab as the title's state says: the fields typed only for a
    // new title, the split's cost centres.
    void AtualizaManutencao();

private:
    bool tituloNovo() const;
    void releTitulo();
    void abreDetalhes(int lanCodigo);
};
