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

void Intake::CarFound(const CarInfo& car) {
    data_.InsertResult(car);
    if (onStored_) {
        AfterStore(log_, "Reloading the results", car, [&] { onStored_(car.IdSchedule); });
    }
    if (dispatch_ != nullptr) {
        AfterStore(log_, "Announcing", car, [&] { dispatch_->Notify(car); });
    }
}

}  // namespace marvolt
