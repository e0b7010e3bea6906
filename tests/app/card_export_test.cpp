// "Export cards…" on the results bar: the cards the view shows, in its order, to a CSV file.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <vector>

#include "app/results_view.h"
#include "core/listing_address.h"
#include "support/main_window_fixture.h"

namespace marvolt::test {
namespace {

// Replaces the window's save-file dialog with a hook that records each caption and filter it is
// asked for and returns whatever `answer` holds at that moment.
class CardExportTest : public MainWindowTest {
  protected:
    // The window, answering its file dialog with `answer` and noting what it was asked.
    MainWindow& MakeExportingWindow() {
        return MakeWindow([this](MainWindow::Options& options) {
            options.chooseSaveFile = [this](QWidget*, const QString& caption,
                                            const QString& filter) {
                asked.push_back({caption, filter});
                // The answer is read when the dialog is asked, not when the window is built, so a
                // test can change it between exports; an empty answer stands for a cancelled
                // dialog.
                return answer;
            };
        });
    }

    // Triggers the same action that the results bar's button carries.
    static void Export(MainWindow& window) {
        window.findChild<QAction*>(QStringLiteral("actExportCards"))->trigger();
    }

    // Members are initialized in declaration order, so folder_ must come before answer, whose
    // initializer uses its path.
    QTemporaryDir folder_;
    QString answer = folder_.filePath(QStringLiteral("cards.csv"));
    // One entry per dialog opened, holding its caption and filter.
    std::vector<QStringList> asked;
};

// The records of a CSV file whose texts hold no comma, quote or line break.
std::vector<QStringList> SimpleCsv(const QString& path) {
    // Expects a UTF-8 BOM and CRLF line ends: the text is split on '\n', the '\r' is chopped from
    // each line, and the empty piece after the last line break is skipped.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    std::vector<QStringList> records;
    for (const QByteArray& line : bytes.mid(3).split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(line.endsWith('\r'));
            records.push_back(QString::fromUtf8(line.chopped(1)).split(QLatin1Char(',')));
        }
    }
    return records;
}

// Three of the four cars belong to the first task; sorted by price they come out as 3000, 5000,
// 9000, and by mileage as 10, 50000, 90000.
TEST_F(CardExportTest, WritesTheCardsOfTheChosenTaskInTheViewsOrder) {
    const int first = AddTask();
    const int second = AddTask();
    // The arguments are task, listing id, price and mileage, as the later checks on columns 0 and
    // 1 show.
    StoreCar(first, 601, 9000, 50000);
    StoreCar(first, 602, 3000, 90000);
    StoreCar(second, 603, 1000, 1000);
    StoreCar(first, 604, 5000, 10);
    MainWindow& window = MakeExportingWindow();
    window.TaskFilter()->setCurrentIndex(window.TaskFilter()->findData(first));
    window.SortChoice()->setCurrentIndex(1);  // price
    // The view fills in asynchronously, and 603 belongs to the other task, so the view settles at
    // three cards.
    ASSERT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() == 3; }));

    Export(window);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              (QStringList{QStringLiteral("Export cards"), QStringLiteral("CSV files (*.csv)")}));
    EXPECT_TRUE(prompter_.boxes.empty());
    const std::vector<QStringList> records = SimpleCsv(answer);
    ASSERT_EQ(records.size(), 4u) << "a header and the three cards shown";
    // Only the first four header columns are fixed here; the last column holds the listing's
    // address.
    EXPECT_EQ(records[0].mid(0, 4),
              (QStringList{QStringLiteral("price"), QStringLiteral("mileage"),
                           QStringLiteral("headline"), QStringLiteral("seller_text")}));
    const ResultsModel& cards = window.ResultCards()->Model();
    const QString site = QString::fromStdString(site_.BaseUrl());
    // Each record is checked against the model row at the same index, which proves that the file
    // keeps the view's order.
    for (int card = 0; card < 3; ++card) {
        const ResultRow& row = cards.Row(card);
        const QStringList& record = records[static_cast<std::size_t>(card) + 1];
        EXPECT_EQ(record.constLast(), ListingAddress(site, row.id)) << card;
        EXPECT_EQ(record[0], QString::number(row.price)) << card;
        EXPECT_EQ(record[3], QStringLiteral("Seller text of %1").arg(row.id)) << card;
    }
    EXPECT_EQ(records[1][0], QStringLiteral("3000")) << "cheapest first, as the view sorts";
    EXPECT_EQ(records[3][0], QStringLiteral("9000"));

    // Another sort writes the other order over the same file.
    window.SortChoice()->setCurrentIndex(2);  // mileage
    // Writing to the same file replaces it: it still holds four records, not eight.
    Export(window);
    const std::vector<QStringList> byMileage = SimpleCsv(answer);
    ASSERT_EQ(byMileage.size(), 4u);
    EXPECT_EQ(byMileage[1][1], QStringLiteral("10"));
    EXPECT_EQ(byMileage[3][1], QStringLiteral("90000"));
}

TEST_F(CardExportTest, AFileThatCannotBeWrittenIsReportedAndACancelWritesNothing) {
    StoreCar(AddTask(), 701, 9000, 50000);
    MainWindow& window = MakeExportingWindow();
    ASSERT_TRUE(PumpUntil([&] { return window.ResultCards()->CardCount() == 1; }));
    // The export button is taken to be the last tool button on the results bar.
    const auto* button = window.findChild<QWidget*>(QStringLiteral("tbResults"))
                             ->findChildren<QToolButton*>()
                             .constLast();
    EXPECT_EQ(button->defaultAction()->text(), QStringLiteral("Export cards…"));

    // The parent folder does not exist, so the file cannot be opened for writing.
    answer = folder_.filePath(QStringLiteral("no-such-folder/cards.csv"));
    Export(window);
    ASSERT_EQ(prompter_.boxes.size(), 1u);
    EXPECT_EQ(prompter_.boxes[0].kind, QStringLiteral("error"));
    EXPECT_EQ(prompter_.boxes[0].caption, QStringLiteral("Export cards"));
    EXPECT_TRUE(prompter_.boxes[0].text.startsWith(
        QStringLiteral("The cards could not be written to \"%1\":\n").arg(answer)))
        << prompter_.boxes[0].text.toStdString();
    // Being longer than the fixed prefix shows that the system's reason follows it.
    EXPECT_GT(prompter_.boxes[0].text.size(),
              QStringLiteral("The cards could not be written to \"%1\":\n").arg(answer).size())
        << "with the reason";

    answer.clear();
    Export(window);
    // The dialog was still asked, and the empty answer ended the export.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(prompter_.boxes.size(), 1u) << "a cancelled dialog says nothing";
    // Neither the failed nor the cancelled export left a file behind.
    EXPECT_TRUE(QDir(folder_.path()).isEmpty());
}

}  // namespace
}  // namespace marvolt::test
