/*
 * Queues requests under a mutex and serves them in order on one jthread, which opens its
 * DataModule on the first request and calls each callback there.
 */
#include "intake/known_ids_reader.h"

#include <memory>
#include <optional>

#include "data/data_module.h"

namespace marvolt {

KnownIdsReader::KnownIdsReader(QString databasePath, DebugLog log)
    : databasePath_(std::move(databasePath)),
      log_(std::move(log)),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

KnownIdsReader::~KnownIdsReader() {
    thread_.request_stop();
    thread_.join();
}

void KnownIdsReader::Read(int idSchedule, Done done) {
    {
        const std::lock_guard lock(mutex_);
        requests_.emplace_back(idSchedule, std::move(done));
    }
    wake_.notify_one();
}

void KnownIdsReader::Run(std::stop_token stop) {
    // Made, used and destroyed on this thread, as a connection must be.
    std::unique_ptr<DataModule> data;
    while (true) {
        std::pair<int, Done> request;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false only once stop is requested and the queue is empty, which
            // ends the thread.
            if (!wake_.wait(lock, stop, [this] { return !requests_.empty(); })) {
                return;
            }
            request = std::move(requests_.front());
            requests_.pop_front();
        }
        std::vector<int> ids;
        try {
            // When opening fails, data stays empty and the next request tries again.
            if (!data) {
                data = std::make_unique<DataModule>(databasePath_);
            }
            ids = data->KnownIds(request.first);
        } catch (const std::exception& error) {
            log_.Write("Known listings of task " + std::to_string(request.first) +
                       " not read: " + error.what());
        }
        // The callback runs outside the lock, so it may call Read again without deadlock.
        request.second(ids);
    }
}

}  // namespace marvolt
