#pragma once

#include <QString>

#include "data/schema_upgrade.h"

namespace marvolt {

// Creates MARVOLT.FDB at `path` through the embedded engine: the schema at `schemaVersion`
// (an older one only to try upgrades), then the reference makes and models. Raises
// DatabaseError when the file already exists (it never overwrites one) or when the engine
// refuses; a half-made file is removed again.
void CreateDatabaseFile(const QString& path, int schemaVersion = kSchemaVersion);

}  // namespace marvolt
