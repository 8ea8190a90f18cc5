#include "documents/subsistema.h"

#include "core/contratos/documentos.h"
#include "core/registro/telas.h"
#include "documents/richeditor.h"

namespace qv::documents {

void RegistraSubsistema()
{
    // The rich-text model editor; callers reach it through TRichEditor.
    qv::core::RegistraTela<TfrmRibbonRichEditMain>();
    qv::contratos::Registra<qv::contratos::documentos::EditarTextoRico>(
        [](qv::contratos::documentos::EditarTextoRico& c) { return TRichEditor::EditarTexto(c.TEXTO); });
}

} // namespace qv::documents
