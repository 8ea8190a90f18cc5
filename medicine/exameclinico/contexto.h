#pragma once
// What the tabs of the clinical exam form may ask of it besides the showing of
// a tab (contextoabas.h): the complementary exams of the ASO read again for the
// exam's type and reference, and the form's own steps that a tab's buttons
// start ("Visualizar Ficha Clínica", "Finalizar"). The tabs depend on this, not
// on the form's header; only the form includes its tabs.
#include "core/forms/contextoabas.h"

class TContextoExameClinico : public TContextoPaginas {
public:
    virtual void ReabreExamesComplementares() = 0;
    virtual void VisualizaFicha() = 0;
    virtual void Finaliza() = 0;
};
