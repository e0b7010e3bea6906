#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "intake/known_ids_reader.h"
#include "scanner/check_thread.h"

namespace marvolt {

class DataModule;

// Keeps one scanner running for every active search task. Scanners told to stop are not
// waited for; they end on their own and are cleared away later. Owner's thread only.
class ScannerSupervisor {
  public:
    struct Options {
        std::string siteBaseUrl;
        Pacing pacing;
        DebugLog log;
    };

    ScannerSupervisor(HandOver& handOver, Options options);
    // Shutdown().
    ~ScannerSupervisor();
    ScannerSupervisor(const ScannerSupervisor&) = delete;
    ScannerSupervisor& operator=(const ScannerSupervisor&) = delete;

    // One scanner per task-list row whose TASK_ACTIVE is 1, each handing new vehicles to
    // `onCarFound`. A scanner runs once the listing ids already stored for its task have been
    // read, off this thread; one told to stop before that never runs.
    void StartScanners(DataModule& data, const CheckThread::CarFoundHandler& onCarFound);
    // Tells every running scanner to stop, without waiting for any.
    void StopScanners();
    // For closing: closes the hand-over, ends every transfer and waits for every thread.
    void Shutdown();

    // Scanners started and not told to stop.
    int RunningCount() const;

  private:
    void ClearFinished();

    HandOver& handOver_;
    const Options options_;
    std::unique_ptr<KnownIdsReader> reader_;
    mutable std::mutex scannersLock_;
    std::vector<std::unique_ptr<CheckThread>> scanners_;  // running
    std::vector<std::unique_ptr<CheckThread>> stopping_;  // told to stop, maybe still running
    // Scanners whose known ids are still being read; they stay alive until the answer came.
    std::unordered_set<const CheckThread*> awaitingIds_;
};

}  // namespace marvolt
