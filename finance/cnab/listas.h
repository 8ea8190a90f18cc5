#pragma once
// What the CNAB, settlement and movement screens share: a finance list into a combo (its
// text, the row's key as the item's data, an empty first item for "none
// chosen"), the code chosen, the code chosen again, and the folder and file
// dialogs the walks answer.
#include <QLatin1String>
#include <QString>

#include <initializer_list>

class QComboBox;
class QWidget;

namespace qv::data {
class TClientDataSet;
}

namespace qv::finance {

void PreencheLista(QComboBox* combo, qv::data::TClientDataSet* lista, QLatin1String chave, QLatin1String texto);
int CodigoEscolhido(const QComboBox* combo);
// The amount fields of an opened list shown with two decimals and thousands.
void FormatoValor(qv::data::TClientDataSet* lista, std::initializer_list<QLatin1String> campos);
void EscolheCodigo(QComboBox* combo, int codigo);

// The save dialog ("dlgSave") with its title and a proposed name; empty when cancelled.
QString PerguntaSalvar(QWidget* dono, const QString& titulo, const QString& proposto, const QString& filtro);
// The open dialog ("dlgAbrir") with its title and filter; empty when cancelled.
QString PerguntaAbrir(QWidget* dono, const QString& titulo, const QString& filtro);

} // namespace qv::finance
