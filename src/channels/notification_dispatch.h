#pragma once

#include <future>

namespace marvolt {

struct CarInfo;

// Announces a stored vehicle through the channels that are switched on. Called on the owner's
// thread; what is still being sent elsewhere when it returns comes back as a future that is
// ready once the vehicle has passed every channel (an empty future when nothing is left).
class NotificationDispatch {
  public:
    virtual ~NotificationDispatch() = default;
    virtual std::shared_future<void> Notify(const CarInfo& car) = 0;
};

}  // namespace marvolt
