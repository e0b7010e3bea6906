/*
 * Runs the tray program's main window. The constructor first builds the actions, the layout and
 * the tray. It then adds the balloons, the horn and the scanning engine. Next it restores the
 * stored language, the toolbars, the geometry and the task filter, and starts scanning. Vehicles
 * stored by this process's scanners are recorded in storedHere_ through onStored. Each
 * resultsChanged from the store restarts a 50 ms single-shot timer that ends in TakeInResults,
 * which announces only vehicles stored elsewhere. User commands run through Guarded, so exceptions
 * become message boxes, and every accepted task change refreshes the tasks and restarts scanning.
 * A close asks first unless the session is ending, then saves state, stops scanning and emits
 * closed.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_text.h"
#include "app/channel_switches.h"
#include "app/horn_sound.h"
#include "app/icons.h"
#include "app/prompter.h"
#include "app/results_view.h"
#include "app/task_list_view.h"
#include "app/version.h"
#include "app/window_dispatch.h"
#include "app/window_placement.h"
#include "app/window_state.h"
#include "channels/notification_channels.h"
#include "core/car_info.h"
#include "core/listing_address.h"
#include "core/translator.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "intake/scanning.h"

namespace marvolt {

namespace {

// ShowStartBalloon passes this through AppText each time it is shown, so the balloon follows the
// language in force at that moment.
const char* const kStartBalloonText = MarkText(
    "The scanner is running in the background analyzing new cars added to the "
    "Marvolt. Click icon to configure.");
// The two fixed entries at the top of the task filter. FillTaskFilter puts one entry per task
// after kSelected, each carrying its task id as item data.
constexpr int kAllTasks = 0;
constexpr int kSelected = 1;

}  // namespace

// The order of construction matters. The switches must exist before BuildLayout and BuildTray use
// them. The tray must exist before Balloons, which draws on it. The balloons, switches and horn
// must all exist before BuildScanning, whose dispatch factory dereferences each of them.
MainWindow::MainWindow(DataModule& data, Prompter& prompter, Options options, QWidget* parent)
    : QMainWindow(parent), data_(data), prompter_(prompter), options_(std::move(options)) {
    setObjectName(QStringLiteral("frmZadania"));
    // A default size, applied before any stored geometry. Its height of 759 matches the 142 + 617
    // split given to the splitter in BuildLayout.
    resize(878, 759);
    switches_ = new ChannelSwitches(this);
    BuildActions();
    BuildLayout();
    BuildTray();
    balloons_ = new Balloons(options_.balloons, tray_, statusBar(), this);
    horn_ = std::make_unique<HornSound>(options_.hornFile);
    BuildScanning();
    connect(balloons_, &Balloons::clicked, this, &MainWindow::OnBalloonClicked);
    // Once a balloon is hidden or has timed out, the dispatch drops the listing it remembered, so
    // OnBalloonClicked finds none to open.
    connect(balloons_, &Balloons::hidden, this, [this] { dispatch_->ForgetListing(); });
    connect(balloons_, &Balloons::timedOut, this, [this] { dispatch_->ForgetListing(); });
    // A quit of the whole application (the session's end) closes without the close steps.
    qApp->installEventFilter(this);

    // Runs RetranslateUi, which fills the captions that BuildActions and BuildLayout left empty.
    // The task filter still has fewer than two entries here, so its fixed entries get their text
    // in FillTaskFilter instead.
    ApplyStoredLanguage();
    // The switches and the sort choice were filled with their defaults when they were made.
    RestoreToolbarsAndSort(*this, data_.Settings());
    // The window is centred on the first screen before RestoreGeometryAndSwitches runs, so
    // whatever that restores is applied on top of the centred default.
    move(CentredPosition(QGuiApplication::screens().constFirst()->geometry(), size()));
    RestoreGeometryAndSwitches(*this, data_.Settings());
    ShowStartBalloon();
    scanning_->Start();
    // The filter is rebuilt whenever the tasks are reopened. It is filled once now so that
    // RestoreTaskFilter has entries to choose among.
    connect(&data_, &DataModule::tasksReopened, this, &MainWindow::FillTaskFilter);
    FillTaskFilter();
    RestoreTaskFilter(*this, data_.Settings());
}

// The filter is removed before Shutdown, so no further application event reaches a window that is
// being destroyed.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    Shutdown();
}

void MainWindow::Shutdown() {
    scanning_->Shutdown();
}

int MainWindow::RunningScanners() const {
    return scanning_->RunningScanners();
}

// Assembles Scanning's options from the window's Options, plus callbacks that lead back into the
// window.
void MainWindow::BuildScanning() {
    Scanning::Options options;
    options.config = options_.config;
    options.pacing = options_.pacing;
    options.log = options_.log;
    // Tracing is written to the same log as the ordinary log lines.
    options.trace = options_.log;
    options.translate = AppText;
    // The event is captured by value, so the queued lambda keeps its own copy after the sending
    // thread's call returns. An Error icon maps to Error and every other icon to Information.
    options.events = [this](const ChannelEvent& event) {
        // On the sending thread: the balloon belongs to the window's thread.
        QMetaObject::invokeMethod(
            this,
            [this, event] {
                balloons_->Show(event.title, event.text,
                                event.icon == ChannelEvent::Icon::Error
                                    ? Balloons::Icon::Error
                                    : Balloons::Icon::Information,
                                event.seconds);
            },
            Qt::QueuedConnection);
    };
    // Scanning takes ownership of the returned dispatch. The window keeps only the raw pointer
    // dispatch_, which it uses for balloon clicks and for the desktop notices in TakeInResults.
    options.makeDispatch = [this](NotificationChannels& channels) {
        auto dispatch = std::make_unique<WindowDispatch>(*switches_, *balloons_, channels, *horn_,
                                                         data_.Settings(), AppText);
        dispatch_ = dispatch.get();
        return dispatch;
    };
    // The key is the pair (task id, vehicle id). When TakeInResults later sees the same pair in
    // the store, it erases it instead of announcing the vehicle again. The reload uses selectLast,
    // so the new vehicle becomes the current card.
    options.onStored = [this](const CarInfo& car) {
        // Announced by this program's own dispatch: the change event must not do it again.
        storedHere_.insert({car.IdSchedule, car.Id});
        if (Shows(car.IdSchedule)) {
            ReloadResults(true);
        }
    };
    options.program = QStringLiteral("Marvolt Scanner");
    options.leaseTiming = ScanningLease::Timing::FromEnvironment();
    scanning_ = std::make_unique<Scanning>(data_, std::move(options));
    connect(scanning_.get(), &Scanning::stateChanged, this, &MainWindow::ShowScanningState);
    // Starting from the store's last result id means results stored before the window opened are
    // never announced.
    lastSeenResult_ = data_.LastResultId();
    // Several commits in a row come as one look.
    otherResults_.setSingleShot(true);
    // Each resultsChanged restarts the single-shot timer. A burst of commits less than 50 ms apart
    // therefore ends in a single TakeInResults, 50 ms after the last commit. qOverload<> selects
    // start() without arguments.
    otherResults_.setInterval(50);
    connect(&data_, &DataModule::resultsChanged, &otherResults_, qOverload<>(&QTimer::start));
    // Guarded turns a store error into a message box rather than letting it escape the timer's
    // slot.
    connect(&otherResults_, &QTimer::timeout, this,
            [this] { Guarded([this] { TakeInResults(); }); });
}

// Example: lastSeenResult_ is 10, and the store returns result 11 for vehicle (3, 500), which is
// in storedHere_, and result 12 for (3, 501), which is not. The mark becomes 12 and (3, 500) is
// erased. NotifyOnDesktop announces (3, 501), and if task 3 is shown the cards reload with the
// last one selected.
void MainWindow::TakeInResults() {
    std::vector<CarInfo> fromElsewhere;
    bool storedHere = false;
    for (auto& [idResults, car] : data_.ResultsStoredAfter(lastSeenResult_)) {
        // max keeps the mark from moving backwards if results arrive out of id order.
        lastSeenResult_ = std::max(lastSeenResult_, idResults);
        // erase returns 0 when this program did not store the vehicle, which means another program
        // did.
        if (storedHere_.erase({car.IdSchedule, car.Id}) == 0) {
            fromElsewhere.push_back(std::move(car));
        } else {
            storedHere = true;
        }
    }
    if (fromElsewhere.empty()) {
        // This program's own vehicles were shown as they were stored; anything else that
        // changed (a card removed here or elsewhere) shows now.
        if (!storedHere) {
            ReloadResults();
        }
        return;
    }
    // A single vehicle gets a notice of its own; several get one notice that gives their count.
    if (fromElsewhere.size() == 1) {
        dispatch_->NotifyOnDesktop(fromElsewhere.front());
    } else {
        dispatch_->NotifyManyOnDesktop(static_cast<int>(fromElsewhere.size()));
    }
    if (std::any_of(fromElsewhere.begin(), fromElsewhere.end(),
                    [this](const CarInfo& car) { return Shows(car.IdSchedule); })) {
        ReloadResults(true);
    }
}

bool MainWindow::Shows(int idSchedule) const {
    // Following the task list ("Selected"), the view shows only the current row's task; every
    // other entry reloads whichever task the vehicle has.
    return cbiTasks_->currentIndex() != kSelected || data_.CurrentTaskId() == idSchedule;
}

// RetranslateUi also calls this, possibly before BuildScanning has made scanning_. In that case
// the label is left untouched.
void MainWindow::ShowScanningState() {
    if (!scanning_) {
        return;
    }
    QString state;
    switch (scanning_->CurrentState()) {
        case Scanning::State::Scanning:
            state = tr("Scanning");
            break;
        case Scanning::State::NoActiveTask:
            state = tr("Not scanning: no active task");
            break;
        case Scanning::State::Elsewhere: {
            // If no other scanner's record is available, a default-constructed record fills the
            // host and program placeholders.
            const LeaseRecord other = scanning_->OtherScanner().value_or(LeaseRecord());
            state = tr("Scanning on %1 (%2)").arg(other.host, other.program);
            break;
        }
        case Scanning::State::Waiting:
            state = tr("Waiting to scan");
            break;
        case Scanning::State::Unreachable:
            state = tr("Database unreachable");
            break;
    }
    scanStateLabel_->setText(state);
    // Who scans is read whole: the switches beside it give up their room first.
    scanStateLabel_->setMinimumWidth(scanStateLabel_->sizeHint().width());
    // The tray tooltip has two lines: the program title, then the scanning state.
    tray_->setToolTip(tr("Marvolt Scanner") + QLatin1Char('\n') + state);
}

// All captions are left empty here; RetranslateUi sets them.
void MainWindow::BuildActions() {
    const auto make = [this](const char* name, Glyph glyph, const QKeySequence& shortcut) {
        auto* action = new QAction(MakeIcon(glyph), QString(), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        // Window-wide: Delete and Ctrl+Delete act wherever the focus is in the window.
        action->setShortcutContext(Qt::WindowShortcut);
        // Each action is added to the window itself, so its shortcut does not depend on which
        // toolbar or button shows it.
        addAction(action);
        return action;
    };
    actAdd_ = make("actAdd", Glyph::Add, QKeySequence(Qt::Key_Insert));
    actEdit_ = make("actEdit", Glyph::Edit, QKeySequence(Qt::CTRL | Qt::Key_E));
    actDelete_ = make("actDelete", Glyph::Delete, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    actOpcje_ = make("actOpcje", Glyph::Configuration, {});
    actAbout_ = make("actAbout", Glyph::About, {});
    actRemoveCar_ = make("actRemoveCar", Glyph::RemoveCar, QKeySequence(Qt::Key_Delete));
    actExportCards_ = make("actExportCards", Glyph::ExportCards, {});
    // This action has no icon and no shortcut; it appears only in the tray menu.
    actClose_ = new QAction(this);
    actClose_->setObjectName(QStringLiteral("actClose"));

    // Add and Edit depend on editTask, and Configuration depends on configure. Delete, Remove car
    // and Export stay enabled whatever the options hold.
    actAdd_->setEnabled(static_cast<bool>(options_.editTask));
    actEdit_->setEnabled(static_cast<bool>(options_.editTask));
    actOpcje_->setEnabled(static_cast<bool>(options_.configure));
    connect(actAdd_, &QAction::triggered, this, &MainWindow::AddTask);
    connect(actEdit_, &QAction::triggered, this, &MainWindow::EditTask);
    connect(actDelete_, &QAction::triggered, this, &MainWindow::DeleteTask);
    connect(actOpcje_, &QAction::triggered, this, &MainWindow::Configure);
    connect(actAbout_, &QAction::triggered, this, &MainWindow::About);
    connect(actRemoveCar_, &QAction::triggered, this, &MainWindow::RemoveCar);
    // Exports the model that the results view currently holds, with listing addresses built from
    // the site base URL.
    connect(actExportCards_, &QAction::triggered, this, [this] {
        ExportCards(this, tvResults_->Model(), data_, options_.config.siteBaseUrl, prompter_,
                    options_.chooseSaveFile);
    });
    connect(actClose_, &QAction::triggered, this, &MainWindow::close);
}

// The layout has two toolbars at the top only, then a vertical splitter with the task list above
// and, below it, the results bar over the results cards. The status bar holds the notification
// switches and the scanning state.
void MainWindow::BuildLayout() {
    const auto toolbar = [this](const char* name) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QLatin1String(name));
        bar->setFloatable(false);
        bar->setAllowedAreas(Qt::TopToolBarArea);
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setIconSize(QSize(16, 16));
        return bar;
    };
    tbEdit_ = toolbar("tbEdit");
    tbEdit_->addActions({actAdd_, actEdit_, actDelete_});
    tbOther_ = toolbar("tbOther");
    tbOther_->addActions({actOpcje_, actAbout_});

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    tvSchedule_ = new TaskListView(data_, splitter);
    tvSchedule_->setMinimumHeight(100);
    // A double-click on a task row goes through the Edit action, the same path as Ctrl+E.
    connect(tvSchedule_, &QTableView::doubleClicked, actEdit_, &QAction::trigger);

    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    auto* resultsBar = new QWidget(lower);
    resultsBar->setObjectName(QStringLiteral("tbResults"));
    auto* barLayout = new QHBoxLayout(resultsBar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    sortLabel_ = new QLabel(resultsBar);
    cbSort_ = new QComboBox(resultsBar);
    cbSort_->setObjectName(QStringLiteral("cbSort"));
    cbSort_->setFixedWidth(150);
    // Three empty entries are captioned by RetranslateUi. Because the entry index is cast straight
    // to CardSort, the order of these entries must follow that enum.
    cbSort_->addItems({QString(), QString(), QString()});
    cbSort_->setCurrentIndex(0);
    connect(cbSort_, &QComboBox::currentIndexChanged, this,
            [this](int entry) { tvResults_->SetSort(static_cast<CardSort>(entry)); });
    filterLabel_ = new QLabel(resultsBar);
    cbiTasks_ = new QComboBox(resultsBar);
    cbiTasks_->setObjectName(QStringLiteral("cbiTasks"));
    cbiTasks_->setFixedWidth(150);
    // The signal also fires with -1 when the filter is cleared, and again on every setCurrentIndex
    // made by FillTaskFilter.
    connect(cbiTasks_, &QComboBox::currentIndexChanged, this, &MainWindow::OnTaskFilterChanged);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{sortLabel_, cbSort_, filterLabel_, cbiTasks_}) {
        barLayout->addWidget(widget);
    }
    // The tool buttons show the actions themselves, so each button follows its action's text, icon
    // and enabled state.
    for (QAction* action : {actRemoveCar_, actExportCards_}) {
        auto* button = new QToolButton(resultsBar);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        barLayout->addWidget(button);
    }
    barLayout->addStretch();
    tvResults_ = new ResultsView(data_, options_.config.siteBaseUrl, lower);
    connect(tvResults_, &ResultsView::reloaded, this, &MainWindow::resultsReloaded);
    lowerLayout->addWidget(resultsBar);
    lowerLayout->addWidget(tvResults_, 1);
    splitter->addWidget(tvSchedule_);
    splitter->addWidget(lower);
    // Extra height goes to the results. The first sizes give the task list 142 pixels and the
    // results the rest of the 759-pixel default height.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({142, 759 - 142});
    setCentralWidget(splitter);

    notificationLabel_ = new QLabel(this);
    QFont bold = notificationLabel_->font();
    bold.setBold(true);
    notificationLabel_->setFont(bold);
    statusBar()->addWidget(notificationLabel_);
    scanStateLabel_ = new QLabel(this);
    scanStateLabel_->setObjectName(QStringLiteral("lblScanning"));
    statusBar()->addPermanentWidget(scanStateLabel_);
    using Channel = ChannelSwitches::Channel;
    // RetranslateUi captions these labels by position from its labels array, so the two orders
    // must match: SMS, tray hint, e-mail, sound.
    const std::pair<Channel, Glyph> order[] = {{Channel::Sms, Glyph::Sms},
                                               {Channel::Tray, Glyph::TrayHint},
                                               {Channel::Email, Glyph::Email},
                                               {Channel::Sound, Glyph::Sound}};
    for (const auto& [channel, glyph] : order) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::RichText);
        // The glyph is kept as a property so that RetranslateUi can redraw the icon together with
        // the new caption.
        label->setProperty("glyph", static_cast<int>(glyph));
        switchLabels_.push_back(label);
        statusBar()->addWidget(label);
        statusBar()->addWidget(switches_->Switch(channel));
    }
}

void MainWindow::BuildTray() {
    using Channel = ChannelSwitches::Channel;
    tray_ = new QSystemTrayIcon(MakeIcon(Glyph::App), this);
    // The tray icon also serves as the window icon.
    setWindowIcon(tray_->icon());
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmTray"));
    menu->addAction(switches_->Toggle(Channel::Sms));
    menu->addAction(switches_->Toggle(Channel::Tray));
    // Its own entry ("E-mail", not the command's "Email"), toggling the switch all the same.
    emailMenuEntry_ = menu->addAction(QString());
    emailMenuEntry_->setCheckable(true);
    // The initial check state is copied because the connections below carry only later changes.
    emailMenuEntry_->setChecked(switches_->Toggle(Channel::Email)->isChecked());
    // Checking the entry triggers the switch's toggle, whose toggled signal sets the entry again.
    // setChecked with the value the entry already has emits nothing, so the two connections do not
    // loop.
    connect(emailMenuEntry_, &QAction::triggered, switches_->Toggle(Channel::Email),
            &QAction::trigger);
    connect(switches_->Toggle(Channel::Email), &QAction::toggled, emailMenuEntry_,
            &QAction::setChecked);
    menu->addSeparator();
    menu->addAction(actClose_);
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // A single click or a double-click restores the window; a context click opens the
                // menu.
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) {
                    ShowFromTray();
                }
            });
    tray_->show();
}

void MainWindow::RetranslateUi() {
    setWindowTitle(tr("Marvolt Scanner"));
    ShowScanningState();
    // An empty hint leaves the status tip empty, and the tooltip falls back to the caption.
    const auto texts = [](QAction* action, const QString& caption, const QString& hint) {
        action->setText(caption);
        action->setToolTip(hint.isEmpty() ? caption : hint);
        action->setStatusTip(hint);
    };
    texts(actAdd_, tr("New search task"), tr("Add new search condition"));
    texts(actEdit_, tr("Edit task"), tr("Edit task"));
    texts(actDelete_, tr("Delete task"), tr("Delete task"));
    texts(actOpcje_, tr("Configuration"), {});
    texts(actAbout_, tr("About"), {});
    texts(actRemoveCar_, tr("Remove car"), tr("Remove car"));
    texts(actExportCards_, tr("Export cards…"), tr("Write the cards shown to a CSV file"));
    texts(actClose_, tr("Close"), {});
    emailMenuEntry_->setText(tr("E-mail notification"));
    switches_->Retranslate();
    tbEdit_->setWindowTitle(tr("Edit"));
    tbOther_->setWindowTitle(tr("Other"));
    sortLabel_->setText(tr("Sort"));
    filterLabel_->setText(tr("Display results for task"));
    cbSort_->setItemText(0, tr("Insert date"));
    cbSort_->setItemText(1, tr("Price"));
    cbSort_->setItemText(2, tr("Mileage"));
    // The fixed entries exist only once FillTaskFilter has run; before that, the filter may still
    // be empty.
    if (cbiTasks_->count() >= 2) {
        cbiTasks_->setItemText(kAllTasks, tr("All tasks"));
        cbiTasks_->setItemText(kSelected, tr("Selected"));
    }
    notificationLabel_->setText(tr("Notification"));
    const QString labels[] = {QStringLiteral("SMS"), tr("Tray hint"), tr("E-mail"), tr("Sound")};
    // A QLabel's rich text shows the icon as an inline PNG data URI next to the caption. The label
    // is rebuilt here because the caption changes with the language.
    for (std::size_t i = 0; i < switchLabels_.size(); ++i) {
        const QPixmap icon =
            MakeIcon(static_cast<Glyph>(switchLabels_[i]->property("glyph").toInt())).pixmap(16);
        // An icon and a caption in one label, as the status bar's switches show them.
        QByteArray png;
        QBuffer buffer(&png);
        icon.save(&buffer, "PNG");
        switchLabels_[i]->setText(QStringLiteral("<img src=\"data:image/png;base64,%1\"> %2")
                                      .arg(QString::fromLatin1(png.toBase64()), labels[i]));
    }
}

void MainWindow::ApplyStoredLanguage() {
    // The language selection hands in the switch; until then every text stays English.
    if (const std::optional<QString> language = data_.Settings().ReadSetting(keys::kLanguage);
        language && options_.switchLanguage) {
        options_.switchLanguage(*language);
    }
    // The fuel, gearbox and climatisation names follow the language at once, as every other text
    // does, instead of keeping the language the program started in.
    data_.ReopenLookupLists();
    RetranslateUi();
    // Repaints the cells already drawn, so they pick up the reopened lookup names and the new
    // texts.
    tvSchedule_->viewport()->update();
    tvResults_->viewport()->update();
}

void MainWindow::ShowStartBalloon() {
    // Shown for 10 seconds, the same kind of seconds argument that the scanning's events pass.
    balloons_->Show(tr("Marvolt Scanner"), AppText(kStartBalloonText), Balloons::Icon::Information,
                    10);
}

// idSchedule stays 0 for "All tasks", and also for an emptied filter at index -1. For example,
// entry 3 loads the task id stored as that entry's item data.
void MainWindow::ReloadResults(bool selectLast) {
    const int entry = cbiTasks_->currentIndex();
    int idSchedule = 0;
    if (entry == kSelected) {
        idSchedule = data_.CurrentTaskId();
    } else if (entry > kSelected) {
        idSchedule = cbiTasks_->itemData(entry).toInt();
    }
    tvResults_->Load(idSchedule, selectLast);
}

// A chosen task is kept only when a named task entry was current. An earlier "Selected" is not
// carried over, and the filter ends on "All tasks" unless the chosen task still exists. Example:
// with id 7 chosen and tasks 5 and 7 listed, the filter ends on entry 3.
void MainWindow::FillTaskFilter() {
    const QVariant chosen =
        cbiTasks_->currentIndex() > kSelected ? cbiTasks_->currentData() : QVariant();
    // Clearing emits -1, which OnTaskFilterChanged skips. Each setCurrentIndex afterwards reloads
    // the cards.
    cbiTasks_->clear();
    cbiTasks_->addItem(tr("All tasks"));
    cbiTasks_->addItem(tr("Selected"));
    cbiTasks_->setCurrentIndex(kAllTasks);
    const RowSet& tasks = data_.Tasks();
    for (int row = 0; row < tasks.RowCount(); ++row) {
        const QVariant id = tasks.Value(row, u"ID_SCHEDULE");
        cbiTasks_->addItem(tasks.Value(row, u"MAKEMODEL").toString(), id);
        if (chosen.isValid() && id.toInt() == chosen.toInt()) {
            cbiTasks_->setCurrentIndex(cbiTasks_->count() - 1);
        }
    }
}

void MainWindow::OnTaskFilterChanged() {
    if (cbiTasks_->currentIndex() < 0) {
        return;  // cleared for refilling
    }
    // "Selected" follows the task list's current row; every other entry stops following it.
    disconnect(followTasks_);
    if (cbiTasks_->currentIndex() == kSelected) {
        followTasks_ =
            connect(&data_, &DataModule::currentTaskChanged, this, [this] { ReloadResults(); });
    }
    ReloadResults();
}

// Only std::exception is caught; any other exception leaves the command.
void MainWindow::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        prompter_.Error(this, tr("Marvolt Scanner"), QString::fromUtf8(error.what()));
    }
}

// After OK, the tasks are refreshed and scanning is restarted, so the scanners run on the edited
// set of tasks.
void MainWindow::AddTask() {
    Guarded([this] {
        if (options_.editTask(this, std::nullopt)) {
            data_.RefreshTasks();
            scanning_->Restart();
        }
    });
}

void MainWindow::EditTask() {
    Guarded([this] {
        // On an empty list this loads task 0, which leaves the editor as for a new task.
        if (options_.editTask(this, data_.CurrentTaskId())) {
            data_.RefreshTasks();
            scanning_->Restart();
        }
    });
}

void MainWindow::DeleteTask() {
    Guarded([this] {
        // Does nothing when the list is empty or the user answers No. Otherwise it deletes the
        // task in the current row.
        if (data_.Tasks().RowCount() == 0 ||
            !prompter_.Question(this, tr("Remove"),
                                tr("Are you sure you want to remove this element?"))) {
            return;
        }
        data_.DeleteTask(data_.CurrentTaskId());
        data_.RefreshTasks();
        scanning_->Restart();
    });
}

void MainWindow::RemoveCar() {
    Guarded([this] {
        const std::optional<int> current = tvResults_->CurrentResult();
        // Needs at least one card and a current result before it asks. The card is removed by its
        // result id, and the reload does not select a card.
        if (tvResults_->CardCount() == 0 || !current ||
            !prompter_.Question(this, tr("Remove"),
                                tr("Are you sure you want to remove this element?"))) {
            return;
        }
        data_.RemoveResult(*current);
        ReloadResults();
    });
}

void MainWindow::Configure() {
    Guarded([this] {
        // After OK, the stored language is read and applied again, so a language stored by the
        // dialog takes effect at once.
        if (options_.configure(this)) {
            ApplyStoredLanguage();
        }
    });
}

// Not run through Guarded. The text shows the build's version, the database name and the
// deployment settings file path.
void MainWindow::About() {
    prompter_.Information(
        this, tr("About"),
        tr("%1\nVersion %2\n\nDatabase: %3\nSettings: kept in the database; deployment "
           "settings in %4")
            .arg(tr("Marvolt Scanner"), QStringLiteral(MARVOLT_VERSION),
                 data_.Database().databaseName(), DeploymentConfig::FilePath()));
}

void MainWindow::OnBalloonClicked() {
    const int listing = dispatch_->RememberedListing();
    // A value of 0 or less means no listing is remembered, for instance after the balloon was
    // hidden or timed out, so the click opens nothing.
    if (listing > 0) {
        QDesktopServices::openUrl(QUrl(ListingAddress(options_.config.siteBaseUrl, listing)));
    }
}

void MainWindow::ShowFromTray() {
    // Clears only the minimized flag and keeps the other state flags. The window may have been
    // hidden by a minimize into the tray, hence show, raise and activate.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::OnSessionEnding() {
    // Only sets the flag. If a Quit arrives afterwards, eventFilter turns it into ending_.
    sessionEnding_ = true;
}

void MainWindow::EndWithoutSaving() {
    sessionEnding_ = true;
    ending_ = true;
    // With ending_ set, closeEvent accepts at once, without saving state or stopping scanning, and
    // does not emit closed. That is why closed is emitted here.
    close();
    Q_EMIT closed();
}

// Order of the close steps: ask unless the session is ending, save the window state while the
// window is still shown, hide it, stop scanning, then emit closed. An ignored close changes
// nothing.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    if (!sessionEnding_ && !prompter_.Question(this, tr("Close"), CloseQuestion())) {
        event->ignore();
        return;
    }
    SaveWindowState(*this, data_.Settings());
    hide();
    scanning_->Stop();
    event->accept();
    Q_EMIT closed();
}

// Example: while scanning with two other programs waiting, the question says the tasks will be
// taken over. If the count cannot be read, it falls through to the text saying the tasks will be
// terminated.
QString MainWindow::CloseQuestion() const {
    switch (scanning_->CurrentState()) {
        case Scanning::State::Scanning:
        case Scanning::State::NoActiveTask: {
            int waiting = 0;
            try {
                waiting = scanning_->ProgramsWaiting();
            } catch (const std::exception&) {
                // Unknown: say what closing does here.
            }
            if (waiting > 0) {
                return tr(
                    "Are you sure you want to close application? Another program on this "
                    "database will take over the search tasks.");
            }
            break;
        }
        case Scanning::State::Elsewhere: {
            const LeaseRecord other = scanning_->OtherScanner().value_or(LeaseRecord());
            return tr("Are you sure you want to close application? The search tasks go on in "
                      "%1 on %2.")
                .arg(other.program, other.host);
        }
        case Scanning::State::Waiting:
        case Scanning::State::Unreachable:
            break;
    }
    return tr("Are you sure you want to close application? Search tasks will be terminated.");
}

// When the window is minimized while balloons go through the tray, it moves into the tray. The
// start balloon is shown again to say the program keeps running. The base handler runs for every
// event.
void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    } else if (event->type() == QEvent::WindowStateChange && isMinimized() &&
               balloons_->Kind() == Balloons::Backend::Tray) {
        // Into the tray; hidden after the state change has been handled.
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
        ShowStartBalloon();
    }
    QMainWindow::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A Quit while the session is ending sets ending_, so the closes that follow skip the
    // question, the save and the stop. The filter always returns the base result and never
    // consumes an event itself.
    if (watched == qApp && event->type() == QEvent::Quit && sessionEnding_) {
        ending_ = true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace marvolt
