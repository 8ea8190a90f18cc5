#pragma once
// The merge fields of the certificate models: the "Inserir Campo" menus of the
// company model and of the employee model, and the insertion of a field at the
// caret of a model's rich edit. A field is written "[<NAME>]" in the rich text;
// the certificate templates resolve it when printing, the screens only insert it.
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace qv::ui {
class TRichEdit;
}

namespace qv::documents {

enum class ModeloCertificado { Empresa, Funcionario };

// Fills the menu with the fields the model offers (the captions the users know);
// a chosen item hands its field text to `insere`.
void MenuCamposMescla(QMenu* menu, ModeloCertificado modelo, std::function<void(const QString&)> insere);

// The field text on the clipboard, the rich edit focused and the clipboard
// pasted there: the field lands at the caret, replacing a selection, and the
// clipboard keeps it.
void InsereCampoMescla(qv::ui::TRichEdit* edit, const QString& campo);

// The model's RTF edited in the rich-text editor: true with the edited text in
// `rtf` when the editor gave one back.
bool EditaModelo(QString& rtf);

} // namespace qv::documents
