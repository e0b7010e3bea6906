// The command table of `marvolt`: which command runs for which name, its usage line, and how
// its failures become exit statuses.
#include <cstdio>
#include <exception>
#include <string_view>

#include "cli/commands.h"
#include "cli/options.h"

namespace marvolt::cli {

namespace {

// One row of the command table: the name matched against the first argument, the line printed in
// the usage and the function that receives the remaining arguments.
struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(const QStringList&);
};

// The order here is the order of the usage listing and of the search in RunCommand; the first row
// whose name matches runs.
constexpr Command kCommands[] = {
    {"init-db",
     "init-db [PATH]            create an empty database (default: where the commands look)",
     InitDb},
    {"task",
     "task list|add|delete|enable|disable|export|import  the search tasks (task add: the "
     "options of search-url, plus --inactive; task export [--output FILE]; task import FILE|-)",
     Task},
    {"results",
     "results export [OPTIONS]  the found vehicles the cards show, as CSV or JSON (--task ID, "
     "--format csv|json, --sort date|price|mileage, --output FILE)",
     Results},
    {"run", "run [--database PATH]     scan for every active task until Ctrl+C", Run},
    {"status", "status [--database PATH]  the database, which program scans, tasks, vehicles",
     Status},
    {"normalize", "normalize [FILE|-]        a page body as the scanner searches it", Normalize},
    {"extract", "extract [FILE|-]          a detail page's found vehicle as JSON", Extract},
    {"search-url", "search-url [OPTIONS]      a search task's search address (--help: options)",
     SearchUrl},
    {"test-mail",
     "test-mail [OPTIONS]       send the test e-mail from the stored settings (--server, --port, "
     "--ssl, --no-ssl, --login, --password, --recipient, --sender, --template, --ca-file)",
     TestMail},
    {"test-sms", "test-sms [--phone NUMBER] send the test SMS to the stored or given number",
     TestSms},
    {"render-template",
     "render-template --template TEXT [--page FILE] [--id N] [--sample]  a filled template",
     RenderTemplate},
    {"settings", "settings get KEY | settings set KEY VALUE  the settings store", Settings},
    {"channel", "channel enable|disable sms|email  switch a notification channel", Channel},
};

void PrintUsage(std::FILE* out) {
    std::fputs("Usage: marvolt COMMAND [OPTIONS]\n\nCommands:\n", out);
    for (const auto& command : kCommands) {
        // Uses "%.*s" with the view's length because a string_view need not end in a null byte.
        std::fprintf(out, "  %.*s\n", static_cast<int>(command.usage.size()), command.usage.data());
    }
}

}  // namespace

int RunCommand(QStringList arguments) {
    // Only the first argument is checked, so "marvolt test-mail --help" reaches the command's own
    // parser.
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") ||
        arguments.first() == QLatin1String("-h")) {
        // Called without arguments, the usage is an error and goes to standard error with status
        // 2; asked for with --help or -h, it goes to standard output with status 0.
        PrintUsage(arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? 2 : 0;
    }
    const QString name = arguments.takeFirst();
    for (const auto& command : kCommands) {
        if (name == QLatin1String(command.name.data(), command.name.size())) {
            try {
                return command.run(arguments);
            } catch (const UsageError& error) {
                std::fprintf(stderr, "marvolt %s: %s\n", qPrintable(name), error.what());
                return 2;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "marvolt %s: %s\n", qPrintable(name), error.what());
                return 1;
            }
        }
    }
    // An unknown name is reported, followed by the full usage, with status 2.
    std::fprintf(stderr, "marvolt: unknown command \"%s\"\n\n", qPrintable(name));
    PrintUsage(stderr);
    return 2;
}

}  // namespace marvolt::cli
