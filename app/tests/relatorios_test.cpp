// The report datasets every subsystem registers at start-up: every dataset a
// template the program carries reads is registered and binds once its module is
// there; and every registered name binds to its module's dataset (or data
// source) and goes with the module.
#include "app/subsistemas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/vinculos.h"
#include "platform/data/dataset.h"
#include "platform/report/template.h"
#include "resources/relatorios/relatorios.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The dataset user names a template reads: its pages', bands' and objects'
// datasets and the [name."FIELD"] references of its texts and expressions.
QSet<QString> nomesDoModelo(const qv::report::ReportTemplate& t)
{
    static const QRegularExpression referencia(QStringLiteral(R"(\[\s*(\w+)\s*\.\s*")"));
    QSet<QString> nomes;
    auto texto = [&](const QString& s) {
        for (auto it = referencia.globalMatch(s); it.hasNext();)
            nomes.insert(it.next().captured(1));
    };
    for (const qv::report::PageDef& p : t.pages) {
        if (!p.dataSet.isEmpty())
            nomes.insert(p.dataSet);
        for (const qv::report::BandDef& b : p.bands) {
            if (!b.dataSet.isEmpty())
                nomes.insert(b.dataSet);
            texto(b.condition);
            for (const qv::report::ObjectDef& o : b.objects) {
                if (!o.dataSet.isEmpty())
                    nomes.insert(o.dataSet);
                texto(o.text);
                texto(o.expression);
                texto(o.fileLink);
            }
        }
    }
    return nomes;
}

// Every template the program carries: the ones it gives a new server and its own.
QVector<QPair<QString, QByteArray>> modelos()
{
    QVector<QPair<QString, QByteArray>> m;
    for (const qv::resources::ModeloRelatorio& r : qv::resources::modelosRelatorio())
        m.append({r.nome, r.conteudo});
    for (QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.fr3")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        // The layouts the program fills from its own components' data.
        if (qv::resources::modelosProprios().contains(QFileInfo(f.fileName()).fileName()))
            continue;
        if (f.open(QIODevice::ReadOnly))
            m.append({f.fileName(), f.readAll()});
    }
    return m;
}

} // namespace

TEST(DataSetsRelatorio, EveryTemplatesDataSetIsRegisteredAndBinds)
{
    qv::app::RegistraSubsistemas();
    TdmArqRelatorioFast dm; // also brings the report module's own templates in
    const QVector<QPair<QString, QByteArray>> lista = modelos();
    ASSERT_FALSE(lista.isEmpty());
    QHash<QString, std::shared_ptr<QObject>> modulos;
    for (const auto& [nome, conteudo] : lista) {
        const qv::report::ReportTemplate t = qv::report::parseTemplate(conteudo);
        const QSet<QString> nomes = nomesDoModelo(t);
        EXPECT_FALSE(nomes.isEmpty()) << nome.toStdString();
        for (const QString& n : nomes) {
            const TRelatorioDataSet* e = DataSetRelatorio(n);
            ASSERT_NE(e, nullptr) << nome.toStdString() << ": " << n.toStdString() << " is not registered";
            // Bound once the module it names is there with the dataset it names.
            std::shared_ptr<QObject>& m = modulos[e->Modulo];
            if (!m) {
                m = std::make_shared<QObject>();
                RegistraModuloRelatorio(e->Modulo, m.get());
            }
            if (e->DataSource)
                (new qv::data::TDataSource(new qv::data::TClientDataSet(m.get()), m.get()))->setObjectName(e->DataSet);
            else if (!m->findChild<qv::data::TClientDataSet*>(e->DataSet))
                (new qv::data::TClientDataSet(m.get()))->setObjectName(e->DataSet);
            EXPECT_NE(dm.RelatorioDataSet(n), nullptr) << nome.toStdString() << ": " << n.toStdString();
        }
    }
}

TEST(DataSetsRelatorio, EveryUserNameBindsToItsModuleAndDataset)
{
    qv::app::RegistraSubsistemas();
    const QVector<TRelatorioDataSet>& registrados = DataSetsRelatorio();
    ASSERT_FALSE(registrados.isEmpty());

    // One entry per user name, each naming a module and a dataset.
    QSet<QString> vistos;
    for (const TRelatorioDataSet& e : registrados) {
        EXPECT_FALSE(vistos.contains(e.UserName.toLower())) << "registered twice: " << e.UserName.toStdString();
        vistos.insert(e.UserName.toLower());
        EXPECT_FALSE(e.Modulo.isEmpty()) << e.UserName.toStdString();
        EXPECT_FALSE(e.DataSet.isEmpty()) << e.UserName.toStdString();
    }

    // With every module present, each name gives the report a dataset; a module
    // that goes takes its names with it.
    QHash<QString, std::shared_ptr<QObject>> modulos;
    for (const TRelatorioDataSet& v : registrados) {
        if (v.Modulo == QLatin1String("TdmArqRelatorioFast"))
            continue; // the report module's own datasets
        std::shared_ptr<QObject>& m = modulos[v.Modulo];
        if (!m) {
            m = std::make_shared<QObject>();
            RegistraModuloRelatorio(v.Modulo, m.get());
        }
        if (v.DataSource) {
            auto* fonte = new qv::data::TDataSource(new qv::data::TClientDataSet(m.get()), m.get());
            fonte->setObjectName(v.DataSet);
        } else if (!m->findChild<qv::data::TClientDataSet*>(v.DataSet)) {
            (new qv::data::TClientDataSet(m.get()))->setObjectName(v.DataSet);
        }
    }
    TdmArqRelatorioFast dm;
    for (const TRelatorioDataSet& v : registrados)
        EXPECT_NE(dm.RelatorioDataSet(v.UserName), nullptr) << v.UserName.toStdString();
    modulos.remove(QStringLiteral("dmArqClinico"));
    EXPECT_EQ(dm.RelatorioDataSet(QStringLiteral("dsAtendimento")), nullptr);
    EXPECT_NE(dm.RelatorioDataSet(QStringLiteral("dsEmpresa")), nullptr);
}
