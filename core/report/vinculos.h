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

#include <functional>

namespace qv::data {
class IAppServer;
class TClientDataSet;
class TDataSource;
}

void RegistraModuloRelatorio(const QString& nome, QObject* modulo);
void RemoveModuloRelatorio(QObject* modulo);
QObject* ModuloRelatorio(const QString& nome);

// A dataset or data source of a registered module; nullptr when either is missing.
qv::data::TClientDataSet* DataSetDoModulo(const QString& modulo, const QString& dataSet);
qv::data::TDataSource* DataSourceDoModulo(const QString& modulo, const QString& dataSource);

void RegistraBrokerRelatorio(const QString& nome, qv::data::IAppServer* broker);
qv::data::IAppServer* BrokerRelatorio(const QString& nome);

