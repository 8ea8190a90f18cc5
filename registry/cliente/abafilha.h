#pragma once
// What the client registry's child tabs share: the company row, the reload of a
// child list when its tab is shown, the small buttons of the tabs and the save
// of a child row that keeps it in edit when the server refuses it.
#include "registry/cliente/abaslista.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class TfrmClienteCadastro;

namespace qv::data {
class TClientDataSet;
class TField;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TTabSheet;
} // namespace qv::ui

namespace abafilha {

qv::data::TClientDataSet* empresa();
qv::data::TField* campoEmpresa(const char* nome);
int empCodigo();
using qv::registry::cliente::Editando;
// The company into edit mode unless it is already being edited or inserted.
void editaEmpresa();

// Runs `mostra` (guarded) whenever `tab` becomes the registry's active page.
void AoMostrar(TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, std::function<void()> mostra);
// Closes the list, sets its EMPCODIGO to the company's and opens it.
using qv::registry::cliente::AbreDaEmpresa;

// A button of a tab, named as the access rules read it, calling `clique` guarded.
qv::ui::TcxButton* Botao(
    QWidget* dono, const char* nome, const QString& texto, int tag, std::function<void()> clique, int imagem = -1);

// Posts the current row and applies the list. On a refusal (already shown by the
// module's reconcile box) the row stays pending and goes back into edit mode, so
// that the dialog that edits it can stay open; false then.
bool AplicaLinha(qv::data::TClientDataSet* ds);
// Cancels the row being edited and any change the server has not taken.
void DescartaLinha(qv::data::TClientDataSet* ds);
// Deletes the current row and applies at once; a refused deletion brings it back.
bool ExcluiLinha(qv::data::TClientDataSet* ds);

} // namespace abafilha
