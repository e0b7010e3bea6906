/*
 * Stores and reads search tasks in the SCHEDULE table through Statement. SaveTask picks an UPDATE
 * or an INSERT with RETURNING by whether the record has an id, binds every column and returns the
 * id. AddTasks runs SaveTask for each record inside one InTransaction call, so a failure rolls all
 * of them back. ReadTask and SetTaskActive address a single row by ID_SCHEDULE.
 */
#include "data/task_store.h"

#include <QSqlQuery>

#include "data/row_set.h"
#include "data/statement.h"
#include "data/task_mapping.h"
#include "data/transaction.h"

namespace marvolt {

namespace {

// An empty optional becomes a null QVariant typed as T, so the driver receives a typed null; a
// present value is bound as itself.
template <typename T>
QVariant Nullable(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant(QMetaType::fromType<T>());
}

}  // namespace

int SaveTask(const QSqlDatabase& database, const TaskRecord& task) {
    // Id 0 marks a new task; any other id selects the UPDATE of that row.
    const bool update = task.idSchedule != 0;
    // A new task's id is assigned by the database and returned by the insert.
    Statement save(
        database,
        update ? QStringList{
                     QStringLiteral("UPDATE SCHEDULE SET VEHICLE_KIND=:VEHICLE_KIND, "
                                    "ID_MAKE=:ID_MAKE, ID_MODEL=:ID_MODEL, MODEL=:MODEL, "
                                    "TASK_ACTIVE=:TASK_ACTIVE, "
                                    "REGISTRATION_FROM=:REGISTRATION_FROM, "
                                    "REGISTRATION_TO=:REGISTRATION_TO, SELLER_TYPE=:SELLER_TYPE, "
                                    "DAMAGED=:DAMAGED,"),
                     QStringLiteral("MILEAGE_FROM=:MILEAGE_FROM, MILEAGE_TO=:MILEAGE_TO, "
                                    "TRANSMISSION=:TRANSMISSION, ENGINE_FROM=:ENGINE_FROM, "
                                    "ENGINE_TO=:ENGINE_TO, POWER_FROM=:POWER_FROM, "
                                    "POWER_TO=:POWER_TO, FUEL=:FUEL, PRICE_FROM=:PRICE_FROM, "
                                    "PRICE_TO=:PRICE_TO, COUNTRY=:COUNTRY,"),
                     QStringLiteral("CLIMATISATION=:CLIMATISATION, DOORS=:DOORS, ZIP=:ZIP, "
                                    "RADIUS=:RADIUS"),
                     QStringLiteral("WHERE ID_SCHEDULE=:ID_SCHEDULE"),
                 }
               : QStringList{
                     QStringLiteral("INSERT INTO SCHEDULE (VEHICLE_KIND, ID_MAKE, ID_MODEL, "
                                    "MODEL, TASK_ACTIVE, REGISTRATION_FROM, REGISTRATION_TO, "
                                    "MILEAGE_FROM, MILEAGE_TO, TRANSMISSION, ENGINE_FROM, "
                                    "ENGINE_TO, POWER_FROM, POWER_TO, "),
                     QStringLiteral("FUEL, PRICE_FROM, PRICE_TO, COUNTRY, SELLER_TYPE, DAMAGED, "
                                    "CLIMATISATION, DOORS, ZIP, RADIUS)"),
                     QStringLiteral("VALUES"),
                     QStringLiteral("(:VEHICLE_KIND, :ID_MAKE, :ID_MODEL, :MODEL, :TASK_ACTIVE, "
                                    ":REGISTRATION_FROM, :REGISTRATION_TO, :MILEAGE_FROM, "
                                    ":MILEAGE_TO, :TRANSMISSION, :ENGINE_FROM, :ENGINE_TO, "
                                    ":POWER_FROM, :POWER_TO, "),
                     QStringLiteral(":FUEL, :PRICE_FROM, :PRICE_TO, :COUNTRY, :SELLER_TYPE, "
                                    ":DAMAGED, :CLIMATISATION, :DOORS, :ZIP, :RADIUS) "
                                    "RETURNING ID_SCHEDULE"),
                 });
    // Both statement texts use the same named parameters, so one chain binds either; ID_SCHEDULE
    // appears only in the UPDATE and is bound separately below. A null zip is bound as empty text,
    // never as null.
    save.Bind(QStringLiteral(":VEHICLE_KIND"), task.vehicleKind)
        .Bind(QStringLiteral(":ID_MAKE"), task.idMake)
        .Bind(QStringLiteral(":ID_MODEL"), Nullable(task.idModel))
        .Bind(QStringLiteral(":MODEL"), Nullable(task.model))
        .Bind(QStringLiteral(":TASK_ACTIVE"), task.active ? 1 : 0)
        .Bind(QStringLiteral(":REGISTRATION_FROM"), task.registrationFrom)
        .Bind(QStringLiteral(":REGISTRATION_TO"), task.registrationTo)
        .Bind(QStringLiteral(":MILEAGE_FROM"), task.mileageFrom)
        .Bind(QStringLiteral(":MILEAGE_TO"), task.mileageTo)
        .Bind(QStringLiteral(":TRANSMISSION"), Nullable(task.transmission))
        .Bind(QStringLiteral(":ENGINE_FROM"), task.engineFrom)
        .Bind(QStringLiteral(":ENGINE_TO"), task.engineTo)
        .Bind(QStringLiteral(":POWER_FROM"), task.powerFrom)
        .Bind(QStringLiteral(":POWER_TO"), task.powerTo)
        .Bind(QStringLiteral(":FUEL"), Nullable(task.fuel))
        .Bind(QStringLiteral(":PRICE_FROM"), task.priceFrom)
        .Bind(QStringLiteral(":PRICE_TO"), task.priceTo)
        .Bind(QStringLiteral(":COUNTRY"), Nullable(task.country))
        .Bind(QStringLiteral(":SELLER_TYPE"), Nullable(task.sellerType))
        .Bind(QStringLiteral(":DAMAGED"), task.damaged)
        .Bind(QStringLiteral(":CLIMATISATION"), Nullable(task.climatisation))
        .Bind(QStringLiteral(":DOORS"), Nullable(task.doors))
        .Bind(QStringLiteral(":ZIP"), task.zip.isNull() ? QStringLiteral("") : task.zip)
        .Bind(QStringLiteral(":RADIUS"), task.radius);
    if (update) {
        save.Bind(QStringLiteral(":ID_SCHEDULE"), task.idSchedule);
    }
    // Run raises DatabaseError on any failure, so nothing below runs then.
    save.Run();
    if (update) {
        return task.idSchedule;
    }
    // The insert's RETURNING row carries the new id; with no row the result is 0, the same value
    // that marks a new task.
    return save.Next() ? save.Value(0).toInt() : 0;
}

std::vector<int> AddTasks(QSqlDatabase& database, const std::vector<TaskRecord>& tasks) {
    std::vector<int> ids;
    InTransaction(database, [&] {
        // Each record is copied so its id can be cleared without touching the caller's vector:
        // every one is inserted as new, even one that came with an id.
        for (TaskRecord task : tasks) {
            task.idSchedule = 0;
            // Ids are collected in input order; if any SaveTask raises, the transaction is rolled
            // back and the error goes on.
            ids.push_back(SaveTask(database, task));
        }
    });
    return ids;
}

std::optional<StoredTask> ReadTask(const QSqlDatabase& database, int idSchedule) {
    Statement query(database,
                    QStringLiteral("SELECT * FROM SCHEDULE WHERE ID_SCHEDULE=:ID_SCHEDULE"));
    query.Bind(QStringLiteral(":ID_SCHEDULE"), idSchedule).Run();
    // All matching rows are fetched into a RowSet; only row 0 is read below.
    const RowSet rows = RowSet::Fetch(query.Query());
    if (rows.RowCount() == 0) {
        return std::nullopt;
    }
    // Active only when TASK_ACTIVE is exactly 1; null or any other value reads as off.
    return StoredTask{TaskValuesOfRow(rows, 0), rows.Value(0, u"TASK_ACTIVE").toInt() == 1};
}

bool SetTaskActive(const QSqlDatabase& database, int idSchedule, bool active) {
    Statement update(database, QStringLiteral("UPDATE SCHEDULE SET TASK_ACTIVE=:TASK_ACTIVE "
                                              "WHERE ID_SCHEDULE=:ID_SCHEDULE"));
    update.Bind(QStringLiteral(":TASK_ACTIVE"), active ? 1 : 0)
        .Bind(QStringLiteral(":ID_SCHEDULE"), idSchedule)
        .Run();
    // Any affected row counts as success; 0 affected rows is reported as false.
    return update.Query().numRowsAffected() > 0;
}

}  // namespace marvolt
