#pragma once
// What the dialogs over a nested row of a sector or a GHE (or over a row of the
// analysis's equipment) share. Each is a row dialog (core/forms/padraofilho.h):
// "Gravar" checks, posts the row and the masters above it and applies the
// sector, the GHE or the equipment with no error tolerance, since the row
// travels with its master; a refused apply keeps the dialog open with the row
// pending (the data module showed the server's reason); "Cancelar", Esc and the
// window's close button discard what the dialog began.
#include "core/forms/padraofilho.h"
#include "core/forms/painelcampos.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace dt {

inline void codigoNumerico(QLineEdit* e)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
}

} // namespace dt
