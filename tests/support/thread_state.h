#pragma once

#include <sys/types.h>

#include <optional>

namespace marvolt::test {

// What the kernel tells of one thread of this process (Linux's /proc/self/task/<tid>), so a
// test can wait until another thread has reached a wait instead of guessing how long it takes.

// The calling thread's kernel id, for the thread to hand to the test.
pid_t CurrentThreadId();
// Whether the thread sleeps in a futex wait now: a timed wait on a flag or a future, a
// condition variable, a contended lock. False while it runs, is runnable or sleeps elsewhere
// (a poll on a socket).
bool SleepsOnFutex(pid_t thread);
// How many times the thread has gone to sleep of its own accord so far; nothing once it has
// ended. A thread that waits in rounds of timed waits raises it every round.
std::optional<long> VoluntarySleeps(pid_t thread);

}  // namespace marvolt::test
