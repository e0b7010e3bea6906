#pragma once

#include <QStringList>

namespace marvolt::cli {

// Runs the command named by the first argument with the rest, as `marvolt` does: its exit
// status, with a usage error as 2 and any other failure as 1, each reported on standard error.
// Without a command, or with --help, it prints the usage.
int RunCommand(QStringList arguments);

// Each command gets the arguments after its own name and returns the exit status. A command
// reports a failure on standard error; its standard output holds only its result.
int InitDb(const QStringList& arguments);
int Task(const QStringList& arguments);
// The search tasks to a JSON file and back (`task export`, `task import`), and the found
// vehicles to CSV or JSON (`results export`).
int TaskExport(const QStringList& arguments);
int TaskImport(const QStringList& arguments);
int Results(const QStringList& arguments);
int Run(const QStringList& arguments);
int Status(const QStringList& arguments);
// Diagnostics of the scanner engine's text core.
int Normalize(const QStringList& arguments);
int Extract(const QStringList& arguments);
int SearchUrl(const QStringList& arguments);
// The notification channels and the settings store.
int TestMail(const QStringList& arguments);
int TestSms(const QStringList& arguments);
int RenderTemplate(const QStringList& arguments);
int Settings(const QStringList& arguments);
int Channel(const QStringList& arguments);

}  // namespace marvolt::cli
