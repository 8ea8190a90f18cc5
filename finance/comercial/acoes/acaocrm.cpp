#include "finance/comercial/acoes/acaocrm.h"

#include "moc_acaocrm.cpp"
