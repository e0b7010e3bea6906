// The main window: start, state, close and session end, the task commands and their keys.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "app/channel_switches.h"
#include "app/results_view.h"
#include "app/task_list_view.h"
#include "app/window_dispatch.h"
#include "app/window_placement.h"
#include "core/car_info.h"
#include "data/settings_keys.h"
#include "support/main_window_fixture.h"

namespace marvolt::test {
namespace {

using Channel = ChannelSwitches::Channel;
using namespace std::chrono_literals;

// Reads each channel's entry in the order of ChannelSwitches::kAll, so a test can state all the
// switches as one vector whose positions follow that order.
std::vector<int> Entries(const ChannelSwitches& switches) {
    std::vector<int> entries;
    for (const Channel channel : ChannelSwitches::kAll) {
        entries.push_back(switches.Entry(channel));
    }
    return entries;
}

// Toggle's pointer is used without a check, so every channel in kAll must have a toggle action;
// the marks come out in the same order as Entries.
std::vector<bool> CheckMarks(const ChannelSwitches& switches) {
    std::vector<bool> marks;
    for (const Channel channel : ChannelSwitches::kAll) {
        marks.push_back(switches.Toggle(channel)->isChecked());
    }
    return marks;
}

// Empty settings give the designed defaults: a hidden window of 878 by 759 centred on the first
// screen, one switch on, the "Insert date" sort and a start balloon shown for 10 seconds.
TEST_F(MainWindowTest, FirstStartWithEmptySettings) {
    MainWindow& window = MakeWindow();
    EXPECT_FALSE(window.isVisible()) << "only the tray icon and the balloon show";
    EXPECT_EQ(window.size(), QSize(878, 759));
    EXPECT_EQ(window.pos(), CentredPosition(QGuiApplication::screens().constFirst()->geometry(),
                                            QSize(878, 759)));
    // Entries and check marks agree: the one entry set to 1 is also the only checked toggle.
    EXPECT_EQ(Entries(window.Switches()), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(CheckMarks(window.Switches()), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(window.SortChoice()->currentText(), QStringLiteral("Insert date"));
    // With no task stored the filter holds only its fixed entries; each task adds one, so the
    // later tests count 3 after one task. Asserted so currentText is never read from an empty box.
    ASSERT_EQ(window.TaskFilter()->count(), 2);
    EXPECT_EQ(window.TaskFilter()->currentText(), QStringLiteral("All tasks"));

    // Asserted first because the next line dereferences the optional.
    ASSERT_TRUE(window.BalloonHints().Current().has_value());
    const Balloons::Balloon& balloon = *window.BalloonHints().Current();
    EXPECT_EQ(balloon.title, QStringLiteral("Marvolt Scanner"));
    EXPECT_TRUE(balloon.text.startsWith(QStringLiteral("The scanner is running")));
    EXPECT_EQ(balloon.icon, Balloons::Icon::Information);
    EXPECT_EQ(balloon.seconds, 10);

    // The tray icon shows even though the window stays hidden.
    EXPECT_TRUE(window.TrayIcon()->isVisible());
    // The program's name, and who scans: this program, which has no active task yet.
    EXPECT_EQ(window.TrayIcon()->toolTip(),
              QStringLiteral("Marvolt Scanner\nNot scanning: no active task"));
    EXPECT_EQ(window.ScanningState()->text(), QStringLiteral("Not scanning: no active task"));
    window.show();
    // The label's width is only laid out once the window shows, so the width check waits for it to
    // become visible.
    ASSERT_TRUE(PumpUntil([&] { return window.ScanningState()->isVisible(); }));
    // If the contents are at least as wide as the text's advance, the whole text fits.
    EXPECT_GE(
        window.ScanningState()->contentsRect().width(),
        window.ScanningState()->fontMetrics().horizontalAdvance(window.ScanningState()->text()))
        << "who scans is not cut off";
    // Separators are written as "-" so the order of entries and separators is compared in one
    // list.
    QStringList menu;
    for (const QAction* entry : window.TrayIcon()->contextMenu()->actions()) {
        menu << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    }
    EXPECT_EQ(menu, (QStringList{QStringLiteral("SMS notification"),
                                 QStringLiteral("Tray hint notification"),
                                 QStringLiteral("E-mail notification"), QStringLiteral("-"),
                                 QStringLiteral("Close")}));
    // prompter_ keeps every message box asked; empty means the start asked nothing.
    EXPECT_TRUE(prompter_.boxes.empty());
}

// What another program on the database stores or removes shows here at once: one vehicle with
// this desktop's balloon of it, several at once with one balloon that counts them.
TEST_F(MainWindowTest, VehiclesStoredOrRemovedByAnotherProgramShowHereAtOnce) {
    // An inactive task, so no scanner of this window stores cars during the test.
    const int task = AddTask(false);
    MainWindow& window = MakeWindow();
    // The new-car balloon is what the test waits for, so the tray channel is switched on.
    window.Switches().Toggle(ChannelSwitches::Channel::Tray)->setChecked(true);
    // A second DataModule on the same database file writes as another program would.
    DataModule other(database_.Path());
    CarInfo car;
    car.IdSchedule = task;
    car.Id = 7001;
    car.CarDescription = "Stored elsewhere";
    car.Price = 12345;

    // Taken before the insert, so the check after the wait can demand the balloon within one
    // second although the wait allows five.
    const auto stored = std::chrono::steady_clock::now();
    ASSERT_TRUE(other.InsertResult(car));
    // Current may be empty, so it is tested before its title is read.
    const auto balloonTitled = [&](const QString& title) {
        return window.BalloonHints().Current() && window.BalloonHints().Current()->title == title;
    };
    ASSERT_TRUE(PumpUntil([&] { return balloonTitled(QStringLiteral("New car found")); }, 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - stored, 1s);
    EXPECT_TRUE(window.BalloonHints().Current()->text.contains(QLatin1String("Stored elsewhere")))
        << window.BalloonHints().Current()->text.toStdString();
    EXPECT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() == 1; }, 5s));

    // Three in one commit, as after a long absence.
    ASSERT_TRUE(other.Database().transaction());
    // Three inserts in one transaction reach the window as one commit, and the test expects one
    // plural balloon counting 3 rather than three single ones.
    for (const int id : {7002, 7003, 7004}) {
        car.Id = id;
        ASSERT_TRUE(other.InsertResult(car));
    }
    ASSERT_TRUE(other.Database().commit());
    ASSERT_TRUE(PumpUntil([&] { return balloonTitled(QStringLiteral("New cars found")); }, 5s));
    EXPECT_EQ(window.BalloonHints().Current()->text, QStringLiteral("3 new cars found"));
    // One stored before plus three now gives 4 cards.
    EXPECT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() == 4; }, 5s));

    // Loads the task's results into the other module so the first one's id can be removed from
    // there.
    other.ShowResults(task);
    other.RemoveResult(other.Results().front().idResults);
    // Removing one of the four cards elsewhere leaves 3 here.
    EXPECT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() == 3; }, 5s));
}

TEST_F(MainWindowTest, TrayIconClickShowsTheWindowAndMinimisingHidesIt) {
    MainWindow& window = MakeWindow();
    // A Trigger activation, as a click on the icon gives, shows the window at normal size.
    Q_EMIT window.TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    // A balloon with another title is put up first, so the check after minimising proves that
    // minimising shows the program's own balloon.
    window.BalloonHints().Show(QStringLiteral("other"), QString(), Balloons::Icon::None, 5);
    window.showMinimized();
    // Hiding after a minimise happens later, so the check waits up to five seconds.
    ASSERT_TRUE(PumpUntil([&] { return !window.isVisible(); }, std::chrono::seconds(5)));
    EXPECT_EQ(window.BalloonHints().Current()->title, QStringLiteral("Marvolt Scanner"));
    Q_EMIT window.TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized()) << "a minimised window returns to its normal size";
}

TEST_F(MainWindowTest, ActionsCarryTheirCaptionsHintsAndShortcuts) {
    MainWindow& window = MakeWindow();
    // Each row holds an action's object name, caption, status tip and shortcut; an empty hint or
    // an empty key sequence means the action has none.
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        QKeySequence shortcut;
    } table[] = {
        {"actAdd", "New search task", "Add new search condition", QKeySequence(Qt::Key_Insert)},
        {"actEdit", "Edit task", "Edit task", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"actDelete", "Delete task", "Delete task", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"actOpcje", "Configuration", "", {}},
        {"actAbout", "About", "", {}},
        {"actRemoveCar", "Remove car", "Remove car", QKeySequence(Qt::Key_Delete)},
        {"actSMSNotification", "SMS notification", "", {}},
        {"actTrayNotification", "Tray hint notification", "", {}},
        {"actEmailNotification", "Email notification", "", {}},
        {"actSoundNotification", "Sound notification", "", {}},
        {"actClose", "Close", "", {}},
    };
    for (const auto& row : table) {
        // Actions are found by object name; the assert stops the row before a null action is
        // dereferenced.
        const auto* action = window.findChild<QAction*>(QLatin1String(row.name));
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_EQ(action->text(), QLatin1String(row.caption)) << row.name;
        EXPECT_EQ(action->statusTip(), QLatin1String(row.hint)) << row.name;
        EXPECT_EQ(action->shortcut(), row.shortcut) << row.name;
    }
    // The edit toolbar holds exactly the three task commands, in this order.
    const QStringList edit = {QStringLiteral("New search task"), QStringLiteral("Edit task"),
                              QStringLiteral("Delete task")};
    QStringList shown;
    for (const QAction* action : window.EditToolbar()->actions()) {
        shown << action->text();
    }
    EXPECT_EQ(shown, edit);
}

TEST_F(MainWindowTest, CloseSavesTheStateThatTheNextStartRestores) {
    {
        MainWindow& window = MakeWindow();
        window.Switches().SetEntry(Channel::Sms, 1);
        window.Switches().SetEntry(Channel::Tray, 0);
        window.Switches().SetEntry(Channel::Sound, 1);
        // Index 2 is the mileage sort, stored below as kSortItemIndex 2.
        window.SortChoice()->setCurrentIndex(2);
        window.resize(700, 500);
        // A negative left edge is expected back unchanged after the restart, not moved onto the
        // screen.
        window.move(-20, 33);
        // The close asks exactly once, with the quoted text, before anything is saved.
        CloseAnsweringYes(window);
        ASSERT_EQ(prompter_.boxes.size(), 1u);
        EXPECT_EQ(prompter_.boxes[0].text,
                  QStringLiteral("Are you sure you want to close application? Search tasks will "
                                 "be terminated."));
    }
    SettingsStore& settings = data_.Settings();
    // Every key the close writes, with its value: both toolbars on row 0, the edit toolbar at
    // position 0 and the other at 1, the size and place set above, and the four switch entries.
    const std::pair<QLatin1String, int> saved[] = {
        {keys::kShowResultsId, 0},
        {keys::kWidth, 700},
        {keys::kTop, 33},
        {keys::kLeft, -20},
        {keys::kHeight, 500},
        {keys::kEditToolbarRow, 0},
        {keys::kEditToolbarPos, 0},
        {keys::kOtherToolbarRow, 0},
        {keys::kOtherToolbarPos, 1},
        {keys::kSortItemIndex, 2},
        {keys::kSmsNotification, 1},
        {keys::kTrayNotification, 0},
        {keys::kEmailNotification, 0},
        {keys::kSoundNotification, 1},
    };
    ExpectSavedState(settings, saved);

    // The next window reads the same settings, so each saved value must come back as set above.
    MainWindow& again = Restart();
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_EQ(again.pos(), QPoint(-20, 33));
    // Sms 1, Tray 0 and Sound 1 as set, Email untouched at 0; the check marks follow the entries.
    EXPECT_EQ(Entries(again.Switches()), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(CheckMarks(again.Switches()), (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(again.SortChoice()->currentIndex(), 2);
}

TEST_F(MainWindowTest, ToolbarsTakeTheirStoredRows) {
    // The edit toolbar is stored on row 1 and the other on row 0, so the edit toolbar must lie
    // below with a break before it.
    data_.Settings().WriteSetting(keys::kEditToolbarRow, 1);
    data_.Settings().WriteSetting(keys::kOtherToolbarRow, 0);
    MainWindow& window = MakeWindow();
    window.show();
    // A toolbar's geometry is empty until the shown window is laid out, so the positions are
    // compared only after that.
    ASSERT_TRUE(PumpUntil([&] { return !window.EditToolbar()->geometry().isEmpty(); }));
    EXPECT_GT(window.EditToolbar()->y(), window.OtherToolbar()->y());
    EXPECT_TRUE(window.toolBarBreak(window.EditToolbar()));
}

TEST_F(MainWindowTest, CloseAnsweredNoLeavesEverythingRunning) {
    // An active task, so the window starts one scanner.
    AddTask();
    MainWindow& window = MakeWindow();
    window.show();
    ASSERT_EQ(window.RunningScanners(), 1);
    QSignalSpy closed(&window, &MainWindow::closed);
    // No answer is queued, and the test expects the question to be answered no, so close returns
    // false.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.RunningScanners(), 1);
    EXPECT_EQ(closed.count(), 0);
    // No width key means the close stored no state.
    EXPECT_FALSE(data_.Settings().ReadSetting(keys::kWidth).has_value()) << "nothing saved";
}

TEST_F(MainWindowTest, CloseFromTheTrayWhileHiddenAsksAndSavesTheHiddenWindow) {
    AddTask();
    MainWindow& window = MakeWindow();
    // The window is still hidden when the tray menu's Close runs.
    ASSERT_FALSE(window.isVisible());
    // One yes is queued for the close question.
    prompter_.answers = {true};
    QSignalSpy closed(&window, &MainWindow::closed);
    window.findChild<QAction*>(QStringLiteral("actClose"))->trigger();
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0].caption, QStringLiteral("Close"));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(window.RunningScanners(), 0) << "the scanners were told to stop";
    // The width saved is the default 878, although the window was never shown; settings are read
    // back as text.
    EXPECT_EQ(data_.Settings().ReadSetting(keys::kWidth), QStringLiteral("878"));
}

TEST_F(MainWindowTest, SessionEndClosesWithoutQuestionOrSaving) {
    MainWindow& window = MakeWindow();
    window.show();
    // After the session-end query, a Quit event sent straight to the application stands for the
    // session's end; the window must hide without asking or saving, and SessionEnding stays true.
    window.OnSessionEnding();
    // The session manager's end of the session reaches the program as a quit.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(prompter_.boxes.empty());
    EXPECT_FALSE(data_.Settings().ReadSetting(keys::kWidth).has_value());
    EXPECT_TRUE(window.SessionEnding());
}

TEST_F(MainWindowTest, StopSignalEndsWithoutQuestionOrSaving) {
    MainWindow& window = MakeWindow();
    QSignalSpy closed(&window, &MainWindow::closed);
    // This end emits closed once but asks nothing and stores no width.
    window.EndWithoutSaving();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(prompter_.boxes.empty());
    EXPECT_FALSE(data_.Settings().ReadSetting(keys::kWidth).has_value());
}

TEST_F(MainWindowTest, CancelledSessionEndLeavesTheQuestionOff) {
    MainWindow& window = MakeWindow();
    window.show();
    // A session-end query that is not followed by a quit leaves the window running with the
    // question switched off.
    window.OnSessionEnding();
    // The shutdown was cancelled: the program runs on until the user closes it.
    QSignalSpy closed(&window, &MainWindow::closed);
    // The close by the user goes through at once and still saves the state.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(prompter_.boxes.empty()) << "no question after a session-end query";
    EXPECT_TRUE(data_.Settings().ReadSetting(keys::kWidth).has_value())
        << "a close by the user still saves the state";
}

TEST_F(MainWindowTest, DeleteRemovesACarAndCtrlDeleteTheTaskWhereverTheFocusIs) {
    // Two active tasks, so two scanners run; the car belongs to the first, with id 501, price 9000
    // and mileage 12000.
    const int first = AddTask();
    AddTask();
    const int car = StoreCar(first, 501, 9000, 12000);
    MainWindow& window = MakeWindow();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.RunningScanners(), 2);
    ASSERT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() == 1; }));
    // Focus is put on the task list to prove the keys reach the window's commands from there:
    // plain Delete removes the current car, not the task.
    window.TaskList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return window.TaskList()->hasFocus(); }));

    // One yes is queued for the removal question.
    prompter_.answers = {true};
    QTest::keyClick(window.TaskList(), Qt::Key_Delete);
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0].caption, QStringLiteral("Remove"));
    EXPECT_EQ(prompter_.boxes[0].text,
              QStringLiteral("Are you sure you want to remove this element?"));
    EXPECT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() == 0; }));
    EXPECT_EQ(data_.Tasks().RowCount(), 2) << "Delete removes the car, not the task";
    // The card goes, yet the result's texts can still be read from the database.
    EXPECT_TRUE(data_.ReadResultTexts(car).has_value()) << "a removed car stays stored";

    prompter_.answers = {true};
    // Row 0 is made current so the task that Ctrl+Delete removes is known.
    data_.SetCurrentTaskRow(0);
    const int current = data_.CurrentTaskId();
    // Ctrl+Delete asks the second question and deletes the current task; one task is left, its
    // scanner is restarted, and the filter holds 2 fixed entries plus 1 task.
    QTest::keyClick(window.TaskList(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(prompter_.boxes.size(), 2u);
    EXPECT_EQ(prompter_.boxes[1].caption, QStringLiteral("Remove"));
    ASSERT_EQ(data_.Tasks().RowCount(), 1);
    EXPECT_NE(data_.Tasks().Value(0, u"ID_SCHEDULE").toInt(), current);
    EXPECT_EQ(window.RunningScanners(), 1) << "scanners restarted for the remaining task";
    EXPECT_EQ(window.TaskFilter()->count(), 3) << "the filter follows the reopened task list";

    // With no card left, Delete asks nothing, so the box count stays at 2.
    QTest::keyClick(window.TaskList(), Qt::Key_Delete);
    EXPECT_EQ(prompter_.boxes.size(), 2u) << "no question without a card";
}

TEST_F(MainWindowTest, TaskCommandsRestartTheScannersAfterTheEditorSaved) {
    int editorCalls = 0;
    bool editorAnswer = true;
    std::vector<std::optional<int>> loaded;
    // The editor hook counts its calls, records the task id it was given, and adds a task when it
    // answers yes, as saving in the editor would.
    MainWindow& window = MakeWindow([&](MainWindow::Options& options) {
        options.editTask = [&](QWidget*, std::optional<int> idSchedule) {
            ++editorCalls;
            loaded.push_back(idSchedule);
            if (editorAnswer) {
                AddTask();
            }
            return editorAnswer;
        };
    });
    // No task stored, so no scanner runs.
    EXPECT_EQ(window.RunningScanners(), 0);
    // Add opens the editor with no id; its yes answer restarts the scanners for the one new task
    // and adds the task's filter entry.
    window.findChild<QAction*>(QStringLiteral("actAdd"))->trigger();
    EXPECT_EQ(editorCalls, 1);
    EXPECT_EQ(window.RunningScanners(), 1);
    EXPECT_EQ(window.TaskFilter()->count(), 3);
    // From here the editor answers no, so Edit must leave the scanners as they are.
    editorAnswer = false;
    window.findChild<QAction*>(QStringLiteral("actEdit"))->trigger();
    EXPECT_EQ(editorCalls, 2);
    EXPECT_EQ(window.RunningScanners(), 1);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_FALSE(loaded[0]) << "a new task loads nothing";
    EXPECT_EQ(loaded[1], data_.CurrentTaskId()) << "edit loads the current task";
}

TEST_F(MainWindowTest, DeleteAnsweredNoKeepsTheTaskAndItsScanner) {
    AddTask();
    MainWindow& window = MakeWindow();
    // No answer is queued, so the delete question is answered no and both the task and its scanner
    // remain.
    window.findChild<QAction*>(QStringLiteral("actDelete"))->trigger();
    EXPECT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(data_.Tasks().RowCount(), 1);
    EXPECT_EQ(window.RunningScanners(), 1);
}

TEST_F(MainWindowTest, AboutNamesTheVersionAndWhereTheDataLives) {
    MainWindow& window = MakeWindow();
    // The About box must name the program, a version starting with "0." and the database file's
    // path.
    window.findChild<QAction*>(QStringLiteral("actAbout"))->trigger();
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_TRUE(prompter_.boxes[0].text.contains(QStringLiteral("Marvolt Scanner")));
    EXPECT_TRUE(prompter_.boxes[0].text.contains(QStringLiteral("Version 0.")));
    EXPECT_TRUE(prompter_.boxes[0].text.contains(database_.Path()));
}

TEST_F(MainWindowTest, TrayMenuTogglesTheSwitchesBothWays) {
    MainWindow& window = MakeWindow();
    QMenu* menu = window.TrayIcon()->contextMenu();
    // By the tray menu's order, entry 0 is SMS and entry 2 is E-mail, after the Tray entry.
    QAction* sms = menu->actions().at(0);
    QAction* email = menu->actions().at(2);
    // Each trigger flips the checkable entry, and the switch entry follows it: 0 to 1 and back to
    // 0.
    sms->trigger();
    EXPECT_EQ(window.Switches().Entry(Channel::Sms), 1);
    EXPECT_TRUE(sms->isChecked());
    sms->trigger();
    EXPECT_EQ(window.Switches().Entry(Channel::Sms), 0);
    EXPECT_FALSE(sms->isChecked());
    email->trigger();
    EXPECT_EQ(window.Switches().Entry(Channel::Email), 1);
    EXPECT_TRUE(window.Switches().Toggle(Channel::Email)->isChecked());
    // The status-bar switch moves the entry's check mark as well.
    window.Switches().Switch(Channel::Email)->setCurrentIndex(0);
    EXPECT_FALSE(email->isChecked());
    // Nothing is written while the window runs; the switches go to the settings only when the
    // window closes.
    EXPECT_FALSE(data_.Settings().ReadSetting(keys::kSmsNotification).has_value())
        << "switches are saved at close only";
}

}  // namespace
}  // namespace marvolt::test
