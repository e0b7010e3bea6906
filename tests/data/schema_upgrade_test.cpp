// The schema version: a database of the first release is brought up to date with every row
// kept, a newer one is refused untouched, and a listing is then stored once per task.
#include "data/schema_upgrade.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <stdexcept>
#include <string>

#include "core/car_info.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "data/database_error.h"
#include "data/database_file.h"
#include "data/statement.h"

namespace marvolt {
namespace {

// A database file made as the first release made it, and raw statements on it that bypass
// the data module (which would upgrade it).
class FirstReleaseDatabase {
  public:
    // The default of 1 makes a file laid out as the first release did, with no SCHEMA_VERSION
    // table, as the first test checks; the newer-version test passes kSchemaVersion and then
    // raises the stored number itself.
    explicit FirstReleaseDatabase(int schemaVersion = 1)
        : path_(folder_.filePath(QStringLiteral("MARVOLT.FDB"))) {
        CreateDatabaseFile(path_, schemaVersion);
    }

    const QString& Path() const { return path_; }

    // Runs `work` on a connection of its own, closed again afterwards.
    template <typename Work>
    void OnConnection(Work work) const {
        // A fresh UUID in the name keeps each raw connection apart from any other, including a
        // data module's connection open on the same file at the same time.
        const QString name = QStringLiteral("raw-") + QUuid::createUuid().toString();
        {
            // The handle lives only in this inner block, so it is gone before CloseConnection
            // closes the connection by name; closing inside the block would close it while the
            // handle is still held.
            QSqlDatabase database = OpenConnection(name, path_);
            work(database);
        }
        CloseConnection(name);
    }

    // Gives the first column of the first row, or an invalid QVariant when there is no row, which
    // toInt turns into 0.
    QVariant Value(const QString& query) const {
        QVariant value;
        OnConnection([&](QSqlDatabase& database) {
            Statement statement(database, query);
            statement.Run();
            if (statement.Next()) {
                value = statement.Value(0);
            }
        });
        return value;
    }

    void Execute(const QStringList& statements) const {
        OnConnection([&](QSqlDatabase& database) {
            for (const QString& statement : statements) {
                Statement(database, statement).Run();
            }
        });
    }

  private:
    // Declared before path_ because members are initialized in declaration order, and path_ is
    // built from this folder in the constructor's initializer list.
    QTemporaryDir folder_;
    QString path_;
};

const QString kTask = QStringLiteral(
    "INSERT INTO SCHEDULE (ID_SCHEDULE, VEHICLE_KIND, ID_MAKE, TASK_ACTIVE, REGISTRATION_FROM, "
    "REGISTRATION_TO, ZIP, RADIUS) VALUES (%1, 0, 1028, 1, '1995', '2010', '10115', 50)");
// QString::arg fills the lowest-numbered marker everywhere it occurs, so
// .arg(501).arg(7).arg(9900).arg("NULL") writes ID 501 with description 'Audi A4 501', task 7,
// price 9900 and an SQL NULL for DELETED.
const QString kResult = QStringLiteral(
    "INSERT INTO RESULTS (ID, ID_SCHEDULE, CAR_DESCRIPTION, PRICE, DESCRIPTION, PICTURE, DELETED) "
    "VALUES (%1, %2, 'Audi A4 %1', %3, 'long text', x'FFD8FFE0', %4)");

// Only the task, the listing id and a description are set; that pair of ids is what the insert
// checks below vary.
CarInfo Listing(int idSchedule, int id) {
    CarInfo car;
    car.IdSchedule = idSchedule;
    car.Id = id;
    car.CarDescription = "Audi A4";
    return car;
}

TEST(SchemaUpgrade, AFirstReleaseDatabaseIsUpgradedWithEveryRowKept) {
    const FirstReleaseDatabase database;
    // Listing 501 appears under both task 7 and task 8, and 502 is marked deleted under task 7,
    // giving three result rows with a shared id and a removed row.
    database.Execute({kTask.arg(7), kTask.arg(8),
                      kResult.arg(501).arg(7).arg(9900).arg(QStringLiteral("NULL")),
                      kResult.arg(502).arg(7).arg(12500).arg(1),
                      kResult.arg(501).arg(8).arg(9900).arg(QStringLiteral("NULL")),
                      QStringLiteral("INSERT INTO CONFIGURATION (\"NAME\", \"VALUE\") VALUES "
                                     "('PhoneNumber', '+49 170 1234567')")});
    // RDB$RELATIONS is Firebird's list of tables; no SCHEMA_VERSION entry there means the file has
    // never been upgraded.
    ASSERT_EQ(database
                  .Value(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                        "RDB$RELATION_NAME = 'SCHEMA_VERSION'"))
                  .toInt(),
              0)
        << "the fixture is a database of the first release";

    {
        DataModule data(database.Path());
        EXPECT_EQ(ReadSchemaVersion(data.Database()), kSchemaVersion);
        EXPECT_EQ(data.Tasks().RowCount(), 2);
        EXPECT_EQ(data.Settings().ReadSetting(QStringLiteral("PhoneNumber")),
                  QStringLiteral("+49 170 1234567"));
        std::vector<int> known = data.KnownIds(7);
        std::sort(known.begin(), known.end());
        EXPECT_EQ(known, (std::vector<int>{501, 502})) << "a removed result stays known";
        // Of the three rows, 502 is deleted, which leaves 501 under task 7 and 501 under task 8.
        data.ShowResults(0);
        EXPECT_EQ(data.Results().size(), 2u) << "the removed one stays off the cards";
        ASSERT_FALSE(data.Results().empty());
        const auto picture = data.ReadResultPicture(data.Results().front().idResults);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(*picture, QByteArray::fromHex("FFD8FFE0"));

        // 501 already exists for task 7, so it is refused, while 502 exists only under task 7 and
        // is still stored for task 8: uniqueness holds per task, not per listing id.
        EXPECT_FALSE(data.InsertResult(Listing(7, 501))) << "the upgrade keyed the listings";
        EXPECT_TRUE(data.InsertResult(Listing(8, 502)));
    }
    // A second start finds the database up to date and changes nothing.
    DataModule again(database.Path());
    EXPECT_EQ(ReadSchemaVersion(again.Database()), kSchemaVersion);
    // Three fixture rows plus the listing stored for task 8 make four; a single SCHEMA_VERSION row
    // shows the second open added no version.
    EXPECT_EQ(database.Value(QStringLiteral("SELECT COUNT(*) FROM RESULTS")).toInt(), 4);
    EXPECT_EQ(database.Value(QStringLiteral("SELECT COUNT(*) FROM SCHEMA_VERSION")).toInt(), 1);
}

TEST(SchemaUpgrade, ListingsStoredTwiceAreAllKeptAndTheKeyStaysOff) {
    const FirstReleaseDatabase database;
    // The same listing 501 is stored twice for task 7 with different prices, so no unique key on
    // task and listing can be created.
    database.Execute({kTask.arg(7), kResult.arg(501).arg(7).arg(9900).arg(QStringLiteral("NULL")),
                      kResult.arg(501).arg(7).arg(9950).arg(QStringLiteral("NULL"))});
    QStringList notices;
    database.OnConnection([&](QSqlDatabase& connection) {
        // Called directly on a raw connection so its notices are caught through the callback.
        UpgradeSchema(connection, database.Path(), kSchemaVersion,
                      [&](const QString& message) { notices.append(message); });
    });
    EXPECT_EQ(database.Value(QStringLiteral("SELECT MAX(VERSION) FROM SCHEMA_VERSION")).toInt(),
              kSchemaVersion);
    EXPECT_EQ(database.Value(QStringLiteral("SELECT COUNT(*) FROM RESULTS")).toInt(), 2);
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notices.front().contains(QLatin1String("twice")));

    // Every later start says so again, and the intake still stores a listing only once.
    DataModule data(database.Path());
    // With no key in the database, refusing 501 again while accepting 503 shows the intake checks
    // for an existing listing itself.
    EXPECT_FALSE(data.InsertResult(Listing(7, 501)));
    EXPECT_TRUE(data.InsertResult(Listing(7, 503)));
}

TEST(SchemaUpgrade, AStepCutShortBeforeItsVersionWasWrittenIsTakenUpAgain) {
    const FirstReleaseDatabase database;
    // The file gets a SCHEMA_VERSION table with no row in it; opening must still bring it to
    // kSchemaVersion with the listing key working.
    database.Execute({QStringLiteral("CREATE TABLE SCHEMA_VERSION (VERSION INTEGER NOT NULL)")});
    DataModule data(database.Path());
    EXPECT_EQ(ReadSchemaVersion(data.Database()), kSchemaVersion);
    ASSERT_TRUE(data.InsertResult(Listing(7, 501)));
    EXPECT_FALSE(data.InsertResult(Listing(7, 501)));
}

TEST(SchemaUpgrade, ADatabaseOfANewerVersionIsRefusedAndLeftAsItIs) {
    // Made at the current version and then marked one higher, with a task added, so the refusal
    // can be checked against both the version and the task count.
    const FirstReleaseDatabase database(kSchemaVersion);
    database.Execute(
        {QStringLiteral("UPDATE SCHEMA_VERSION SET VERSION = %1").arg(kSchemaVersion + 1),
         kTask.arg(7)});
    try {
        DataModule data(database.Path());
        FAIL() << "a newer database was opened";
    } catch (const DatabaseError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("newer version"), std::string::npos) << message;
        EXPECT_NE(message.find(database.Path().toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find("not changed"), std::string::npos) << message;
    }
    // The unchanged version and the single SCHEDULE row show the refused open wrote nothing.
    EXPECT_EQ(database.Value(QStringLiteral("SELECT MAX(VERSION) FROM SCHEMA_VERSION")).toInt(),
              kSchemaVersion + 1);
    EXPECT_EQ(database.Value(QStringLiteral("SELECT COUNT(*) FROM SCHEDULE")).toInt(), 1);
}

}  // namespace
}  // namespace marvolt
