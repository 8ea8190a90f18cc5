#pragma once
// What the PCMSO editor and its tabs share: a grid over a data source with its
// columns, the programme filters of a list, a field by name, a set read again
// when it holds no pending change.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QBoxLayout;
class QRadioButton;
class QWidget;

namespace qv::data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
} // namespace qv::ui

namespace qv::risco::pcmso {

qv::ui::TDBGrid* Grade(QWidget* dono, qv::data::TDataSource* fonte, const char* nome,
    const QList<QPair<QString, QString>>& colunas, bool ordena = true);
// `ds` filtered by `filtro` (none when empty).
void Filtra(qv::data::TClientDataSet* ds, const QString& filtro);
// "Todos" / "Segurança" / "Medicina" (checked) in `linha` over a list, named
// "rb" + prefixo + "Todos" ...: each sets its filter of `ds`. The editor set the
// "Medicina" filter when it was created.
void Filtros(QWidget* dono, QBoxLayout* linha, qv::data::TClientDataSet* ds, const char* prefixo,
    const QString& seguranca, const QString& medicina, QRadioButton*& todos, QRadioButton*& seg, QRadioButton*& med);
qv::data::TField* Campo(qv::data::TClientDataSet* ds, const char* nome);
QVariant Atual(qv::data::TClientDataSet* ds, const char* nome);
// The set read again, unless it holds changes not yet applied.
void Refresca(qv::data::TClientDataSet* ds);

// The programme filters of the professionals and the schedule.
extern const char* const kProfSeguranca;
extern const char* const kProfMedicina;
extern const char* const kCroSeguranca;
extern const char* const kCroMedicina;

} // namespace qv::risco::pcmso
