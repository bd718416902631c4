#pragma once

// A connected game controller: its vendor's name, its profile and the value
// handlers of its elements. Values are the framework's: buttons from 0 to 1,
// axes from -1 to 1 with y positive upwards. The pause element's handler is
// called with 1 on each press.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct _SDL_GameController;

namespace host {

class GameController {
public:
    enum class Profile : int32_t { kMicro = 0, kStandard = 1, kExtended = 2 };
    enum Element : int32_t {
        kPause,
        kDpadUp,
        kDpadDown,
        kDpadLeft,
        kDpadRight,
        kButtonA,
        kButtonX,
        kButtonB,
        kButtonY,
        kLeftShoulder,
        kRightShoulder,
        kLeftThumbstickX,
        kLeftThumbstickY,
        kRightThumbstickX,
        kRightThumbstickY,
        kLeftTrigger,
        kRightTrigger,
        kElementCount
    };
    using ValueHandler = std::function<void(float value)>;

    GameController(_SDL_GameController* controller, int32_t instanceId);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Empty when the controller names no vendor.
    const std::string& vendorName() const { return m_vendorName; }
    Profile profile() const { return m_profile; }
    int32_t instanceId() const { return m_instanceId; }
    bool attached() const;

    // Null removes the handler.
    void setValueChangedHandler(Element element, ValueHandler handler);

    // Reads the elements and calls the handlers of those whose value changed.
    void poll();

private:
    float read(Element element) const;

    _SDL_GameController* m_controller;
    int32_t m_instanceId;
    std::string m_vendorName;
    Profile m_profile;
    std::array<float, kElementCount> m_values{};
    std::array<ValueHandler, kElementCount> m_handlers;
};

} // namespace host
