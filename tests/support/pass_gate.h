#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolt::test {

// Holds every scanner at the start of each later pass ("Opening ...") until the test lets
// one pass through, so a test decides exactly what the site lists when a pass reads it.
class PassGate {
  public:
    // The scanners' debug-log sink: records every line and stops at each pass start.
    void OnLog(std::string_view line);
    // True while a pass waits at the gate.
    bool Waiting();
    void Release();
    // Takes in the scanners' hand-overs until `done` holds; false when it timed out.
    using Pump = std::function<bool(const std::function<bool()>& done)>;
    // Lets `passes` waiting passes through, one after the other, and waits until a pass waits
    // again (the last one has ended), pumping meanwhile; false when one never came.
    bool RunPasses(const Pump& pumpUntil, int passes = 1);
    // Lets every pass through from now on (before a scanner is stopped), until Close().
    void Open();
    void Close();
    // Whether a line holding `part` was logged, and how many times.
    bool Logged(const std::string& part) { return Count(part) > 0; }
    int Count(const std::string& part);
    // The thread (kernel id) that logged the first line holding `part`, if one did.
    std::optional<pid_t> ThreadOf(const std::string& part);

  private:
    struct Line {
        std::string text;
        pid_t thread;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Line> lines_;
    int waiting_ = 0;
    int permits_ = 0;
    bool open_ = false;
};

}  // namespace marvolt::test
