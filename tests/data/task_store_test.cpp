// Reading back a stored search task as the task editor shows it, on a real database file.
#include "data/task_store.h"

#include <gtest/gtest.h>

#include "data/database_error.h"
#include "data/task_mapping.h"
#include "data_fixture.h"

namespace marvolt::test {
namespace {

using TaskStoreTest = DataTest;

TEST_F(TaskStoreTest, ReadTaskGivesBackWhatTheEditorStored) {
    marvolt::TaskValues car;
    car.vehicleKind = 0;
    car.makeId = MakeId("Audi");
    car.modelId = ModelId("Audi", "A4");
    car.fuel = 2;
    car.transmission = 1;
    car.sellerType = 2;
    car.damaged = 1;
    car.climatisation = 3;
    car.doors = 2;
    car.country = "Germany";
    car.zip = "10115";
    car.radius = 250;
    car.powerFrom = 50;
    car.powerTo = 300;
    car.engineFrom = 1200;
    car.engineTo = 2000;
    car.priceFrom = 1000;
    car.priceTo = 99999999;
    car.mileageFrom = 10;
    car.mileageTo = 500000;
    car.registrationFrom = 1975;
    car.registrationTo = 2013;

    // "Any" everywhere: stored as null, read back as 0 and empty text.
    marvolt::TaskValues truck;
    truck.vehicleKind = 2;
    truck.makeId = MakeId("Iveco");
    truck.model = "Daily";
    truck.registrationFrom = 1900;
    truck.registrationTo = 2020;

    for (const auto& [values, active] : {std::pair{car, true}, std::pair{truck, false}}) {
        const int id = SaveTask(Data().Database(), TaskRecordOf(values, active));
        const std::optional<StoredTask> stored = ReadTask(Data().Database(), id);
        ASSERT_TRUE(stored.has_value()) << id;
        marvolt::TaskValues expected = values;
        expected.idSchedule = id;
        EXPECT_EQ(stored->values, expected) << values.vehicleKind;
        EXPECT_EQ(stored->active, active) << values.vehicleKind;
    }
}

TEST_F(TaskStoreTest, ReadTaskWithoutARowGivesNothing) {
    const int id = InsertTask({.idMake = MakeId("Audi")});
    ASSERT_TRUE(ReadTask(Data().Database(), id).has_value());
    EXPECT_FALSE(ReadTask(Data().Database(), 0).has_value());
    ASSERT_TRUE(Data().DeleteTask(id));
    EXPECT_FALSE(ReadTask(Data().Database(), id).has_value());
}

TEST_F(TaskStoreTest, AddTasksStoresAllOfThemOrNone) {
    TaskRecord audi;
    audi.idMake = MakeId("Audi");
    TaskRecord iveco;
    iveco.vehicleKind = 2;
    iveco.idMake = MakeId("Iveco");
    iveco.model = QStringLiteral("Daily");
    // A country longer than its column: the database refuses the third insert.
    TaskRecord refused = audi;
    refused.country = QString(30, QLatin1Char('x'));
    QSqlDatabase database = Data().Database();
    EXPECT_THROW(AddTasks(database, {audi, iveco, refused}), DatabaseError);
    EXPECT_EQ(QueryValue(QStringLiteral("SELECT COUNT(*) FROM SCHEDULE")).toInt(), 0);
    EXPECT_EQ(DataModule(database_.Path()).Tasks().RowCount(), 0) << "another program sees none";

    // The connection has no transaction left open: the next one stores both, in order.
    const std::vector<int> ids = AddTasks(database, {audi, iveco});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_EQ(ReadTask(database, ids[1])->values.model, "Daily");
    EXPECT_EQ(DataModule(database_.Path()).Tasks().RowCount(), 2);
}

}  // namespace
}  // namespace marvolt::test
