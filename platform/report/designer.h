#pragma once
// The report template designer: a template file opened on its pages, bands and
// objects at their design positions, edited with the mouse and the keyboard
// and saved back in the same XML (docs/reports.md). It reads and writes the
// file through the engine's own template document (templatedoc.h) and shows
// every element as the engine reads it, so the two never disagree; what it
// does not edit (data and dialog pages, scripts, event handler names, unknown
// attributes and objects) is written back as it was. A template's script is
// kept as text and never run; the designer tells the user when one is there.
//
//   qv::report::DesignerOptions o;
//   o.dataSets = {{"dsEmpresa", {"EMPCODIGO", "EMPRAZAOSOCIAL"}}};
//   o.variables = {{"Usuario", "'ninguém'"}};
//   const bool saved = qv::report::designReport("/tmp/Empresas.fr3", o, parent);
#include "platform/data/fieldtypes.h"
#include "platform/report/templatedoc.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QWidget;

namespace qv::report {

class IReportDataSet;
class ReportDesigner;

// A field's type as the catalog gives it, for the preview's sample rows.
struct DesignerFieldType {
    qv::data::FieldType type = qv::data::FieldType::Unknown; // Unknown: not known
    int size = 0; // texts: characters
    int scale = 0; // decimals
};

// A dataset the caller offers to templates: its user name and its fields, with
// their types in the same order when the caller knows them (the preview's sample
// rows then follow the types; without them, the fields' names).
struct DesignerDataSet {
    QString userName;
    QStringList fields;
    QVector<DesignerFieldType> types = {};
};

struct DesignerOptions {
    QVector<DesignerDataSet> dataSets;
    // The caller's variables (name, expression), offered beside the template's own.
    QVector<QPair<QString, QString>> variables;
    // The data the preview prints: the dataset of a user name, or nullptr (the
    // preview then prints the dataset empty, with the fields listed above).
    std::function<IReportDataSet*(const QString& userName)> previewData;
    QString caption; // window title; empty: "Designer de Relatórios"
};

// Opens the designer modally on a template file (a missing file starts a new
// template saved there); true when the user saved it at least once.
bool designReport(const QString& fileName, const DesignerOptions& options, QWidget* parent = nullptr);
// The same, telling a file that could not be opened (the user was told why).
enum class DesignOutcome { Saved, NotSaved, NotOpened };
DesignOutcome designReportFile(const QString& fileName, const DesignerOptions& options, QWidget* parent = nullptr);

// Seam for tests and callers that drive the window: called with each designer
// window just before it is shown modally.
using DesignerShownHook = std::function<void(ReportDesigner*)>;
DesignerShownHook setDesignerShownHook(DesignerShownHook hook);

} // namespace qv::report
