#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <stdexcept>
#include <string>

namespace marvolt::cli {

// Wrong words on the command line; main() prints it and exits with status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses a command's arguments; unknown options and missing values raise UsageError.
void Parse(QCommandLineParser& parser, const QStringList& arguments);

// Adds the --database option every command that opens the database takes.
void AddDatabaseOption(QCommandLineParser& parser);
// The --database value, or the file of the database location rule (DatabaseLocation).
QString DatabasePath(const QCommandLineParser& parser);

// Writes UTF-8 text to standard output as it stands.
void Print(const QString& text);

// The bytes of the file at `path`, or of standard input for "-". Raises std::runtime_error
// naming the file.
std::string ReadInput(const QString& path);

}  // namespace marvolt::cli
