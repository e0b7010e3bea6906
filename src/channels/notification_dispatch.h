#pragma once

namespace marvolt {

struct CarInfo;

// Announces a stored vehicle through the channels that are switched on.
class NotificationDispatch {
  public:
    virtual ~NotificationDispatch() = default;
    virtual void Notify(const CarInfo& car) = 0;
};

}  // namespace marvolt
