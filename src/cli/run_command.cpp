// `marvolt run`: headless scanning for a machine without a desktop. Every active task gets
// its scanner; every found vehicle is stored, printed and announced through the SMS and
// e-mail channels that the settings switch on. SIGINT or SIGTERM ends it within a second.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

#include "channels/notification_channels.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "core/car_info.h"
#include "core/deployment_config.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "intake/exit_deadline.h"
#include "intake/scanning.h"
#include "intake/stop_signals.h"
#include "net/open_files.h"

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

// One line each time the program starts or stops scanning for the database.
QString StateLine(const Scanning& scanning) {
    switch (scanning.CurrentState()) {
        case Scanning::State::Scanning:
        case Scanning::State::NoActiveTask:
            return QStringLiteral("scanning %1 active task(s)").arg(scanning.RunningScanners());
        case Scanning::State::Elsewhere: {
            const LeaseRecord other = scanning.OtherScanner().value_or(LeaseRecord());
            return QStringLiteral("waiting to scan: %1 (process %2) on %3 scans this database")
                .arg(other.program)
                .arg(other.processId)
                .arg(other.host);
        }
        case Scanning::State::Waiting:
            return QStringLiteral("waiting to scan");
        case Scanning::State::Unreachable:
            return QStringLiteral("the database does not answer");
    }
    return {};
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

    Scanning::Options options;
    options.config = config;
    options.log = log;
    options.trace = parser.isSet(verbose) ? log : DebugLog([](std::string_view) {});
    options.events = PrintEvent;
    options.onStored = PrintFound;
    options.program = QStringLiteral("marvolt run");
    options.leaseTiming = ScanningLease::Timing::FromEnvironment();
    Scanning scanning(data, std::move(options));
    NotificationChannels& channels = scanning.Channels();
    channels.SetSmsEnabled(data.Settings().ReadSettingInteger(keys::kSmsNotification, 0) != 0);
    channels.SetEmailEnabled(data.Settings().ReadSettingInteger(keys::kEmailNotification, 0) != 0);
    scanning.Start();
    std::fprintf(stderr, "marvolt run: %d active task(s) on %s, SMS %s, e-mail %s; Ctrl+C stops.\n",
                 scanning.RunningScanners(), qPrintable(config.siteBaseUrl),
                 channels.SmsEnabled() ? "on" : "off", channels.EmailEnabled() ? "on" : "off");
    QString stateLine;
    const auto printState = [&] {
        const QString line = StateLine(scanning);
        if (line != stateLine) {
            stateLine = line;
            std::fprintf(stderr, "marvolt run: %s\n", qPrintable(line));
        }
    };
    printState();
    const QMetaObject::Connection following =
        QObject::connect(&scanning, &Scanning::stateChanged, printState);

    // The loop takes the scanners' hand-overs and the stop signal alike, with no tick between.
    QSocketNotifier stopNotifier(stopSignals.Descriptor(), QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, [&stopSignals] {
        if (stopSignals.Take() != 0) {
            QCoreApplication::quit();
        }
    });
    QCoreApplication::exec();
    // Everything below is bounded on our side; the deadline covers what is not (a mail server
    // that does not answer the message in progress, the database engine's own closing).
    ArmExitDeadline(kEndingLimit,
                    "marvolt run: stopped without waiting for the rest (every vehicle is stored)");
    QObject::disconnect(following);
    scanning.Shutdown();
    std::fprintf(stderr, "marvolt run: stopped\n");
    return 0;
}

}  // namespace marvolt::cli
