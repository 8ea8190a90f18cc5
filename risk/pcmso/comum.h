#pragma once
// What the PCMSO editor and its tabs share: a sheet, a button of a tab, a grid
// over a data source with its columns, the programme filters of a list, and a
// set read again when it holds no pending change.
#include "core/forms/padrao.h"
#include "platform/ui/dbgrid.h"

#include <QList>
#include <QString>
#include <QVariant>

class QBoxLayout;
class QRadioButton;
class QWidget;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TPageControl;
class TTabSheet;
} // namespace qv::ui

namespace qv::risk::pcmso {

// A sheet of `pc`, with a vertical layout unless its tab makes one.
qv::ui::TTabSheet* Aba(qv::ui::TPageControl* pc, const char* nome, const QString& texto, bool comLayout = true);
// A standard button of a tab whose click runs `handler` of `dono` through Protegido.
template <class T>
qv::ui::TcxButton* BotaoAba(
    QWidget* pai, const char* nome, const QString& texto, int tag, T* dono, void (T::*handler)())
{
    qv::ui::TcxButton* b = TfrmPadrao::BotaoPadrao(pai, nome, texto, tag);
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(b), dono, handler);
    return b;
}
// A grid over `fonte` with its columns, ordered by a title click when `ordena`.
qv::ui::TDBGrid* Grade(QWidget* dono, qv::data::TDataSource* fonte, const char* nome,
    const QList<qv::ui::TGridColumn>& colunas, bool ordena = true);
// `ds` filtered by `filtro` (none when empty).
void Filtra(qv::data::TClientDataSet* ds, const QString& filtro);
// "Todos" / "Segurança" / "Medicina" (checked) in `linha` over a list, named
// "rb" + prefixo + "Todos" ...: each sets its filter of `ds`. The editor set the
// "Medicina" filter when it was created.
void Filtros(QWidget* dono, QBoxLayout* linha, qv::data::TClientDataSet* ds, const char* prefixo,
    const QString& seguranca, const QString& medicina, QRadioButton*& todos, QRadioButton*& seg, QRadioButton*& med);
// The set read again, unless it holds changes not yet applied.
void Refresca(qv::data::TClientDataSet* ds);

// The programme filters of the professionals and the schedule.
extern const char* const kProfSeguranca;
extern const char* const kProfMedicina;
extern const char* const kCroSeguranca;
extern const char* const kCroMedicina;

} // namespace qv::risk::pcmso
