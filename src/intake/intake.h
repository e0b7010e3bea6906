#pragma once

#include <functional>
#include <future>

#include "core/debug_log.h"

namespace marvolt {

struct CarInfo;
class DataModule;
class NotificationDispatch;

// Takes in a found vehicle on the owner's thread: stores it, tells whoever shows or prints the
// results that it arrived, then announces it. A listing its task has stored already is neither
// stored nor announced again. Only a failed store is raised to the
// caller (the scanner's hand-over), so the scanner tries the listing again; once the vehicle
// is stored, a failing reload or announcement is logged and never makes it stored twice.
// What the channels still send elsewhere comes back as a future (see NotificationDispatch).
class Intake {
  public:
    using StoredHandler = std::function<void(const CarInfo& car)>;

    Intake(DataModule& data, NotificationDispatch* dispatch, StoredHandler onStored = {},
           DebugLog log = DebugLog())
        : data_(data), dispatch_(dispatch), onStored_(std::move(onStored)), log_(std::move(log)) {}

    std::shared_future<void> CarFound(const CarInfo& car);

  private:
    DataModule& data_;
    NotificationDispatch* dispatch_;
    StoredHandler onStored_;
    DebugLog log_;
};

}  // namespace marvolt
