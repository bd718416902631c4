#pragma once

// The player's timer that samples a game controller's cached controls every
// sample interval while the device is enabled. The player's interval
// manager owns it; the device and the timer forget each other when either
// goes.

#include "player/core/player/IntervalTimer.h"

namespace vyr {

class CTGameInputDevice;

class CTTimerMgr final : public coreplayer::IntervalTimer {
public:
    CTTimerMgr(coreplayer::CorePlayer& player, CTGameInputDevice& device, double intervalMs);
    ~CTTimerMgr() override;

    void fire() override;
    // The device stops sampling: the timer fires no more and waits for the
    // manager to delete it.
    void detach();

private:
    CTGameInputDevice* m_device;
};

} // namespace vyr
