#pragma once
// What the child-record tabs of the client registry share: the company's row, a
// tab sheet laid out as the company's name, a grid over one dataset and a row of
// buttons; the dataset reopened for the current company when the tab comes to
// the front; the buttons of the tabs; and the apply, discard and delete of a
// child row.
#include "core/forms/padrao.h"

#include <QString>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QLabel;
class TfrmClienteCadastro;

namespace qv::data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBGrid;
class TDBRadioGroup;
class TTabSheet;
} // namespace qv::ui

namespace qv::registry::cliente {

// The company's row (cdsEmpresa) and one of its fields.
qv::data::TClientDataSet* empresa();
qv::data::TField* campoEmpresa(const char* nome);
// The company into edit mode unless it is already being edited or inserted.
void editaEmpresa();

// The base form's standard button (bold caption, its picture, the tag).
qv::ui::TcxButton* Botao(QWidget* parent, const char* nome, const QString& caption, int tag);
// A button of a tab, named as the access rules read it, calling `clique` guarded
// (a button without a caption is a small square one).
qv::ui::TcxButton* Botao(
    QWidget* dono, const char* nome, const QString& texto, int tag, std::function<void()> clique, int imagem = -1);

// A radio group bound to `campo` of `fonte`, its items stored as `valores`.
qv::ui::TDBRadioGroup* Radios(QWidget* dono, const char* nome, const QString& titulo, qv::data::TDataSource* fonte,
    const char* campo, const QStringList& itens, const QStringList& valores, int colunas);

// A tab sheet holding the company's name, a grid over `fonte` and a button row.
struct AbaLista {
    QLabel* lblEmpresa = nullptr;
    qv::ui::TDBGrid* grade = nullptr;
    QWidget* pnlBotoes = nullptr;
    QHBoxLayout* botoes = nullptr;
};
AbaLista MontaAbaLista(
    TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, const char* nomeGrade, qv::data::TDataSource* fonte);

// Runs `aoMostrar` (guarded) each time `tab` becomes the registry's active inner
// tab (the company's name label of `aba`, when it has one, is refreshed first).
void AoMostrar(TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, const AbaLista& aba, std::function<void()> aoMostrar);
void AoMostrar(TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, std::function<void()> aoMostrar);

// Closes the dataset, sets its EMPCODIGO to the current company's and opens it.
void AbreDaEmpresa(qv::data::TClientDataSet* ds);

// The current company's code (0 for a company not yet saved) and name.
int CodigoEmpresa();
QString RazaoSocialEmpresa();

// Whether the dataset is open and has rows.
bool TemLinhas(qv::data::TClientDataSet* ds);
// Whether it is being edited or inserted.
bool Editando(qv::data::TClientDataSet* ds);
// The stamp (ASSINA) of the current row; empty when there is no row.
QString AssinaturaDaLinha(qv::data::TClientDataSet* ds);

// Discards a dialog's row: the edit in progress and whatever a refused apply
// left pending (the tabs apply at once, so nothing else is pending).
void Descarta(qv::data::TClientDataSet* ds);

// Applies the dataset with no error tolerated; true when the server took every
// change (a refusal was shown by the data module and stays pending).
bool AplicaAba(qv::data::TClientDataSet* ds);

// Posts the current row and applies the list. On a refusal (already shown by the
// module's reconcile box) the row stays pending and goes back into edit mode, so
// that the dialog that edits it can stay open; false then.
bool AplicaLinha(qv::data::TClientDataSet* ds);

// Deletes the current row and applies at once; a refused deletion brings it back.
bool ExcluiLinha(qv::data::TClientDataSet* ds);

} // namespace qv::registry::cliente
