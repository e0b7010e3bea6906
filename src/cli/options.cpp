#include "cli/options.h"

#include <QCoreApplication>
#include <cstdio>

#include "data/database_location.h"

namespace marvolt::cli {

void Parse(QCommandLineParser& parser, const QStringList& arguments) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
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
    return path.isEmpty() ? DatabaseLocation(QCoreApplication::applicationDirPath()) : path;
}

void Print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

}  // namespace marvolt::cli
