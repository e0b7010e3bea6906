#pragma once

#include <QDir>
#include <QtGlobal>

namespace marvolt::test {

// A test process opens database files in many temporary folders, where a program opens one. The
// engine takes its lock folder once per process, so every test process, and every program a
// test starts (which inherits the variable), keeps the locks of every file in one folder.
inline void ShareTestLockFolder() {
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        qputenv("FIREBIRD_LOCK",
                QFile::encodeName(QDir::temp().filePath(QStringLiteral("marvolt-test-locks"))));
    }
}

}  // namespace marvolt::test
