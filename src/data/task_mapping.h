#pragma once

#include <QSqlDatabase>

#include "core/task_values.h"
#include "data/task_record.h"

namespace marvolt {

class RowSet;

// The values of one task-list row as a scanner takes them: null reads as 0 or empty text.
TaskValues TaskValuesOfRow(const RowSet& tasks, int row);

// The row the task editor stores for these values: "Any" (code 0, no country) as null, the
// model id for cars and the model text for the other kinds, the years as text.
TaskRecord TaskRecordOf(const TaskValues& values, bool active);

// Whether the make exists and is offered for the vehicle kind (0 cars, 1 motorcycles,
// 2 trucks).
bool MakeOfferedForKind(const QSqlDatabase& database, int vehicleKind, int idMake);

// Whether the task editor lists the model for the make: a car model (KIND 0, the only kind it
// lists models for) of that make.
bool ModelOfMake(const QSqlDatabase& database, int idModel, int idMake);

}  // namespace marvolt
