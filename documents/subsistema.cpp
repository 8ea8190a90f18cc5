#include "documents/subsistema.h"

#include "core/registro/telas.h"
#include "documents/richeditor.h"

namespace qv::documents {

void RegistraSubsistema()
{
    // The rich-text model editor; callers reach it through TRichEditor.
    qv::core::RegistraTela<TfrmRibbonRichEditMain>();
}

} // namespace qv::documents
