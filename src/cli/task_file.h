#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <stdexcept>
#include <vector>

#include "data/task_record.h"

namespace marvolt::cli {

// The search tasks as a JSON file that takes them to another machine and back without loss:
// {"format": "marvolt-tasks", "version": 1, "tasks": [...]}, one object per task with every
// SCHEDULE column under its own name as stored (null for "Any", the years as numbers), and
// the names of its make and model beside their ids (MAKE_NAME, MODEL_NAME), so that an import
// checks both. docs/task-export.schema.json describes it.
inline constexpr int kTaskFileVersion = 1;

// Every stored task, in the order they were added. Raises DatabaseError.
QByteArray WriteTaskFile(const QSqlDatabase& database);

// A task file that cannot be imported. what() says that nothing was imported and then gives
// one line per fault: the entry (its index in "tasks", its make and model) and the reason.
class TaskFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The tasks of a file, as they are to be stored, each checked as `marvolt task add` checks
// its options: the task editor's bounds and lists, a make offered for the kind, a model of
// that make (cars) and names that match the ids. An unknown field is a fault, as is a missing
// one (but for ID_SCHEDULE, which an import leaves to the database). Raises TaskFileError
// naming every fault, DatabaseError when the reference lists cannot be read.
std::vector<TaskRecord> ReadTaskFile(const QSqlDatabase& database, const QByteArray& file);

}  // namespace marvolt::cli
