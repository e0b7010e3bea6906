#pragma once

#include "core/task_values.h"
#include "data/task_record.h"

namespace marvolt {

class RowSet;

// The values of one task-list row as a scanner takes them: null reads as 0 or empty text.
TaskValues TaskValuesOfRow(const RowSet& tasks, int row);

// The row the task editor stores for these values: "Any" (code 0, no country) as null, the
// model id for cars and the model text for the other kinds, the years as text.
TaskRecord TaskRecordOf(const TaskValues& values, bool active);

}  // namespace marvolt
