#pragma once

#include <QString>
#include <stdexcept>

#include "core/translator.h"

namespace marvolt {

// Starting the tray program with the desktop session: the user's XDG autostart entry
// $XDG_CONFIG_HOME/autostart/marvolt-scanner.desktop (~/.config/autostart without
// XDG_CONFIG_HOME). It lives beside the user's other autostart entries, not in the database.
class AutostartError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The entry's file.
QString AutostartFile();
// Whether the entry is there.
bool AutostartEnabled();
// Writes the entry, so that the session starts `program` (an absolute path) with the
// program's name and icon. Raises AutostartError, in the language of `translate`, when it
// cannot be written.
void EnableAutostart(const QString& program, const Translator& translate);
// Removes the entry when it is there. Raises AutostartError when it stays.
void DisableAutostart(const Translator& translate);

}  // namespace marvolt
