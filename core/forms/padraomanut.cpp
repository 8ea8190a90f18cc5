// TfrmPadraoManut is defined with the search forms (padraopesquisa.cpp); the
// pick-list base beside it is all in its header.
#include "core/forms/padraomanut.h"

#include "core/forms/padraoescolha.h"

#include "moc_padraoescolha.cpp"
#include "moc_padraomanut.cpp"
