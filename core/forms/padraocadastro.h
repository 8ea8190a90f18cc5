#pragma once
// TfrmPadraoCadastro: the registry screen. A list tab (search bar, grid,
// "Excluir", "Novo", "Editar", "Sair") and a maintenance tab ("Gravar",
// "Cancelar") over one client dataset, the one behind dsDados. Descendants put
// their edit controls on pnlManutencao, give the search kinds to
// cbxTipoPesquisa, bind their search to btnPesquisar and their screen code to the
// three list buttons' tags.

#include "core/forms/padrao.h"

#include <memory>

class TPainelCampos;

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TComboBox;
class TEdit;
class TPageControl;
class TcxTabSheet;
class TDBGrid;
} // namespace qv::ui

// Button caption colours shared by the base forms.
QColor CorBotaoNovo(); // indigo
QColor CorBotaoEditar(); // brown
QColor CorBotaoExcluir(); // deep orange
QColor CorBotaoGravar(); // green ("Gravar", "OK")

class TfrmPadraoCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPadraoCadastro(QWidget* parent = nullptr);
    ~TfrmPadraoCadastro() override;

    qv::ui::TPageControl* pcDadosGerais = nullptr;
    qv::ui::TcxTabSheet* tsCadastro = nullptr;
    qv::ui::TcxTabSheet* tsManutencao = nullptr;
    QWidget* pnlPesquisa = nullptr;
    QLabel* lblPesquisa = nullptr;
    qv::ui::TEdit* edtPesquisa = nullptr;
    qv::ui::TComboBox* cbxTipoPesquisa = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    QWidget* pnlGrade = nullptr; // where the list grid sits
    qv::ui::TDBGrid* cxGridDados = nullptr; // the list (bound to dsDados)
    QWidget* pnlBotoes = nullptr;
    qv::ui::TcxButton* btnExcluir = nullptr;
    qv::ui::TcxButton* btnIncluir = nullptr;
    qv::ui::TcxButton* btnAlterar = nullptr;
    qv::ui::TcxButton* btnFechar = nullptr;
    QWidget* pnlManutencao = nullptr; // the descendants' edit controls
    QWidget* pnlManutBotoes = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;
    qv::data::TDataSource* dsDados = nullptr;

    // The list dataset (the one behind dsDados).
    qv::data::TClientDataSet* ListDataSet() const;
    // The maintenance tab declared as a list of fields over dsDados
    // (painelcampos.h): the first call creates it with that many columns;
    // the descendant lists its fields and calls Monta().
    TPainelCampos& CamposManutencao(int colunas = 2);

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    virtual void btnIncluirClick(QObject* sender);
    virtual void btnAlterarClick(QObject* sender);
    virtual void btnExcluirClick(QObject* sender);
    virtual void btnGravarClick(QObject* sender);
    virtual void btnCancelarClick(QObject* sender);
    virtual void btnPesquisarClick(QObject* sender);
    virtual void btnFecharClick(QObject* sender);
    // Enter in the search-kind combo clicks "Pesquisar".
    virtual void cxComboBox1KeyPress(QObject* sender, QChar& key);
    virtual void cbxTipoPesquisaKeyPress(QObject* sender, QChar& key);
    virtual void cxGridDadosDBTableView1DblClick(QObject* sender);
    virtual void pcDadosGeraisPageChanging(QObject* sender, bool& allowChange);
    // Leaving with unsaved work: "Cancelar" (the record's edit and pending changes dropped).
    void DescartaAoSair() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool EnterMoveFoco(QWidget* focused) const override;
    bool listaHabilitada() const;

private:
    std::unique_ptr<TPainelCampos> camposManutencao_;
};
