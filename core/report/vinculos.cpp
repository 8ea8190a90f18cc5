#include "core/report/vinculos.h"

#include "platform/data/dataset.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<QString, QPointer<QObject>>& modulos()
{
    static QHash<QString, QPointer<QObject>> m;
    return m;
}

QHash<QString, qv::data::IAppServer*>& brokers()
{
    static QHash<QString, qv::data::IAppServer*> b;
    return b;
}

} // namespace

void RegistraModuloRelatorio(const QString& nome, QObject* modulo)
{
    if (modulo)
        modulos().insert(nome.toLower(), modulo);
    else
        modulos().remove(nome.toLower());
}

void RemoveModuloRelatorio(QObject* modulo)
{
    for (auto it = modulos().begin(); it != modulos().end();) {
        if (it.value() == modulo || it.value().isNull())
            it = modulos().erase(it);
        else
            ++it;
    }
}

QObject* ModuloRelatorio(const QString& nome) { return modulos().value(nome.toLower()).data(); }

qv::data::TClientDataSet* DataSetDoModulo(const QString& modulo, const QString& dataSet)
{
    QObject* m = ModuloRelatorio(modulo);
    return m ? m->findChild<qv::data::TClientDataSet*>(dataSet) : nullptr;
}

qv::data::TDataSource* DataSourceDoModulo(const QString& modulo, const QString& dataSource)
{
    QObject* m = ModuloRelatorio(modulo);
    return m ? m->findChild<qv::data::TDataSource*>(dataSource) : nullptr;
}

void RegistraBrokerRelatorio(const QString& nome, qv::data::IAppServer* broker)
{
    if (broker)
        brokers().insert(nome.toLower(), broker);
    else
        brokers().remove(nome.toLower());
}

qv::data::IAppServer* BrokerRelatorio(const QString& nome) { return brokers().value(nome.toLower(), nullptr); }

