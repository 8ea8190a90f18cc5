#pragma once
// The companions of a sector copied by the sector dialog and pasted back into
// another, kept by the risk-analysis editor while it is open.
#include <QDateTime>
#include <QString>

namespace qv::risk {

struct TAcompanhantesCopiados {
    QString sRepresentante, sCargoRepresentante, sTipoDoctoRep, sDoctoRep, sRepresentante2, sCargoRepresentante2,
        sTipoDoctoRep2, sDoctoRep2;
    QDateTime dData;
};

// The open editor's companions; null while no editor is open (nowhere to copy
// them to, nothing to paste).
TAcompanhantesCopiados* AcompanhantesDoEditor();

} // namespace qv::risk
