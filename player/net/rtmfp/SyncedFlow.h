#pragma once

// What the flow synchronization table needs of a receive flow: its delivery
// mode (0 in order, 1 as soon as complete, 2 held).

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class SyncedFlow : public RefObject {
public:
    enum DeliveryMode : int32_t { kInOrder = 0, kAsComplete = 1, kHold = 2 };

    ~SyncedFlow() override;

    virtual int32_t deliveryMode() const = 0;
    virtual bool setDeliveryMode(int32_t mode) = 0;
};

} // namespace coreplayer::rtmfp
