// The before-post hook lives apart from the stamp itself so that only callers
// of the dataset engine pull the engine in.
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "platform/data/dataset.h"

void GravaAssinaturaDataSet(qv::data::TClientDataSet* dataSet)
{
    CursorTela(Qt::WaitCursor);
    if (!dataSet)
        return;
    qv::data::TField* field = dataSet->FindField(QStringLiteral("ASSINA"));
    if (!field)
        return;
    field->SetAsString(GeraAssinatura(field->AsString()));
}
