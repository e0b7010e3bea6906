/*
 * Sets the FIREBIRD and FIREBIRD_LOCK environment variables before the engine reads them, and
 * remembers the lock folder it settled on in a mutex-guarded static. The first call checks the
 * settings and sets FIREBIRD. Every call then derives the folder and compares it with the
 * remembered one. It makes sure the folder can be made and written, and only then records it, so a
 * failed call leaves no folder remembered for a first attach.
 */
#include "data/engine_setup.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <optional>

#include "core/shared_files.h"
#include "data/database_error.h"

namespace marvolt {

namespace {

const char* const kSettingsVariable = "FIREBIRD";
const char* const kLockVariable = "FIREBIRD_LOCK";

// The process's one choice of lock folder, as the engine will have read it.
struct EngineChoice {
    std::mutex mutex;
    std::optional<QString> lockFolder;
};

EngineChoice& Choice() {
    static EngineChoice choice;
    return choice;
}

QString LockFolderOf(const QString& path) {
    return QFileInfo(path).absoluteDir().filePath(QStringLiteral(".marvolt-locks"));
}

}  // namespace

void PrepareEngine(const QString& path) {
    EngineChoice& choice = Choice();
    const std::lock_guard lock(choice.mutex);
    // Only the first call points the engine at the settings; once a folder has been recorded, the
    // settings check is skipped.
    if (!choice.lockFolder) {
        const QString settings = SharedFilePath(QStringLiteral("firebird"));
        if (!QFileInfo(settings + QStringLiteral("/firebird.conf")).isFile()) {
            throw DatabaseError(
                QStringLiteral("The database engine's settings \"%1\" are missing; install the "
                               "program again.")
                    .arg(settings)
                    .toStdString());
        }
        qputenv(kSettingsVariable, QFile::encodeName(settings));
    }
    const QString named = qEnvironmentVariable(kLockVariable);
    // For example, a database at /data/cars/MARVOLT.FDB gives /data/cars/.marvolt-locks when
    // FIREBIRD_LOCK is unset.
    const QString folder = named.isEmpty() ? LockFolderOf(path) : named;
    // A second call for a file in the same folder passes this check and only re-checks that the
    // folder is writable.
    if (choice.lockFolder && *choice.lockFolder != folder) {
        throw DatabaseError(
            QStringLiteral("The database \"%1\" is in another folder than the one this program "
                           "already uses (its locks are kept in \"%2\"); open it from a program "
                           "of its own.")
                .arg(path, *choice.lockFolder)
                .toStdString());
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        throw DatabaseError(
            QStringLiteral("The database \"%1\" cannot be shared from its folder: the folder for "
                           "its locks, \"%2\", cannot be made or written. Put the database into "
                           "a folder you can write.")
                .arg(path, folder)
                .toStdString());
    }
    // A folder the user named is left untouched; only the derived one is written to the
    // environment.
    if (named.isEmpty()) {
        qputenv(kLockVariable, QFile::encodeName(folder));
    }
    choice.lockFolder = folder;
}

}  // namespace marvolt
