#pragma once
// The GHE copied by the analysis editor's "Copiar GHE" and pasted by its
// "Colar GHE". The analysis list screen owns one for as long as it is open,
// so a copy outlives the editor and crosses sectors and analyses; an editor
// opened from elsewhere gets none.
#include <QString>

namespace qv::risk {

struct TGHECopiado {
    int iGHECodigoMestre = 0;
    QString sGHENomeMestre;
    QString sSetorNomeMestre;

    bool Copiado() const { return iGHECodigoMestre > 0; }
    void Limpa() { *this = TGHECopiado(); }
};

} // namespace qv::risk
