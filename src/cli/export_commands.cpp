// The search tasks and the found vehicles out of the database and back in: the tasks as a JSON
// file for another machine, the found vehicles as CSV or JSON for a spreadsheet or a script.
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <functional>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/task_file.h"
#include "core/deployment_config.h"
#include "data/data_module.h"
#include "data/results_export.h"
#include "data/results_reader.h"
#include "data/task_store.h"
#include "language/stored_language.h"
#include "language/translation.h"

namespace marvolt::cli {

namespace {

void AddOutputOption(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("output"),
                      QStringLiteral("The file to write (default: standard output); it is "
                                     "replaced only once everything is written."),
                      QStringLiteral("FILE")});
}

// Runs `write` on FILE, which then replaces the file of that name at once, or on standard
// output when no file is given. A failure leaves an existing file as it was.
void WriteOutput(const QString& path, const std::function<void(QIODevice&)>& write) {
    // An empty path means no --output was given, so the data goes to standard output.
    if (path.isEmpty()) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write to standard output: " +
                                     out.errorString().toStdString());
        }
        write(out);
        // The flush is checked because buffered bytes can still fail to reach standard output
        // after write returns.
        if (!out.flush()) {
            throw std::runtime_error("cannot write to standard output: " +
                                     out.errorString().toStdString());
        }
        return;
    }
    // QSaveFile writes beside the target and replaces it only on commit. If `write` throws first,
    // the uncommitted file is discarded and the old one is kept.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 out.errorString().toStdString());
    }
    write(out);
    if (!out.commit()) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 out.errorString().toStdString());
    }
}

// The one value of an option that takes a word from a list: its position in `words`.
int Choice(const QCommandLineParser& parser, const QString& option, const QStringList& words) {
    // Returns the word's position, and callers rely on it. For example, --sort price gives 1,
    // which selects kOrders[1], CheapestFirst, and --format json gives 1 as the ExportFormat.
    const qsizetype chosen = words.indexOf(parser.value(option));
    if (chosen < 0) {
        throw UsageError("--" + option.toStdString() + " takes " +
                         words.join(QStringLiteral(", ")).toStdString() + ", not \"" +
                         parser.value(option).toStdString() + "\"");
    }
    return static_cast<int>(chosen);
}

}  // namespace

int TaskExport(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    AddOutputOption(parser);
    Parse(parser, arguments);
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError("usage: marvolt task export [--output FILE] [--database PATH]");
    }
    DataModule data(DatabasePath(parser));
    // The whole file is built before any output is opened, so a database failure leaves the output
    // untouched.
    const QByteArray file = WriteTaskFile(data.Database());
    WriteOutput(parser.value(QStringLiteral("output")), [&file](QIODevice& out) {
        // A short write throws. Inside WriteOutput this skips the commit, so an existing file is
        // kept.
        if (out.write(file) != file.size()) {
            throw std::runtime_error("cannot write the tasks: " + out.errorString().toStdString());
        }
    });
    return 0;
}

int TaskImport(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("a file of `marvolt task export`, or - for "
                                                "standard input"));
    Parse(parser, arguments);
    if (parser.positionalArguments().size() != 1) {
        throw UsageError("usage: marvolt task import FILE|- [--database PATH]");
    }
    // The input is read before the database is opened, so a missing file fails without touching
    // the database.
    const std::string file = ReadInput(parser.positionalArguments().constFirst());
    DataModule data(DatabasePath(parser));
    std::vector<TaskRecord> tasks;
    try {
        tasks = ReadTaskFile(data.Database(),
                             QByteArray(file.data(), static_cast<qsizetype>(file.size())));
    } catch (const TaskFileError& error) {
        // A malformed task file counts as a usage error (exit 2) rather than a runtime failure.
        throw UsageError(error.what());
    }
    QSqlDatabase database = data.Database();
    const std::vector<int> ids = AddTasks(database, tasks);
    QStringList listed;
    for (const int id : ids) {
        listed.append(QString::number(id));
    }
    // Lists the new ids, e.g. ids 7 and 8 print "Imported 2 tasks: 7, 8", and none print "Imported
    // 0 tasks".
    Print(QStringLiteral("Imported %1 tasks%2\n")
              .arg(ids.size())
              .arg(ids.empty() ? QString()
                               : QStringLiteral(": ") + listed.join(QStringLiteral(", "))));
    return 0;
}

int Results(const QStringList& arguments) {
    const char* const usage =
        "usage: marvolt results export [--task ID] [--format csv|json] [--sort date|price|mileage] "
        "[--output FILE] [--database PATH]";
    // The subcommand is checked by hand and only the remaining words go to the parser.
    if (arguments.value(0) != QLatin1String("export")) {
        throw UsageError(usage);
    }
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    AddOutputOption(parser);
    parser.addOption({QStringLiteral("task"),
                      QStringLiteral("Only the vehicles of the task with this id (default: all "
                                     "tasks)."),
                      QStringLiteral("ID")});
    parser.addOption({QStringLiteral("format"), QStringLiteral("csv or json (default: csv)."),
                      QStringLiteral("FORMAT"), QStringLiteral("csv")});
    parser.addOption({QStringLiteral("sort"),
                      QStringLiteral("date (newest first), price or mileage (lowest first); "
                                     "default: date."),
                      QStringLiteral("ORDER"), QStringLiteral("date")});
    Parse(parser, arguments.mid(1));
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError(usage);
    }
    const auto format = static_cast<ExportFormat>(
        Choice(parser, QStringLiteral("format"), {QStringLiteral("csv"), QStringLiteral("json")}));
    // Must stay in the order of the words passed to Choice: date, price, mileage.
    constexpr ResultsOrder kOrders[] = {ResultsOrder::NewestFirst, ResultsOrder::CheapestFirst,
                                        ResultsOrder::LowestMileageFirst};
    const ResultsOrder order = kOrders[Choice(
        parser, QStringLiteral("sort"),
        {QStringLiteral("date"), QStringLiteral("price"), QStringLiteral("mileage")})];
    // 0 means all tasks. Zero, negative or non-numeric ids are rejected, so 0 is reached only when
    // --task is absent.
    int idSchedule = 0;
    if (parser.isSet(QStringLiteral("task"))) {
        bool ok = false;
        idSchedule = parser.value(QStringLiteral("task")).toInt(&ok);
        if (!ok || idSchedule <= 0) {
            throw UsageError("--task takes a task's id, not \"" +
                             parser.value(QStringLiteral("task")).toStdString() + "\"");
        }
    }

    // The code columns' labels in the stored language, English without one.
    Translation translation(Translation::CatalogueFolder(), QString());
    DataModule data(DatabasePath(parser), translation.AsTranslator());
    // Lookup lists were opened with the English translator, so they are reopened when a stored
    // language is applied. This way code columns carry that language's labels.
    if (ApplyStoredLanguage(data.Settings(), translation)) {
        data.ReopenLookupLists();
    }
    // Checked before any output is opened, so an unknown task fails without creating or replacing
    // a file.
    if (idSchedule > 0 && !ReadTask(data.Database(), idSchedule)) {
        throw std::runtime_error("There is no task " + std::to_string(idSchedule));
    }
    ResultsReader reader(data.Database(), idSchedule, order, true);
    // The rows are written inside WriteOutput, so a failure part-way leaves an existing file as it
    // was. Finish runs only after the last row.
    WriteOutput(parser.value(QStringLiteral("output")), [&](QIODevice& out) {
        ResultsWriter writer(out, format, data, DeploymentConfig::Load().siteBaseUrl);
        while (reader.Next()) {
            writer.Write(reader.Row(), reader.Texts());
        }
        writer.Finish();
    });
    return 0;
}

}  // namespace marvolt::cli
