#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/debug_log.h"

namespace marvolt {

// Reads the listing ids stored for tasks on a thread of its own, over a connection of its own,
// so starting the scanners of tasks with a long history never holds the owner's thread.
class KnownIdsReader {
  public:
    // Receives a task's ids, on the reader's thread.
    using Done = std::function<void(const std::vector<int>& ids)>;

    KnownIdsReader(QString databasePath, DebugLog log);
    // Ends after the read in progress; the requests not yet read are dropped.
    ~KnownIdsReader();
    KnownIdsReader(const KnownIdsReader&) = delete;
    KnownIdsReader& operator=(const KnownIdsReader&) = delete;

    // Reads in the order asked. A read that fails is logged and answered with no ids: the
    // scanner's first pass then learns its page silently, as for a new task.
    void Read(int idSchedule, Done done);

  private:
    void Run(std::stop_token stop);

    const QString databasePath_;
    const DebugLog log_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::pair<int, Done>> requests_;
    std::jthread thread_;
};

}  // namespace marvolt
