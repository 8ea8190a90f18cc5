/*
 * Keeps the process-wide tables that link names used by reports to modules, connection brokers and
 * datasets. Names are lower-cased on the way in and on lookup, so case does not matter. A module
 * or broker registered again replaces the former one, while a dataset's user name stays bound to
 * its first target. Postponed dataset registrations wait in a queue that both readers of the
 * dataset table run first. Finding a dataset goes from the module's name to its object, then to a
 * child with the given object name.
 */
#include "core/report/vinculos.h"

#include "platform/data/dataset.h"
#include "platform/sys/error.h"

#include <QHash>
#include <QPointer>

#include <utility>

namespace {

// QPointer becomes null when the module is destroyed, so a stale entry reads as not registered.
// The static inside the function is built at first use, which lets registrations run during the
// start-up of other source files.
QHash<QString, QPointer<QObject>>& modulosRelatorio()
{
    static QHash<QString, QPointer<QObject>> m;
    return m;
}

// These are plain pointers that do not notice the broker's destruction: its owner must register
// null under the name before freeing it.
QHash<QString, qv::data::IAppServer*>& brokers()
{
    static QHash<QString, qv::data::IAppServer*> b;
    return b;
}

struct TabelaRelatorio {
    QVector<TRelatorioDataSet> lista;
    // Holds positions in lista, so it must be rebuilt whenever entries move.
    QHash<QString, int> indice; // lower-case user name -> position
};

TabelaRelatorio& tabela()
{
    static TabelaRelatorio t;
    return t;
}

// A registration waiting for what it needs, with the table's length when it
// was asked for: its entries go there, among the others in the order asked.
struct RegistroAdiado {
    std::function<void()> registro;
    qsizetype lugar;
};

QVector<RegistroAdiado>& registrosAdiados()
{
    static QVector<RegistroAdiado> r;
    return r;
}

} // namespace

void RegistraModuloRelatorio(const QString& nome, QObject* modulo)
{
    if (modulo)
        modulosRelatorio().insert(nome.toLower(), modulo);
    else
        modulosRelatorio().remove(nome.toLower());
}

void RemoveModuloRelatorio(QObject* modulo)
{
    // A module may be registered under several names, so the whole table is walked; entries whose
    // module is already gone leave too. erase() returns the next position, hence no increment in
    // that branch.
    for (auto it = modulosRelatorio().begin(); it != modulosRelatorio().end();) {
        if (it.value() == modulo || it.value().isNull())
            it = modulosRelatorio().erase(it);
        else
            ++it;
    }
}

QObject* ModuloRelatorio(const QString& nome)
{
    return modulosRelatorio().value(nome.toLower()).data();
}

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

void AdiaRegistroRelatorio(std::function<void()> registro)
{
    // With 5 entries in the table the place is 5: what this adds will come before the entry
    // registered directly after it.
    registrosAdiados().append({std::move(registro), tabela().lista.size()});
}

void ConcluiRegistrosRelatorio()
{
    while (!registrosAdiados().isEmpty()) {
        // The queue is emptied before its items run, so one that reads the table does not start
        // itself again. Those it postpones are taken by the next turn of the loop.
        QVector<RegistroAdiado> fila = std::exchange(registrosAdiados(), {});
        TabelaRelatorio& t = tabela();
        const qsizetype antes = t.lista.size();
        // Each one runs in turn, checked against the whole table and appending
        // to it; then every one's entries are moved to its place.
        QVector<qsizetype> fins;
        // Merges the entries that were there before with those just appended. Say the table held A
        // B C D, and registrations with places 1 and 3 appended X and Y: antes is 4, fins is 5 and
        // 6, and the result is A X B C Y D.
        auto assenta = [&] {
            QVector<TRelatorioDataSet> lista;
            lista.reserve(t.lista.size());
            qsizetype proximo = 0, inicio = antes;
            for (qsizetype k = 0; k < fins.size(); ++k) {
                for (; proximo < fila[k].lugar; ++proximo)
                    lista.append(t.lista.at(proximo));
                for (; inicio < fins[k]; ++inicio)
                    lista.append(t.lista.at(inicio));
            }
            for (; proximo < antes; ++proximo)
                lista.append(t.lista.at(proximo));
            t.lista = std::move(lista);
            t.indice.clear();
            for (qsizetype i = 0; i < t.lista.size(); ++i)
                t.indice.insert(t.lista.at(i).UserName.toLower(), int(i));
        };
        for (qsizetype k = 0; k < fila.size(); ++k) {
            try {
                fila[k].registro();
            } catch (...) {
                // what ran keeps its place; the rest waits for the next call
                fins.append(t.lista.size());
                assenta();
                // The registrations not yet run go ahead of those postponed meanwhile. The one
                // that threw is not queued again.
                registrosAdiados() = fila.mid(k + 1) + registrosAdiados();
                throw;
            }
            fins.append(t.lista.size());
        }
        assenta();
    }
}

void RegistraDataSetRelatorio(const QString& userName, const QString& modulo, const QString& dataSet, bool dataSource)
{
    TabelaRelatorio& t = tabela();
    const QString chave = userName.toLower();
    const auto it = t.indice.constFind(chave);
    if (it != t.indice.constEnd()) {
        const TRelatorioDataSet& e = t.lista.at(*it);
        // The same user name in another case counts as the same entry, but module and dataset must
        // match exactly, case included.
        if (e.Modulo == modulo && e.DataSet == dataSet && e.DataSource == dataSource)
            return;
        throw qv::sys::Error(QStringLiteral("O conjunto de dados de relatório %1 já está registrado para %2.%3")
                                 .arg(userName, e.Modulo, e.DataSet));
    }
    // The index is filled before the append, while the size is still the position the new entry
    // will take.
    t.indice.insert(chave, int(t.lista.size()));
    t.lista.append({userName, modulo, dataSet, dataSource});
}

void RegistraDataSetsRelatorio(std::initializer_list<LinhaDataSetRelatorio> linhas)
{
    // A conflict raises at its line: the lines before it stay registered and those after it are
    // not reached.
    for (const LinhaDataSetRelatorio& l : linhas)
        RegistraDataSetRelatorio(QString::fromLatin1(l.userName), QString::fromLatin1(l.modulo),
            QString::fromLatin1(l.dataSet), l.dataSource);
}

const QVector<TRelatorioDataSet>& DataSetsRelatorio()
{
    ConcluiRegistrosRelatorio();
    return tabela().lista;
}

// The pointer leads into the list and holds until the table next changes, since adding or settling
// entries can move them.
const TRelatorioDataSet* DataSetRelatorio(const QString& userName)
{
    ConcluiRegistrosRelatorio();
    const TabelaRelatorio& t = tabela();
    const auto it = t.indice.constFind(userName.toLower());
    return it == t.indice.constEnd() ? nullptr : &t.lista.at(*it);
}

void RegistraBrokerRelatorio(const QString& nome, qv::data::IAppServer* broker)
{
    if (broker)
        brokers().insert(nome.toLower(), broker);
    else
        brokers().remove(nome.toLower());
}

qv::data::IAppServer* BrokerRelatorio(const QString& nome)
{
    return brokers().value(nome.toLower(), nullptr);
}
