#pragma once
// The customer's health programmes and talks:
// - TfrmProgramaCadastro ("Cadastro - Programas e Palestras"): the register;
//   CriarPrograma opens it for one new programme and gives its code.
// - TfrmPesqPrograma ("Pesquisa - Programas"): the programmes with a tick
//   column, to pick several at once.
// - TfrmAnaliseRiscoProgramaCadastro ("Cadastro de Programas"): one programme
//   of an analysis, over the PCMSO module's cdsPrograma that its caller put in
//   insert or edit, by code or by a multi-pick of the search.
#include "core/forms/padraocadastro.h"
#include "core/forms/padraopesquisa.h"

#include <QList>

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TDBEdit;
}

class TfrmProgramaCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmProgramaCadastro(QWidget* parent = nullptr);

    // One new programme: true and its code when it was saved; false and -1 otherwise.
    static bool CriarPrograma(int& pProCodigo);

    qv::data::TClientDataSet* cdsPrograma = nullptr;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};

class TfrmPesqPrograma : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPesqPrograma(QWidget* parent = nullptr);

    qv::data::TClientDataSet* cdsPrograma = nullptr; // the query module's
    void FormShow(QObject* sender) override;
    void btnIncluirClick();

private:
    void reabre();
};

class TfrmAnaliseRiscoProgramaCadastro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoProgramaCadastro(QWidget* parent = nullptr);

    qv::ui::TDBEdit* edtProCodigo = nullptr;
    qv::ui::TDBEdit* edtProNome = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void edtProCodigoKeyPress(QObject* sender, QChar& key);
    void btnPesquisarClick();
    void btnGravarClick();
    void btnCancelarClick();
    void DescartaAoSair() override;
    // Closing other than by "Gravar" (Esc, the close box) cancels as "Cancelar".
    void FormClose(QObject* sender) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The programmes this dialog posted from a multi-pick, by code: "Cancelar"
    // takes them back so no later apply sends them.
    QList<int> escolhidos_;
};
