/*
 * Builds the surroundings the report routines expect: a test server answering for the report
 * table, data modules registered under the names the routines ask for, and TEMP moved to a folder
 * of the test. ReportServer collects rows with addTemplate, and publish hands them to the server,
 * so templates are added first. Environment connects cdsRelatorio to that server and undoes the
 * registrations and TEMP when it is destroyed.
 */
#include "core_report_testing.h"

#include "core/main/subsistema.h"

#include "core/report/vinculos.h"

#include <QDir>

using qv::data::FieldType;
using qv::data::TClientDataSet;

namespace qv::core::testing {

void ReportServer::addTemplate(int codigo, const QVariant& nucleo, const QString& nome, const QByteArray& conteudo)
{
    rows << QVariantList{codigo, nucleo, nome, QStringLiteral("Modelo ") + nome, conteudo, QString()};
}

void ReportServer::publish()
{
    QVector<qv::data::TFieldDef> fields{qv::data::fieldDef("RELCODIGO", FieldType::Integer),
        qv::data::fieldDef("NUCCODIGO", FieldType::Integer), qv::data::fieldDef("RELNOME", FieldType::String, 60),
        qv::data::fieldDef("RELDESCRICAO", FieldType::String, 250), qv::data::fieldDef("RELRELATORIO", FieldType::Blob),
        qv::data::fieldDef("ASSINA", FieldType::String, 23)};
    fields[0].providerFlags |= qv::data::pfInKey;
    server.AddProvider("dspRelatorio", fields, rows);
    // The server answers the rows of the name asked, whatever their núcleo.
    server.Where = [](const QString& provider, const qv::data::TParams& params, const QJsonArray& row) {
        // Other providers pass unfiltered; a test needing more wraps this function after
        // publish(), which sets it.
        if (provider != QLatin1String("dspRelatorio"))
            return true;
        auto& p = const_cast<qv::data::TParams&>(params);
        const qv::data::TParam* nome = p.FindParam("RELNOME");
        // Without a RELNOME parameter no row matches. Index 2 is RELNOME in the order of the field
        // list.
        return nome && row.at(2).toString() == nome->AsString();
    };
}

Environment::Environment()
{
    qv::core::RegistraSubsistema(); // the core's report datasets
    oldTemp = qgetenv("TEMP");
    qputenv("TEMP", QDir::toNativeSeparators(temp.path()).toLocal8Bit());
    dmArqMain = std::make_unique<QObject>();
    cdsRelatorio = new TClientDataSet(dmArqMain.get());
    cdsRelatorio->setObjectName("cdsRelatorio");
    cdsRelatorio->SetProviderName("dspRelatorio");
    // The member order keeps this pointer valid: reports is declared before dmArqMain and so is
    // destroyed after it.
    cdsRelatorio->SetRemoteServer(&reports.server);
    dmArqConsulta = std::make_unique<QObject>();
    RegistraModuloRelatorio("dmArqMain", dmArqMain.get());
    RegistraModuloRelatorio("dmArqConsulta", dmArqConsulta.get());
}

Environment::~Environment()
{
    // Done in the destructor body, while both modules still exist; the members are destroyed after
    // it.
    RemoveModuloRelatorio(dmArqMain.get());
    RemoveModuloRelatorio(dmArqConsulta.get());
    // A null array means TEMP was not set before, which differs from being set to an empty value.
    if (oldTemp.isNull())
        qunsetenv("TEMP");
    else
        qputenv("TEMP", oldTemp);
}

QString Environment::tempPath(const QString& name) const
{
    return QDir(temp.path()).filePath(name);
}

QByteArray minimalTemplate(const QString& text)
{
    QString t = text;
    // The ampersand goes first; replaced later, it would turn the "&quot;" just written into
    // "&amp;quot;".
    t.replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;");
    return QStringLiteral("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"30\">"
                          "<TfrxMemoView Name=\"M\" Width=\"700\" Height=\"20\" Text=\"%1\"/></TfrxReportTitle>"
                          "</TfrxReportPage></TfrxReport>")
        .arg(t)
        .toUtf8();
}

} // namespace qv::core::testing
