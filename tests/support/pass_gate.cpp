/*
 * Works as a turnstile between scanner threads and the test thread, all under one mutex. OnLog
 * records every log line and blocks a thread at each pass start until Release adds a permit or
 * Open lets everything through. Waiting reports a blocked pass with no permit left for it, which
 * RunPasses and the fixture poll while pumping events.
 */
#include "support/pass_gate.h"

#include <algorithm>

#include "support/thread_state.h"

namespace marvolt::test {

void PassGate::OnLog(std::string_view line) {
    std::unique_lock lock(mutex_);
    lines_.push_back({std::string(line), CurrentThreadId()});
    if (!line.starts_with("Opening ")) {
        return;
    }
    // waiting_ rises and is announced before the wait, so Waiting can see the held pass.
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_ || permits_ > 0; });
    // While the gate is open, no permit is used up.
    if (!open_) {
        --permits_;
    }
    --waiting_;
}

bool PassGate::Waiting() {
    const std::lock_guard lock(mutex_);
    // Right after Release this is false, until the released pass has taken its permit and a later
    // pass arrives.
    return waiting_ > 0 && permits_ == 0;
}

void PassGate::Release() {
    const std::lock_guard lock(mutex_);
    ++permits_;
    changed_.notify_all();
}

bool PassGate::RunPasses(const Pump& pumpUntil, int passes) {
    for (int i = 0; i < passes; ++i) {
        if (!pumpUntil([this] { return Waiting(); })) {
            return false;
        }
        Release();
    }
    // One more wait follows the last release, so the last pass has ended when this returns true.
    return pumpUntil([this] { return Waiting(); });
}

void PassGate::Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

void PassGate::Close() {
    const std::lock_guard lock(mutex_);
    open_ = false;
}

int PassGate::Count(const std::string& part) {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.text.find(part) != std::string::npos;
    }));
}

std::optional<pid_t> PassGate::ThreadOf(const std::string& part) {
    const std::lock_guard lock(mutex_);
    const auto line = std::find_if(lines_.begin(), lines_.end(), [&](const Line& candidate) {
        return candidate.text.find(part) != std::string::npos;
    });
    return line == lines_.end() ? std::nullopt : std::optional<pid_t>(line->thread);
}

}  // namespace marvolt::test
