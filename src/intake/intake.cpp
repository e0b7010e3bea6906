#include "intake/intake.h"

#include "channels/notification_dispatch.h"
#include "core/car_info.h"
#include "data/data_module.h"

namespace marvolt {

void Intake::CarFound(const CarInfo& car) {
    data_.InsertResult(car);
    if (onStored_) {
        onStored_(car.IdSchedule);
    }
    if (dispatch_ != nullptr) {
        dispatch_->Notify(car);
    }
}

}  // namespace marvolt
