#pragma once
// TfrmPadraoPesquisa: the search-and-pick dialog (search bar, grid, "Novo"
// hidden, "OK", "Cancelar"); TfrmPadraoPesquisaAvancada: the layout of the
// advanced searches (criteria panel, "Pesquisar", "Sair").

#include "core/forms/padrao.h"

class QLabel;
namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TComboBox;
class TEdit;
class TDBGrid;
} // namespace qv::ui

class TfrmPadraoPesquisa : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPadraoPesquisa(QWidget* parent = nullptr);
    ~TfrmPadraoPesquisa() override;

    QWidget* pnlTop = nullptr;
    QLabel* lblPesquisa = nullptr;
    qv::ui::TEdit* edtPesquisa = nullptr;
    qv::ui::TComboBox* cbxPesquisa = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr; // descendants bind its click
    QWidget* pnlGrade = nullptr; // where grdDados sits
    qv::ui::TDBGrid* grdDados = nullptr; // the rows found (bound to dsDados)
    QWidget* pnlBottom = nullptr;
    qv::ui::TcxButton* btnIncluir = nullptr;
    qv::ui::TcxButton* btnOK = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;
    qv::data::TDataSource* dsDados = nullptr;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    // Enter in the search text or the combo: "Pesquisar", then back to the text.
    virtual void cbxTipoPesquisaKeyPress(QObject* sender, QChar& key);
    virtual void cbxPesquisaKeyPress(QObject* sender, QChar& key);
    virtual void edtPesquisaKeyPress(QObject* sender, QChar& key);
    virtual void grdDadosDBTableView1DblClick(QObject* sender);
    virtual void dbgPesquisaDblClick(QObject* sender);
    virtual void EditEnter(QObject*) { }
    virtual void EditExit(QObject*) { }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool EnterMoveFoco(QWidget* focused) const override;
};

class TfrmPadraoPesquisaAvancada : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPadraoPesquisaAvancada(QWidget* parent = nullptr);
    QWidget* pnlCriterios = nullptr;
    QWidget* pnlBottom = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TcxButton* btnFechar = nullptr;
};
