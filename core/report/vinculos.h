#pragma once
// Where the report routines find what other parts of the program own: the data
// modules and forms whose datasets the report data module shows to templates
// (by their component names: "dmArqConsulta", "frmDlgRelGuia"), the connection
// brokers its own datasets use ("cbConsulta", "cbClinico", "cbTecCadastro"),
// and the session's customer code.
//
// A data module registers itself when it is created and leaves when it is
// freed (RegistraModuloRelatorio / RemoveModuloRelatorio); a form that prints
// its own report does the same while it exists. Datasets are found among the
// module's children by object name (TClientDataSet::setObjectName("cdsX")).
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <initializer_list>

namespace qv::data {
class IAppServer;
class TClientDataSet;
class TDataSource;
} // namespace qv::data

void RegistraModuloRelatorio(const QString& nome, QObject* modulo);
void RemoveModuloRelatorio(QObject* modulo);
QObject* ModuloRelatorio(const QString& nome);

// A dataset or data source of a registered module; nullptr when either is missing.
qv::data::TClientDataSet* DataSetDoModulo(const QString& modulo, const QString& dataSet);
qv::data::TDataSource* DataSourceDoModulo(const QString& modulo, const QString& dataSource);

// The report datasets: the user name a template uses and the dataset (or data
// source) of a module or form it shows. Each subsystem registers the datasets of
// its modules at start-up (its entry point, or the catalog's report names of a
// data module it registers). Registering a user name again for the same target
// does nothing; for another target it raises qv::sys::Error.
struct TRelatorioDataSet {
    QString UserName;
    QString Modulo; // data module or form ("dmArqConsulta", "frmDlgRelGuia", "TdmArqRelatorioFast")
    QString DataSet; // its client dataset (or data source)
    bool DataSource = false; // bound through a data source of the module
};
void RegistraDataSetRelatorio(
    const QString& userName, const QString& modulo, const QString& dataSet, bool dataSource = false);
// A subsystem's table of report datasets: {"dsEmpresa", "dmArqAnaliseRisco", "cdsEmpresa"}.
struct LinhaDataSetRelatorio {
    const char* userName;
    const char* modulo;
    const char* dataSet;
    bool dataSource = false;
};
void RegistraDataSetsRelatorio(std::initializer_list<LinhaDataSetRelatorio> linhas);
// A registration that needs what is not there yet (the catalog, still being
// read on its own thread at start-up): made by ConcluiRegistrosRelatorio() or
// by the first look at the table, whichever comes first, its entries taking
// the place in the table's order that this call had.
void AdiaRegistroRelatorio(std::function<void()> registro);
void ConcluiRegistrosRelatorio();
// Every registered report dataset, in registration order.
const QVector<TRelatorioDataSet>& DataSetsRelatorio();
// The entry of a user name (ignoring case); nullptr when none.
const TRelatorioDataSet* DataSetRelatorio(const QString& userName);

void RegistraBrokerRelatorio(const QString& nome, qv::data::IAppServer* broker);
qv::data::IAppServer* BrokerRelatorio(const QString& nome);
