#pragma once
// The catalog that the build gathered from every data module's catalog files
// (the quilvane_catalog library; link it to use these).

#include "platform/catalog/catalog.h"

namespace qv::catalog {

// Resource paths of the gathered files, by name.
QStringList builtinFiles();

// Parsed and validated once per process; raises CatalogError with every fault.
const Catalog& builtin();

// Starts parsing the catalog on a thread of its own, so that the first call of
// builtin() finds it done or waits for the rest (a program calls it first thing).
void preloadBuiltin();

// For a process that only reads datasets (the client program, not a stand-in
// server in the same process): once the catalog is validated, the tables' and
// providers' definitions, which only a server reads, are let go (about two
// thirds of the catalog's memory). Called before the first builtin().
void builtinForClientOnly();

} // namespace qv::catalog
