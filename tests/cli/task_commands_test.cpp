// `marvolt task add` on a real database, run in-process and as the built binary: it stores only
// what the task editor's controls could hold and refuses everything else as a usage error.
#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "data/data_module.h"
#include "data/row_set.h"
#include "support/temp_database.h"

namespace marvolt {
namespace {

// Holds the exit code and both output streams, so the in-process and binary runs can be checked
// the same way.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Reference makes and models of every new database.
constexpr int kAudi = 1028;     // cars only
constexpr int kAudiA4 = 20058;  // a car model of Audi
constexpr int kDucati = 1098;   // motorcycles only
constexpr int kBmw = 1042;      // cars and motorcycles
constexpr int kIveco = 1161;    // trucks only

// Each test runs twice: once through cli::RunCommand in this process and once as the built program
// at MARVOLT_BINARY.
enum class Road { InProcess, Binary };

class TaskAddTest : public ::testing::TestWithParam<Road> {
  protected:
    // --database is appended after the caller's options, so every run writes to this test's own
    // temporary database.
    Outcome TaskAdd(const QStringList& options) {
        const QStringList arguments = QStringList{QStringLiteral("task"), QStringLiteral("add")} +
                                      options +
                                      QStringList{QStringLiteral("--database"), database_.Path()};
        if (GetParam() == Road::InProcess) {
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            // Both streams are captured before the command runs and both are read back afterwards,
            // before returning.
            const int exitCode = cli::RunCommand(arguments);
            const std::string out = ::testing::internal::GetCapturedStdout();
            const std::string err = ::testing::internal::GetCapturedStderr();
            return {exitCode, QString::fromStdString(out), QString::fromStdString(err)};
        }
        QProcess process;
        // The child inherits this process's environment; failing to start or to finish within 30
        // seconds is a non-fatal expectation, so the exit code and output are still returned and
        // checked.
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(QStringLiteral(MARVOLT_BINARY), arguments);
        EXPECT_TRUE(process.waitForStarted());
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    test::TempDatabase database_;
};

// Joins the same byte sequence count times; for example, a two-byte sequence repeated 21 times
// gives 42 bytes but 21 characters.
std::string Repeated(std::string_view utf8, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += utf8;
    }
    return out;
}

QStringList Options(const std::vector<std::string>& options) {
    QStringList list;
    for (const std::string& option : options) {
        list << QString::fromStdString(option);
    }
    return list;
}

// The editor's year list starts at the current year.
std::string ThisYear(int offset = 0) {
    // ThisYear(1) is next year, which lies one past the end of the editor's year list.
    return std::to_string(QDate::currentDate().year() + offset);
}

// Every case must fail with exit code 2, name its option on stderr and print nothing on stdout,
// and no task may be stored afterwards.
TEST_P(TaskAddTest, RefusesWhatTheEditorCannotHold) {
    const struct {
        std::vector<std::string> options;
        const char* named;  // the option the message names
    } cases[] = {
        {{"--engine-from=-1"}, "--engine-from"},
        {{"--engine-to=10001"}, "--engine-to"},
        {{"--power-from=10001"}, "--power-from"},
        {{"--power-to=-1"}, "--power-to"},
        {{"--price-from=-1"}, "--price-from"},
        {{"--price-to=100000000"}, "--price-to"},
        {{"--mileage-from=500001"}, "--mileage-from"},
        {{"--mileage-to=-1"}, "--mileage-to"},
        {{"--radius=1001"}, "--radius"},
        {{"--radius=-1"}, "--radius"},
        // Years: only the editor's list, which has gaps below 1991.
        {{"--registration-from=" + ThisYear(1)}, "--registration-from"},
        {{"--registration-from=0"}, "--registration-from"},
        {{"--registration-to=1990"}, "--registration-to"},
        {{"--registration-to=1985"}, "--registration-to"},
        {{"--registration-to=1899"}, "--registration-to"},
        {{"--registration-from=two"}, "--registration-from"},
        // Texts: characters are counted, so 21 two-byte characters are too many for a zip.
        {{"--zip=" + Repeated("1", 21)}, "--zip"},
        {{"--zip=" + Repeated("\xC3\xBC", 21)}, "--zip"},
        {{"--kind=1", "--make=1098", "--model=" + Repeated("x", 101)}, "--model"},
        {{"--country=Deutschland"}, "--country"},
        {{"--country=germany"}, "--country"},
        // Codes outside the editor's lists.
        {{"--kind=3"}, "--kind"},
        {{"--fuel=4"}, "--fuel"},
        {{"--damaged=-1"}, "--damaged"},
        {{"--transmission=4"}, "--transmission"},
        {{"--seller-type=3"}, "--seller-type"},
        {{"--doors=4"}, "--doors"},
        {{"--climatisation=4"}, "--climatisation"},
        // Makes and models against the reference lists.
        {{"--make=1098"}, "--make"},  // Ducati: motorcycles only
        {{"--kind=2", "--make=1028"}, "--make"},
        {{"--make=0"}, "--make"},
        {{"--model-id=20004"}, "--model-id"},  // Abarth's, not Audi's
        {{"--model-id=99"}, "--model-id"},
        {{"--model-id=-1"}, "--model-id"},
        {{"--kind=1", "--make=1042", "--model-id=20058"}, "--model-id"},  // cars only
        {{"--model=A4"}, "--model"},                                      // cars take a model id
        {{"--task-id=5"}, "--task-id"},
    };
    for (const auto& c : cases) {
        // Audi comes first, so a case's own --make replaces it (the last one counts).
        const Outcome run =
            TaskAdd(QStringList{QStringLiteral("--make=1028")} + Options(c.options));
        const std::string label = Options(c.options).join(QLatin1Char(' ')).toStdString();
        // Exit code 2 is the usage error that every refusal must give, whichever road ran it.
        EXPECT_EQ(run.exitCode, 2) << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.named)))
            << label << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << label;
    }
    // A fresh DataModule reads the database after all the runs, so it sees only what the command
    // actually stored.
    DataModule data(database_.Path());
    EXPECT_EQ(data.Tasks().RowCount(), 0);
}

TEST_P(TaskAddTest, StoresTheEditorsExtremes) {
    // 20 characters in 40 bytes.
    const QString zip = QString::fromStdString(Repeated("\xC3\xBC", 20));
    // The car task uses the ends of every range and swaps from and to for power and mileage (10000
    // to 0, 500000 to 0), so a from above its to is accepted and stored unchanged.
    const Outcome car = TaskAdd({QStringLiteral("--kind=0"),
                                 QStringLiteral("--make=%1").arg(kAudi),
                                 QStringLiteral("--model-id=%1").arg(kAudiA4),
                                 QStringLiteral("--engine-from=0"),
                                 QStringLiteral("--engine-to=10000"),
                                 QStringLiteral("--power-from=10000"),
                                 QStringLiteral("--power-to=0"),
                                 QStringLiteral("--price-from=0"),
                                 QStringLiteral("--price-to=99999999"),
                                 QStringLiteral("--mileage-from=500000"),
                                 QStringLiteral("--mileage-to=0"),
                                 QStringLiteral("--registration-from=1900"),
                                 QStringLiteral("--registration-to=2013"),
                                 QStringLiteral("--country=Austria"),
                                 QStringLiteral("--zip=") + zip,
                                 QStringLiteral("--radius=1000"),
                                 QStringLiteral("--fuel=3"),
                                 QStringLiteral("--transmission=3"),
                                 QStringLiteral("--seller-type=2"),
                                 QStringLiteral("--damaged=2"),
                                 QStringLiteral("--climatisation=3"),
                                 QStringLiteral("--doors=3")});
    ASSERT_EQ(car.exitCode, 0) << car.err.toStdString();
    // 99 two-byte characters and one of four bytes, which UTF-16 holds in two units.
    const QString model = QString::fromStdString(Repeated("\xC3\xBC", 99) + "\xF0\x9F\x9A\x97");
    // A truck takes a free-text model instead of a model id, so ID_MODEL stays null below.
    const Outcome truck =
        TaskAdd({QStringLiteral("--kind=2"), QStringLiteral("--make=%1").arg(kIveco),
                 QStringLiteral("--model=") + model, QStringLiteral("--registration-from=1991"),
                 QStringLiteral("--radius=0")});
    ASSERT_EQ(truck.exitCode, 0) << truck.err.toStdString();
    // Years left out take the widest span of the editor's list.
    const Outcome motorcycle =
        TaskAdd({QStringLiteral("--kind=1"), QStringLiteral("--make=%1").arg(kBmw),
                 QStringLiteral("--model=R 1250 GS"), QStringLiteral("--registration-to=1960")});
    ASSERT_EQ(motorcycle.exitCode, 0) << motorcycle.err.toStdString();
    // --kind=1 comes after --make here and is still accepted, so the make is checked against the
    // final kind, not against the kind in force when --make appears.
    ASSERT_EQ(
        TaskAdd({QStringLiteral("--make=%1").arg(kDucati), QStringLiteral("--kind=1")}).exitCode,
        0);

    DataModule data(database_.Path());
    const RowSet& tasks = data.Tasks();
    ASSERT_EQ(tasks.RowCount(), 4);
    // Finds a task's row by its ID_SCHEDULE; ids 1 to 4 follow the order of the four runs on this
    // fresh database; a missing id records a failure and falls back to row 0, so the remaining
    // checks still run.
    const auto row = [&tasks](int id) {
        for (int i = 0; i < tasks.RowCount(); ++i) {
            if (tasks.Value(i, u"ID_SCHEDULE").toInt() == id) {
                return i;
            }
        }
        ADD_FAILURE() << "no task " << id;
        return 0;
    };
    const int c = row(1);
    const struct {
        const char16_t* column;
        int value;
    } numbers[] = {
        {u"VEHICLE_KIND", 0},
        {u"ID_MAKE", kAudi},
        {u"ID_MODEL", kAudiA4},
        {u"ENGINE_FROM", 0},
        {u"ENGINE_TO", 10000},
        {u"POWER_FROM", 10000},
        {u"POWER_TO", 0},
        {u"PRICE_FROM", 0},
        {u"PRICE_TO", 99999999},
        {u"MILEAGE_FROM", 500000},
        {u"MILEAGE_TO", 0},
        {u"RADIUS", 1000},
        {u"FUEL", 3},
        {u"TRANSMISSION", 3},
        {u"SELLER_TYPE", 2},
        {u"DAMAGED", 2},
        {u"CLIMATISATION", 3},
        {u"DOORS", 3},
    };
    // Compares each numeric column and names the column when it does not match.
    for (const auto& n : numbers) {
        EXPECT_EQ(tasks.Value(c, QStringView(n.column)).toInt(), n.value)
            << QStringView(n.column).toString().toStdString();
    }
    // Both years are stored together as a single "from - to" text in one column.
    EXPECT_EQ(tasks.Value(c, u"REGISTRATION").toString(), QStringLiteral("1900 - 2013"));
    EXPECT_EQ(tasks.Value(c, u"COUNTRY").toString(), QStringLiteral("Austria"));
    EXPECT_EQ(tasks.Value(c, u"ZIP").toString(), zip);

    const int t = row(2);
    EXPECT_EQ(tasks.Value(t, u"VEHICLE_KIND").toInt(), 2);
    EXPECT_EQ(tasks.Value(t, u"MODEL").toString(), model);
    EXPECT_TRUE(tasks.Value(t, u"ID_MODEL").isNull());
    // With no --registration-to, the truck's span ends at the current year.
    EXPECT_EQ(tasks.Value(t, u"REGISTRATION").toString(),
              QString::fromStdString("1991 - " + ThisYear()));
    EXPECT_EQ(tasks.Value(t, u"RADIUS").toInt(), 0);

    const int m = row(3);
    EXPECT_EQ(tasks.Value(m, u"MODEL").toString(), QStringLiteral("R 1250 GS"));
    EXPECT_EQ(tasks.Value(m, u"REGISTRATION").toString(), QStringLiteral("1900 - 1960"));
    // Task 4 gives neither year and gets the full list, from 1900 to the current year.
    EXPECT_EQ(tasks.Value(row(4), u"REGISTRATION").toString(),
              QString::fromStdString("1900 - " + ThisYear()));
}

// The name generator adds InProcess or Binary to each test's name, so a failure shows which road
// ran it.
INSTANTIATE_TEST_SUITE_P(Roads, TaskAddTest, ::testing::Values(Road::InProcess, Road::Binary),
                         [](const ::testing::TestParamInfo<Road>& road) {
                             return road.param == Road::InProcess ? "InProcess" : "Binary";
                         });

}  // namespace
}  // namespace marvolt
