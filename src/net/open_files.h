#pragma once

#include <cstddef>

namespace marvolt {

// Raises this process's soft limit of open files to its hard limit: every HTTP client holds a
// few descriptors (its connection, libcurl's wake-up pair), and a thousand clients pass the
// usual soft limit of 1024. Returns the soft limit in force afterwards.
std::size_t RaiseOpenFileLimit();

}  // namespace marvolt
