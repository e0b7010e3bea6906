// make_large_store PATH [VEHICLES]: writes a new database with that many found vehicles
// (100,000 by default) for the benchmarks of the tray program.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <exception>

#include "large_store.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Takes only PATH and an optional count. Usage errors exit with 2.
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fputs("usage: make_large_store PATH [VEHICLES]\n", stderr);
        return 2;
    }
    const QString path = arguments[1];
    bool ok = true;
    // A count that is not a number, e.g. "abc", clears ok. Without a count, 100000 vehicles are
    // made.
    const int vehicles = arguments.size() == 3 ? arguments[2].toInt(&ok) : 100000;
    if (!ok || vehicles < 0) {
        std::fputs("make_large_store: VEHICLES must be a number of 0 or more\n", stderr);
        return 2;
    }
    // An existing file is left alone and the program exits with 1.
    if (QFile::exists(path)) {
        std::fprintf(stderr, "make_large_store: %s exists; it is never overwritten\n",
                     qPrintable(path));
        return 1;
    }
    try {
        marvolt::bench::MakeLargeStore(path, vehicles);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_large_store: %s\n", error.what());
        return 1;
    }
    return 0;
}
