// Detection latency of the tray program: the time from a listing's publication on the site
// stand-in to its card in the window's view and to its "New car found" balloon, with the
// scanners' real pacing (a pause of 3 to 10 s after every pass). Listings are published at
// random moments (exponential gaps), so they meet the scanner at every point of its cycle.
//
// Usage: detection_latency [--listings N] [--mean-gap SECONDS]   (defaults 60 and 5)
// Runs offscreen with a private session bus, where the balloons go out as desktop
// notifications to a service of its own that notes when each arrives. Prints the median and
// the 99th percentile of both latencies; exits 1 when the goal (median at most 5 s, p99 at most
// 10.5 s) is missed.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/results_view.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "data/task_store.h"
#include "support/notification_service.h"
#include "support/private_desktop.h"
#include "support/scripted_prompter.h"
#include "support/temp_database.h"
#include "support/test_site.h"

namespace marvolt {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

struct Listing {
    Clock::time_point published;
    std::optional<Clock::time_point> card;
    std::optional<Clock::time_point> balloon;
};

// The nearest-rank percentile of the samples, in seconds.
double Percentile(std::vector<double> samples, double percent) {
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(std::ceil(percent / 100.0 * samples.size()));
    return samples[std::max<std::size_t>(rank, 1) - 1];
}

bool Report(const char* what, const std::vector<double>& samples) {
    const double median = Percentile(samples, 50);
    const double p99 = Percentile(samples, 99);
    std::printf("%-8s n=%zu  min %.2f s  median %.2f s  p99 %.2f s  max %.2f s\n", what,
                samples.size(), *std::min_element(samples.begin(), samples.end()), median, p99,
                *std::max_element(samples.begin(), samples.end()));
    return median <= 5.0 && p99 <= 10.5;
}

int Run(int listingCount, double meanGapSeconds) {
    test::TempDatabase database;
    test::TestSite site;
    DataModule data(database.Path());
    sim::Listing car = site.SomeCar();
    car.hasPicture = true;
    TaskRecord task;
    task.idMake = car.makeId;
    task.damaged = 1;
    task.registrationFrom = QStringLiteral("0");
    task.registrationTo = QStringLiteral("0");
    SaveTask(data.Database(), task);
    data.RefreshTasks();
    // The balloon names its listing, so each notification is matched to its publication.
    data.Settings().WriteSetting(keys::kTrayNotificationFormat, QStringLiteral("%ID%"));

    test::NotificationService notifications;
    if (!notifications.Register()) {
        std::fprintf(stderr, "the notification service did not get the session bus\n");
        return 2;
    }
    std::atomic<int> passes = 0;
    MainWindow::Options options;
    options.config.siteBaseUrl = QString::fromStdString(site.BaseUrl());
    options.config.smsBaseUrl = options.config.siteBaseUrl;
    options.balloons = Balloons::Backend::DesktopNotifications;
    options.log = DebugLog([&passes](std::string_view line) {
        if (line.find("Opening ") != std::string_view::npos) {
            ++passes;
        }
    });
    // A message box would stop the measurement: each one is recorded, none waits for an answer.
    test::ScriptedPrompter prompter;
    MainWindow window(data, prompter, options);
    ResultsView& cards = *window.ResultCards();

    std::map<int, Listing> listings;
    QObject::connect(&cards, &ResultsView::reloaded, [&] {
        const Clock::time_point now = Clock::now();
        for (int row = 0; row < cards.CardCount(); ++row) {
            const auto found = listings.find(cards.Model().Row(row).id);
            if (found != listings.end() && !found->second.card) {
                found->second.card = now;
            }
        }
    });
    std::size_t notificationsSeen = 0;
    const auto takeNotifications = [&] {
        for (; notificationsSeen < notifications.shown.size(); ++notificationsSeen) {
            const test::NotificationService::Shown& shown = notifications.shown[notificationsSeen];
            const auto found = listings.find(shown.body.toInt());
            if (shown.summary == QStringLiteral("New car found") && found != listings.end() &&
                !found->second.balloon) {
                found->second.balloon = shown.at;
            }
        }
    };

    std::mt19937 random(std::random_device{}());
    std::exponential_distribution<double> gap(1.0 / meanGapSeconds);
    const auto nextGap = [&] {
        return std::chrono::duration_cast<Clock::duration>(Seconds(gap(random)));
    };
    // The first pass learns the page: publishing starts once the second has begun.
    std::optional<Clock::time_point> nextPublication;
    const auto complete = [&] {
        return static_cast<int>(listings.size()) == listingCount &&
               std::all_of(listings.begin(), listings.end(), [](const auto& entry) {
                   return entry.second.card && entry.second.balloon;
               });
    };
    const Clock::time_point giveUp =
        Clock::now() + std::chrono::seconds(static_cast<int>(listingCount * meanGapSeconds + 120));
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        takeNotifications();
        const Clock::time_point now = Clock::now();
        if (!nextPublication && passes >= 2) {
            nextPublication = now + nextGap();
        }
        if (nextPublication && now >= *nextPublication &&
            static_cast<int>(listings.size()) < listingCount) {
            const int id = site.Publish(car).id;
            listings[id].published = Clock::now();
            *nextPublication += nextGap();
            std::printf("\rpublished %zu of %d", listings.size(), listingCount);
            std::fflush(stdout);
        }
        if (complete() || now > giveUp) {
            QCoreApplication::quit();
        }
    });
    tick.start(2);
    QCoreApplication::exec();
    std::printf("\n");

    std::vector<double> toCard;
    std::vector<double> toBalloon;
    int missing = 0;
    for (const auto& [id, listing] : listings) {
        if (!listing.card || !listing.balloon) {
            ++missing;
            std::fprintf(stderr, "listing %d: %s\n", id, listing.card ? "no balloon" : "no card");
            continue;
        }
        toCard.push_back(Seconds(*listing.card - listing.published).count());
        toBalloon.push_back(Seconds(*listing.balloon - listing.published).count());
    }
    for (const auto& box : prompter.boxes) {
        std::fprintf(stderr, "message box: %s: %s\n", qPrintable(box.caption),
                     qPrintable(box.text));
    }
    if (toCard.empty() || missing > 0 || !prompter.boxes.empty()) {
        std::fprintf(stderr, "%d of %zu listings not seen through, %zu message boxes\n", missing,
                     listings.size(), prompter.boxes.size());
        return 2;
    }
    const bool cardsMet = Report("card", toCard);
    const bool balloonsMet = Report("balloon", toBalloon);
    const bool met = cardsMet && balloonsMet;
    std::printf("goal (median <= 5 s, p99 <= 10.5 s): %s\n", met ? "met" : "missed");
    return met ? 0 : 1;
}

}  // namespace
}  // namespace marvolt

int main(int argc, char** argv) {
    int listings = 60;
    double meanGap = 5.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--listings") {
            listings = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--mean-gap") {
            meanGap = std::max(0.1, std::atof(argv[i + 1]));
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A session bus of its own, read by Qt when the bus is first used.
    marvolt::test::ChildProcess bus;
    const QByteArray address = marvolt::test::StartSessionBus(bus);
    if (address.isEmpty()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 2;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return marvolt::Run(listings, meanGap);
}
