/*
 * Owns one scanner for a test. MakeScanner routes the scanner's debug log into the pass gate,
 * records each found car, and hands over a task covering every car. PumpUntil and RunOnePass serve
 * hand-overs on the test's own thread.
 */
#include "scanner_harness.h"

#include "scanner/task_hand_over.h"

namespace marvolt::test {

// The gate is opened and the queue closed before the scanner is reset, so a scanner waiting on
// either can move on while it is destroyed.
ScannerHarness::~ScannerHarness() {
    gate_.Open();
    handOver_.Close();
    scanner_.reset();
}

CheckThread& ScannerHarness::MakeScanner(const std::string& siteBaseUrl, Pacing pacing) {
    scanner_ = std::make_unique<CheckThread>(
        siteBaseUrl, handOver_, DebugLog([this](std::string_view line) { gate_.OnLog(line); }),
        pacing);
    scanner_->SetOnCarFound([this](CheckThread&, const CarInfo& car) { found_.push_back(car); });
    TaskValues task;
    task.idSchedule = 5;
    task.vehicleKind = 0;
    task.damaged = 1;  // also damaged: the search then leaves no car out
    HandOverTask(task, scanner_->Search());
    return *scanner_;
}

bool ScannerHarness::PumpUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    return handOver_.RunUntil(done, timeout);
}

bool ScannerHarness::RunOnePass() {
    // The gate calls back for each wait it needs, and each wait is served by PumpUntil with its
    // default 30-second timeout.
    return gate_.RunPasses([this](const std::function<bool()>& done) { return PumpUntil(done); });
}

std::vector<std::int32_t> ScannerHarness::FoundIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& car : found_) {
        ids.push_back(car.Id);
    }
    return ids;
}

}  // namespace marvolt::test
