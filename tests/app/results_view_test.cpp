// The task list and the result cards: the filter and its reload rules, the sort orders,
// opening a listing, the layouts in the settings, and the cards' texts and pictures.
#include "app/results_view.h"

#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <map>
#include <set>

#include "app/card_text.h"
#include "app/layout_text.h"
#include "app/results_model.h"
#include "app/results_source.h"
#include "app/task_list_view.h"
#include "core/car_info.h"
#include "core/listing_address.h"
#include "data/code_labels.h"
#include "data/settings_keys.h"
#include "support/main_window_fixture.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

// Fixed filter entries: 0 shows all tasks, 1 shows the task of the task list's current row; each
// task's own entry follows them.
constexpr int kAllTasks = 0;
constexpr int kSelected = 1;

// Encodes a one-colour image of the given size as JPEG bytes, returned as std::string to be stored
// as a car's picture.
std::string Jpeg(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x80, 0xc0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

// Encoding writes "Hex:" and upper-case digits, and empty bytes give an empty text; decoding
// accepts either case and rejects an empty or odd-length digit part, non-hex digits, spaces and
// signs.
TEST(LayoutText, EncodesInUpperCaseAndDecodesEitherCase) {
    EXPECT_EQ(LayoutText({}), QString());
    EXPECT_EQ(LayoutText(QByteArray("\x01\xab\x00", 3)), QStringLiteral("Hex:01AB00"));
    const struct {
        const char* text;
        std::optional<QByteArray> layout;
    } cases[] = {
        {"Hex:01AB00", QByteArray("\x01\xab\x00", 3)},
        {"Hex:01ab00", QByteArray("\x01\xab\x00", 3)},
        {"Abc:0102", QByteArray("\x01\x02", 2)},  // the first four go whatever they are
        {"", std::nullopt},
        {"Hex:", std::nullopt},
        {"Hex:0", std::nullopt},  // five characters: too short to hold a layout
        {"Hex:012", std::nullopt},
        {"Hex:0G", std::nullopt},
        {"Hex: 1", std::nullopt},
        {"Hex:+1", std::nullopt},
    };
    // Each text is decoded and compared with its expected layout, or with no layout where none may
    // be read.
    for (const auto& [text, layout] : cases) {
        EXPECT_EQ(LayoutOfText(QString::fromUtf8(text)), layout) << text;
    }
}

// Prices and mileage use the locale's grouping (12,500 or 12.500) with fixed units; capacity and
// power are printed without grouping, 1998 staying "1998".
TEST(CardText, FormatsWithTheLocalesGroupingAndFixedUnits) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(PriceText(12500, english), QStringLiteral("12,500 EUR"));
    EXPECT_EQ(PriceText(12500, german), QStringLiteral("12.500 EUR"));
    EXPECT_EQ(PriceText(-3000, english), QStringLiteral("-3,000 EUR"));
    EXPECT_EQ(PriceText(0, english), QStringLiteral("0 EUR"));
    EXPECT_EQ(MileageText(87000, german), QStringLiteral("87.000 km"));
    EXPECT_EQ(CapacityText(1998), QStringLiteral("1998 cm3"));
    EXPECT_EQ(PowerText(110), QStringLiteral("110 kW"));
    // Door codes 1 to 3 have a text; 0 and 4 give an empty one.
    const char* const doors[] = {"", "2/3", "4/5", "6/7", ""};
    for (int code = 0; code < 5; ++code) {
        EXPECT_EQ(DoorsText(code), QString::fromUtf8(doors[code])) << code;
    }
    EXPECT_EQ(LookupName({{1, QStringLiteral("Petrol")}, {2, QStringLiteral("Diesel")}}, 2),
              QStringLiteral("Diesel"));
    // An unknown code gives an empty name.
    EXPECT_EQ(LookupName({{1, QStringLiteral("Petrol")}}, 7), QString());
}

// The scheme becomes http whatever the base uses, host and port are kept, and a trailing slash is
// not doubled before the fixed path with the listing's id.
TEST(CardText, ListingAddressIsPlainHttpOnTheSitesHost) {
    const struct {
        const char* base;
        const char* address;
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/fahrzeuge/showDetails.html?id=42"},
        {"https://cars.example.org", "http://cars.example.org/fahrzeuge/showDetails.html?id=42"},
        {"http://cars.example.org/", "http://cars.example.org/fahrzeuge/showDetails.html?id=42"},
    };
    for (const auto& [base, address] : cases) {
        EXPECT_EQ(ListingAddress(QString::fromUtf8(base), 42), QString::fromUtf8(address)) << base;
    }
}

TEST(ResultsModel, SortsTheLoadedCardsWithoutTouchingTheList) {
    const QDateTime day(QDate(2026, 5, 1), QTime(12, 0));
    auto rows = std::make_shared<std::vector<ResultRow>>();
    // id, price, mileage, minutes after noon
    const int table[][4] = {
        {1, 9000, 50000, 0}, {2, 4000, 90000, 30}, {3, 4000, 10000, 10}, {4, 12000, 70000, 20}};
    for (const auto& [id, price, mileage, minutes] : table) {
        ResultRow row;
        row.idResults = id;
        row.price = price;
        row.mileage = mileage;
        row.dateAdded = day.addSecs(60 * minutes);
        rows->push_back(row);
    }
    ResultsModel model;
    model.SetRows(rows);
    const auto order = [&model] {
        std::vector<int> ids;
        for (int row = 0; row < model.rowCount(); ++row) {
            ids.push_back(model.Row(row).idResults);
        }
        return ids;
    };
    // Newest first by date: 30, 20, 10 and 0 minutes give ids 2, 4, 3, 1.
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 3, 1})) << "newest first";
    // NewestRow gives the view row of the row added last to the list, id 4, not of the latest
    // date; id 4 sits at view row 1.
    EXPECT_EQ(model.NewestRow(), 1) << "card 4 was stored last";
    model.SetSort(CardSort::Price);
    // Prices 9000, 4000, 4000 and 12000: ids 2 and 3 tie at 4000 and keep their list order.
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 1, 4})) << "cheapest first, ties as read";
    model.SetSort(CardSort::Mileage);
    // Mileages 50000, 90000, 10000 and 70000 give ids 3, 1, 4, 2, so id 4 is at view row 2; an
    // unknown id gives -1.
    EXPECT_EQ(order(), (std::vector<int>{3, 1, 4, 2}));
    EXPECT_EQ(model.ViewRowOf(4), 2);
    EXPECT_EQ(model.ViewRowOf(99), -1);
    // An empty list leaves no rows, and NewestRow gives -1.
    model.SetRows(std::make_shared<std::vector<ResultRow>>());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.NewestRow(), -1);
}

TEST_F(MainWindowTest, CardDetailsAreReadAndDecodedOffTheWindowsThread) {
    const int task = AddTask();
    const int good = StoreCar(task, 11, 1000, 100, Jpeg({640, 480}));
    const int broken = StoreCar(task, 12, 1000, 100, "\xff\xd8\xff\xe0 not a picture");
    const int none = StoreCar(task, 13, 1000, 100);
    // Pictures are decoded at the card's 288 by 216 size.
    ResultsSource source(database_.Path(), QSize(288, 216));
    QSignalSpy arrived(&source, &ResultsSource::detailsLoaded);
    // A good picture, broken JPEG bytes, no picture and an id that is not stored: each request
    // must answer with its own detailsLoaded signal.
    for (const int id : {good, broken, none, 999999}) {
        source.RequestDetails(id);
    }
    ASSERT_TRUE(PumpUntil([&] { return arrived.count() == 4; }));
    std::map<int, std::shared_ptr<const CardDetails>> details;
    // Each signal carries the result id first and the shared details second.
    for (const QList<QVariant>& signal : arrived) {
        details[signal[0].toInt()] = signal[1].value<std::shared_ptr<const CardDetails>>();
    }
    // The 640 by 480 picture has the same 4:3 shape, so it fills exactly 288 by 216.
    EXPECT_EQ(details.at(good)->picture.size(), QSize(288, 216)) << "decoded at the card's size";
    EXPECT_TRUE(details.at(broken)->picture.isNull()) << "a broken picture shows nothing";
    // A broken picture still comes with the car's texts.
    EXPECT_EQ(details.at(broken)->texts.dealer, QStringLiteral("Dealer of 12"));
    EXPECT_TRUE(details.at(none)->picture.isNull());
    EXPECT_EQ(details.at(none)->texts.features, QStringLiteral("Features of 13"));
    // An id that is not stored gives details with empty texts.
    EXPECT_TRUE(details.at(999999)->texts.description.isEmpty());

    // A car under a second task, so all tasks hold 4 results and the first task 3.
    StoreCar(AddTask(), 14, 1000, 100);
    QSignalSpy loaded(&source, &ResultsSource::loaded);
    source.Load(task);
    // Id 0 loads all tasks' results.
    source.Load(0);  // supersedes the first before it is delivered
    // Lists arrive in the order asked: once the later one is here, the earlier one had its chance.
    ASSERT_TRUE(PumpUntil([&] { return !loaded.isEmpty(); }));
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded[0][0].value<ResultRows>()->size(), 4u) << "the later list, of all tasks";
}

class ResultsViewTest : public MainWindowTest {
  protected:
    // Chooses a filter entry and waits for its cards.
    void Choose(MainWindow& window, int entry) {
        // Choosing the current entry again changes nothing and no reload would come, so the wait
        // would only time out.
        if (window.TaskFilter()->currentIndex() == entry) {
            return;
        }
        // The spy exists before the change, so a reload that is signalled during setCurrentIndex
        // is still counted.
        QSignalSpy reloaded(&window, &MainWindow::resultsReloaded);
        window.TaskFilter()->setCurrentIndex(entry);
        ASSERT_TRUE(PumpUntil([&] { return reloaded.count() > 0; }));
    }
    // The set of task ids among the cards the model has loaded.
    static std::set<int> TasksShown(const MainWindow& window) {
        std::set<int> tasks;
        const ResultsModel& model = window.ResultCards()->Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            tasks.insert(model.Row(row).idSchedule);
        }
        return tasks;
    }
    // Task entries carry their task id as item data; -1 means the task has no entry.
    static int EntryOf(const MainWindow& window, int idSchedule) {
        return window.TaskFilter()->findData(idSchedule);
    }
    // Looks the task up row by row; -1 when it is not in the task list.
    static int RowOf(const DataModule& data, int idSchedule) {
        for (int row = 0; row < data.Tasks().RowCount(); ++row) {
            if (data.Tasks().Value(row, u"ID_SCHEDULE").toInt() == idSchedule) {
                return row;
            }
        }
        return -1;
    }
};

TEST_F(ResultsViewTest, TheTaskListShowsItsColumnsSortedByMakeAndModel) {
    // One active and one inactive task, so the active column must show both flags.
    AddTask(true);
    AddTask(false);
    MainWindow& window = MakeWindow();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QAbstractItemModel& grid = *window.TaskList()->model();
    // Eight columns, with their captions and designed widths in the same order.
    const char* const captions[] = {
        "Task active", "Make and model", "First registration", "Mileage", "Engine capacity", "Fuel",
        "Gearbox",     "Price"};
    const int widths[] = {50, 150, 123, 150, 150, 100, 91, 150};
    ASSERT_EQ(grid.columnCount(), static_cast<int>(std::size(captions)));
    for (int column = 0; column < grid.columnCount(); ++column) {
        EXPECT_EQ(grid.headerData(column, Qt::Horizontal).toString(),
                  QString::fromUtf8(captions[column]));
        EXPECT_EQ(window.TaskList()->columnWidth(column), widths[column]) << column;
        EXPECT_FALSE(window.TaskList()->isColumnHidden(column)) << column;
    }
    // The grid is sorted on column 1, make and model.
    EXPECT_EQ(window.TaskList()->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(window.TaskList()->horizontalScrollBar()->value(), 0) << "the first column shows";
    ASSERT_EQ(grid.rowCount(), 2);
    std::set<int> active;
    for (int row = 0; row < grid.rowCount(); ++row) {
        // Column 0 shows only an icon; its user role holds the task's active flag, 0 or 1.
        const QModelIndex flag = grid.index(row, 0);
        EXPECT_TRUE(flag.data(Qt::DisplayRole).toString().isEmpty()) << "an image only";
        EXPECT_FALSE(flag.data(Qt::DecorationRole).value<QIcon>().isNull());
        active.insert(flag.data(Qt::UserRole).toInt());
    }
    EXPECT_EQ(active, (std::set<int>{0, 1}));
}

TEST_F(ResultsViewTest, TheFilterKeepsAChosenTaskFollowsTheTaskListAndFallsBack) {
    // Both tasks are inactive, so no scanner adds cards while the filter is tested.
    const int a = AddTask(false);
    const int b = AddTask(false);
    StoreCar(a, 21, 5000, 100);
    StoreCar(b, 22, 6000, 100);
    StoreCar(b, 23, 7000, 100);
    MainWindow& window = MakeWindow();
    ASSERT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() == 3; }));

    Choose(window, EntryOf(window, b));
    EXPECT_EQ(TasksShown(window), std::set<int>{b});
    // An entry chosen for one task survives a reload of the task list.
    data_.RefreshTasks();  // as saving an edited task does
    EXPECT_EQ(window.TaskFilter()->currentIndex(), EntryOf(window, b)) << "the choice stays";

    Choose(window, kSelected);
    // With "Selected" chosen, the cards follow the task list's current row, from a to b.
    data_.SetCurrentTaskRow(RowOf(data_, a));
    ASSERT_TRUE(PumpUntil([&] { return TasksShown(window) == std::set<int>{a}; }));
    data_.SetCurrentTaskRow(RowOf(data_, b));
    ASSERT_TRUE(PumpUntil([&] { return TasksShown(window) == std::set<int>{b}; }));
    EXPECT_EQ(window.TaskList()->currentIndex().siblingAtColumn(1).data().toString(),
              data_.Tasks().Value(RowOf(data_, b), u"MAKEMODEL").toString())
        << "the grid's focused row is the current task";
    // A reload of the task list moves "Selected" back to all tasks.
    data_.RefreshTasks();
    EXPECT_EQ(window.TaskFilter()->currentIndex(), kAllTasks) << "\"Selected\" falls back";

    Choose(window, EntryOf(window, b));
    // A chosen task that is deleted falls back to all tasks, and its cards are left out.
    data_.DeleteTask(b);
    data_.RefreshTasks();
    EXPECT_EQ(window.TaskFilter()->currentIndex(), kAllTasks) << "a deleted task falls back";
    ASSERT_TRUE(PumpUntil([&] { return TasksShown(window) == std::set<int>{a}; }))
        << "the cards of a deleted task are left out";
}

TEST_F(ResultsViewTest, TheSortChoiceOrdersTheCardsAndTheRemovalOfTheLastShowsNone) {
    const int task = AddTask(false);
    // Ids 31, 32 and 33 with prices 9000, 3000 and 6000 and mileages 30000, 80000 and 10000; 33 is
    // stored last.
    StoreCar(task, 31, 9000, 30000);
    StoreCar(task, 32, 3000, 80000);
    const int last = StoreCar(task, 33, 6000, 10000);
    MainWindow& window = MakeWindow();
    ResultsView& cards = *window.ResultCards();
    ASSERT_TRUE(PumpUntil([&] { return cards.CardCount() == 3; }));
    // Model rows carry the listing id in id; CurrentResult compares with the stored result's id
    // that StoreCar returns.
    const auto first = [&cards] { return cards.Model().Row(0).id; };
    EXPECT_EQ(first(), 33) << "Insert date: newest first";
    window.SortChoice()->setCurrentIndex(1);
    EXPECT_EQ(first(), 32) << "Price: cheapest first";
    window.SortChoice()->setCurrentIndex(2);
    EXPECT_EQ(first(), 33) << "Mileage: lowest first";
    EXPECT_EQ(cards.CurrentResult(), last) << "the current card stays when the order changes";

    // Three yes answers, one for each removal; each trigger removes the current card and the loop
    // waits for 2, 1 and 0 cards.
    prompter_.answers = {true, true, true};
    for (int left = 2; left >= 0; --left) {
        window.findChild<QAction*>(QStringLiteral("actRemoveCar"))->trigger();
        ASSERT_TRUE(PumpUntil([&] { return cards.CardCount() == left; }));
    }
    EXPECT_EQ(prompter_.boxes.size(), 3u);
    // The view must still paint with no card.
    const QImage empty = cards.viewport()->grab().toImage();
    EXPECT_FALSE(empty.isNull());
}

TEST_F(ResultsViewTest, AClickOnTheLinkOpensTheListingAndTheWheelScrollsALongText) {
    const int task = AddTask(false);
    std::string longText;
    // Forty lines of features, longer than the features cell can show.
    for (int line = 0; line < 40; ++line) {
        longText += "line " + std::to_string(line) + "\n";
    }
    StoreCar(task, 41, 5000, 100, Jpeg({320, 240}));
    CarInfo car;
    car.IdSchedule = task;
    car.Id = 42;
    car.CarDescription = "Long";
    car.Features = longText;
    // A picture that is not an image leaves the card without one.
    car.Picture = "broken";
    data_.InsertResult(car);
    // The checks below read from opened the addresses opened while it exists.
    OpenedUrls opened;
    MainWindow& window = MakeWindow();
    ResultsView& cards = *window.ResultCards();
    QSignalSpy details(&cards, &ResultsView::detailsArrived);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(PumpUntil([&] { return cards.CardCount() == 2; }));
    const QModelIndex card = cards.model()->index(0, 0);
    // Car 42 was stored last, so the newest-first order puts it in row 0.
    ASSERT_EQ(cards.Model().Row(0).id, 42);
    // Only painting asks for the visible cards' details, so the view is grabbed and the test waits
    // for row 0's.
    cards.viewport()->grab();  // painting asks for the visible cards' details
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(details.begin(), details.end(), [&](const QList<QVariant>& arrived) {
            return arrived[0].toInt() == cards.Model().Row(0).idResults;
        });
    }));

    // Cell rectangles are in card coordinates; pointOf turns one into a viewport point.
    const QRect features = cards.Delegate().ValueRect(CardField::Features);
    const auto pointOf = [&](const QRect& cell) {
        // Scrolls the cell to the middle of the view: a card is taller than the window.
        const int cardTop = cards.verticalScrollBar()->value() + cards.visualRect(card).top();
        cards.verticalScrollBar()->setValue(cardTop + cell.center().y() -
                                            cards.viewport()->height() / 2);
        return cards.visualRect(card).topLeft() + cell.center();
    };
    const QPoint inFeatures = pointOf(features);
    const QImage before = cards.viewport()->grab().toImage();
    // One notch down (delta -120) over the features cell.
    QWheelEvent wheel(inFeatures, cards.viewport()->mapToGlobal(inFeatures), {}, {0, -120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const int scroll = cards.verticalScrollBar()->value();
    QCoreApplication::sendEvent(cards.viewport(), &wheel);
    // The view's scroll bar must not move while the painted card changes, so the wheel scrolled
    // the features text.
    EXPECT_EQ(cards.verticalScrollBar()->value(), scroll) << "the memo scrolled, not the view";
    EXPECT_NE(cards.viewport()->grab().toImage(), before) << "the memo shows later lines";

    const QPoint onLink = pointOf(cards.Delegate().ValueRect(CardField::Link));
    // A click on the link opens the listing address of car 42 on the test site.
    QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(opened.urls,
              QStringList{ListingAddress(QString::fromStdString(site_.BaseUrl()), 42)});
    // A click on the price cell must open nothing more.
    QTest::mouseClick(cards.viewport(), Qt::LeftButton, {},
                      pointOf(cards.Delegate().ValueRect(CardField::Price)));
    EXPECT_EQ(opened.urls.size(), 1) << "other cells open nothing";
}

TEST_F(ResultsViewTest, TheBalloonOpensItsListingUntilItHasGone) {
    AddTask();
    OpenedUrls opened;
    MainWindow& window = MakeWindow();
    // A listing that the active task's scanner stored; 0 means none was found.
    const int listing = FindOneCar();
    ASSERT_NE(listing, 0);
    // A click on the balloon opens the listing it reported.
    Q_EMIT window.BalloonHints().clicked();
    EXPECT_EQ(opened.urls,
              QStringList{ListingAddress(QString::fromStdString(site_.BaseUrl()), listing)});
    // After the balloon times out, a click opens nothing.
    Q_EMIT window.BalloonHints().timedOut();
    Q_EMIT window.BalloonHints().clicked();
    EXPECT_EQ(opened.urls.size(), 1) << "a click after the time-out opens nothing";
}

TEST_F(ResultsViewTest, ANewCarReloadsByTheFilterRule) {
    // Only the first task scans, so each new car is that task's; the other holds car 51.
    const int scanned = AddTask();
    const int other = AddTask(false);
    StoreCar(other, 51, 5000, 100);
    const struct {
        const char* name;
        std::function<void(MainWindow&)> choose;
        bool reloads;
    } cases[] = {
        {"Selected, another task's row",
         [&](MainWindow& window) {
             data_.SetCurrentTaskRow(RowOf(data_, other));
             Choose(window, kSelected);
         },
         false},
        {"All tasks", [&](MainWindow& window) { Choose(window, kAllTasks); }, true},
        {"the other task's entry",
         [&](MainWindow& window) { Choose(window, EntryOf(window, other)); }, true},
    };
    // Each case makes a fresh window, chooses its filter, lets the scanner store one new car and
    // checks whether the cards reload.
    for (const auto& [name, choose, reloads] : cases) {
        SCOPED_TRACE(name);
        MainWindow& window = MakeWindow();
        ASSERT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() > 0; }));
        choose(window);
        QSignalSpy reloaded(&window, &MainWindow::resultsReloaded);
        // The listing is published after the scanner's first pass, so the window sees it arrive as
        // a new car.
        const int listing = PublishAfterFirstPass();
        ASSERT_TRUE(PumpUntil([&] { return listing != 0 && Stored(scanned, listing); }));
        // The checks wait until the gate reports waiting, after the new car's intake.
        ASSERT_TRUE(PumpUntil([&] { return gate_.Waiting(); })) << "the intake has finished";
        const ResultsView& cards = *window.ResultCards();
        if (!reloads) {
            // A reload asked for now comes after any the new car asked for, and one it
            // superseded would still make the new car current: neither may show.
            const std::optional<int> current = cards.CurrentResult();
            // Cards are already loaded, so a current card exists before the reload.
            ASSERT_TRUE(current.has_value());
            Choose(window, kAllTasks);
            EXPECT_EQ(reloaded.count(), 1) << "only the reload asked for now";
            EXPECT_EQ(cards.CurrentResult(), current) << "the new car did not become current";
        } else {
            ASSERT_TRUE(PumpUntil([&] { return reloaded.count() > 0; }));
            // Both reloading cases come here; the filter index tells them apart.
            if (window.TaskFilter()->currentIndex() == kAllTasks) {
                ASSERT_TRUE(cards.CurrentResult().has_value());
                const int current = cards.Model().ViewRowOf(*cards.CurrentResult());
                // Under all tasks the new listing becomes the current card.
                EXPECT_EQ(cards.Model().Row(current).id, listing) << "the new car is current";
            } else {
                EXPECT_EQ(TasksShown(window), std::set<int>{other}) << "still only that task";
            }
        }
        // Ends this window before the next case makes its own.
        EndWindow();
    }
}

TEST_F(ResultsViewTest, LayoutsRoundTripAndABrokenOneLeavesTheDesignedLayout) {
    const int task = AddTask(false);
    StoreCar(task, 61, 5000, 100);
    {
        MainWindow& window = MakeWindow();
        // Column 2 set to 77 and the price sort; both must come back after the close.
        window.TaskList()->setColumnWidth(2, 77);
        window.SortChoice()->setCurrentIndex(1);
        CloseAnsweringYes(window);
        // Stops here if the close checks failed, before a second window is made.
        ASSERT_FALSE(HasFatalFailure());
    }
    // The first window is destroyed before the second reads the settings.
    window_.reset();
    {
        MainWindow& window = MakeWindow();
        EXPECT_EQ(window.TaskList()->columnWidth(2), 77);
        EXPECT_EQ(window.ResultCards()->Sort(), CardSort::Price);
        EXPECT_EQ(window.SortChoice()->currentIndex(), 1);
    }
    window_.reset();
    // A layout with non-hex digits and one with valid digits are stored, with the mileage sort at
    // index 2.
    data_.Settings().WriteSetting(keys::kTaskListLayout, QStringLiteral("Hex:ZZ01"));
    data_.Settings().WriteSetting(keys::kResultsLayout, QStringLiteral("Hex:0102"));
    data_.Settings().WriteSetting(keys::kSortItemIndex, 2);
    MainWindow& window = MakeWindow();
    // 123 is column 2's designed width, so the unreadable layout was not applied.
    EXPECT_EQ(window.TaskList()->columnWidth(2), 123);
    // The sort index still applies although the results layout did not.
    EXPECT_EQ(window.ResultCards()->Sort(), CardSort::Mileage);
    // The one box is the first window's close question; the broken layouts ask nothing.
    EXPECT_EQ(prompter_.boxes.size(), 1u) << "no message for a broken layout";
}

}  // namespace
}  // namespace marvolt::test
