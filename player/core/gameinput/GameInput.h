#pragma once

// The player's game controllers: the devices announced so far, in
// announcement order, and the frame's step that announces new ones,
// removes gone ones and delivers changed values. The platform makes it
// through the player's component factory; the player ticks it once a
// frame and deletes it at teardown.

#include <cstdint>

#include "player/core/gameinput/GameInputAnnouncer.h"

namespace coreplayer {

class GameInputDevice;

class GameInput {
public:
    // Content from this API version on has game controllers.
    static constexpr int32_t kFirstSupportedApiVersion = 56;

    virtual ~GameInput()
    {
        if (m_announcer)
            m_announcer->gameInputGone();
    }

    virtual int32_t numDevices() const = 0;
    // Null when the index is negative or not below the count.
    virtual GameInputDevice* gameInputDeviceAt(int32_t index) const = 0;
    // Once a frame.
    virtual void tick() = 0;

    // The caller keeps it; null stops the telling.
    void setAnnouncer(GameInputAnnouncer* announcer) { m_announcer = announcer; }
    GameInputAnnouncer* announcer() const { return m_announcer; }

private:
    GameInputAnnouncer* m_announcer = nullptr;
};

} // namespace coreplayer
