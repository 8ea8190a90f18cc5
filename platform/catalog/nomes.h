#pragma once
// The typed names of the dataset catalog. At build time every catalog file
// (docs/catalog.md) gives a header of the same name beside it in the build tree
// (core/catalog/ArqConsulta.json: #include "core/catalog/ArqConsulta.h") with, in
// the namespace catalogo::<module> (TdmArqConsulta: catalogo::ArqConsulta):
//
//   - per dataset, a struct of its name over the dataset, with one accessor per
//     field and, through Params(), one per parameter; the names themselves as
//     constants (Campo::EMPCODIGO, Param::CLICODIGO) and the dataset's as Nome;
//   - per provider with search kinds (TIPOPARAMETRO, TP, ...), a namespace of its
//     name with the values each kind parameter takes, named after the search
//     parameter a value chooses (dspEmpresa::TIPOPARAMETRO::EMPRAZAOSOCIAL == 1).
//
//   namespace nc = catalogo::ArqConsulta;
//   const auto emp = nc::cdsEmpresa::De(dmArqConsulta);
//   emp.Params().TIPOPARAMETRO().SetValue(nc::dspEmpresa::TIPOPARAMETRO::EMPCODIGO);
//   const int codigo = emp.EMPCODIGO()->AsInteger();
//
// A misspelt name does not compile; at run time each accessor is the
// FieldByName / ParamByName it stands for.
#include "platform/data/dataset.h"

#include <QLatin1String>
#include <QString>

namespace qv::catalog {

// What every generated dataset struct holds: the dataset, reached with ->.
class DataSetTipado {
public:
    qv::data::TClientDataSet* operator->() const { return ds_; }
    qv::data::TClientDataSet* get() const { return ds_; }
    operator qv::data::TClientDataSet*() const { return ds_; }

protected:
    explicit DataSetTipado(qv::data::TClientDataSet* ds) : ds_(ds) { }
    qv::data::TField* campo(const QString& nome) const { return ds_->FieldByName(nome); }

private:
    qv::data::TClientDataSet* ds_;
};

// What the generated Params() gives: the dataset's parameters by accessor.
class ParametrosTipados {
public:
    explicit ParametrosTipados(qv::data::TClientDataSet* ds) : ds_(ds) { }

protected:
    qv::data::TParam& parametro(const QString& nome) const { return ds_->Params().ParamByName(nome); }

private:
    qv::data::TClientDataSet* ds_;
};

} // namespace qv::catalog
