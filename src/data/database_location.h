#pragma once

#include <QString>

namespace marvolt {

// The database file the programs open, for an executable in `executableFolder`: [database]
// Path of marvolt.ini when set; otherwise MARVOLT.FDB in that folder when one is there (a
// portable copy, and the build tree); otherwise the user's own
// $XDG_DATA_HOME/marvolt-scanner/MARVOLT.FDB (~/.local/share/... without XDG_DATA_HOME),
// which is created with its folder, the schema and the reference data when no file is there.
// Raises DatabaseError when that creation fails.
QString DatabaseLocation(const QString& executableFolder);

// The file `marvolt init-db` creates when it is given no path: [database] Path when set,
// otherwise MARVOLT.FDB in `executableFolder` in a build tree or a portable copy, and the
// user's own file (as above) for an installed program. DatabaseLocation then finds it.
QString DatabaseToCreate(const QString& executableFolder);

}  // namespace marvolt
