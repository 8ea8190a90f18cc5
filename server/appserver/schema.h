#pragma once
// Creates (or completes) the database tables that the catalog declares.

#include "platform/catalog/catalog.h"
#include "server/appserver/database.h"

namespace qv::appserver {

// Creates missing tables and indexes and adds missing columns to existing tables.
void createSchema(Database& db, const qv::catalog::Catalog& catalog);

} // namespace qv::appserver
