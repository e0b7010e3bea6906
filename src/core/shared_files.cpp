/*
 * Finds the files shipped with the programs by looking beside the executable first, else in a
 * folder reached from it through the build-defined relative path MARVOLT_SHARED_FROM_BINARIES.
 * Whether the catalogue folder sits beside the executable tells a build tree or portable copy from
 * an installation.
 */
#include "core/shared_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace marvolt {

namespace {

// Every program has them, the command-line ones included.
const QString kCatalogues = QStringLiteral("locale");

}  // namespace

QString SharedFilePath(const QString& executableFolder, const QString& name) {
    const QDir programFolder(executableFolder);
    const QString beside = programFolder.filePath(name);
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    // cleanPath folds any "." or ".." segments that the joined path picks up.
    return QDir::cleanPath(
        programFolder.filePath(QStringLiteral(MARVOLT_SHARED_FROM_BINARIES "/") + name));
}

QString SharedFilePath(const QString& name) {
    return SharedFilePath(QCoreApplication::applicationDirPath(), name);
}

bool RunsInstalled(const QString& executableFolder) {
    return !QFileInfo::exists(QDir(executableFolder).filePath(kCatalogues));
}

}  // namespace marvolt
