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
#include <string>
#include <vector>

#include "host/gamecontroller/GameControllerCenter.h"
#include "platform/ios/devices/CTGameInputDevice.h"
#include "player/core/gameinput/GameInput.h"

namespace vyr {

class CTGameInputManager final : public coreplayer::GameInput {
public:
    // Listens to the center's notices until it goes, which it does before
    // the center stops (its devices hold the center's controllers).
    // The player's timers take the devices' interval samples; none without one.
    explicit CTGameInputManager(host::GameControllerCenter& center, coreplayer::CorePlayer* player = nullptr);
    // The player's controllers over a center of their own; null, with the
    // reason in error, when the center would not start.
    static CTGameInputManager* startWithOwnCenter(coreplayer::CorePlayer& player, std::string* error);
    ~CTGameInputManager() override;
    CTGameInputManager(const CTGameInputManager&) = delete;
    CTGameInputManager& operator=(const CTGameInputManager&) = delete;

    int32_t numDevices() const override { return static_cast<int32_t>(m_devices.size()); }
    // Null when the index is negative or not below the count.
    CTGameInputDevice* getDeviceAt(int32_t index) const;
    coreplayer::GameInputDevice* gameInputDeviceAt(int32_t index) const override { return getDeviceAt(index); }
    size_t connectedCount() const { return m_connected.size(); }
    size_t disconnectedCount() const { return m_disconnected.size(); }

    void tick() override;

private:
    CTGameInputManager(std::unique_ptr<host::GameControllerCenter> center, coreplayer::CorePlayer& player);

    void connect(host::GameController* controller);
    void disconnect(host::GameController* controller);

    // Goes last: the devices hold its controllers.
    std::unique_ptr<host::GameControllerCenter> m_ownCenter;
    host::GameControllerCenter& m_center;
    coreplayer::CorePlayer* m_player;
    std::vector<std::unique_ptr<CTGameInputDevice>> m_devices;
    std::vector<std::unique_ptr<CTGameInputDevice>> m_connected;
    // Detached devices of m_devices that the next tick removes.
    std::vector<CTGameInputDevice*> m_disconnected;
};

} // namespace vyr
