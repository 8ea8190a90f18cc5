// The data-module base: datasets built from the module's catalog entries, found
// by name, and the hooks each kind of module gives its datasets with tag 0.
#include "core/datamodules/modulodados.h"
#include "core/registro/modulos.h"
#include "core/report/vinculos.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/catalog/catalog.h"
#include "platform/data/errors.h"
#include "platform/testing/testing_provider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include <gtest/gtest.h>

using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace {

// A small catalog with the three kinds of dataset the tests need: one with a provider and tag 0,
// one on the same provider with tag 1, and one held in memory with tag 0 and no provider.
const char* kCatalogo = R"({"module": "TdmArqTeste",
 "tables": [{"name": "TESTEITEM", "primaryKey": ["ITECODIGO"], "columns": [
   {"name": "ITECODIGO", "type": "integer", "notNull": true},
   {"name": "ITENOME", "type": "string", "size": 40},
   {"name": "ASSINA", "type": "string", "size": 23}]}],
 "providers": [{"serverClass": "TsmCadastro", "name": "dspTesteItem", "table": "TESTEITEM", "shared": true, "fields": [
   {"name": "ITECODIGO", "type": "integer", "key": true},
   {"name": "ITENOME", "type": "string", "size": 40},
   {"name": "ASSINA", "type": "string", "size": 23}]}],
 "datasets": [
   {"name": "cdsItem", "provider": "dspTesteItem", "broker": "cbCadastro", "tag": 0, "reportNames": ["dsItem"]},
   {"name": "cdsItemLivre", "provider": "dspTesteItem", "broker": "cbCadastro", "tag": 1},
   {"name": "cdsTotais", "memory": true, "tag": 0, "fields": [{"name": "TOTAL", "type": "integer"}]}]})";

// The catalog is built on first use and then kept to the end of the process. Modules are given its
// address, so it has to outlive them.
const qv::catalog::Catalog& catalogo()
{
    static qv::catalog::Catalog c = [] {
        qv::catalog::Catalog cat;
        QStringList erros;
        cat.addJson(kCatalogo, QStringLiteral("teste.json"), &erros);
        // Errors from reading the JSON and from validating the result are gathered and reported
        // together. The check is non-fatal because a fatal one cannot be used in a function that
        // returns a value.
        erros += cat.validate();
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        return cat;
    }();
    return c;
}

// A module with one dataset and one data source exposed as members. It keeps the server pointer
// without owning it, so each test declares its server before the module and has it destroyed
// afterwards.
class TdmArqTeste : public TModuloDados {
public:
    TdmArqTeste(const GanchosModulo& g, qv::data::IAppServer* servidor)
        : TModuloDados(QStringLiteral("TdmArqTeste"), QStringLiteral("dmArqTeste"), nullptr, &catalogo())
    {
        // The broker lookup has to be set before the datasets are created, since creation asks it
        // for the server of each broker named in the catalog. Only after creation can cdsItem be
        // found and given a data source.
        Brokers = [servidor](const QString& b) { return b == QLatin1String("cbCadastro") ? servidor : nullptr; };
        CriaDoCatalogo(g);
        cdsItem = DataSet(QStringLiteral("cdsItem"));
        dsItem = CriaDataSource(QStringLiteral("dsItem"), cdsItem);
    }
    TClientDataSet* cdsItem;
    qv::data::TDataSource* dsItem;
};

struct Servidor {
    qv::data::TestingAppServer s;
    Servidor()
    {
        s.AddProvider(QStringLiteral("dspTesteItem"),
            {qv::data::fieldDef(QStringLiteral("ITECODIGO"), FieldType::Integer),
                qv::data::fieldDef(QStringLiteral("ITENOME"), FieldType::String, 40),
                qv::data::fieldDef(QStringLiteral("ASSINA"), FieldType::String, 23)},
            {{1, QStringLiteral("Luva"), QString()}});
    }
};

// Qt returns null when no override cursor is set; that is reported as the arrow, so callers can
// compare shapes without a null check.
Qt::CursorShape cursorAtual()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

} // namespace

TEST(ModuloDados, DatasetsFromTheCatalogFoundByNameOrAClearError)
{
    Servidor srv;
    TdmArqTeste dm(GanchosModulo::Cadastro(), &srv.s);
    ASSERT_EQ(dm.DataSets().size(), 3);
    EXPECT_EQ(dm.DataSets().at(0), dm.cdsItem);
    // The name is given in capitals on purpose: the lookup ignores case and yields the dataset
    // under its declared name.
    EXPECT_EQ(dm.DataSet(QStringLiteral("CDSITEMLIVRE"))->objectName(), QStringLiteral("cdsItemLivre"));
    EXPECT_EQ(dm.DataSet(QStringLiteral("cdsItemLivre"))->Tag, 1);
    EXPECT_EQ(dm.DataSource(QStringLiteral("dsItem")), dm.dsItem);
    // The two lookups differ on an unknown name: this one returns null, while DataSet and
    // DataSource raise the error checked below.
    EXPECT_EQ(dm.AchaDataSet(QStringLiteral("cdsNada")), nullptr);
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one list.
    for (auto busca : {+[](TdmArqTeste& m) { m.DataSet(QStringLiteral("cdsNada")); },
             +[](TdmArqTeste& m) { m.DataSource(QStringLiteral("cdsNada")); }}) {
        try {
            busca(dm);
            ADD_FAILURE() << "an unknown name was found";
        } catch (const qv::data::EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("dmArqTeste"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("cdsNada"))) << e.what();
        }
    }
    dm.cdsItem->Open();
    EXPECT_EQ(dm.cdsItem->RecordCount(), 1);

    // A broker the module does not know is named with the dataset.
    struct SemBroker : TModuloDados {
        SemBroker() : TModuloDados(QStringLiteral("TdmArqTeste"), QStringLiteral("dmSemBroker"), nullptr, &catalogo())
        {
            // This broker lookup knows no name at all, so creating the datasets must fail inside
            // the constructor with an error that names the broker.
            Brokers = [](const QString&) { return nullptr; };
            CriaDoCatalogo(GanchosModulo::Nenhum());
        }
    };
    try {
        SemBroker s;
        ADD_FAILURE() << "created without a broker";
    } catch (const qv::data::EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cbCadastro"))) << e.what();
    }
}

TEST(ModuloDados, EachKindOfModuleHooksItsDatasetsWithTagZero)
{
    struct Caso {
        const char* nome;
        GanchosModulo g;
        Qt::CursorShape abrindo; // ArrowCursor: no cursor hook
        bool padrao, assina, reconcilia;
    };
    // The kinds differ in more than one way: the cursor shown while opening, whether a record is
    // stamped before posting, and whether server refusals are handled. The risk analysis kind
    // stamps its records but has no handler for refusals, and the main module's kind hooks
    // nothing.
    const Caso casos[] = {
        {"cadastro", GanchosModulo::Cadastro(), Qt::WaitCursor, true, true, true},
        {"empresa", GanchosModulo::Empresa(), Qt::BusyCursor, true, true, true},
        {"analise de risco", GanchosModulo::AnaliseRisco(), Qt::WaitCursor, true, true, false},
        {"consulta", GanchosModulo::Consulta(), Qt::BusyCursor, true, false, false},
        {"principal", GanchosModulo::Nenhum(), Qt::ArrowCursor, false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Servidor srv;
        TdmArqTeste dm(c.g, &srv.s);
        // The in-memory dataset is checked beside the one with a provider, because the hooks go by
        // the tag and not by where the data comes from.
        for (const char* nome : {"cdsItem", "cdsTotais"}) {
            TClientDataSet* ds = dm.DataSet(QString::fromLatin1(nome));
            EXPECT_EQ(bool(ds->BeforeOpen), c.abrindo != Qt::ArrowCursor) << nome;
            EXPECT_EQ(bool(ds->AfterOpen), c.padrao) << nome;
            EXPECT_EQ(bool(ds->AfterPost), c.padrao) << nome;
            EXPECT_EQ(bool(ds->BeforePost), c.assina) << nome;
            EXPECT_EQ(bool(ds->OnReconcileError), c.reconcilia) << nome;
        }
        // Tag 1 keeps its own handlers only.
        TClientDataSet* livre = dm.DataSet(QStringLiteral("cdsItemLivre"));
        EXPECT_FALSE(livre->BeforeOpen || livre->AfterOpen || livre->BeforePost || livre->OnReconcileError);
        if (dm.cdsItem->BeforeOpen) {
            // The handler is called by hand because a complete open also runs AfterOpen, which
            // takes the cursor away before it could be looked at.
            dm.cdsItem->BeforeOpen(dm.cdsItem);
            EXPECT_EQ(cursorAtual(), c.abrindo);
        }
        dm.cdsItem->Open();
        if (c.padrao) {
            // BeforeOpen has by now run twice, once by hand and once in Open, yet no override may
            // remain. The hooks must therefore not leave one cursor stacked under another.
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        }
        // The cursor belongs to the whole application, so it is reset before the next case.
        CursorTela(Qt::ArrowCursor);
    }
}

TEST(ModuloDados, StampBeforePostAndTheServersRefusalInItsBox)
{
    // The stamp takes time, núcleo and user from this shared context. Fixed values make its
    // beginning predictable.
    ContextoAssinatura ctx;
    ctx.horaServidor = [] { return QDateTime(QDate(2026, 3, 4), QTime(10, 20)); };
    ctx.nucleo = [] { return 7; };
    ctx.usuario = [] { return 12; };
    DefineContextoAssinatura(ctx);

    for (const bool cadastro : {true, false}) {
        SCOPED_TRACE(cadastro ? "cadastro" : "consulta");
        Servidor srv;
        // The server refuses a row by returning a message and accepts it by returning an empty
        // text; only the name 'Recusado' is turned down.
        srv.s.Refuse = [](const QString&, const QString&, const QJsonObject& row) {
            return row[QStringLiteral("values")].toObject()[QStringLiteral("ITENOME")].toString()
                    == QStringLiteral("Recusado")
                ? QStringLiteral("KEY VIOLATION: item repetido")
                : QString();
        };
        TdmArqTeste dm(cadastro ? GanchosModulo::Cadastro() : GanchosModulo::Consulta(), &srv.s);
        dm.cdsItem->Open();
        dm.cdsItem->Edit();
        dm.cdsItem->FieldByName(QStringLiteral("ITENOME"))->SetAsString(QStringLiteral("Recusado"));
        dm.cdsItem->Post();
        const QString assina = dm.cdsItem->FieldByName(QStringLiteral("ASSINA"))->AsString();
        // One comparison covers both kinds: the registry module's stamp must begin with 4 March
        // 2026, 10:20, written as 202603041020, and the query module's must not.
        EXPECT_EQ(assina.startsWith(QStringLiteral("202603041020")), cadastro) << assina.toStdString();

        // The recorder has to be in place before the updates are sent, so that the box is recorded
        // for the checks below.
        qv::ScopedMessageRecorder caixas;
        const int erros = dm.cdsItem->ApplyUpdates(0);
        EXPECT_EQ(erros, 1);
        if (cadastro) {
            ASSERT_EQ(caixas.count(), 1);
            EXPECT_EQ(caixas.last().caption, QStringLiteral("Exceção do Servidor"));
            EXPECT_EQ(caixas.last().icon, qv::MessageIcon::Information);
            EXPECT_EQ(caixas.last().text, QStringLiteral("KEY VIOLATION: item repetido"));
        } else {
            // Without a reconcile handler the refusal shows no box. The caller learns of it only
            // from the error count, which is 1 for both kinds.
            EXPECT_EQ(caixas.count(), 0);
        }
        EXPECT_GT(dm.cdsItem->ChangeCount(), 0); // the refused change stays pending
    }
    // The context is emptied and the cursor reset because both outlive this test and would reach
    // the next one.
    DefineContextoAssinatura({});
    CursorTela(Qt::ArrowCursor);
}

// A module the logoff keeps lives to the end of its program, and no longer: the
// next program of the process makes its own, and reports find that one, even
// beside a module of the name that something else left alive.
TEST(ModuloDados, AKeptModuleEndsWithItsProgramAndReportsFindTheLiveOne)
{
    // Server and pointer are static so that the registered functions can use them without a
    // capture, and because the registration may be used after this test's locals are gone.
    static Servidor srv;
    static TModuloDados* mantido = nullptr;
    const QString etapa = QStringLiteral("Teste Mantido");
    RegistraModuloDados(
        etapa, QStringLiteral("TdmArqTeste"), QStringLiteral("dmArqTeste"),
        []() -> TModuloDados* {
            mantido = new TdmArqTeste(GanchosModulo::Nenhum(), &srv.s);
            return mantido;
        },
        [] { mantido = nullptr; }, false);

    qv::core::CriaModulos(etapa);
    // A QPointer turns null when its object is destroyed, so the test can ask whether the module
    // still lives without touching freed memory.
    const QPointer<TModuloDados> primeiro = mantido;
    ASSERT_NE(primeiro, nullptr);
    EXPECT_EQ(ModuloRelatorio(QStringLiteral("dmArqTeste")), primeiro.data());
    qv::core::LiberaModulos(); // a logoff keeps it
    EXPECT_FALSE(primeiro.isNull());
    qv::core::EncerraModulos(); // the program ends
    EXPECT_TRUE(primeiro.isNull());
    // The function given at registration must have run by now and cleared the variable, so it does
    // not keep the address of a destroyed module.
    EXPECT_EQ(mantido, nullptr);
    EXPECT_EQ(ModuloRelatorio(QStringLiteral("dmArqTeste")), nullptr);

    // The next program's start.
    qv::core::CriaModulos(etapa);
    EXPECT_EQ(ModuloRelatorio(QStringLiteral("dmArqTeste")), mantido);
    qv::core::EncerraModulos();
    {
        // A module of the name made before the start (the first of its name).
        TdmArqTeste outro(GanchosModulo::Nenhum(), &srv.s);
        // With no registered module alive, the lookup settles for this one. Once the program
        // starts, the registered module takes precedence although it was made later.
        ASSERT_EQ(ModuloRelatorio(QStringLiteral("dmArqTeste")), &outro);
        qv::core::CriaModulos(etapa);
        EXPECT_EQ(ModuloRelatorio(QStringLiteral("dmArqTeste")), mantido);
        EXPECT_NE(mantido, &outro);
        qv::core::EncerraModulos();
        // The local module is still alive here, but after the program's end the lookup no longer
        // offers it.
        EXPECT_EQ(ModuloRelatorio(QStringLiteral("dmArqTeste")), nullptr);
    }
    // A module freed by its owner, the variable set to the owner's own: the end
    // frees nothing more and leaves the variable as the owner set it.
    qv::core::CriaModulos(etapa);
    // The owner deletes the module before the end of the program and points the variable at a
    // local object. An end that deleted through the variable would destroy an object that lives on
    // the stack.
    delete mantido;
    TdmArqTeste seu(GanchosModulo::Nenhum(), &srv.s);
    mantido = &seu;
    qv::core::EncerraModulos();
    EXPECT_EQ(mantido, &seu);
    // The variable is static and would otherwise keep pointing at the local module after the test
    // returns.
    mantido = nullptr;
}
