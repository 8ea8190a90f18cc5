// TfrmPadraoManut is defined with the search forms (padraopesquisa.cpp).
#include "core/forms/padraomanut.h"

#include "moc_padraomanut.cpp"
