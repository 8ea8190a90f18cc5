#pragma once
// A user's link to one núcleo (TfrmUsuarioNucleoManut: the núcleo, the
// professional he stands for there, whether he is its master user, the posts
// where he works) and the núcleo search it opens (TfrmNucleoPesquisaGeral).
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

class QLabel;
namespace qv::ui {
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TcxButton;
} // namespace qv::ui

class TfrmUsuarioNucleoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmUsuarioNucleoManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtNucleo = nullptr; // NUCRAZAOSOCIAL, read-only
    qv::ui::TcxButton* btnPesquisaNucleo = nullptr;
    qv::ui::TDBEdit* edtProfissional = nullptr; // PRONOME, read-only
    qv::ui::TcxButton* btnPesquisaProfissional = nullptr;
    qv::ui::TDBCheckBox* chkMaster = nullptr; // "Usuário Master"
    qv::ui::TDBGrid* grdPostos = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisaNucleoClick(QObject* sender);
    void btnPesquisaProfissionalClick(QObject* sender);
    // The núcleo chosen.
    bool Valida() override;
    // The posts' ticks go after the link; a refusal keeps the dialog open.
    void DepoisDeAplicar(bool novo) override;
    void Descarta() override;

private:
    // The posts of the link's núcleo, with the user's ticks.
    void abrePostos();
};

class TfrmNucleoPesquisaGeral : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmNucleoPesquisaGeral(QWidget* parent = nullptr);
    void FormShow(QObject* sender) override;
};

// The dialog over the overlay (its result is not used).
void MostraUsuarioNucleo();
// The núcleo search over the overlay; mrOk when a núcleo was chosen (the current
// row of dmArqCadastroGeral.cdsNucleo).
int PesquisaNucleoGeral();
extern TfrmUsuarioNucleoManut* frmUsuarioNucleoManut;
extern TfrmNucleoPesquisaGeral* frmNucleoPesquisaGeral;
