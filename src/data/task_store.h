#pragma once

#include <QSqlDatabase>
#include <optional>
#include <vector>

#include "core/task_values.h"
#include "data/task_record.h"

namespace marvolt {

// Writes a search task the way the task editor does: an insert for a new task (the
// database assigns its id, which is returned), an update of every column otherwise.
int SaveTask(const QSqlDatabase& database, const TaskRecord& task);
// Inserts new tasks in one transaction, so other programs see all of them or none: on any
// failure none is stored. Their new ids, in order. Raises DatabaseError.
std::vector<int> AddTasks(QSqlDatabase& database, const std::vector<TaskRecord>& tasks);

// A stored task as the task editor shows it: its values, null columns read as 0 or empty
// text, and whether its scanner is on.
struct StoredTask {
    TaskValues values;
    bool active = false;
};

// The task with this ID_SCHEDULE; nothing when there is no such row.
std::optional<StoredTask> ReadTask(const QSqlDatabase& database, int idSchedule);

// Switches a task's scanner on or off; false when there is no such task.
bool SetTaskActive(const QSqlDatabase& database, int idSchedule, bool active);

}  // namespace marvolt
