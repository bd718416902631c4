#pragma once

// Who hears of game controllers coming and going and of their controls'
// changes: the script side, which lives above the player. Told from the
// frame's tick, but for a device's detaching, which comes with its
// controller's going and only cuts the script objects off.

namespace coreplayer {

class GameInputControl;
class GameInputDevice;

class GameInputAnnouncer {
public:
    virtual void deviceAdded(GameInputDevice& device) = 0;
    // The controller went: the device's script objects answer as a gone
    // device's from now on, though the device stays listed until the tick.
    virtual void deviceDetached(GameInputDevice& device) = 0;
    // The device is deleted once this returns.
    virtual void deviceRemoved(GameInputDevice& device) = 0;
    virtual void controlChanged(GameInputControl& control) = 0;
    // The player's controllers go; nothing is told after this.
    virtual void gameInputGone() {}

protected:
    ~GameInputAnnouncer() = default;
};

} // namespace coreplayer
