#pragma once
// What the absence and work-accident wizards build alike: a page with its step
// buttons, the grid of a page (above the page's button bar), a caption that
// takes its control's shortcut, and controls bound to a field of the wizard's
// row under names of their own.
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TActivePageControl;
class TActiveTabSheet;
class TDBCheckBox;
class TDBDateEdit;
class TDBEdit;
} // namespace qv::ui

namespace qv::medicine {

qv::ui::TActiveTabSheet* PaginaAssistente(qv::ui::TActivePageControl* pc, const char* nome, const QString& titulo,
    bool anterior, bool proximo, bool finalizar);
QGridLayout* GradePaginaAssistente(QWidget* pagina);
QLabel* RotuloAssistente(const QString& texto, QWidget* controle);
qv::ui::TDBEdit* EditAssistente(
    QWidget* pai, const char* nome, qv::data::TDataSource* fonte, QLatin1String campo, bool somenteLeitura = false);
// Stores "1" ticked and "0" not.
qv::ui::TDBCheckBox* MarcaAssistente(
    QWidget* pai, const char* nome, const QString& titulo, qv::data::TDataSource* fonte, QLatin1String campo);
qv::ui::TDBDateEdit* DataAssistente(QWidget* pai, const char* nome, qv::data::TDataSource* fonte, QLatin1String campo);

} // namespace qv::medicine
