/*
 * Picks the database path in a fixed order: a configured path first, then a file beside the
 * executable, then the per-user file. DatabaseLocation creates that per-user file, with its
 * folder, when it is missing. DatabaseToCreate uses the same configured path and file name but
 * creates nothing and checks for no file; it only picks the folder by whether the program runs
 * installed.
 */
#include "data/database_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/deployment_config.h"
#include "core/shared_files.h"
#include "data/database_error.h"
#include "data/database_file.h"

namespace marvolt {

namespace {

const QString kFileName = QStringLiteral("MARVOLT.FDB");

// $XDG_DATA_HOME/marvolt-scanner, or ~/.local/share/marvolt-scanner.
QString PersonalFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/marvolt-scanner");
}

}  // namespace

QString DatabaseLocation(const QString& executableFolder) {
    const QString configured = DeploymentConfig::Load().databasePath;
    if (!configured.isEmpty()) {
        return configured;
    }
    // The portable copy is used only when the file already exists there. An executable folder
    // without one falls through to the personal file, even in a build tree.
    const QString portable = QDir(executableFolder).filePath(kFileName);
    if (QFileInfo::exists(portable)) {
        return portable;
    }
    const QString folder = PersonalFolder();
    const QString personal = QDir(folder).filePath(kFileName);
    if (!QFileInfo::exists(personal)) {
        // mkpath also returns true for a folder that already exists, so only a real failure to
        // make it raises before the file is created.
        if (!QDir().mkpath(folder)) {
            throw DatabaseError(QStringLiteral("Cannot create the folder \"%1\" for the database.")
                                    .arg(folder)
                                    .toStdString());
        }
        CreateDatabaseFile(personal);
    }
    return personal;
}

QString DatabaseToCreate(const QString& executableFolder) {
    const QString configured = DeploymentConfig::Load().databasePath;
    if (!configured.isEmpty()) {
        return configured;
    }
    // An installed program's folder is the system's, not a place for the user's data.
    return QDir(RunsInstalled(executableFolder) ? PersonalFolder() : executableFolder)
        .filePath(kFileName);
}

}  // namespace marvolt
