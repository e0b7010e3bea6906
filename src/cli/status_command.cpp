// `marvolt status`: the database and how it is reached, which program scans for it, the
// search tasks and the number of found vehicles, for a look from any machine.
#include <QCommandLineParser>

#include "cli/commands.h"
#include "cli/options.h"
#include "data/data_module.h"
#include "data/lease_store.h"
#include "data/statement.h"

namespace marvolt::cli {

namespace {

// Runs a query that yields one number and returns its first column as an int, or 0 when no row
// comes back.
int Count(const QSqlDatabase& database, const QString& query) {
    Statement count(database, query);
    count.Run();
    return count.Next() ? count.Value(0).toInt() : 0;
}

}  // namespace

// Builds the whole report from one opened database (file path, lease holder, tasks, stored result
// counts) and prints it in a single write; any argument besides --database is a usage error.
int Status(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    Parse(parser, arguments);
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError("status takes options only");
    }
    const QString path = DatabasePath(parser);
    DataModule data(path);
    QString text =
        QStringLiteral("Database: %1 (a file, opened through the embedded engine)\n").arg(path);

    const LeaseRecord lease = ReadLease(data.Database());
    // A free lease means no program holds the scanning lease; otherwise the holder's program,
    // process, host and start time are shown, the time in ISO form.
    if (lease.Free()) {
        text += QStringLiteral("Scanning: no program scans\n");
    } else {
        text += QStringLiteral("Scanning: %1, process %2 on %3, since %4\n")
                    .arg(lease.program)
                    .arg(lease.processId)
                    .arg(lease.host, lease.since.toString(Qt::ISODate));
    }

    const RowSet& tasks = data.Tasks();
    int active = 0;
    // Only a TASK_ACTIVE of exactly 1 counts as active; any other value, null included, counts as
    // inactive, so the two numbers always add up to the row count.
    for (int row = 0; row < tasks.RowCount(); ++row) {
        active += tasks.Value(row, u"TASK_ACTIVE").toInt() == 1 ? 1 : 0;
    }
    text += QStringLiteral("Tasks: %1 active, %2 inactive\n")
                .arg(active)
                .arg(tasks.RowCount() - active);
    for (int row = 0; row < tasks.RowCount(); ++row) {
        text += QStringLiteral("  %1\t%2\t%3\n")
                    .arg(tasks.Value(row, u"ID_SCHEDULE").toInt())
                    .arg(tasks.Value(row, u"TASK_ACTIVE").toInt() == 1 ? QStringLiteral("active")
                                                                       : QStringLiteral("inactive"))
                    .arg(tasks.Value(row, u"MAKEMODEL").toString());
    }
    // Two separate counts: all rows, then those with DELETED = 1; rows whose DELETED holds null or
    // another value count only in the first.
    text += QStringLiteral("Found vehicles: %1 stored, %2 of them removed from the cards\n")
                .arg(Count(data.Database(), QStringLiteral("SELECT COUNT(*) FROM RESULTS")))
                .arg(Count(data.Database(),
                           QStringLiteral("SELECT COUNT(*) FROM RESULTS WHERE DELETED = 1")));
    Print(text);
    return 0;
}

}  // namespace marvolt::cli
