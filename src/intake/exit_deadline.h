#pragma once

#include <chrono>
#include <string>

namespace marvolt {

// Ends the process `limit` from now unless it has ended by itself: once a program is told to
// stop, nothing that may still hang at its end (a database engine that does not let go, a
// mail server that does not answer) can keep it alive. Every write is committed when it is
// made, so ending this way loses nothing. `message` goes to standard error first; the exit
// status is 0, since the stop itself succeeded.
void ArmExitDeadline(std::chrono::milliseconds limit, std::string message);

// What a program gives its own ending once told to stop: half of the second in which it
// promises to end, so a busy machine still has room for the rest.
inline constexpr std::chrono::milliseconds kEndingLimit{500};

}  // namespace marvolt
