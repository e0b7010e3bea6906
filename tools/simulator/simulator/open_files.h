#pragma once

#include <cstddef>

namespace marvolt::sim {

// Raises this process's soft limit of open files to its hard limit: every client keeps a
// connection open, and a thousand of them pass the usual soft limit of 1024. Returns the soft
// limit in force afterwards.
std::size_t RaiseOpenFileLimit();

}  // namespace marvolt::sim
