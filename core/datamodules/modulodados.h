#pragma once
// The base of every data module: built from its module of the dataset catalog
// (docs/catalog.md), it creates and owns the module's client datasets, the data
// sources it declares and, for the main module, the brokers; it finds them by
// name (an unknown name raises a clear error instead of giving a null pointer)
// and installs the module's hooks on every dataset whose tag is 0.
//
//   class TdmArqExemplo : public TModuloDados {
//   public:
//       explicit TdmArqExemplo(QObject* owner = nullptr)
//           : TModuloDados(QStringLiteral("TdmArqExemplo"), QStringLiteral("dmArqExemplo"), owner)
//       {
//           CriaDoCatalogo(GanchosModulo::Cadastro());
//           cdsExemplo = DataSet(QStringLiteral("cdsExemplo"));
//           dsExemplo = CriaDataSource(QStringLiteral("dsExemplo"), cdsExemplo);
//       }
//       qv::data::TClientDataSet* cdsExemplo;
//       qv::data::TDataSource* dsExemplo;
//   };
//
// The datasets' brokers are those of the main data module (dmArqMain) unless the
// module answers them itself (the main module owns them).
#include "platform/data/dataset.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

namespace qv::catalog {
class Catalog;
}

// The hooks a module gives each of its datasets with tag 0.
struct GanchosModulo {
    enum class Cursor { Nenhum, Ampulheta, EsperaBanco };
    Cursor cursor = Cursor::Nenhum; // shown while the dataset opens
    bool cursorPadrao = false; // the default cursor after each open and post
    bool assina = false; // the ASSINA stamp before each post (when the field exists)
    bool reconcilia = false; // the "Exceção do Servidor" box on a refused row

    // No hooks (the main module).
    static GanchosModulo Nenhum() { return {}; }
    // Registry, clinical and eSocial modules: hourglass, stamp, refusal box.
    static GanchosModulo Cadastro() { return {Cursor::Ampulheta, true, true, true}; }
    // Company, finance and commercial modules: database-wait cursor, stamp, refusal box.
    static GanchosModulo Empresa() { return {Cursor::EsperaBanco, true, true, true}; }
    // Risk-analysis module: hourglass and stamp; it gives its datasets their own refusal boxes.
    static GanchosModulo AnaliseRisco() { return {Cursor::Ampulheta, true, true, false}; }
    // Query module: the database-wait cursor only.
    static GanchosModulo Consulta() { return {Cursor::EsperaBanco, true, false, false}; }
};

class TModuloDados : public QObject {
    Q_OBJECT
public:
    // modulo: the catalog's module ("TdmArqMain"); nome: the component name
    // ("dmArqMain") by which reports and lookups find the module.
    // catalogo: nullptr for the one built into the program.
    TModuloDados(const QString& modulo, const QString& nome, QObject* owner = nullptr,
        const qv::catalog::Catalog* catalogo = nullptr);
    ~TModuloDados() override;

    const QString& ModuloCatalogo() const { return modulo_; }

    // The dataset or data source of that name; raises qv::data::EDatabaseError
    // naming the module when it has none.
    qv::data::TClientDataSet* DataSet(const QString& nome) const;
    qv::data::TDataSource* DataSource(const QString& nome) const;
    // nullptr when unknown.
    qv::data::TClientDataSet* AchaDataSet(const QString& nome) const;
    // The module's datasets in catalog order.
    const QVector<qv::data::TClientDataSet*>& DataSets() const { return ordem_; }

    // The hooks installed by CriaDoCatalogo.
    const GanchosModulo& Ganchos() const { return ganchos_; }

    // Shows a refused row's server text in the box "Exceção do Servidor"; the
    // reconcile action stays as proposed, so the change stays pending.
    static void DataSetReconcileError(qv::data::TClientDataSet* dataSet, qv::data::EReconcileError& e,
        qv::data::UpdateKind kind, qv::data::ReconcileAction& action);

protected:
    // Creates every dataset of the module from the catalog (masters before their
    // nested details) and hooks those with tag 0.
    void CriaDoCatalogo(const GanchosModulo& ganchos);
    // A data source of the module over a dataset.
    qv::data::TDataSource* CriaDataSource(const QString& nome, qv::data::TClientDataSet* dataSet);
    // The broker a dataset names; the default asks the main data module. nullptr
    // when unknown (CriaDoCatalogo then raises naming the dataset).
    std::function<qv::data::IAppServer*(const QString&)> Brokers;

private:
    void instalaGanchos(qv::data::TClientDataSet* ds);

    QString modulo_;
    const qv::catalog::Catalog* catalogo_;
    GanchosModulo ganchos_;
    QHash<QString, qv::data::TClientDataSet*> dataSets_; // lower-case name
    QVector<qv::data::TClientDataSet*> ordem_;
    QHash<QString, qv::data::TDataSource*> dataSources_;
};

// Registers a data module class for start-up: created under the status line
// `etapa` (cria also sets the process-wide variable, esquece clears it); with
// `recriavel` the logoff frees and creates it again. The report names its
// catalog entries give are registered for the report data module in this
// call's place, once the catalog is read (AdiaRegistroRelatorio).
void RegistraModuloDados(const QString& etapa, const QString& moduloCatalogo, const QString& nome,
    std::function<TModuloDados*()> cria, std::function<void()> esquece, bool recriavel);

template <typename T>
void RegistraModuloDados(
    const QString& etapa, const QString& moduloCatalogo, const QString& nome, T** referencia, bool recriavel = true)
{
    RegistraModuloDados(
        etapa, moduloCatalogo, nome,
        [referencia]() -> TModuloDados* {
            *referencia = new T;
            return *referencia;
        },
        [referencia] { *referencia = nullptr; }, recriavel);
}

// The registered data modules that exist now, in registration order (tests walk them).
QVector<TModuloDados*> ModulosDadosCriados();
