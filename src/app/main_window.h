#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/balloons.h"
#include "app/card_export.h"
#include "core/debug_log.h"
#include "core/deployment_config.h"
#include "scanner/pacing.h"

class QAction;
class QComboBox;
class QLabel;
class QSystemTrayIcon;
class QToolBar;

namespace marvolt {

class ChannelSwitches;
class DataModule;
class HornSound;
class Prompter;
class ResultsView;
class Scanning;
class TaskListView;
class WindowDispatch;

// The tray program's main window: the task list and the found vehicles, the notification
// switches and the tray icon with its balloons. It runs the scanning with the desktop's
// channels added, and restarts it when a task changes. It starts hidden; only the tray icon
// shows.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    struct Options {
        DeploymentConfig config;
        Balloons::Backend balloons = Balloons::Backend::StatusBar;
        QString hornFile;
        Pacing pacing;
        DebugLog log;
        // The search task editor, modal: nothing for a new task, else the task to load; true
        // when it closed with OK (after saving). Without it the task commands are off.
        std::function<bool(QWidget* parent, std::optional<int> idSchedule)> editTask;
        // The configuration dialog, modal; true when it closed with OK.
        std::function<bool(QWidget* parent)> configure;
        // Switches the program's translation to a stored language code.
        std::function<void(const QString& language)> switchLanguage;
        // Where "Export cards…" writes; without it the desktop's file dialog asks.
        ChooseSaveFile chooseSaveFile;
    };

    MainWindow(DataModule& data, Prompter& prompter, Options options, QWidget* parent = nullptr);
    // Stops taking vehicles in and waits for every scanner (Shutdown).
    ~MainWindow() override;

    // For the end of the process: closes the hand-over, aborts every transfer and joins the
    // scanners, and drops the notifications not yet sent.
    void Shutdown();
    // The desktop session ends, or the process was told to stop: every later close is
    // granted without the question; a close while the program quits skips the close steps.
    void OnSessionEnding();
    // Ends the program as a session end does: no question, no state saved.
    void EndWithoutSaving();
    bool SessionEnding() const { return sessionEnding_; }

    // Shows, restores and raises the window (a click on the tray icon, a second start).
    void ShowFromTray();

    // Reloads the results for the task filter's entry: all tasks, the task-list row's task
    // ("Selected") or the entry's task. With `selectLast` the vehicle stored last becomes the
    // current card once the list is shown.
    void ReloadResults(bool selectLast = false);
    // Rebuilds the task filter from the task list, keeping a chosen task while it exists.
    void FillTaskFilter();

    // The parts the window state is made of, and what tests look at.
    QToolBar* EditToolbar() const { return tbEdit_; }
    QToolBar* OtherToolbar() const { return tbOther_; }
    QComboBox* SortChoice() const { return cbSort_; }
    QComboBox* TaskFilter() const { return cbiTasks_; }
    TaskListView* TaskList() const { return tvSchedule_; }
    ResultsView* ResultCards() const { return tvResults_; }
    ChannelSwitches& Switches() const { return *switches_; }
    Balloons& BalloonHints() const { return *balloons_; }
    const WindowDispatch& Dispatch() const { return *dispatch_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    QLabel* ScanningState() const { return scanStateLabel_; }
    int RunningScanners() const;

  Q_SIGNALS:
    // The close was allowed and its steps are done: the program may end.
    void closed();
    // A reloaded results list is shown.
    void resultsReloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildActions();
    void BuildLayout();
    void BuildTray();
    void RetranslateUi();
    void ApplyStoredLanguage();
    void BuildScanning();
    // Takes in what the store holds now: cards, and a balloon for vehicles another program
    // stored.
    void TakeInResults();
    // Whether a vehicle of this task is one the cards reload for, by the task filter.
    bool Shows(int idSchedule) const;
    void ShowScanningState();
    QString CloseQuestion() const;
    void ShowStartBalloon();
    void OnTaskFilterChanged();
    void AddTask();
    void EditTask();
    void DeleteTask();
    void RemoveCar();
    void Configure();
    void About();
    void OnBalloonClicked();
    // Runs a command the user started; its error goes to a message box.
    void Guarded(const std::function<void()>& command);

    DataModule& data_;
    Prompter& prompter_;
    const Options options_;
    bool sessionEnding_ = false;
    bool ending_ = false;  // the program is quitting: a close skips its steps

    QAction* actAdd_ = nullptr;
    QAction* actEdit_ = nullptr;
    QAction* actDelete_ = nullptr;
    QAction* actOpcje_ = nullptr;
    QAction* actAbout_ = nullptr;
    QAction* actRemoveCar_ = nullptr;
    QAction* actExportCards_ = nullptr;
    QAction* actClose_ = nullptr;
    QAction* emailMenuEntry_ = nullptr;
    QToolBar* tbEdit_ = nullptr;
    QToolBar* tbOther_ = nullptr;
    TaskListView* tvSchedule_ = nullptr;
    ResultsView* tvResults_ = nullptr;
    QLabel* sortLabel_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QComboBox* cbSort_ = nullptr;
    QComboBox* cbiTasks_ = nullptr;
    QLabel* notificationLabel_ = nullptr;
    QLabel* scanStateLabel_ = nullptr;
    std::vector<QLabel*> switchLabels_;
    QSystemTrayIcon* tray_ = nullptr;
    ChannelSwitches* switches_ = nullptr;
    Balloons* balloons_ = nullptr;
    std::unique_ptr<HornSound> horn_;
    // Announces through the window's channels; owned by the scanning.
    WindowDispatch* dispatch_ = nullptr;
    std::unique_ptr<Scanning> scanning_;
    // The last result taken in, and the vehicles this program stored (and announced) since.
    int lastSeenResult_ = 0;
    std::set<std::pair<int, int>> storedHere_;
    QTimer otherResults_;
    // Reloads the results as the task list's current row moves ("Selected").
    QMetaObject::Connection followTasks_;
};

}  // namespace marvolt
