#include "intake/intake.h"

#include <exception>
#include <string>

#include "channels/notification_dispatch.h"
#include "core/car_info.h"
#include "data/data_module.h"

namespace marvolt {

namespace {

// Runs one step after the store; its failure is logged, not raised.
template <typename Step>
void AfterStore(const DebugLog& log, const char* what, const CarInfo& car, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        log.Write(std::string(what) + " of listing " + std::to_string(car.Id) +
                  " failed: " + error.what());
    }
}

}  // namespace

std::shared_future<void> Intake::CarFound(const CarInfo& car) {
    if (!data_.InsertResult(car)) {
        // Another scanner of the task stored it first (one told to stop finishes its walk):
        // the listing is known, and announced already.
        log_.Write("Listing " + std::to_string(car.Id) + " of task " +
                   std::to_string(car.IdSchedule) + " is stored already");
        return {};
    }
    if (onStored_) {
        AfterStore(log_, "Showing", car, [&] { onStored_(car); });
    }
    std::shared_future<void> sending;
    if (dispatch_ != nullptr) {
        AfterStore(log_, "Announcing", car, [&] { sending = dispatch_->Notify(car); });
    }
    return sending;
}

}  // namespace marvolt
