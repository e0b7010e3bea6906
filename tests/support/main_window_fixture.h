#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "data/data_module.h"
#include "support/pass_gate.h"
#include "support/pump_events.h"
#include "support/scripted_prompter.h"
#include "support/temp_database.h"
#include "support/test_site.h"

namespace marvolt::test {

// Takes the addresses the program hands to the desktop to open (QDesktopServices), in place of
// a browser, while it lives.
class OpenedUrls : public QObject {
    Q_OBJECT

  public:
    OpenedUrls();
    ~OpenedUrls() override;
    Q_SLOT void Open(const QUrl& url) { urls.push_back(url.toString()); }

    QStringList urls;
};

// The window state saved at close: each integer key with its value, and both views' layouts
// as "Hex:" texts.
void ExpectSavedState(const SettingsStore& settings,
                      std::span<const std::pair<QLatin1String, int>> integers);

// A database, the site stand-in, and the main window over them with fast scanners held at
// each pass by a gate.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // An active task for the site's cars (damaged ones included); the task list is reopened.
    int AddTask(bool active = true);
    // The window with fast scanners and the tray's balloons; `adjust` changes the options.
    MainWindow& MakeWindow(const std::function<void(MainWindow::Options&)>& adjust = {});
    // Closes the window as the user does, answering Yes to the one question it asks ("Close"),
    // so that it saves its state.
    void CloseAnsweringYes(MainWindow& window);
    // Ends the window, letting its scanners see their stop.
    void EndWindow();
    // Ends the window and makes it again over the same database, as the next start does.
    MainWindow& Restart(const std::function<void(MainWindow::Options&)>& adjust = {});
    // Waits for the first pass, publishes a look-alike of the site's car and lets the next
    // pass through; the listing id, or 0 when the first pass did not end.
    int PublishAfterFirstPass();
    // Publishes a look-alike of the site's car after the first pass and waits until the window
    // has stored it; its listing id, or 0.
    int FindOneCar();
    bool Stored(int idSchedule, int listing);
    // Stores a found vehicle of a task straight into the database, as the intake does; its
    // ID_RESULTS.
    int StoreCar(int idSchedule, int listing, int price, int mileage,
                 const std::string& picture = {});

    TempDatabase database_;
    TestSite site_;
    const sim::Listing car_ = site_.SomeCar();
    DataModule data_{database_.Path()};
    ScriptedPrompter prompter_;
    PassGate gate_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace marvolt::test
