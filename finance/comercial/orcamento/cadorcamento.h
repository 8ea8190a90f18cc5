#pragma once
// TfrmCadOrcamento ("Orçamento", menu "Cadastros > Orçamento"): the commercial
// proposals of the núcleo over the commercial module's cdsOrcamento. The list
// searches by number, razão social, trade name or CNPJ; "Novo", "Editar" (a
// finalised quote only viewed), "Visualizar" (read-only), "Excluir" (the
// server's ExcluirOrcamento) and "Opções" ("Imprimir", "Gerar Revisão", "Ficha
// do Pré-Cliente"). The maintenance tab has four inner tabs, each in its own
// files: "Dados Gerais" (the quote, its seller row and the pre-client's
// contacts; built with the form, whose save checks focus its boxes), "Ações"
// (the history and "Lançar Nova Ação"), "Produtos" (services with their
// instalments and totals, exams with the general discount) and "Revisões"
// (the archived documents); the last three are built when first shown.
//
// "Gravar" checks the description, the seller and the pre-client in that order,
// then stores the quote and its seller row as one: a seller the server refuses
// leaves nothing of a new quote stored and keeps the screen in edit with the
// refusal shown. A change of "Tipo de Empresa" is asked about when an inner
// tab changes; No restores the previous type and keeps every other edit.
#include "core/forms/padraocadastro.h"
#include "finance/comercial/orcamento/contexto.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class TOrcamentoDadosGerais;
class TOrcamentoAcoes;
class TOrcamentoServicos;
class TOrcamentoExames;
class TOrcamentoRevisoes;

namespace qv::ui {
class TcxButton;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TfrmCadOrcamento : public TfrmPadraoCadastro, public TContextoOrcamento {
    Q_OBJECT
public:
    explicit TfrmCadOrcamento(QWidget* parent = nullptr);
    ~TfrmCadOrcamento() override;

    // The search kinds, in the combo's order.
    enum TipoPesquisa { PorCodigo = 0, PorRazaoSocial = 1, PorFantasia = 2, PorCNPJ = 3 };

    bool bVisualizar = false; // the maintenance tab shows the quote read-only
    int tipoEmpresa = 0; // CDOTPEEMPRESA when the outer tab last changed

    qv::data::TClientDataSet* cdsOrcamento = nullptr; // the commercial module's
    qv::ui::TcxButton* btnVisualizar = nullptr;
    qv::ui::TcxButton* btnOpcoes = nullptr;
    QMenu* pmOpcoes = nullptr;
    QAction* mnuImprimir = nullptr;
    QAction* mnuGerarRevisao = nullptr;
    QAction* mnuFichaPreCliente = nullptr;

    qv::ui::TPageControl* pcOrcamento = nullptr;
    qv::ui::TTabSheet* tsDadosGerais = nullptr;
    qv::ui::TTabSheet* tsAcoes = nullptr;
    qv::ui::TTabSheet* tsProdutos = nullptr;
    qv::ui::TTabSheet* tsRevisoes = nullptr;
    qv::ui::TPageControl* pcProdutos = nullptr;
    qv::ui::TTabSheet* tsServico = nullptr;
    qv::ui::TTabSheet* tsExame = nullptr;

    // The tabs (null until first shown, "Dados Gerais" always there).
    TOrcamentoDadosGerais* abaDadosGerais = nullptr;
    TOrcamentoAcoes* abaAcoes = nullptr;
    TOrcamentoServicos* abaServicos = nullptr;
    TOrcamentoExames* abaExames = nullptr;
    TOrcamentoRevisoes* abaRevisoes = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnExcluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;
    void pcDadosGeraisPageChanging(QObject* sender, bool& allowChange) override;
    // Leaving with unsaved work: the quote's and its seller row's edits dropped.
    void DescartaAoSair() override;
    void cxGridDadosDBTableView1DblClick(QObject* sender) override;
    void btnVisualizarClick();
    void mnuImprimirClick();
    void mnuGerarRevisaoClick();
    void mnuFichaPreClienteClick();

    // The editing controls off (view mode: greyed buttons) and on again.
    void BloquearEdicao();
    void LiberarEdicao();
    // The pre-client's company type sent to the server; a refusal shown.
    bool AtualizarTipoEmpresa(int pTipoEmpresa, int pCepCodigo);

    // TContextoAbas
    int Codigo() const override;
    bool Gravado() override;
    bool Ativo(bool comoErro = false) override;
    void Edita() override;
    QWidget* Dono() override { return this; }
    // TContextoOrcamento
    int Numero() override;
    int Ano() override;
    int Revisao() override;
    int NucCodigo() override;
    int CepCodigo() override;
    QString RazaoSocial() override;
    int Vendedor() override;
    bool TemOrcamento() override;
    bool Visualizando() const override { return bVisualizar; }
    bool ConfereInclusao(const TextosInclusao& textos) override;
    void AoLiberar(qv::ui::TTabSheet* aba, std::function<void(bool liberada)> liga) override;
    void Liga(QWidget* controle, bool liberado) override;
    void RefrescaOrcamento() override;
    void DepoisDaAcao() override;

private:
    void pesquisa();
    void mostraManutencao();
    void depoisDaTrocaExterna();
    void trocaAbaInterna();
    void carregaVendedor(bool edita);
    void abreManutencao(bool visualizar);
    bool gravaOrcamento();
    bool gravaNovo();
    bool gravaEdicao();
    void aplicaEdicao(bool liberada);
    // The quote applied and its record read again (its number known); false
    // when refused (the data module said why) and the quote back into edit.
    bool aplicaOrcamento();
    std::vector<std::function<void(bool)>> liberacoes_;
    QHash<QWidget*, QColor> coresBotoes_;
    QVariantMap pendentes_; // what the user had typed when the record was read again
    bool trocandoTipo_ = false;
};
