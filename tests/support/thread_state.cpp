#include "support/thread_state.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace marvolt::test {

namespace {

std::string TaskFile(pid_t thread, const char* name) {
    return "/proc/self/task/" + std::to_string(thread) + "/" + name;
}

}  // namespace

pid_t CurrentThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

bool SleepsOnFutex(pid_t thread) {
    // "stat" holds "<tid> (<name>) <state> ...": the name may hold blanks and parentheses.
    std::ifstream stat(TaskFile(thread, "stat"));
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    const auto nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size() || line[nameEnd + 2] != 'S') {
        return false;
    }
    // "syscall" starts with the number of the call the thread sleeps in.
    std::ifstream call(TaskFile(thread, "syscall"));
    long number = -1;
    return static_cast<bool>(call >> number) && number == SYS_futex;
}

std::optional<long> VoluntarySleeps(pid_t thread) {
    std::ifstream status(TaskFile(thread, "status"));
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        long count = 0;
        if (fields >> key >> count && key == "voluntary_ctxt_switches:") {
            return count;
        }
    }
    return std::nullopt;
}

}  // namespace marvolt::test
