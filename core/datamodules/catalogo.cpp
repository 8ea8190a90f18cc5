/*
 * Turns catalog entries into live client datasets and nests the details in their masters. A module
 * is built in two passes: first its datasets are created and indexed by name, then the details are
 * attached level by level, because an entry may precede its master in the catalog. A missing
 * broker or master, or a cycle of masters, raises EDatabaseError.
 */
#include "core/datamodules/catalogo.h"

#include "platform/data/errors.h"

namespace qv::core {

using qv::data::TClientDataSet;

TClientDataSet* CriaDataSet(const qv::catalog::DataSetDef& def, qv::data::IAppServer* broker, QObject* owner)
{
    auto* ds = new TClientDataSet(owner);
    ds->setObjectName(def.name);
    ds->Tag = def.tag;
    ds->PacketRecords = def.packetRecords;
    for (const qv::data::TFieldDef& f : qv::catalog::fieldDefs(def))
        ds->FieldDefs().Add(f);
    for (const qv::catalog::ParamDef& p : def.params)
        ds->Params().CreateParam(p.type, p.name);
    // Without a provider the dataset gets no remote server, whatever broker was passed.
    if (!def.provider.isEmpty()) {
        ds->SetProviderName(def.provider);
        ds->SetRemoteServer(broker);
    }
    for (const qv::catalog::IndexSpec& i : def.indexes)
        ds->AddIndex(i.name, i.fields, i.options, i.descFields, i.caseInsFields);
    for (const qv::catalog::AggregateSpec& a : def.aggregates)
        ds->AddAggregate(a.name, a.expression);
    return ds;
}

void LigaDetalhe(TClientDataSet* detail, TClientDataSet* master, const QString& masterField)
{
    detail->SetDataSetField(master->FieldByName(masterField));
}

QHash<QString, TClientDataSet*> CriaDataSetsDoModulo(const qv::catalog::Catalog& catalog, const QString& module,
    const std::function<qv::data::IAppServer*(const QString&)>& brokers, QObject* owner)
{
    QHash<QString, TClientDataSet*> out;
    QVector<const qv::catalog::DataSetDef*> details;
    for (const qv::catalog::DataSetDef& def : catalog.dataSets()) {
        if (def.module != module)
            continue;
        qv::data::IAppServer* broker = nullptr;
        // An empty brokers function counts as an unknown broker, but only for entries that name a
        // provider.
        if (!def.provider.isEmpty()) {
            broker = brokers ? brokers(def.broker) : nullptr;
            if (!broker)
                throw qv::data::EDatabaseError(
                    QStringLiteral("%1: conexão \"%2\" inexistente no módulo %3").arg(def.name, def.broker, module));
        }
        // Names must be unique within a module, since a second insert under the same name replaces
        // the first.
        out.insert(def.name, CriaDataSet(def, broker, owner));
        if (!def.master.isEmpty())
            details.append(&def);
    }
    // Details of details: attach in as many rounds as there are levels.
    while (!details.isEmpty()) {
        const int before = int(details.size());
        // Walks backwards so that remove(i) does not shift entries still to be visited.
        for (int i = int(details.size()) - 1; i >= 0; --i) {
            const qv::catalog::DataSetDef* d = details[i];
            TClientDataSet* master = out.value(d->master);
            // The hash holds this module's datasets only, so a master from another module counts
            // as missing.
            if (!master)
                throw qv::data::EDatabaseError(QStringLiteral("%1: mestre \"%2\" inexistente").arg(d->name, d->master));
            // A detail waits until its master is itself attached. With B inside A and C inside B,
            // listed as B, C, the first round skips C and attaches B; the second attaches C.
            const bool masterPending
                = std::any_of(details.begin(), details.end(), [&](const auto* x) { return x->name == d->master; });
            if (masterPending)
                continue;
            LigaDetalhe(out.value(d->name), master, d->masterField);
            details.remove(i);
        }
        // A round that attaches nothing can never progress, as when B and C name each other;
        // without this test the loop would not end.
        if (int(details.size()) == before)
            throw qv::data::EDatabaseError(QStringLiteral("Detalhes em ciclo no módulo %1").arg(module));
    }
    return out;
}

} // namespace qv::core
