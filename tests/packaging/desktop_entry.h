#pragma once

#include <QMap>
#include <QString>

namespace marvolt::test {

// The keys of the [Desktop Entry] group of a desktop entry file, with their values as written
// (escapes kept); empty when the file cannot be read.
QMap<QString, QString> DesktopEntryKeys(const QString& file);

// What desktop-file-validate finds wrong with `file`: its errors and warnings, empty when it
// passes. Its hints are advice, not faults.
QString DesktopFileComplaints(const QString& file);

}  // namespace marvolt::test
