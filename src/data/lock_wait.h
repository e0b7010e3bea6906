#pragma once

#include <QSqlDatabase>
#include <chrono>
#include <functional>

namespace marvolt {

// How long a statement may wait for a lock that another program holds (its transactions wait
// for good otherwise): a write that meets another program's unfinished write of the same rows.
inline constexpr std::chrono::seconds kLockWaitLimit{5};

// Runs `run`, a statement's execution on `database`, and has the engine cancel it should it
// still run after `limit`. Whether it was cancelled so.
bool RunWithinLockLimit(const QSqlDatabase& database, const std::function<void()>& run,
                        std::chrono::milliseconds limit = kLockWaitLimit);

}  // namespace marvolt
