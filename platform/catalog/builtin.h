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

} // namespace qv::catalog
