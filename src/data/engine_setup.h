#pragma once

#include <QString>

namespace marvolt {

// Readies the embedded database engine of this process for the database file at `path`,
// before its first attach: the engine reads the program's own settings (several processes on
// one file, see db/firebird.conf) and keeps the file's locks in the lock folder beside it,
// ".marvolt-locks", which every process on the file, whoever runs it, then shares. A lock
// folder already named in FIREBIRD_LOCK is kept. The engine reads both once per process, so
// a process opens files of one folder only, unless FIREBIRD_LOCK names the folder for all.
// Raises DatabaseError when the settings are missing, when the lock folder cannot be made
// (a database in a folder the user cannot write), or for a file of a second folder.
void PrepareEngine(const QString& path);

}  // namespace marvolt
