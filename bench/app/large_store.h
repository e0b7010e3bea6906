#pragma once

#include <QString>

namespace marvolt::bench {

// Fills a new database file at `path` with one task and `vehicles` found vehicles, each with a
// JPEG picture of about 12 KB and a 1.5 KB description, as a long-running user's store holds.
void MakeLargeStore(const QString& path, int vehicles);

}  // namespace marvolt::bench
