// Search tasks from the command line, for machines without a desktop: what the task editor
// stores, the list, deletion, and switching a task's scanner on and off. Their export and
// import live in export_commands.cpp.
#include <QSqlQuery>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/task_options.h"
#include "data/data_module.h"
#include "data/makes_and_models.h"
#include "data/task_mapping.h"
#include "data/task_store.h"

namespace marvolt::cli {

namespace {

// Stores one task from the same options the search-url command takes; it is active unless
// --inactive is given, and the new id the database assigns is printed.
int AddTask(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    AddTaskOptions(parser);
    const QCommandLineOption inactive(QStringLiteral("inactive"),
                                      QStringLiteral("Store the task without a scanner."));
    parser.addOption(inactive);
    Parse(parser, arguments);
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError("task add takes options only");
    }
    const TaskValues values = ReadEditorTaskOptions(parser);
    // A non-zero id would mean editing an existing task, which this command does not do; 0 is the
    // value for "no id given".
    if (values.idSchedule != 0) {
        throw UsageError("--task-id is not for task add: the database assigns a new task's id");
    }

    DataModule data(DatabasePath(parser));
    // Checked against the database before saving, so a task never points at a make its vehicle
    // kind does not offer.
    if (!MakeOfferedForKind(data.Database(), values.vehicleKind, values.makeId)) {
        throw UsageError("--make " + std::to_string(values.makeId) +
                         " is no make of the database for --kind " +
                         std::to_string(values.vehicleKind));
    }
    // A model id of 0 means no particular model and skips the check; any other id must belong to
    // the chosen make.
    if (values.modelId != 0 && !ModelOfMake(data.Database(), values.modelId, values.makeId)) {
        throw UsageError("--model-id " + std::to_string(values.modelId) +
                         " is no car model of --make " + std::to_string(values.makeId));
    }
    const int id = SaveTask(data.Database(), TaskRecordOf(values, !parser.isSet(inactive)));
    Print(QStringLiteral("Added task %1\n").arg(id));
    return 0;
}

// Runs `change` on the task named by the one argument; exit status 1 when there is none.
int ChangeTask(const char* command, const QStringList& arguments, bool (*change)(DataModule&, int),
               const char* done) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("the task's id"));
    Parse(parser, arguments);
    bool ok = false;
    // value(0) gives an empty string when no argument is present, and toInt then fails; the size
    // check below also rejects extra arguments, so exactly one whole number passes.
    const int id = parser.positionalArguments().value(0).toInt(&ok);
    if (parser.positionalArguments().size() != 1 || !ok) {
        throw UsageError(std::string("usage: marvolt task ") + command + " ID [--database PATH]");
    }
    DataModule data(DatabasePath(parser));
    // `change` returns false when no task has that id; the runtime_error carries that message to
    // the caller.
    if (!change(data, id)) {
        throw std::runtime_error("There is no task " + std::to_string(id));
    }
    Print(QStringLiteral("%1 task %2\n").arg(QLatin1String(done)).arg(id));
    return 0;
}

// leftJustified pads but does not cut, so a value longer than its width pushes the later columns
// right rather than being cut short.
QString Cell(const QVariant& value, int width) {
    return value.toString().leftJustified(width, QLatin1Char(' '));
}

int ListTasks(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    Parse(parser, arguments);
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError("task list takes no arguments");
    }
    DataModule data(DatabasePath(parser));
    const RowSet& tasks = data.Tasks();
    struct Column {
        const char16_t* name;
        const char* title;
        int width;
    };
    // Widths are padded character counts; PRICE, the last column, has width 0 and so gets no
    // padding.
    static constexpr Column kColumns[] = {
        {u"ID_SCHEDULE", "ID", 6},          {u"TASK_ACTIVE", "ACTIVE", 7},
        {u"VEHICLE_KIND", "KIND", 5},       {u"MAKEMODEL", "MAKE AND MODEL", 28},
        {u"REGISTRATION", "YEARS", 12},     {u"MILEAGE", "MILEAGE", 22},
        {u"ENGINE_CAPACITY", "ENGINE", 22}, {u"PRICE", "PRICE", 0},
    };
    QString out;
    for (const auto& column : kColumns) {
        out += QString::fromLatin1(column.title).leftJustified(column.width, QLatin1Char(' '));
    }
    // trimmed drops the padding after the last column, here and on each row, so lines carry no
    // trailing spaces.
    out = out.trimmed() + QLatin1Char('\n');
    for (int row = 0; row < tasks.RowCount(); ++row) {
        QString line;
        for (const auto& column : kColumns) {
            line += Cell(tasks.Value(row, QStringView(column.name)), column.width);
        }
        out += line.trimmed() + QLatin1Char('\n');
    }
    Print(out);
    return 0;
}

}  // namespace

// Dispatches on the first word and hands the remaining arguments to that verb; an unknown or
// missing verb falls through to the usage error.
int Task(const QStringList& arguments) {
    const QString verb = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    if (verb == QLatin1String("list")) {
        return ListTasks(rest);
    }
    if (verb == QLatin1String("add")) {
        return AddTask(rest);
    }
    if (verb == QLatin1String("export")) {
        return TaskExport(rest);
    }
    if (verb == QLatin1String("import")) {
        return TaskImport(rest);
    }
    if (verb == QLatin1String("delete")) {
        return ChangeTask(
            "delete", rest, [](DataModule& data, int id) { return data.DeleteTask(id); },
            "Deleted");
    }
    if (verb == QLatin1String("enable") || verb == QLatin1String("disable")) {
        const bool enable = verb == QLatin1String("enable");
        // The unary + turns each captureless lambda into a plain function pointer, giving both
        // branches of the conditional one type that matches ChangeTask's parameter.
        return ChangeTask(
            enable ? "enable" : "disable", rest,
            enable
                ? +[](DataModule& data, int id) { return SetTaskActive(data.Database(), id, true); }
                : +[](DataModule& data,
                      int id) { return SetTaskActive(data.Database(), id, false); },
            enable ? "Enabled" : "Disabled");
    }
    throw UsageError(
        "usage: marvolt task list|add|delete|enable|disable|export|import ... (task add takes the "
        "options of search-url, plus --inactive)");
}

}  // namespace marvolt::cli
