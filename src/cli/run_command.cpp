// `marvolt run`: headless scanning for a machine without a desktop. Every active task gets
// its scanner; every found vehicle is stored, printed and announced through the SMS and
// e-mail channels that the settings switch on. SIGINT or SIGTERM ends it within a second.
#include <cstdio>

#include "channels/notification_channels.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "core/car_info.h"
#include "core/deployment_config.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "intake/exit_deadline.h"
#include "intake/intake.h"
#include "intake/scanner_supervisor.h"
#include "intake/stop_signals.h"
#include "net/open_files.h"
#include "scanner/hand_over_queue.h"

namespace marvolt::cli {

namespace {

void PrintFound(const CarInfo& car) {
    Print(QStringLiteral("task %1\tlisting %2\t%3\t%4 EUR\n")
              .arg(car.IdSchedule)
              .arg(car.Id)
              .arg(QString::fromStdString(car.CarDescription))
              .arg(car.Price));
    std::fflush(stdout);
}

void PrintEvent(const ChannelEvent& event) {
    Print(QStringLiteral("%1: %2\n").arg(event.title, event.text));
    std::fflush(stdout);
}

}  // namespace

int Run(const QStringList& arguments) {
    QCommandLineParser parser;
    AddDatabaseOption(parser);
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Also print the scanners' trace lines."));
    parser.addOption(verbose);
    Parse(parser, arguments);
    if (!parser.positionalArguments().isEmpty()) {
        throw UsageError("run takes options only");
    }
    // Before the database engine or any scanner starts a thread.
    StopSignals stopSignals;
    RaiseOpenFileLimit();
    DataModule data(DatabasePath(parser));
    const DeploymentConfig config = DeploymentConfig::Load();
    const DebugLog log;
    const DebugLog trace = parser.isSet(verbose) ? log : DebugLog([](std::string_view) {});

    NotificationChannels channels(data.Settings(), config, PrintEvent, EnglishText, log);
    // SMS and e-mail leave the loop's thread, so a slow server never delays a stop signal.
    // Declared after the channels, so it ends (and waits for its sending) before they go.
    ChannelWorker sender;
    channels.SetWorker(&sender);
    channels.SetSmsEnabled(data.Settings().ReadSettingInteger(keys::kSmsNotification, 0) != 0);
    channels.SetEmailEnabled(data.Settings().ReadSettingInteger(keys::kEmailNotification, 0) != 0);
    Intake intake(data, &channels, {}, log);

    HandOverQueue handOver;
    ScannerSupervisor supervisor(handOver, {config.siteBaseUrl.toStdString(), Pacing(), trace});
    supervisor.StartScanners(data, [&](CheckThread& scanner, const CarInfo& car) {
        const std::shared_future<void> sending = intake.CarFound(car);
        PrintFound(car);
        scanner.WaitAfterHandOver(sending);
    });
    std::fprintf(stderr, "marvolt run: %d active task(s) on %s, SMS %s, e-mail %s; Ctrl+C stops.\n",
                 supervisor.RunningCount(), qPrintable(config.siteBaseUrl),
                 channels.SmsEnabled() ? "on" : "off", channels.EmailEnabled() ? "on" : "off");
    // Short rounds: a stop is taken in within 20 ms, which leaves the deadline below its 900 ms
    // inside the second.
    while (stopSignals.Take() == 0) {
        handOver.RunPending(std::chrono::milliseconds(20));
    }
    // Everything below is bounded on our side; the deadline covers what is not (a mail server
    // that does not answer the message in progress, the database engine's own closing).
    ArmExitDeadline(std::chrono::milliseconds(900),
                    "marvolt run: stopped without waiting for the rest (every vehicle is stored)");
    supervisor.Shutdown();
    sender.Close();
    std::fprintf(stderr, "marvolt run: stopped\n");
    return 0;
}

}  // namespace marvolt::cli
