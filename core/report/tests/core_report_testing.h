#pragma once
// Fixtures of the report glue tests: stand-in data modules on a test server, a
// temporary folder of their own.
#include "platform/data/dataset.h"
#include "platform/testing/testing_provider.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace qv::core::testing {

// The report table: RELCODIGO, NUCCODIGO, RELNOME, RELDESCRICAO, RELRELATORIO, ASSINA.
struct ReportServer {
    qv::data::TestingAppServer server;
    QList<QVariantList> rows;
    void addTemplate(int codigo, const QVariant& nucleo, const QString& nome, const QByteArray& conteudo);
    void publish();
};

// dmArqMain (cdsRelatorio) and dmArqConsulta (cdsModeloLaudo, cdsModeloPPRA,
// cdsModeloPCMSO, cdsEmpBloqFaturamento) registered for the report routines,
// TEMP pointing at a folder of the test.
struct Environment {
    QTemporaryDir temp;
    QByteArray oldTemp;
    ReportServer reports;
    std::unique_ptr<QObject> dmArqMain;
    std::unique_ptr<QObject> dmArqConsulta;
    qv::data::TClientDataSet* cdsRelatorio = nullptr;
    Environment();
    ~Environment();
    QString tempPath(const QString& name) const;
};

QByteArray minimalTemplate(const QString& text);

} // namespace qv::core::testing
