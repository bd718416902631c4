#pragma once

// The player's game controllers: a device is made at its controller's
// connect notice and waits in connected; the next frame's tick announces it
// (into devices, told to the announcer) and after that updates it each
// frame while enabled. A disconnect notice detaches the device into
// disconnected, and the next tick removes and deletes it. The notices come
// from the center at turns of the main run loop of their own, never while a
// tick walks the lists.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/gamecontroller/GameControllerCenter.h"
#include "platform/ios/devices/CTGameInputDevice.h"

namespace vyr {

// Who hears of devices coming and going: the script side.
class GameInputAnnouncer {
public:
    virtual void deviceAdded(CTGameInputDevice& device) = 0;
    virtual void deviceRemoved(CTGameInputDevice& device) = 0;
    virtual void controlChanged(CTGameInputControl& control) = 0;

protected:
    ~GameInputAnnouncer() = default;
};

class CTGameInputManager {
public:
    // Listens to the center's notices until it goes, which it does before
    // the center stops (its devices hold the center's controllers).
    explicit CTGameInputManager(host::GameControllerCenter& center);
    ~CTGameInputManager();
    CTGameInputManager(const CTGameInputManager&) = delete;
    CTGameInputManager& operator=(const CTGameInputManager&) = delete;

    void setAnnouncer(GameInputAnnouncer* announcer) { m_announcer = announcer; }

    int32_t numDevices() const { return static_cast<int32_t>(m_devices.size()); }
    // Null when the index is negative or not below the count.
    CTGameInputDevice* getDeviceAt(int32_t index) const;
    size_t connectedCount() const { return m_connected.size(); }
    size_t disconnectedCount() const { return m_disconnected.size(); }

    // Once a frame.
    void tick();

private:
    void connect(host::GameController* controller);
    void disconnect(host::GameController* controller);

    host::GameControllerCenter& m_center;
    GameInputAnnouncer* m_announcer = nullptr;
    std::vector<std::unique_ptr<CTGameInputDevice>> m_devices;
    std::vector<std::unique_ptr<CTGameInputDevice>> m_connected;
    // Detached devices of m_devices that the next tick removes.
    std::vector<CTGameInputDevice*> m_disconnected;
};

} // namespace vyr
