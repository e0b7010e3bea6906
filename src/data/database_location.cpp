#include "data/database_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/deployment_config.h"
#include "data/database_error.h"
#include "data/database_file.h"

namespace marvolt {

namespace {

const QString kFileName = QStringLiteral("MARVOLT.FDB");

}  // namespace

QString DatabaseLocation(const QString& executableFolder) {
    const QString configured = DeploymentConfig::Load().databasePath;
    if (!configured.isEmpty()) {
        return configured;
    }
    const QString portable = QDir(executableFolder).filePath(kFileName);
    if (QFileInfo::exists(portable)) {
        return portable;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/marvolt-scanner");
    const QString personal = QDir(folder).filePath(kFileName);
    if (!QFileInfo::exists(personal)) {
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
    return configured.isEmpty() ? QDir(executableFolder).filePath(kFileName) : configured;
}

}  // namespace marvolt
