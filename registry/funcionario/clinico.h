#pragma once
// The clinical data module as the registry's employee screens reach it: by its
// component name (the module belongs to occupational medicine, which builds on
// the registry), with a clear error when it was not created.
#include <QLatin1String>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>

class QDialog;
class TModuloDados;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data

namespace qv::registry {

// The clinical module announces itself here while it exists.
void DefineModuloClinico(TModuloDados* modulo);
TModuloDados* ModuloClinicoDefinido();
// dmArqClinico; raises a data-access error when it does not exist.
TModuloDados* ModuloClinico();
// One of its datasets by name ("cdsFuncionario").
qv::data::TClientDataSet* Clinico(const char* nome);
// The same by its typed catalog name: Clinico<catalogo::ArqClinico::cdsFuncionario>().
template <typename T> T Clinico()
{
    return T(Clinico(T::Nome.data()));
}
qv::data::TDataSource* FonteClinico(const char* nome);
// A field's name: the catalog's typed one (cdsFuncionario::Campo::FUNCODIGO) or a literal.
struct NomeCampo {
    NomeCampo(QLatin1String n) : nome(n) { }
    NomeCampo(const char* n) : nome(n) { }
    QLatin1String nome;
};
// Whether a dataset is open and has a row.
bool TemLinha(const qv::data::TClientDataSet* ds);
// The value of a field of the current row.
QVariant ValorCampo(qv::data::TClientDataSet* ds, NomeCampo campo);
// Copies the named fields of the current row of `origem` into `destino`'s.
void CopiaCampos(
    qv::data::TClientDataSet* destino, qv::data::TClientDataSet* origem, std::initializer_list<NomeCampo> campos);
// Drops what the dataset holds unsent: the row being edited and the changes logged.
void DescartaAlteracoes(qv::data::TClientDataSet* ds);

// The forms of other subsystems the employee screens open by class name.
// Whether the class is in this version; when it is not, the user is told so.
bool TelaDisponivel(const QString& classe);
// Shows the form modally, `prepara` run on it first; its modal result. A class
// not in this version tells the user so and gives mrNone.
int MostraTela(const QString& classe, const std::function<void(QDialog*)>& prepara = {});

} // namespace qv::registry
