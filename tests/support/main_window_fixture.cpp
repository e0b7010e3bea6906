#include "support/main_window_fixture.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <algorithm>

#include "core/car_info.h"
#include "data/settings_keys.h"
#include "data/task_store.h"
#include "support/scan_setup.h"

namespace marvolt::test {

// Registers this object's Open slot for both web schemes, so any QDesktopServices::openUrl call
// lands in urls instead of a browser.
OpenedUrls::OpenedUrls() {
    for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
        QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
}

// Both handlers are removed so later openUrl calls no longer reach this object once it is gone.
OpenedUrls::~OpenedUrls() {
    for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

void ExpectSavedState(const SettingsStore& settings,
                      std::span<const std::pair<QLatin1String, int>> integers) {
    // ReadSetting gives text, so each integer is compared as its decimal string, and the key is
    // printed when it fails.
    for (const auto& [key, value] : integers) {
        EXPECT_EQ(settings.ReadSetting(key), QString::number(value)) << key.data();
    }
    // Layouts are only checked for their "Hex:" prefix; a missing key reads as an empty string and
    // fails.
    for (const QLatin1String key : {keys::kTaskListLayout, keys::kResultsLayout}) {
        EXPECT_TRUE(settings.ReadSetting(key).value_or(QString()).startsWith(u"Hex:"))
            << key.data();
    }
}

MainWindowTest::MainWindowTest() = default;

MainWindowTest::~MainWindowTest() {
    EndWindow();
}

int MainWindowTest::AddTask(bool active) {
    // The task is for car_'s make, so the site's car matches it, and the refresh lets the data
    // module list it.
    const int id = SaveTask(data_.Database(), EveryCarOfMake(car_.makeId, active));
    data_.RefreshTasks();
    return id;
}

MainWindow& MainWindowTest::MakeWindow(const std::function<void(MainWindow::Options&)>& adjust) {
    MainWindow::Options options;
    options.config.siteBaseUrl = QString::fromStdString(site_.BaseUrl());
    options.config.smsBaseUrl = options.config.siteBaseUrl;
    options.balloons = Balloons::Backend::Tray;
    options.hornFile = QStringLiteral(MARVOLT_HORN);
    options.pacing = FastPacing();
    // The gate records each line and blocks the logging scanner at every line starting "Opening ".
    options.log = DebugLog([this](std::string_view line) { gate_.OnLog(line); });
    // `adjust` runs after every default is set, so it can override any of them.
    if (adjust) {
        adjust(options);
    }
    window_ = std::make_unique<MainWindow>(data_, prompter_, std::move(options));
    return *window_;
}

void MainWindowTest::CloseAnsweringYes(MainWindow& window) {
    const std::size_t asked = prompter_.boxes.size();
    prompter_.answers = {true};
    QSignalSpy closed(&window, &MainWindow::closed);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(closed.count(), 1);
    // ASSERT stops the test when no box was added, before back() would be read.
    ASSERT_EQ(prompter_.boxes.size(), asked + 1);
    EXPECT_EQ(prompter_.boxes.back().kind, QStringLiteral("question"));
    EXPECT_EQ(prompter_.boxes.back().caption, QStringLiteral("Close"));
}

void MainWindowTest::EndWindow() {
    // A scanner held at the gate would never see its stop.
    gate_.Open();
    // Destroying the window stops its scanners while the gate lets every pass through.
    window_.reset();
    // Closing again means the next window's scanners are held at each pass once more.
    gate_.Close();
}

MainWindow& MainWindowTest::Restart(const std::function<void(MainWindow::Options&)>& adjust) {
    EndWindow();
    return MakeWindow(adjust);
}

int MainWindowTest::PublishAfterFirstPass() {
    // The first pass learns the page; what is published after it is new.
    if (!PumpUntil([this] { return gate_.Waiting(); })) {
        return 0;
    }
    // The car is published while the scanner is held, so the released pass is the first to see it.
    const int listing = site_.Publish(car_).id;
    gate_.Release();
    return listing;
}

int MainWindowTest::FindOneCar() {
    const int listing = PublishAfterFirstPass();
    // A pass waiting again means the released pass has ended and had its chance to store the car.
    if (listing == 0 || !PumpUntil([this] { return gate_.Waiting(); })) {
        return 0;
    }
    // The schedule id comes from row 0 of the task list, so the test's task must be the first row.
    return Stored(data_.Tasks().Value(0, u"ID_SCHEDULE").toInt(), listing) ? listing : 0;
}

bool MainWindowTest::Stored(int idSchedule, int listing) {
    const std::vector<int> ids = data_.KnownIds(idSchedule);
    return std::find(ids.begin(), ids.end(), listing) != ids.end();
}

int MainWindowTest::StoreCar(int idSchedule, int listing, int price, int mileage,
                             const std::string& picture) {
    CarInfo car;
    car.IdSchedule = idSchedule;
    car.Id = listing;
    car.CarDescription = "Car " + std::to_string(listing);
    car.Price = price;
    car.Mileage = mileage;
    car.Description = "Seller text of " + std::to_string(listing);
    car.Dealer = "Dealer of " + std::to_string(listing);
    car.Features = "Features of " + std::to_string(listing);
    car.Picture = picture;
    // ShowResults reloads the results of that schedule, so Results() includes the new row.
    data_.InsertResult(car);
    data_.ShowResults(idSchedule);
    const ResultRow& last = data_.Results().back();
    // The new row is taken to be the last one; when the last row has another listing id, 0 is
    // returned.
    return last.id == listing ? last.idResults : 0;
}

}  // namespace marvolt::test
