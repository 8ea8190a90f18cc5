#pragma once
// What the child-record tabs of the client registry share: a tab sheet laid out
// as the company's name, a grid over one dataset and a row of buttons; the
// dataset reopened for the current company when the tab comes to the front; the
// stamp button; and the standard buttons of the base form.
#include "core/forms/padrao.h"

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class TfrmClienteCadastro;

namespace qv::data {
class TClientDataSet;
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBGrid;
class TTabSheet;
}

namespace qv::registry::cliente {

// The base form's standard button (bold caption, its picture, the tag).
qv::ui::TcxButton* Botao(QWidget* parent, const char* nome, const QString& caption, int tag);

// A tab sheet holding the company's name, a grid over `fonte` and a button row.
struct AbaLista {
    QLabel* lblEmpresa = nullptr;
    qv::ui::TDBGrid* grade = nullptr;
    QWidget* pnlBotoes = nullptr;
    QHBoxLayout* botoes = nullptr;
};
AbaLista MontaAbaLista(TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, const char* nomeGrade,
                       qv::data::TDataSource* fonte);

// Runs `aoMostrar` each time `tab` becomes the registry's active inner tab (the
// company's name label is refreshed first).
void AoMostrar(TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, const AbaLista& aba, std::function<void()> aoMostrar);

// Closes the dataset, sets its EMPCODIGO to the current company's and opens it.
void AbreDaEmpresa(qv::data::TClientDataSet* ds);

// The current company's code (0 for a company not yet saved) and name.
int CodigoEmpresa();
QString RazaoSocialEmpresa();

// Whether the dataset is open and has rows.
bool TemLinhas(qv::data::TClientDataSet* ds);
// Whether it is being edited or inserted.
bool Editando(qv::data::TClientDataSet* ds);

// Discards a dialog's row: the edit in progress and whatever a refused apply
// left pending (the tabs apply at once, so nothing else is pending).
void Descarta(qv::data::TClientDataSet* ds);

// Applies the dataset with no error tolerated; true when the server took every
// change (a refusal was shown by the data module and stays pending).
bool AplicaAba(qv::data::TClientDataSet* ds);

} // namespace qv::registry::cliente
