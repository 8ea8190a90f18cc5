#pragma once
// What the child-record tabs of the client registry share: the company's row, a
// list tab (core/forms/abalista.h) headed by the company's name, the dataset
// reopened for the current company when the tab comes to the front, and the
// buttons of the tabs. The edit dialogs are TfrmPadraoFilho (padraofilho.h).
#include "core/forms/abalista.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/contexto.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <functional>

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

// The company's row (cdsEmpresa), and the same with its fields by name.
qv::data::TClientDataSet* empresa();
catalogo::ArqAdmCadEmpresa::cdsEmpresa CamposEmpresa();
// The company into edit mode unless it is already being edited or inserted.
void editaEmpresa();

// A button of a tab, named as the access rules read it, calling `clique` guarded
// (a button without a caption is a small square one).
qv::ui::TcxButton* Botao(
    QWidget* dono, const char* nome, const QString& texto, int tag, std::function<void()> clique, int imagem = -1);

// A radio group bound to `campo` of `fonte`, its items stored as `valores`.
qv::ui::TDBRadioGroup* Radios(QWidget* dono, const char* nome, const QString& titulo, qv::data::TDataSource* fonte,
    QLatin1String campo, const QStringList& itens, const QStringList& valores, int colunas);

// A list tab on `tab` headed by the company's name, its grid over `fonte`, the
// buttons at the right.
TAbaLista MontaAbaLista(qv::ui::TTabSheet* tab, const char* nomeGrade, qv::data::TDataSource* fonte);

// Runs `aoMostrar` (guarded) each time `tab` becomes the registry's active inner
// tab (the company's name label of `aba`, when it has one, is refreshed first).
void AoMostrar(
    TContextoCliente* form, qv::ui::TTabSheet* tab, const TAbaLista* aba, std::function<void()> aoMostrar = [] {});

// Closes the dataset, sets its EMPCODIGO to the current company's and opens it.
void AbreDaEmpresa(qv::data::TClientDataSet* ds);

// The current company's code (0 for a company not yet saved) and name.
int CodigoEmpresa();
QString RazaoSocialEmpresa();

// Whether the dataset is open and has rows.
bool TemLinhas(qv::data::TClientDataSet* ds);
// Whether it is being edited or inserted.
bool Editando(qv::data::TClientDataSet* ds);
// The stamp (ASSINA) of the current row of a list given by its catalog's typed
// set; empty when there is no row.
template <typename Lista> QString AssinaturaDaLinha(const Lista& lista)
{
    return TemLinhas(lista) ? lista.ASSINA()->AsString() : QString();
}

} // namespace qv::registry::cliente
