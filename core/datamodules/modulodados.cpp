/*
 * Builds the client datasets of one catalog module, answers lookups by name and ties the module's
 * life to start-up, logoff and program end. CriaDoCatalogo fills a name map and an ordered list,
 * and installs the hooks; until it has run, the dataset lookups find nothing. RegistraModuloDados
 * adds an entry to a process-wide list and passes closures that create and free the module to the
 * module registry. Those closures and ModulosDadosCriados share that list.
 */
#include "core/datamodules/modulodados.h"

#include "core/datamodules/ArqMain.h"
#include "core/datamodules/catalogo.h"
#include "core/registro/modulos.h"
#include "core/report/vinculos.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/data/errors.h"

#include <QPointer>

using qv::data::TClientDataSet;
using qv::data::TDataSource;

TModuloDados::TModuloDados(
    const QString& modulo, const QString& nome, QObject* owner, const qv::catalog::Catalog* catalogo)
    : QObject(owner), modulo_(modulo), catalogo_(catalogo)
{
    setObjectName(nome);
    // dmArqMain is read at each call, not captured here. A derived class that answers brokers
    // itself must replace this before CriaDoCatalogo, which passes Brokers on to the dataset
    // creation.
    Brokers = [](const QString& broker) -> qv::data::IAppServer* {
        return dmArqMain ? dmArqMain->Broker(broker) : nullptr;
    };
}

TModuloDados::~TModuloDados()
{
    // Leaves the report lookup first, so that no report can find the module while its datasets are
    // closing.
    RemoveModuloRelatorio(this);
    // Datasets close before whatever they point at goes.
    for (TClientDataSet* d : ordem_)
        d->Close();
}

TClientDataSet* TModuloDados::AchaDataSet(const QString& nome) const
{
    // Keys are stored in lower case, so cdsExemplo and CDSEXEMPLO find the same dataset.
    return dataSets_.value(nome.toLower(), nullptr);
}

TClientDataSet* TModuloDados::DataSet(const QString& nome) const
{
    TClientDataSet* d = AchaDataSet(nome);
    if (!d)
        throw qv::data::EDatabaseError(
            QStringLiteral("O módulo %1 não tem o conjunto de dados %2").arg(objectName(), nome));
    return d;
}

TDataSource* TModuloDados::DataSource(const QString& nome) const
{
    TDataSource* d = dataSources_.value(nome.toLower(), nullptr);
    if (!d)
        throw qv::data::EDatabaseError(
            QStringLiteral("O módulo %1 não tem a fonte de dados %2").arg(objectName(), nome));
    return d;
}

void TModuloDados::CriaDoCatalogo(const GanchosModulo& ganchos)
{
    // Stored before the loop because instalaGanchos reads ganchos_ for each dataset.
    ganchos_ = ganchos;
    const qv::catalog::Catalog& cat = catalogo_ ? *catalogo_ : qv::catalog::builtin();
    const auto criados = qv::core::CriaDataSetsDoModulo(cat, modulo_, Brokers, this);
    // Walks the catalog, not the map of created datasets, so that ordem_ keeps catalog order.
    for (const qv::catalog::DataSetDef& def : cat.dataSets()) {
        if (def.module != modulo_)
            continue;
        TClientDataSet* ds = criados.value(def.name);
        dataSets_.insert(def.name.toLower(), ds);
        ordem_.append(ds);
        // A dataset with another tag gets none of the module's hooks.
        if (ds->Tag == 0)
            instalaGanchos(ds);
    }
    // The first module of a name is the one reports and lookups find.
    if (!ModuloRelatorio(objectName()))
        RegistraModuloRelatorio(objectName(), this);
}

TDataSource* TModuloDados::CriaDataSource(const QString& nome, TClientDataSet* dataSet)
{
    auto* d = new TDataSource(dataSet, this);
    d->setObjectName(nome);
    dataSources_.insert(nome.toLower(), d);
    return d;
}

void TModuloDados::instalaGanchos(TClientDataSet* ds)
{
    // Each hook is a plain assignment, so a handler set on the dataset earlier is replaced, and
    // one set after CriaDoCatalogo wins. With Cadastro() a dataset gets all five; with Consulta()
    // only BeforeOpen, AfterOpen and AfterPost.
    const GanchosModulo g = ganchos_;
    if (g.cursor != GanchosModulo::Cursor::Nenhum) {
        const Qt::CursorShape forma = g.cursor == GanchosModulo::Cursor::Ampulheta ? Qt::WaitCursor : Qt::BusyCursor;
        ds->BeforeOpen = [forma](TClientDataSet*) { CursorTela(forma); };
    }
    if (g.cursorPadrao) {
        ds->AfterOpen = [](TClientDataSet*) { CursorTela(Qt::ArrowCursor); };
        ds->AfterPost = [](TClientDataSet*) { CursorTela(Qt::ArrowCursor); };
    }
    if (g.assina)
        ds->BeforePost = [](TClientDataSet* d) { GravaAssinaturaDataSet(d); };
    if (g.reconcilia)
        ds->OnReconcileError = &TModuloDados::DataSetReconcileError;
}

void TModuloDados::DataSetReconcileError(
    TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind, qv::data::ReconcileAction&)
{
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Information;
    r.caption = QStringLiteral("Exceção do Servidor");
    r.text = e.Message();
    qv::showMessage(r);
}

// ---------------------------------------------------------------- registration

namespace {

struct ModuloRegistrado {
    QString nome;
    // Turns null by itself when the module is deleted elsewhere, for instance by its QObject
    // owner.
    QPointer<TModuloDados> instancia;
};

QVector<ModuloRegistrado>& registrados()
{
    // Built on first use, so a registration made during static initialisation finds the list
    // ready.
    static QVector<ModuloRegistrado> r;
    return r;
}

} // namespace

void RegistraModuloDados(const QString& etapa, const QString& moduloCatalogo, const QString& nome,
    std::function<TModuloDados*()> cria, std::function<void()> esquece, bool recriavel)
{
    // The catalog may still be being read: its report names are registered
    // when the report table is first needed, in this call's place.
    AdiaRegistroRelatorio([moduloCatalogo, nome] {
        for (const qv::catalog::DataSetDef& def : qv::catalog::builtin().dataSets())
            if (def.module == moduloCatalogo)
                for (const QString& r : def.reportNames)
                    RegistraDataSetRelatorio(r, nome, def.name);
    });
    // The closures keep the position, not a reference, because a later append may move the
    // entries. Entries are not removed, so the position stays valid.
    const int indice = int(registrados().size());
    registrados().append({nome, nullptr});
    // The module start-up creates is the one reports find by its name, whatever
    // module of that name an earlier program of the process may have left.
    auto criaModulo = [indice, nome, cria] {
        TModuloDados* m = cria();
        registrados()[indice].instancia = m;
        if (m)
            RegistraModuloRelatorio(nome, m);
    };
    // Stays empty for a module that is kept across logoff.
    std::function<void()> libera;
    if (recriavel)
        libera = [indice, esquece] {
            // Deleting null does nothing, so this also works when the owner freed the module
            // first; esquece still runs to clear the variable.
            delete registrados()[indice].instancia.data();
            registrados()[indice].instancia = nullptr;
            if (esquece)
                esquece();
        };
    // The program's end frees every module still there, the kept ones too; one
    // already freed (by its owner) leaves the variable to whoever set it since.
    auto encerra = [indice, esquece] {
        if (registrados()[indice].instancia.isNull())
            return;
        delete registrados()[indice].instancia.data();
        registrados()[indice].instancia = nullptr;
        if (esquece)
            esquece();
    };
    qv::core::RegistraModulo(etapa, nome, criaModulo, libera, encerra);
}

QVector<TModuloDados*> ModulosDadosCriados()
{
    QVector<TModuloDados*> out;
    for (const ModuloRegistrado& m : registrados())
        if (m.instancia)
            out.append(m.instancia.data());
    return out;
}

#include "moc_modulodados.cpp"
