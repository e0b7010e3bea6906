/*
 * Creates one scanner per active task, holds it until its known ids arrive from a KnownIdsReader,
 * then starts it. Scanners move from scanners_ to stopping_ when told to stop, and finished ones
 * are dropped at the next start. scannersLock_ guards both lists and awaitingIds_, because the
 * reader's callbacks run on the reader's own thread.
 */
#include "intake/scanner_supervisor.h"

#include <algorithm>

#include "data/data_module.h"
#include "data/task_mapping.h"
#include "scanner/task_hand_over.h"

namespace marvolt {

ScannerSupervisor::ScannerSupervisor(HandOver& handOver, Options options)
    : handOver_(handOver), options_(std::move(options)) {}

ScannerSupervisor::~ScannerSupervisor() {
    Shutdown();
}

void ScannerSupervisor::StartScanners(DataModule& data,
                                      const CheckThread::CarFoundHandler& onCarFound) {
    ClearFinished();
    const RowSet& tasks = data.Tasks();
    for (int row = 0; row < tasks.RowCount(); ++row) {
        if (tasks.Value(row, u"TASK_ACTIVE").toInt() != 1) {
            continue;
        }
        const TaskValues task = TaskValuesOfRow(tasks, row);
        // The scanner is created here but not started until its ids come back.
        auto scanner = std::make_unique<CheckThread>(options_.siteBaseUrl, handOver_, options_.log,
                                                     options_.pacing);
        scanner->SetOnCarFound(onCarFound);
        HandOverTask(task, scanner->Search());
        CheckThread* const waiting = scanner.get();
        {
            const std::lock_guard lock(scannersLock_);
            awaitingIds_.insert(waiting);
            scanners_.push_back(std::move(scanner));
        }
        // The reader and its thread are made only when an active task needs them, then kept for
        // later starts.
        if (!reader_) {
            reader_ =
                std::make_unique<KnownIdsReader>(data.Database().databaseName(), options_.log);
        }
        // Runs on the reader's thread; a scanner stopped in the meantime is no longer in
        // scanners_, so it is only removed from awaitingIds_ and never started.
        reader_->Read(task.idSchedule, [this, waiting](const std::vector<int>& ids) {
            const std::lock_guard lock(scannersLock_);
            awaitingIds_.erase(waiting);
            const bool running =
                std::any_of(scanners_.begin(), scanners_.end(),
                            [waiting](const auto& scanner) { return scanner.get() == waiting; });
            if (running) {
                for (const int id : ids) {
                    waiting->AddKnownId(id);
                }
                waiting->Start();
            }
        });
    }
    // The walk over the list leaves its cursor on the last task.
    data.SetCurrentTaskRow(tasks.RowCount() - 1);
}

void ScannerSupervisor::StopScanners() {
    const std::lock_guard lock(scannersLock_);
    for (auto& scanner : scanners_) {
        // Stopped scanners stay in stopping_ until they finish, since destroying one joins its
        // thread.
        scanner->RequestStop();
        stopping_.push_back(std::move(scanner));
    }
    scanners_.clear();
}

void ScannerSupervisor::Shutdown() {
    handOver_.Close();
    reader_.reset();  // no scanner starts after this
    // No lock is taken here: with the reader's thread joined, no callback remains to touch the
    // set.
    awaitingIds_.clear();
    const std::lock_guard lock(scannersLock_);
    for (auto& scanner : scanners_) {
        stopping_.push_back(std::move(scanner));
    }
    scanners_.clear();
    // Abort all first, so the threads end side by side rather than one after another.
    for (const auto& scanner : stopping_) {
        scanner->Abort();
    }
    stopping_.clear();  // each destructor joins its thread
}

// Counts the scanners not told to stop, including those still waiting for their ids.
int ScannerSupervisor::RunningCount() const {
    const std::lock_guard lock(scannersLock_);
    return static_cast<int>(scanners_.size());
}

void ScannerSupervisor::ClearFinished() {
    const std::lock_guard lock(scannersLock_);
    // One still waiting for its ids has not run yet, but its answer is on its way.
    std::erase_if(stopping_, [this](const auto& scanner) {
        return scanner->Finished() && !awaitingIds_.contains(scanner.get());
    });
}

}  // namespace marvolt
