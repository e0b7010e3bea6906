/*
 * Checks how DataModule opens a database file and fills its lookup lists, what CreateDatabaseFile
 * puts in a new file, and how the store behaves when other processes use the same file. Most tests
 * start from a TempDatabase file. OtherProcess and the DATA_WRITER_PATH helper program hold, write
 * to or lock that file from a separate process, so attach errors, lock waits, change events and
 * survival of a killed writer are seen across real process boundaries. DatabaseErrorOf turns a
 * raised DatabaseError into its message, and each test checks only parts of that text.
 */
#include "data/data_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "data/database_error.h"
#include "data/database_file.h"
#include "data/lock_wait.h"
#include "data_fixture.h"
#include "other_process.h"
#include "support/pump_events.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

// The message of the DatabaseError that `open` raises, or a failure when none is raised.
template <typename Open>
std::string DatabaseErrorOf(Open open) {
    // Only DatabaseError is caught; any other exception leaves the test. When nothing is raised, a
    // failure is recorded and the empty string returned also makes the callers' Contains checks
    // fail.
    try {
        open();
    } catch (const DatabaseError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no DatabaseError";
    return {};
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(DataModuleStart, LookupListsHoldTheThreeCodesWithTranslatedLabels) {
    TempDatabase database;
    std::vector<std::string> asked;
    // The translator records every text it is asked for, in order. That shows each label is
    // translated once per list entry: "Manual" and "Automatic" are asked twice because both the
    // transmission list and the climatisation list use them.
    const Translator translate = [&](const char* text) {
        asked.emplace_back(text);
        // A quote in a translation must reach the list intact.
        return std::string_view(text) == "Diesel" ? QStringLiteral("Gazole d'or")
                                                  : QString::fromUtf8(text).toUpper();
    };
    DataModule data(database.Path(), translate);

    EXPECT_EQ(data.FuelList(), (LookupList{{1, QStringLiteral("PETROL")},
                                           {2, QStringLiteral("Gazole d'or")},
                                           {3, QStringLiteral("LPG")}}));
    EXPECT_EQ(data.TransmissionList(), (LookupList{{1, QStringLiteral("MANUAL")},
                                                   {2, QStringLiteral("AUTOMATIC")},
                                                   {3, QStringLiteral("SEMI-AUTOMATIC")}}));
    EXPECT_EQ(data.ClimatisationList(), (LookupList{{1, QStringLiteral("MANUAL")},
                                                    {2, QStringLiteral("AUTOMATIC")},
                                                    {3, QStringLiteral("NONE")}}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Petrol", "Diesel", "LPG", "Manual", "Automatic",
                                               "Semi-automatic", "Manual", "Automatic", "None"}));
}

TEST(DataModuleStart, EnglishLabelsUntilALanguageIsChosen) {
    TempDatabase database;
    DataModule data(database.Path());
    // With no translator, the English source texts are the labels. at(1) is the second entry, code
    // 2, and at(2) is the third, code 3.
    EXPECT_EQ(data.FuelList().at(1).second, QStringLiteral("Diesel"));
    EXPECT_EQ(data.ClimatisationList().at(2).second, QStringLiteral("None"));
    // A fresh TempDatabase starts with no tasks and no results.
    EXPECT_TRUE(data.Tasks().RowCount() == 0 && data.Results().empty());
}

TEST(DataModuleStart, MissingFileRaisesTheDatabaseMessageAndCreatesNothing) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("MARVOLT.FDB"));
    // Opening a path that does not exist fails with the system's text and the path, and never
    // creates the file.
    const std::string message = DatabaseErrorOf([&] { DataModule data(path); });
    EXPECT_TRUE(Contains(message, "No such file or directory")) << message;
    EXPECT_TRUE(Contains(message, path.toStdString())) << message;
    EXPECT_FALSE(QFile::exists(path));
}

TEST(DataModuleStart, FileThatIsNoDatabaseRaisesTheDatabaseMessage) {
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.fdb"));
    const QString large = folder.filePath(QStringLiteral("large.fdb"));
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database\n");
    }
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(256 * 1024, 'x'));
    }
    // The short text file must yield a message that names it. The 256 KiB file of 'x' bytes must
    // be reported by the engine as not a valid database.
    EXPECT_TRUE(Contains(DatabaseErrorOf([&] { DataModule data(small); }), "small.fdb"));
    const std::string message = DatabaseErrorOf([&] { DataModule data(large); });
    EXPECT_TRUE(Contains(message, "not a valid database")) << message;
}

TEST(DataModuleStart, FileHeldByAnotherProcessSaysSoAboveTheDatabaseMessage) {
    TempDatabase database;
    OtherProcess holder = OtherProcess::HoldingExclusively(database.Path());
    const std::string message = DatabaseErrorOf([&] { DataModule data(database.Path()); });
    // The message must hold two parts: a first line of the program's own, naming the file, and
    // after it the engine's "Database already opened".
    const std::size_t lineEnd = message.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << message;
    const std::string first = message.substr(0, lineEnd);
    EXPECT_TRUE(Contains(first, "held by another process that keeps it for itself alone"))
        << message;
    EXPECT_TRUE(Contains(first, database.Path().toStdString())) << message;
    EXPECT_TRUE(Contains(message.substr(lineEnd + 1), "Database already opened")) << message;
    // Once the holder is killed, the same path opens normally within the same test.
    holder.Kill();
    // Once the other process is gone the file opens again.
    DataModule data(database.Path());
    EXPECT_EQ(data.FuelList().size(), 3u);
}

// The engine takes a machine-wide lock whenever it starts on a file; a process stuck while it
// holds that lock would keep every other attach waiting. The opening process here uses a lock
// folder of its own, so the held lock stalls no other test on this machine.
TEST(DataModuleStart, EngineLockHeldForGoodGivesABusyErrorAndTheProcessEnds) {
    TempDatabase database;
    QTemporaryDir lockFolder;
    OtherProcess stuck = OtherProcess::HoldingEngineLock(lockFolder.path());

    QProcess opener;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // FIREBIRD_LOCK sends the child to the lock folder the stuck process holds, so only this child
    // meets the held lock.
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder.path());
    opener.setProcessEnvironment(environment);
    opener.start(QStringLiteral(DATA_WRITER_PATH), {database.Path(), QStringLiteral("hold")});
    // Far above the time the store waits, so only a hang, in the attach or at the exit,
    // runs into it.
    const bool ended = opener.waitForFinished(15000);
    // A child that never ends is killed and reaped before the assertion fails, so the QProcess is
    // not destroyed while the child is still running.
    if (!ended) {
        opener.kill();
        opener.waitForFinished(30000);
    }
    ASSERT_TRUE(ended) << "the opening process did not end";
    const std::string error = opener.readAllStandardError().toStdString();
    EXPECT_EQ(opener.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(opener.exitCode(), 1) << error;
    EXPECT_TRUE(Contains(error, "is busy")) << error;
    EXPECT_TRUE(Contains(error, database.Path().toStdString())) << error;
    // The helper prints "ready" only once it has attached, as the lock-folder test below shows, so
    // empty output means the attach never succeeded.
    EXPECT_EQ(opener.readAllStandardOutput(), QByteArray()) << "it never got ready";
}

TEST(DataModuleStart, WritesSurviveAKilledProcess) {
    TempDatabase database;
    OtherProcess writer(database.Path(), QStringLiteral("write"));
    writer.Kill();

    DataModule data(database.Path());
    // The writer's row 424242 under KnownIds(1) and its WrittenBeforeKill setting must both be
    // readable after the writer was killed.
    EXPECT_EQ(data.KnownIds(1), std::vector<int>{424242});
    EXPECT_TRUE(data.Settings().ReadSettingBoolean(QStringLiteral("WrittenBeforeKill"), false));
}

TEST(DataModuleStart, SeveralProgramsShareOneFileAndAKilledOneShutsNobodyOut) {
    TempDatabase database;
    OtherProcess writer(database.Path(), QStringLiteral("write"));
    OtherProcess reader(database.Path(), QStringLiteral("hold"));
    DataModule data(database.Path());
    EXPECT_EQ(data.KnownIds(1), std::vector<int>{424242}) << "the other program's store is seen";
    EXPECT_TRUE(data.Settings().ReadSettingBoolean(QStringLiteral("WrittenBeforeKill"), false));
    writer.Kill();
    // After the writer is killed, this program must still be able to write and read back its own
    // setting.
    data.Settings().WriteSetting(QStringLiteral("WrittenAfterTheKill"), 7);
    EXPECT_EQ(data.Settings().ReadSettingInteger(QStringLiteral("WrittenAfterTheKill"), 0), 7);
    // A new process must still attach after the kill; it ends with the scope.
    OtherProcess later(database.Path(), QStringLiteral("hold"));
}

// Every attached program hears of each commit that changes found vehicles, tasks, settings or
// the lease, whichever program made it.
TEST(DataModuleStart, ChangesOfAnotherProgramArriveAsEvents) {
    TempDatabase database;
    DataModule data(database.Path());
    // FollowChanges is called before the spies connect and before the writer starts, so the
    // writer's commits arrive as resultsChanged and settingsChanged.
    data.FollowChanges();
    QSignalSpy results(&data, &DataModule::resultsChanged);
    QSignalSpy settings(&data, &DataModule::settingsChanged);
    QSignalSpy tasks(&data, &DataModule::tasksChanged);
    OtherProcess writer(database.Path(), QStringLiteral("write"));
    EXPECT_TRUE(PumpUntil([&] { return results.count() > 0 && settings.count() > 0; }, 10s));

    // A second DataModule in this same process also counts as another program: its settings commit
    // must raise settingsChanged here, while tasksChanged stays at zero.
    DataModule other(database.Path());
    other.Settings().WriteSetting(QStringLiteral("Mine"), 1);
    const int before = settings.count();
    EXPECT_TRUE(PumpUntil([&] { return settings.count() > before; }, 10s));
    EXPECT_EQ(tasks.count(), 0) << "no task changed";
}

// Without a lock folder named for it, a program keeps the locks of a file beside the file, so
// every program on that file meets in the same place.
TEST(DataModuleStart, ProgramsKeepTheLocksBesideTheFileOrSayWhyTheyCannot) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("MARVOLT.FDB"));
    // The temporary TempDatabase lives until the end of the full expression, so its file is there
    // while it is copied.
    ASSERT_TRUE(QFile::copy(TempDatabase().Path(), path));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With FIREBIRD_LOCK removed from the children's environment, they must choose the lock folder
    // themselves.
    environment.remove(QStringLiteral("FIREBIRD_LOCK"));
    const auto start = [&](const QString& file) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(DATA_WRITER_PATH), {file, QStringLiteral("hold")});
        EXPECT_TRUE(process->waitForReadyRead(30000) || !process->waitForFinished(0));
        return process;
    };
    // Both children attach to the same file at once, each must print "ready", and the lock folder
    // ".marvolt-locks" must then exist beside the file.
    const auto first = start(path);
    const auto second = start(path);
    EXPECT_EQ(first->readLine().trimmed(), "ready") << first->readAllStandardError().toStdString();
    EXPECT_EQ(second->readLine().trimmed(), "ready")
        << second->readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral(".marvolt-locks"))).isDir());
    first->kill();
    second->kill();
    first->waitForFinished();
    second->waitForFinished();

    // A folder where no lock folder can be made: a "folder" that is a plain file.
    const QString plain = folder.filePath(QStringLiteral("plain"));
    // Opening a QFile in WriteOnly mode creates an empty plain file. Used as a folder, it leaves
    // no place to make a lock folder.
    QFile(plain).open(QIODevice::WriteOnly);
    const auto refused = start(plain + QStringLiteral("/MARVOLT.FDB"));
    ASSERT_TRUE(refused->state() == QProcess::NotRunning || refused->waitForFinished(30000));
    // The refusal is exit code 1 with a message about the lock folder, not an attach error.
    EXPECT_EQ(refused->exitCode(), 1);
    const std::string error = refused->readAllStandardError().toStdString();
    EXPECT_TRUE(Contains(error, "cannot be made or written")) << error;
}

// A write that meets another program's unfinished write of the same row waits a few seconds,
// then fails with a message that says why, and leaves no transaction of its own open.
TEST(DataModuleStart, AWriteHeldUpByAnotherProgramGivesUpWithABusyMessage) {
    TempDatabase database;
    OtherProcess blocker(database.Path(), QStringLiteral("lock"));
    DataModule data(database.Path());
    const auto asked = std::chrono::steady_clock::now();
    // The blocker keeps a write of the same row unfinished, so this write waits about
    // kLockWaitLimit before it fails. The bounds accept 100 ms less than the limit and up to 10 s
    // more for slow machines.
    const std::string message = DatabaseErrorOf(
        [&] { data.Settings().WriteSetting(QStringLiteral("Held"), QStringLiteral("3")); });
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_TRUE(Contains(message, "busy")) << message;
    EXPECT_GE(took, kLockWaitLimit - std::chrono::milliseconds(100));
    EXPECT_LT(took, kLockWaitLimit + std::chrono::seconds(10));

    // A write to a different key succeeds while the blocker still holds its row.
    data.Settings().WriteSetting(QStringLiteral("Free"), QStringLiteral("yes"));
    QSqlQuery open(data.Database());
    // The query counts this connection's transactions other than the current one. It must be zero,
    // or the failed write left a transaction behind.
    ASSERT_TRUE(open.exec(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE "
                                         "MON$ATTACHMENT_ID = CURRENT_CONNECTION AND "
                                         "MON$TRANSACTION_ID <> CURRENT_TRANSACTION")) &&
                open.next());
    EXPECT_EQ(open.value(0).toInt(), 0) << "the cancelled write left its transaction open";

    blocker.Kill();
    data.Settings().WriteSetting(QStringLiteral("Held"), QStringLiteral("4"));
    EXPECT_EQ(data.Settings().ReadSetting(QStringLiteral("Held")), QStringLiteral("4"));
}

TEST(CreateDatabaseFile, RefusesToOverwriteAnExistingFile) {
    TempDatabase database;
    {
        // The inner scope closes the first DataModule before CreateDatabaseFile is tried on the
        // same path.
        DataModule data(database.Path());
        data.Settings().WriteSetting(QStringLiteral("Keep"), QStringLiteral("me"));
    }
    const std::string message = DatabaseErrorOf([&] { CreateDatabaseFile(database.Path()); });
    EXPECT_TRUE(Contains(message, "already exists")) << message;
    DataModule data(database.Path());
    EXPECT_EQ(data.Settings().ReadSetting(QStringLiteral("Keep")), QStringLiteral("me"));
}

TEST(CreateDatabaseFile, FolderWithoutWriteAccessRaisesTheDatabaseMessage) {
    QTemporaryDir folder;
    // Root may write anywhere in a normal folder; /sys refuses even root.
    QString target = QStringLiteral("/sys/MARVOLT.FDB");
    if (geteuid() != 0) {
        // The temporary folder is made read and execute only for its owner, so creating a file
        // inside it is refused.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        target = folder.filePath(QStringLiteral("MARVOLT.FDB"));
    }
    const std::string message = DatabaseErrorOf([&] { CreateDatabaseFile(target); });
    EXPECT_TRUE(Contains(message, "Permission denied")) << message;
    EXPECT_FALSE(QFile::exists(target));
    // Write access is restored before the temporary folder is removed.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(CreateDatabaseFile, FillsTheReferenceMakesAndModelsOfAllKinds) {
    TempDatabase database;
    DataModule data(database.Path());
    // A failed query records a failure and still returns a value, 0, so the comparison that
    // follows runs.
    const auto count = [&](const QString& sql) {
        QSqlQuery query(data.Database());
        EXPECT_TRUE(query.exec(sql) && query.next()) << sql.toStdString();
        return query.value(0).toInt();
    };
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM MAKE WHERE CARS = 1")), 40);
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM MAKE WHERE MOTORCYCLES = 1")), 15);
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM MAKE WHERE TRUCKS = 1")), 10);
    // Every car make offers at least five car models of its own.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM MAKE ma WHERE ma.CARS = 1 AND (SELECT COUNT(*) FROM "
                  "MODEL mo WHERE mo.ID_MAKE = ma.ID AND mo.KIND = 0) < 5")),
              0);
    // Counts are never negative, so a sum of zero means the schedule, results and configuration
    // tables all start empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCHEDULE")) +
                  count(QStringLiteral("SELECT COUNT(*) FROM RESULTS")) +
                  count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURATION")),
              0);
}

}  // namespace
}  // namespace marvolt::test
