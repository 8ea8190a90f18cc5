#pragma once
// What the tabs of the PCMSO editor may ask of it: the analysis's row, whether
// it is only being viewed, and the showing of a tab (contextoabas.h). The tabs
// depend on this, not on the editor's header; only the editor includes its tabs.
#include "core/forms/contextoabas.h"

namespace qv::data {
class TClientDataSet;
} // namespace qv::data

class TContextoPCMSO : public TContextoPaginas {
public:
    // The analysis's row (dmArqAnaliseRisco.cdsAnaliseRisco).
    virtual qv::data::TClientDataSet* Analise() const = 0;
    // Whether the editor shows the PCMSO for reading only.
    virtual bool Visualizacao() const = 0;
};
