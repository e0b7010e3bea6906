// Creating the database file.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/options.h"
#include "data/database_file.h"
#include "data/database_location.h"

namespace marvolt::cli {

// Creates the database file at the one optional PATH, or, with none given, at the place
// DatabaseToCreate picks from the program's folder, and prints where it went; giving more than one
// path is a usage error, raised before anything touches the disk.
int InitDb(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("the file to create"));
    Parse(parser, arguments);
    const QStringList paths = parser.positionalArguments();
    if (paths.size() > 1) {
        throw UsageError("init-db takes at most one path");
    }
    // A relative path resolves against the working directory and cleanPath drops "." and ".."
    // parts, so the printed path is absolute: "data/../x.fdb" run from /home/u becomes
    // /home/u/x.fdb.
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(
        paths.isEmpty() ? DatabaseToCreate(QCoreApplication::applicationDirPath())
                        : paths.first()));
    // The user's data folder may not be there yet on a fresh account.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        // mkpath also succeeds when the folder already exists, so this is reached only when the
        // folder can neither be found nor made.
        throw std::runtime_error(
            QStringLiteral("Cannot create the folder of \"%1\".").arg(path).toStdString());
    }
    CreateDatabaseFile(path);
    Print(QStringLiteral("Created %1\n").arg(path));
    return 0;
}

}  // namespace marvolt::cli
