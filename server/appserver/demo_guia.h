#pragma once
// The referral guide's demo picture (demo_guia.cpp).
#include "server/appserver/database.h"

namespace qv::appserver {

// The demo clinic's location map, after the catalog's rows.
void seedDemoGuia(Database& db);

} // namespace qv::appserver
