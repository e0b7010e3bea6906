/*
 * Cancels statements that run too long. Each running statement's attachment handle and deadline
 * are registered with one watcher thread for the whole process. RunWithinLockLimit enters the
 * handle before the run and leaves it afterwards, on return or exception. The thread starts with
 * the first entry, wakes at the earliest deadline, cancels every overdue entry through the engine
 * and marks it. Leave reports that mark. All list access goes through one mutex, which the worker
 * holds except while it waits.
 */
#include "data/lock_wait.h"

#include <ibase.h>

#include <QSqlDriver>
#include <QVariant>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace marvolt {

namespace {

// One thread for the process that cancels the statements that run past their limit. Each
// statement is entered while it runs; the thread sleeps until the earliest limit.
class Watch {
  public:
    struct Entry {
        isc_db_handle handle = 0;
        std::chrono::steady_clock::time_point limit;
        bool cancelled = false;
    };
    using Ticket = std::list<Entry>::iterator;

    static Watch& OfProcess() {
        // Never destroyed: a program may end while a statement still runs on another thread.
        static Watch* const watch = new Watch;
        return *watch;
    }

    Ticket Enter(isc_db_handle handle, std::chrono::steady_clock::time_point limit) {
        const std::lock_guard lock(mutex_);
        if (!started_) {
            std::thread([this] { Work(); }).detach();
            started_ = true;
        }
        entries_.push_back({handle, limit, false});
        // Wakes the worker so a deadline earlier than its current sleep is seen at once.
        changed_.notify_one();
        return std::prev(entries_.end());
    }

    bool Leave(Ticket ticket) {
        const std::lock_guard lock(mutex_);
        const bool cancelled = ticket->cancelled;
        entries_.erase(ticket);
        return cancelled;
    }

  private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::optional<std::chrono::steady_clock::time_point> next;
            const auto now = std::chrono::steady_clock::now();
            for (Entry& entry : entries_) {
                // Skipping marked entries cancels each statement only once, even while it stays
                // listed until its runner leaves.
                if (entry.cancelled) {
                    continue;
                }
                if (entry.limit <= now) {
                    // The engine ends the request that runs on this attachment with an error.
                    ISC_STATUS_ARRAY status{};
                    fb_cancel_operation(status, &entry.handle, fb_cancel_raise);
                    entry.cancelled = true;
                } else if (!next || entry.limit < *next) {
                    next = entry.limit;
                }
            }
            if (next) {
                // Wakes at the deadline or on Enter; any wakeup just rescans the whole list.
                changed_.wait_until(lock, *next);
            } else {
                changed_.wait(lock);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    // A std::list keeps each caller's Ticket iterator valid while other entries are added and
    // erased.
    std::list<Entry> entries_;
    bool started_ = false;
};

isc_db_handle HandleOf(const QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    // With no handle, or one of another size, the result is 0. The statement then runs without a
    // limit, and the result reports no cancellation.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle)) {
        return 0;
    }
    return *static_cast<const isc_db_handle*>(handle.constData());
}

}  // namespace

bool RunWithinLockLimit(const QSqlDatabase& database, const std::function<void()>& run,
                        std::chrono::milliseconds limit) {
    const isc_db_handle handle = HandleOf(database);
    if (handle == 0) {
        run();
        return false;
    }
    Watch& watch = Watch::OfProcess();
    const Watch::Ticket ticket = watch.Enter(handle, std::chrono::steady_clock::now() + limit);
    try {
        run();
    } catch (...) {
        // Leaving before rethrowing removes the entry, so the watcher cannot cancel the attachment
        // after the statement has ended.
        watch.Leave(ticket);
        throw;
    }
    return watch.Leave(ticket);
}

}  // namespace marvolt
