#pragma once
// Client datasets built from the dataset catalog (docs/catalog.md): fields in the
// entry's order (types from the provider), parameters in order with their types,
// provider name, broker, tag, rows per packet, indexes, aggregates and nested details.
//
//   TClientDataSet* cds = qv::core::CriaDataSet(def, broker, owner);
//   qv::core::CriaDataSetsDoModulo("TdmArqMain", brokerByName, owner);   // every dataset, by name

#include "platform/catalog/catalog.h"
#include "platform/data/dataset.h"

#include <QHash>
#include <QString>

#include <functional>

namespace qv::core {

// One dataset of the catalog. The broker is the dataset's remote server (nullptr
// for a nested detail or an in-memory dataset). A nested detail is not attached
// here (its master may not exist yet): see LigaDetalhe.
qv::data::TClientDataSet* CriaDataSet(const qv::catalog::DataSetDef& def, qv::data::IAppServer* broker, QObject* owner);

// Makes detail the nested dataset of master's nested field (the catalog's masterField).
void LigaDetalhe(qv::data::TClientDataSet* detail, qv::data::TClientDataSet* master, const QString& masterField);

// Every dataset of a module, by name, masters before details and details attached.
// brokers answers a broker's name ("cbPrincipal") with the broker; an unknown
// broker raises EDatabaseError naming the dataset.
QHash<QString, qv::data::TClientDataSet*> CriaDataSetsDoModulo(const qv::catalog::Catalog& catalog,
    const QString& module, const std::function<qv::data::IAppServer*(const QString&)>& brokers, QObject* owner);

} // namespace qv::core
