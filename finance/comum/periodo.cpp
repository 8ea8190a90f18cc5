/*
 * Stacks a label over a new date box in a column added to linha; pai owns both widgets, the caller
 * only uses the returned box.
 */
#include "finance/comum/periodo.h"

#include "platform/ui/controls.h"

#include <QBoxLayout>
#include <QLabel>

namespace qv::finance {

qv::ui::TDateEdit* DataRotulada(QWidget* pai, QBoxLayout* linha, const char* nome, const QString& titulo)
{
    auto* v = new QVBoxLayout;
    v->addWidget(new QLabel(titulo, pai));
    auto* e = new qv::ui::TDateEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setFixedWidth(110);
    v->addWidget(e);
    linha->addLayout(v);
    return e;
}

} // namespace qv::finance
