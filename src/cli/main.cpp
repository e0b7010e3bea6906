// `marvolt`: the command-line companion of the tray application.
#include <QCoreApplication>

#include "cli/commands.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("marvolt"));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return marvolt::cli::RunCommand(arguments);
}
