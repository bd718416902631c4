#pragma once

// The process's game controllers over SDL's game controller API. While
// started it polls SDL on a main run loop timer: a controller that appears
// is opened and told to the observer as connected, one that goes as
// disconnected. Both notices are posted to the main run loop, so the
// observer hears them at a turn of its own and never in the middle of other
// work; a disconnected controller is deleted once its notice ran. The
// elements' handlers are called by the poll.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/gamecontroller/GameController.h"
#include "host/sdl/SdlSubsystems.h"

namespace host {

class GameControllerCenter {
public:
    using Observer = std::function<void(GameController* controller, bool connected)>;
    static constexpr uint32_t kPollIntervalMs = 4;

    GameControllerCenter() = default;
    ~GameControllerCenter();
    GameControllerCenter(const GameControllerCenter&) = delete;
    GameControllerCenter& operator=(const GameControllerCenter&) = delete;

    // False, with SDL's reason in error, when the controller subsystem
    // would not start.
    bool start(std::string* error);
    void stop();
    bool started() const { return m_use != nullptr; }

    void setObserver(Observer observer) { m_observer = std::move(observer); }
    // The connected controllers whose notice was posted, in order.
    const std::vector<std::unique_ptr<GameController>>& controllers() const { return m_controllers; }

    // One look at SDL: new and gone controllers, and changed values.
    void poll();

private:
    struct Notice {
        std::shared_ptr<bool> alive;
        GameControllerCenter* center;
        GameController* controller;
        bool connected;
    };

    bool isOpen(int32_t instanceId) const;
    void post(GameController* controller, bool connected);
    static void runNotice(void* context);
    static void onTimer(void* context);

    std::unique_ptr<SdlUse> m_use;
    int32_t m_timer = 0;
    Observer m_observer;
    std::vector<std::unique_ptr<GameController>> m_controllers;
    // Gone controllers whose notice has not run yet.
    std::vector<std::unique_ptr<GameController>> m_leaving;
    // Cleared when the center stops or goes: its notices still on their way
    // then do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace host
