#pragma once
// What screens and data modules ask of a dataset over and over: whether it is
// being edited, whether it has a row, a field of its current row, and a
// reopen on new parameter values. The names the calls take are the catalog's
// typed ones (catalogo::<module>::cdsX::Param::ANACODIGO, ::Campo::...), or a
// literal where the catalog names none.
//
//   using P = catalogo::ArqAnaliseRisco::cdsAnaliseRisco::Param;
//   qv::data::Reabre(cdsAnalise, {{P::ANACODIGO, codigo}, {P::TP1, 1}});
//   if (qv::data::Editando(cdsAnalise)) ...
#include <QLatin1String>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace qv::data {

class TClientDataSet;

// Whether the dataset is open and its current row is being edited or inserted.
bool Editando(const TClientDataSet* ds);
// Whether the dataset is open and holds a row (under its filter and range).
bool TemLinhas(const TClientDataSet* ds);
// A field of the current row; null when the dataset is closed or has no row.
QVariant ValorAtual(const TClientDataSet* ds, QLatin1String campo);

// One parameter of a reopen: its name and the value it takes.
struct ValorParametro {
    ValorParametro(QLatin1String n, QVariant v) : nome(n), valor(std::move(v)) { }
    ValorParametro(const char* n, QVariant v) : nome(n), valor(std::move(v)) { }
    QLatin1String nome;
    QVariant valor;
};

// Closes the dataset, sets each parameter and opens it again. A name the
// dataset repeats sets its first occurrence, as ParamByName and the typed
// accessors do (the others travel as they are: a provider reads them by
// occurrence); a name it does not have raises "Parâmetro 'X' não encontrado"
// before the dataset is opened.
void Reabre(TClientDataSet* ds, std::initializer_list<ValorParametro> parametros);
// The same, setting every occurrence of each name: for providers whose
// conditions repeat a parameter that always takes the one value.
void ReabreEmTodas(TClientDataSet* ds, std::initializer_list<ValorParametro> parametros);

} // namespace qv::data
