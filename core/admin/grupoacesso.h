#pragma once
// Access groups: the register (TfrmGrupoAcessoCadastro) and the group search
// that the users register opens (TfrmGrupoAcessoPesquisa, PesquisaGrupoAcesso).
#include "core/forms/padraocadastro.h"
#include "core/forms/padraopesquisa.h"

class QLabel;
namespace qv::ui {
class TDBEdit;
class TDBMemo;
} // namespace qv::ui

class TfrmGrupoAcessoCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmGrupoAcessoCadastro(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtGruNome = nullptr;
    qv::ui::TDBMemo* mmGruDescricao = nullptr;
    QLabel* lblNota = nullptr;

    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};

class TfrmGrupoAcessoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmGrupoAcessoPesquisa(QWidget* parent = nullptr);
    void Pesquisar();
};

// The group search, opened with every group of the customer; its modal result.
// On mrOk the chosen group is the current row of dmArqConsulta.cdsGrupoAcesso.
int PesquisaGrupoAcesso();
extern TfrmGrupoAcessoPesquisa* frmGrupoAcessoPesquisa;
