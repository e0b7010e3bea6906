/*
 * Shared plumbing for the subcommands: argument parsing that turns parser errors into UsageError,
 * the --database option and its fallback to the location rule, whole-file or stdin reading with
 * errors that name the file, and raw UTF-8 output. A command adds its options to a
 * QCommandLineParser, calls Parse, then reads values such as DatabasePath from the same parser, so
 * Parse must come between the two.
 */
#include "cli/options.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/database_location.h"

namespace marvolt::cli {

void Parse(QCommandLineParser& parser, const QStringList& arguments) {
    // Makes a single-dash word such as -database read as the long option rather than as a cluster
    // of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineParser treats the first element as the program name, so a name is put in front;
    // without it the command's first real argument would be dropped.
    if (!parser.parse(QStringList{QStringLiteral("marvolt")} + arguments)) {
        throw UsageError(parser.errorText().toStdString());
    }
}

void AddDatabaseOption(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("The database file (default: [database] Path of marvolt.ini, "
                                     "else MARVOLT.FDB beside marvolt when there, else "
                                     "~/.local/share/marvolt-scanner/MARVOLT.FDB)."),
                      QStringLiteral("PATH")});
}

QString DatabasePath(const QCommandLineParser& parser) {
    const QString path = parser.value(QStringLiteral("database"));
    // An empty value, whether the option is absent or given as "", falls back to DatabaseLocation.
    return path.isEmpty() ? DatabaseLocation(QCoreApplication::applicationDirPath()) : path;
}

std::string ReadInput(const QString& path) {
    const bool fromStdin = path == QLatin1String("-");
    std::FILE* in = fromStdin ? stdin : std::fopen(QFile::encodeName(path).constData(), "rb");
    if (in == nullptr) {
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + std::strerror(errno));
    }
    std::string body;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        body.append(buffer, got);
    }
    const bool failed = std::ferror(in) != 0;
    // errno is saved before fclose, which may overwrite it, so the message names the read error.
    const int error = errno;
    // Standard input is left open; only a file this call opened is closed, on success and on error
    // alike.
    if (!fromStdin) {
        std::fclose(in);
    }
    if (failed) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + std::strerror(error));
    }
    return body;
}

void Print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

}  // namespace marvolt::cli
