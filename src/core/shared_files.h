#pragma once

#include <QString>

namespace marvolt {

// The files the programs ship with: the catalogues ("locale"), "Horn.wav" and the default
// "marvolt.ini". A build tree or a portable copy keeps them beside the executable; an
// installation keeps them in <prefix>/share/marvolt-scanner, found from <prefix>/bin, so the
// installed programs run from any folder and any prefix.

// `name` beside the executable in `executableFolder` when it is there, otherwise in the
// installed share folder (whether it is there or not).
QString SharedFilePath(const QString& executableFolder, const QString& name);
// The same for the running program.
QString SharedFilePath(const QString& name);

// Whether the program in `executableFolder` runs from an installation: its catalogues are not
// beside it. A build tree and a portable copy carry them there.
bool RunsInstalled(const QString& executableFolder);

}  // namespace marvolt
