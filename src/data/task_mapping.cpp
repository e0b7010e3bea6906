/*
 * Converts a task-list row into TaskValues and TaskValues into the TaskRecord that is stored.
 * Reading flattens every null to 0 or empty text; writing turns code 0 back into null for the
 * lists that have "Any" and keeps either the model id or the model text, chosen by vehicle kind.
 */
#include "data/task_mapping.h"

#include <optional>

#include "data/row_set.h"

namespace marvolt {

namespace {

int IntOf(const RowSet& tasks, int row, QStringView column) {
    return tasks.Value(row, column).toInt();  // null and non-numbers read as 0
}

// A null column gives empty text.
std::string TextOf(const RowSet& tasks, int row, QStringView column) {
    return tasks.Value(row, column).toString().toStdString();
}

// Code 0 becomes null and any other code passes through, so 2 stays 2.
std::optional<int> AnyAsNull(int code) {
    return code == 0 ? std::nullopt : std::optional<int>(code);
}

}  // namespace

TaskValues TaskValuesOfRow(const RowSet& tasks, int row) {
    TaskValues task;
    task.idSchedule = IntOf(tasks, row, u"ID_SCHEDULE");
    task.vehicleKind = IntOf(tasks, row, u"VEHICLE_KIND");
    task.makeId = IntOf(tasks, row, u"ID_MAKE");
    task.modelId = IntOf(tasks, row, u"ID_MODEL");
    task.model = TextOf(tasks, row, u"MODEL");
    task.fuel = IntOf(tasks, row, u"FUEL");
    task.damaged = IntOf(tasks, row, u"DAMAGED");
    task.transmission = IntOf(tasks, row, u"TRANSMISSION");
    task.sellerType = IntOf(tasks, row, u"SELLER_TYPE");
    task.country = TextOf(tasks, row, u"COUNTRY");
    task.zip = TextOf(tasks, row, u"ZIP");
    // Narrowed to 16 bits; radii within kRadiusBounds, 0 to 1000, fit unchanged.
    task.radius = static_cast<std::uint16_t>(IntOf(tasks, row, u"RADIUS"));
    task.doors = IntOf(tasks, row, u"DOORS");
    task.climatisation = IntOf(tasks, row, u"CLIMATISATION");
    task.powerFrom = IntOf(tasks, row, u"POWER_FROM");
    task.powerTo = IntOf(tasks, row, u"POWER_TO");
    task.engineFrom = IntOf(tasks, row, u"ENGINE_FROM");
    task.engineTo = IntOf(tasks, row, u"ENGINE_TO");
    task.priceFrom = IntOf(tasks, row, u"PRICE_FROM");
    task.priceTo = IntOf(tasks, row, u"PRICE_TO");
    task.mileageFrom = IntOf(tasks, row, u"MILEAGE_FROM");
    task.mileageTo = IntOf(tasks, row, u"MILEAGE_TO");
    task.registrationFrom = IntOf(tasks, row, u"REGISTRATION_FROM");
    task.registrationTo = IntOf(tasks, row, u"REGISTRATION_TO");
    return task;
}

TaskRecord TaskRecordOf(const TaskValues& values, bool active) {
    TaskRecord task;
    task.vehicleKind = values.vehicleKind;
    task.idMake = values.makeId;
    // Kind 0 is the first vehicle-kind label, cars: only then is the model id kept, with id 0 as
    // null; other kinds keep the free text and leave idModel untouched.
    if (values.vehicleKind == 0) {
        task.idModel = AnyAsNull(values.modelId);
    } else {
        task.model = QString::fromStdString(values.model);
    }
    task.active = active;
    // Years go out as decimal text, so 2005 becomes "2005"; a 0 read from a null column becomes
    // "0".
    task.registrationFrom = QString::number(values.registrationFrom);
    task.registrationTo = QString::number(values.registrationTo);
    task.mileageFrom = values.mileageFrom;
    task.mileageTo = values.mileageTo;
    task.engineFrom = values.engineFrom;
    task.engineTo = values.engineTo;
    task.powerFrom = values.powerFrom;
    task.powerTo = values.powerTo;
    task.priceFrom = values.priceFrom;
    task.priceTo = values.priceTo;
    task.fuel = AnyAsNull(values.fuel);
    task.transmission = AnyAsNull(values.transmission);
    task.sellerType = AnyAsNull(values.sellerType);
    // Damaged keeps code 0 as a value, since its first label means do not search rather than
    // "Any".
    task.damaged = values.damaged;
    task.climatisation = AnyAsNull(values.climatisation);
    task.doors = AnyAsNull(values.doors);
    // An empty country stays unset, so it is written as null.
    if (!values.country.empty()) {
        task.country = QString::fromStdString(values.country);
    }
    task.zip = QString::fromStdString(values.zip);
    task.radius = values.radius;
    return task;
}

}  // namespace marvolt
