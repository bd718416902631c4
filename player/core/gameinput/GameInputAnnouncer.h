#pragma once

// Who hears of game controllers coming and going and of their controls'
// changes: the script side, which lives above the player. Told from the
// frame's tick only.

namespace coreplayer {

class GameInputControl;
class GameInputDevice;

class GameInputAnnouncer {
public:
    virtual void deviceAdded(GameInputDevice& device) = 0;
    // The device is deleted once this returns.
    virtual void deviceRemoved(GameInputDevice& device) = 0;
    virtual void controlChanged(GameInputControl& control) = 0;
    // The player's controllers go; nothing is told after this.
    virtual void gameInputGone() {}

protected:
    ~GameInputAnnouncer() = default;
};

} // namespace coreplayer
