/*
 * Tests how found vehicles are stored in RESULTS and read back through DataModule and
 * ResultsReader, on the DataTest fixture's database. Each test makes a task with InsertTask,
 * stores listings built by SampleCar, then checks them either straight through SQL (StoredRow,
 * QueryValue) or through ShowResults and Results, ReadResultTexts, ReadResultPicture and KnownIds.
 * Several tests rewrite DATE_ADDED with plain UPDATE statements after inserting, to get orderings
 * and time stamps that real inserts made one after another could not give.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <ctime>
#include <optional>

#include "core/car_info.h"
#include "data/database_error.h"
#include "data/results_reader.h"
#include "data_fixture.h"

namespace marvolt::test {
namespace {

using ResultsTest = DataTest;

// Fills every field with a value other than the default, so a column that is left out or mixed up
// with another shows in InsertResultStoresEveryColumn.
CarInfo SampleCar(int idSchedule, int id) {
    CarInfo car;
    car.IdSchedule = idSchedule;
    car.Id = id;
    car.CarDescription = "Audi A4 Avant 2.0 TDI";
    car.Price = 12500;
    car.Fuel = 2;
    car.Transmission = 1;
    car.FirstRegistration = "03/2012";
    car.Mileage = 125000;
    // The \r\n line breaks check that multi-line texts keep their breaks unchanged.
    car.Description = "Well kept.\r\nFull service history.";
    car.Dealer = "Autohaus Example\r\nBerlin, Germany";
    car.Features = "ABS, ESP, Alloy wheels";
    car.ConstructionYear = 2011;
    car.SellerCountry = "Germany";
    car.EngineCapacity = 1968;
    car.SellerType = 1;
    car.Damaged = true;
    // The length 11 is given explicitly because the bytes hold zeros, where a plain C-string
    // constructor would stop.
    car.Picture = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
    car.PictureUrl = "http://127.0.0.1:8080/pictures/1.jpg";
    car.Power = 105;
    car.Climatisation = 2;
    car.Doors = 2;
    return car;
}

// The stored row as the database holds it, every column by name.
QSqlRecord StoredRow(DataModule& data, int id, int idSchedule) {
    QSqlQuery query(data.Database());
    // PICTURE_NULL and PICTURE_SIZE are computed by the database, so a NULL blob and an empty one
    // can be told apart without the driver's conversion.
    query.prepare(
        QStringLiteral("SELECT r.*, r.PICTURE IS NULL AS PICTURE_NULL, OCTET_LENGTH(r.PICTURE) "
                       "AS PICTURE_SIZE FROM RESULTS r WHERE ID = :ID AND ID_SCHEDULE = :S"));
    query.bindValue(QStringLiteral(":ID"), id);
    query.bindValue(QStringLiteral(":S"), idSchedule);
    EXPECT_TRUE(query.exec());
    EXPECT_TRUE(query.next());
    QSqlRecord record = query.record();
    // (ID, ID_SCHEDULE) must name one row; a second would mean a listing was stored twice for one
    // task.
    EXPECT_FALSE(query.next()) << "more than one row";
    return record;
}

std::string Text(const QSqlRecord& record, const char* column) {
    const QVariant value = record.value(QLatin1String(column));
    // Text columns may come back from the driver as raw bytes rather than strings; bytes are
    // decoded as UTF-8 so both kinds compare with the std::string fields of CarInfo.
    return (value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                    : value.toString())
        .toStdString();
}

TEST_F(ResultsTest, InsertResultStoresEveryColumn) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    const CarInfo car = SampleCar(task, 4711);
    EXPECT_TRUE(Data().InsertResult(car));

    const QSqlRecord row = StoredRow(Data(), 4711, task);
    EXPECT_EQ(Text(row, "CAR_DESCRIPTION"), car.CarDescription);
    EXPECT_EQ(row.value(QStringLiteral("PRICE")).toInt(), car.Price);
    EXPECT_EQ(row.value(QStringLiteral("FUEL")).toInt(), car.Fuel);
    EXPECT_EQ(row.value(QStringLiteral("TRANSMISSION")).toInt(), car.Transmission);
    EXPECT_EQ(Text(row, "FIRST_REGISTRATION"), car.FirstRegistration);
    EXPECT_EQ(row.value(QStringLiteral("MILEAGE")).toInt(), car.Mileage);
    EXPECT_EQ(Text(row, "DESCRIPTION"), car.Description);
    EXPECT_EQ(Text(row, "DEALER"), car.Dealer);
    EXPECT_EQ(Text(row, "FEATURES"), car.Features);
    EXPECT_EQ(row.value(QStringLiteral("CONSTRUCTION_YEAR")).toInt(), car.ConstructionYear);
    EXPECT_EQ(row.value(QStringLiteral("ENGINE_CAPACITY")).toInt(), car.EngineCapacity);
    EXPECT_EQ(row.value(QStringLiteral("POWER")).toInt(), car.Power);
    EXPECT_EQ(row.value(QStringLiteral("CLIMATISATION")).toInt(), car.Climatisation);
    EXPECT_EQ(row.value(QStringLiteral("DOORS")).toInt(), car.Doors);
    // The bool Damaged is stored as the integer 1.
    EXPECT_EQ(row.value(QStringLiteral("DAMAGED")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("PICTURE")).toByteArray().toStdString(), car.Picture);
    // Left to the database: the row id, the insert time, and no removal mark.
    EXPECT_GT(row.value(QStringLiteral("ID_RESULTS")).toInt(), 0);
    const QDateTime added = row.value(QStringLiteral("DATE_ADDED")).toDateTime();
    // Allows two minutes either way between the database clock and the test's, as both run on this
    // machine.
    EXPECT_LE(std::abs(added.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_TRUE(row.value(QStringLiteral("DELETED")).isNull());
}

TEST_F(ResultsTest, AListingIsStoredOncePerTaskRemovedOrNot) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    const int other = InsertTask({.idMake = MakeId("Audi")});
    CarInfo car = SampleCar(task, 4711);
    ASSERT_TRUE(Data().InsertResult(car));
    car.Price += 1000;
    // Uniqueness is per listing id and task: the second insert returns false and, as checked
    // below, leaves the first price 12500 rather than 13500.
    EXPECT_FALSE(Data().InsertResult(car)) << "a second scanner of the task found it too";
    const QSqlRecord first = StoredRow(Data(), 4711, task);
    EXPECT_EQ(first.value(QStringLiteral("PRICE")).toInt(), car.Price - 1000) << "left as stored";
    Data().RemoveResult(first.value(QStringLiteral("ID_RESULTS")).toInt());
    // A row marked removed still counts, so a listing removed once is not stored again for the
    // same task.
    EXPECT_FALSE(Data().InsertResult(car)) << "a removed card stays known";
    car.IdSchedule = other;
    EXPECT_TRUE(Data().InsertResult(car)) << "another task stores the same listing";
    // One row for each task; the rejected inserts added none.
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM RESULTS")).toInt(), 2);
}

TEST_F(ResultsTest, MissingPictureAndUnrecognisedCodesStoreEmptyBlobAndZeros) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    CarInfo car;
    car.IdSchedule = task;
    car.Id = 1;
    // A default CarInfo has an empty picture and zero codes.
    Data().InsertResult(car);

    const QSqlRecord row = StoredRow(Data(), 1, task);
    // The missing picture is stored as a zero-length blob, never NULL, and each code column as 0,
    // never NULL.
    EXPECT_FALSE(row.value(QStringLiteral("PICTURE_NULL")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("PICTURE_SIZE")).toInt(), 0);
    for (const char* column : {"FUEL", "TRANSMISSION", "CLIMATISATION", "DOORS", "DAMAGED"}) {
        EXPECT_EQ(row.value(QLatin1String(column)).toInt(), 0) << column;
        EXPECT_FALSE(row.value(QLatin1String(column)).isNull()) << column;
    }
}

TEST_F(ResultsTest, ListRowsCarryTheShortColumnsOfTheStoredVehicle) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    const CarInfo car = SampleCar(task, 4711);
    Data().InsertResult(car);

    // Results() is filled only by ShowResults; the row id and insert time come from the database,
    // so they are read back by SQL to compare.
    Data().ShowResults(task);
    ASSERT_EQ(Data().Results().size(), 1u);
    const ResultRow& row = Data().Results().front();
    EXPECT_EQ(row.idResults, QueryValue(QStringLiteral("SELECT ID_RESULTS FROM RESULTS")).toInt());
    EXPECT_EQ(row.idSchedule, task);
    EXPECT_EQ(row.carDescription.toStdString(), car.CarDescription);
    EXPECT_EQ(row.engineCapacity, car.EngineCapacity);
    EXPECT_EQ(row.constructionYear, car.ConstructionYear);
    EXPECT_EQ(row.firstRegistration.toStdString(), car.FirstRegistration);
    EXPECT_EQ(row.mileage, car.Mileage);
    EXPECT_EQ(row.price, car.Price);
    EXPECT_EQ(row.id, car.Id);
    EXPECT_EQ(row.transmission, car.Transmission);
    EXPECT_EQ(row.fuel, car.Fuel);
    EXPECT_EQ(row.dateAdded,
              QueryValue(QStringLiteral("SELECT DATE_ADDED FROM RESULTS")).toDateTime());
    EXPECT_EQ(row.power, car.Power);
    EXPECT_EQ(row.climatisation, car.Climatisation);
    EXPECT_EQ(row.doors, car.Doors);
}

TEST_F(ResultsTest, ReaderOrdersBreakingTiesByIdResultsAndCarriesTheLongTexts) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    const struct {
        int price;
        int mileage;
    } cars[] = {{500, 10}, {300, 20}, {500, 10}, {100, 5}};
    for (int listing = 1; listing <= 4; ++listing) {
        CarInfo car = SampleCar(task, listing);
        car.Price = cars[listing - 1].price;
        car.Mileage = cars[listing - 1].mileage;
        car.Description = "Seller text " + std::to_string(listing);
        Data().InsertResult(car);
    }
    // Listings 1 to 3 stored at one moment, 4 before them.
    QSqlQuery update(Data().Database());
    ASSERT_TRUE(update.exec(QStringLiteral(
        "UPDATE RESULTS SET DATE_ADDED = TIMESTAMP '2024-03-01 10:00:00' WHERE ID < 4")));
    ASSERT_TRUE(update.exec(QStringLiteral(
        "UPDATE RESULTS SET DATE_ADDED = TIMESTAMP '2024-02-01 10:00:00' WHERE ID = 4")));
    const auto read = [&](ResultsOrder order, bool withTexts) {
        std::vector<int> listings;
        ResultsReader reader(Data().Database(), task, order, withTexts);
        while (reader.Next()) {
            listings.push_back(reader.Row().id);
            const QString expected =
                withTexts ? QStringLiteral("Seller text %1").arg(reader.Row().id) : QString();
            EXPECT_EQ(reader.Texts().description, expected) << reader.Row().id;
        }
        return listings;
    };
    // Listings 1 to 3 share one date, so ties go by ID_RESULTS descending: 3, 2, 1, then the older
    // 4.
    EXPECT_EQ(read(ResultsOrder::NewestFirst, true), (std::vector<int>{3, 2, 1, 4}));
    // Prices 100, 300, 500, 500: the two 500s keep ID_RESULTS ascending, 1 before 3. A reader
    // without texts yields empty descriptions.
    EXPECT_EQ(read(ResultsOrder::CheapestFirst, false), (std::vector<int>{4, 2, 1, 3}));
    // Mileages 5, 10, 10, 20: 4 first, the tied 1 and 3 ascending, then 2.
    EXPECT_EQ(read(ResultsOrder::LowestMileageFirst, true), (std::vector<int>{4, 1, 3, 2}));
}

TEST_F(ResultsTest, LongTextsOfManyResultsComeInTheOrderAsked) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    std::vector<int> stored;
    for (int listing = 1; listing <= 3; ++listing) {
        CarInfo car = SampleCar(task, listing);
        car.Description = "Seller text " + std::to_string(listing);
        Data().InsertResult(car);
    }
    Data().ShowResults(task);
    for (const ResultRow& row : Data().Results()) {
        stored.push_back(row.idResults);
    }
    const int unknown = *std::max_element(stored.begin(), stored.end()) + 1;
    // More ids than one statement takes, repeated and mixed with one that has no row.
    std::vector<int> asked;
    for (int i = 0; i < 700; ++i) {
        // For i = 0, 1, 2, 3 this asks stored[2], stored[1], stored[0], then the unknown id, so
        // the answer must follow the order asked, not the stored order, and keep repeats.
        asked.push_back(i % 4 == 3 ? unknown : stored[static_cast<std::size_t>(2 - i % 4)]);
    }
    const std::vector<ResultTexts> texts = Data().ReadResultTexts(asked);
    // One entry for each id asked, the unknown ones too, so positions line up with the request.
    ASSERT_EQ(texts.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const std::optional<ResultTexts> one = Data().ReadResultTexts(asked[i]);
        // Each batch entry must equal the single read of the same id; an unknown id gives empty
        // texts in the batch where the single read gives no value.
        EXPECT_EQ(texts[i].description, one ? one->description : QString()) << i;
        EXPECT_EQ(texts[i].dealer, one ? one->dealer : QString()) << i;
    }
    // The first id asked is a stored one, so the comparison is not only between empty texts.
    EXPECT_FALSE(texts[0].description.isEmpty());
}

TEST_F(ResultsTest, DateAddedIsTheStoredLocalTimeOnBothSidesOfDaylightSavingChanges) {
    // A zone with daylight saving time, whatever the machine's own.
    struct Zone {
        const std::optional<QByteArray> saved = qEnvironmentVariableIsSet("TZ")
                                                    ? std::optional<QByteArray>(qgetenv("TZ"))
                                                    : std::nullopt;
        // tzset makes the C library read the new TZ; the destructor restores the old value and
        // calls it again, even when an ASSERT ends the test early.
        Zone() {
            qputenv("TZ", "Europe/Berlin");
            tzset();
        }
        ~Zone() {
            saved ? qputenv("TZ", *saved) : qunsetenv("TZ");
            tzset();
        }
    } zone;
    const struct {
        const char* stored;
        int offsetSeconds;
    } cases[] = {
        {"2024-01-15 10:30:00.123", 3600}, {"2024-03-31 01:59:59.999", 3600},
        {"2024-03-31 03:00:00.000", 7200}, {"2024-07-15 23:10:00.000", 7200},
        {"2024-07-15 23:45:10.500", 7200}, {"2024-10-27 03:30:00.000", 3600},
    };
    const int task = InsertTask({.idMake = MakeId("Audi")});
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        // Listing ids run from 0, so each row's id indexes its own case below.
        Data().InsertResult(SampleCar(task, i));
        QSqlQuery update(Data().Database());
        ASSERT_TRUE(update.exec(QStringLiteral("UPDATE RESULTS SET DATE_ADDED = TIMESTAMP '%1' "
                                               "WHERE ID = %2")
                                    .arg(QLatin1String(cases[i].stored))
                                    .arg(i)));
    }
    Data().ShowResults(task);
    ASSERT_EQ(Data().Results().size(), std::size(cases));
    for (const ResultRow& row : Data().Results()) {
        const auto& c = cases[row.id];
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        // The stored wall-clock time, milliseconds included, must come back unshifted by the
        // daylight saving change.
        EXPECT_EQ(row.dateAdded.toString(format).toStdString(), c.stored);
        EXPECT_EQ(row.dateAdded.offsetFromUtc(), c.offsetSeconds) << c.stored;
        // The read time must also equal the same text parsed as local time, so both offset and
        // instant agree.
        EXPECT_EQ(row.dateAdded, QDateTime::fromString(QLatin1String(c.stored), format))
            << c.stored;
    }
}

TEST_F(ResultsTest, UnicodeTextsRoundTripIncludingAstralCharacters) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    CarInfo car = SampleCar(task, 77);
    car.CarDescription = "Škoda Octavia 🚗 Ünïcødé";
    car.Features = "Sitzheizung, Klimaautomatik, €-Preis, 𝔘𝔫𝔦𝔠𝔬𝔡𝔢";
    car.Dealer = "Zażółć gęślą jaźń 😀\r\nWarszawa, Poland";
    car.Description = "日本語の説明 🏎️";
    car.FirstRegistration = "03/2012 ✓";
    // Four-byte characters up to near the column's width must fit too.
    for (int i = 0; i < 90; ++i) {
        // The value becomes 99 characters, 371 bytes in UTF-8: 8 for the date and space, 3 for the
        // tick, 360 for the 90 faces.
        car.FirstRegistration += "😀";
    }
    Data().InsertResult(car);

    Data().ShowResults(task);
    ASSERT_EQ(Data().Results().size(), 1u);
    const ResultRow& row = Data().Results().front();
    EXPECT_EQ(row.carDescription.toStdString(), car.CarDescription);
    EXPECT_EQ(row.firstRegistration.toStdString(), car.FirstRegistration);
    // The long texts are not in the list row; they are read separately by ID_RESULTS.
    const std::optional<ResultTexts> texts = Data().ReadResultTexts(row.idResults);
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->features.toStdString(), car.Features);
    EXPECT_EQ(texts->dealer.toStdString(), car.Dealer);
    EXPECT_EQ(texts->description.toStdString(), car.Description);
}

TEST_F(ResultsTest, CardReadsItsTextsAndPictureByIdResults) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    CarInfo large = SampleCar(task, 1);
    // Larger than the driver's first blob buffer, and every byte value.
    large.Picture.clear();
    for (int i = 0; i < 100 * 1024; ++i) {
        // 7 shares no factor with 256, so i * 7 % 256 runs through all 256 byte values in every
        // 256 steps.
        large.Picture.push_back(static_cast<char>(i * 7 % 256));
    }
    CarInfo without = SampleCar(task, 2);
    without.Picture.clear();
    without.Description.clear();
    Data().InsertResult(large);
    Data().InsertResult(without);
    Data().InsertResult(SampleCar(task, 3));
    Data().ShowResults(task);
    ASSERT_EQ(Data().Results().size(), 3u);
    const auto idResultsOf = [&](int id) {
        for (const auto& row : Data().Results()) {
            if (row.id == id) {
                return row.idResults;
            }
        }
        ADD_FAILURE() << "no listing " << id;
        return 0;
    };
    const int removed = idResultsOf(3);
    Data().RemoveResult(removed);
    const int unknown =
        QueryValue(QStringLiteral("SELECT MAX(ID_RESULTS) FROM RESULTS")).toInt() + 1;

    const std::optional<QByteArray> picture = Data().ReadResultPicture(idResultsOf(1));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->toStdString(), large.Picture);
    // The returned array must hold no spare capacity beyond its bytes.
    EXPECT_EQ(picture->capacity(), picture->size()) << "no driver buffer kept";
    EXPECT_EQ(Data().ReadResultTexts(idResultsOf(1))->description.toStdString(), large.Description);

    // No picture and no description: present but empty.
    const std::optional<QByteArray> empty = Data().ReadResultPicture(idResultsOf(2));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    const std::optional<ResultTexts> texts = Data().ReadResultTexts(idResultsOf(2));
    ASSERT_TRUE(texts.has_value());
    EXPECT_TRUE(texts->description.isEmpty());
    EXPECT_EQ(texts->dealer.toStdString(), without.Dealer);

    // A removed result is off the list but still stored, so still read.
    EXPECT_EQ(Data().ReadResultPicture(removed)->toStdString(), SampleCar(task, 3).Picture);
    EXPECT_TRUE(Data().ReadResultTexts(removed).has_value());

    // An id one past the largest, 0 and -1 match no row and give no value at all, unlike an empty
    // picture.
    for (int id : {unknown, 0, -1}) {
        EXPECT_FALSE(Data().ReadResultPicture(id).has_value()) << id;
        EXPECT_FALSE(Data().ReadResultTexts(id).has_value()) << id;
    }
}

TEST_F(ResultsTest, ShowResultsHidesRemovedRowsAndRowsOfDeletedTasks) {
    const int kept = InsertTask({.idMake = MakeId("Audi")});
    const int other = InsertTask({.idMake = MakeId("BMW")});
    const int deleted = InsertTask({.idMake = MakeId("Volvo")});
    // One listing found by two tasks is stored once per task.
    Data().InsertResult(SampleCar(kept, 100));
    Data().InsertResult(SampleCar(other, 100));
    Data().InsertResult(SampleCar(kept, 101));
    Data().InsertResult(SampleCar(deleted, 102));
    Data().InsertResult(SampleCar(kept, 103));
    Data().DeleteTask(deleted);

    Data().ShowResults(kept);
    // Results() of the kept task holds listings 100, 101 and 103; the one at index 1 is marked
    // removed.
    const int removed = Data().Results().at(1).idResults;
    Data().RemoveResult(removed);
    Data().RemoveResult(999999);  // no such row: nothing happens

    const auto listed = [&](int idSchedule) {
        Data().ShowResults(idSchedule);
        std::vector<std::pair<int, int>> rows;  // (task, listing)
        for (const auto& row : Data().Results()) {
            EXPECT_NE(row.idResults, removed);
            rows.emplace_back(row.idSchedule, row.id);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Task 0 lists every task: five rows, less the removed one and the row of the deleted task,
    // leaves three.
    const auto all = listed(0);
    EXPECT_EQ(all.size(), 3u);
    for (const auto& [task, id] : all) {
        EXPECT_NE(task, deleted);
    }
    EXPECT_EQ(listed(kept).size(), 2u);
    EXPECT_EQ(listed(other), (std::vector<std::pair<int, int>>{{other, 100}}));
    EXPECT_TRUE(listed(deleted).empty());
    // The statement binds :id_schedule only when one task is asked for; 0 builds it without that
    // filter.
    EXPECT_NE(Data().ResultsStatement().indexOf(QStringLiteral(":id_schedule")), -1);
    Data().ShowResults(0);
    EXPECT_EQ(Data().ResultsStatement().indexOf(QStringLiteral(":id_schedule")), -1);
    // The row stays in the table, marked.
    EXPECT_EQ(
        QueryValue(QStringLiteral("SELECT DELETED FROM RESULTS WHERE ID_RESULTS = %1").arg(removed))
            .toInt(),
        1);
    // All five rows stay in the table, including the deleted task's row and the removed one.
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM RESULTS")).toInt(), 5);
}

TEST_F(ResultsTest, OpeningTheStoreLoadsNoResultsUntilShowResults) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    Data().InsertResult(SampleCar(task, 1));
    Data().InsertResult(SampleCar(task, 2));

    // A second DataModule on the same file starts with no results and no statement; ShowResults(0)
    // then sees both rows written through the fixture's module.
    DataModule reopened(database_.Path());
    EXPECT_TRUE(reopened.Results().empty());
    EXPECT_TRUE(reopened.ResultsStatement().isEmpty());
    reopened.ShowResults(0);
    EXPECT_EQ(reopened.Results().size(), 2u);
}

TEST_F(ResultsTest, KnownIdsIncludeRemovedResultsOfThatTaskOnly) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    const int other = InsertTask({.idMake = MakeId("BMW")});
    for (int id : {10, 20, 30}) {
        Data().InsertResult(SampleCar(task, id));
    }
    Data().InsertResult(SampleCar(other, 40));
    Data().ShowResults(task);
    for (const auto& row : Data().Results()) {
        Data().RemoveResult(row.idResults);
    }
    // KnownIds returns the listing ids (CarInfo::Id), not ID_RESULTS, removed rows included, and
    // only for the task asked.
    std::vector<int> known = Data().KnownIds(task);
    std::sort(known.begin(), known.end());
    EXPECT_EQ(known, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(Data().KnownIds(other), std::vector<int>{40});
    EXPECT_TRUE(Data().KnownIds(999).empty());
}

TEST_F(ResultsTest, RejectedStatementRaisesTheDatabaseMessageAndLeavesNoStatement) {
    const int task = InsertTask({.idMake = MakeId("Audi")});
    // Counts the statements the engine still holds for this connection, to check that the failed
    // insert freed its own.
    const QString countStatements = QStringLiteral(
        "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    const int before = QueryValue(countStatements).toInt();

    CarInfo car = SampleCar(task, 5);
    car.FirstRegistration = std::string(500, 'x');  // wider than its column
    try {
        Data().InsertResult(car);
        FAIL() << "the database accepted an oversized value";
    } catch (const DatabaseError& error) {
        // The engine's own message reaches DatabaseError::what(), here one naming the string
        // truncation.
        EXPECT_NE(std::string(error.what()).find("truncation"), std::string::npos) << error.what();
    }
    EXPECT_EQ(QueryValue(countStatements).toInt(), before);
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM RESULTS")).toInt(), 0);
    // The module goes on working after the failure.
    Data().InsertResult(SampleCar(task, 6));
    // After the failure the same module stores and reads again, and the rejected listing 5 left no
    // row.
    EXPECT_EQ(Data().KnownIds(task), std::vector<int>{6});
}

}  // namespace
}  // namespace marvolt::test
