/*
 * Polls SDL from a main run loop timer, keeps the list of open controllers and posts a notice for
 * each arrival and departure. A departed controller moves to a second list, which keeps it alive
 * until its notice has run. Notices share a flag with the center, and stopping clears it so that
 * those still queued do nothing.
 */
#include "host/gamecontroller/GameControllerCenter.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "host/runloop/RunLoop.h"

namespace host {

GameControllerCenter::~GameControllerCenter() { stop(); }

bool GameControllerCenter::start(std::string* error)
{
    if (started())
        return true;
    // Held locally until the timer exists: started() tests m_use, so a failed start leaves the
    // center not started.
    auto use = std::make_unique<SdlUse>(SdlSubsystems::User::kGameController, error);
    if (!use->started())
        return false;
    // The controllers are polled, not heard through SDL's queue, which the
    // window's loop drains.
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    m_timer = RunLoop::main().addTimer(kPollIntervalMs, &GameControllerCenter::onTimer, this);
    if (m_timer == 0) {
        *error = "no timer for the game controllers";
        return false;
    }
    m_use = std::move(use);
    return true;
}

void GameControllerCenter::stop()
{
    if (!started())
        return;
    RunLoop::main().removeTimer(m_timer);
    m_timer = 0;
    // The notices on their way name controllers about to go.
    *m_alive = false;
    // A fresh flag lets a later start post notices that run, while the old ones keep the cleared
    // flag.
    m_alive = std::make_shared<bool>(true);
    m_controllers.clear();
    m_leaving.clear();
    // Goes last, since destroying the controllers above closes their SDL handles.
    m_use.reset();
}

void GameControllerCenter::onTimer(void* context) { static_cast<GameControllerCenter*>(context)->poll(); }

// Controllers on their way out count too, so an instance id isn't opened again while its notice is
// pending.
bool GameControllerCenter::isOpen(int32_t instanceId) const
{
    auto same = [instanceId](const std::unique_ptr<GameController>& c) { return c->instanceId() == instanceId; };
    return std::any_of(m_controllers.begin(), m_controllers.end(), same)
           || std::any_of(m_leaving.begin(), m_leaving.end(), same);
}

void GameControllerCenter::poll()
{
    if (!started())
        return;
    SDL_GameControllerUpdate();
    for (auto it = m_controllers.begin(); it != m_controllers.end();) {
        if ((*it)->attached()) {
            (*it)->poll();
            ++it;
            continue;
        }
        GameController* gone = it->get();
        // Moving the unique_ptr leaves the object where it is, so the pointer in the notice stays
        // valid.
        m_leaving.push_back(std::move(*it));
        it = m_controllers.erase(it);
        post(gone, false);
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!SDL_IsGameController(index))
            continue;
        // Device indexes shift as devices come and go; the instance id stays with one connection,
        // and is negative on failure.
        const SDL_JoystickID instanceId = SDL_JoystickGetDeviceInstanceID(index);
        if (instanceId < 0 || isOpen(instanceId))
            continue;
        SDL_GameController* opened = SDL_GameControllerOpen(index);
        if (!opened)
            continue;
        m_controllers.push_back(std::make_unique<GameController>(opened, instanceId));
        post(m_controllers.back().get(), true);
    }
}

void GameControllerCenter::post(GameController* controller, bool connected)
{
    // The notice is handed over as a raw pointer, and runNotice takes ownership back.
    RunLoop::main().post(&GameControllerCenter::runNotice, new Notice{m_alive, this, controller, connected});
}

void GameControllerCenter::runNotice(void* context)
{
    std::unique_ptr<Notice> notice(static_cast<Notice*>(context));
    // Tested before the center is touched, as the center may be gone by now.
    if (!*notice->alive)
        return;
    GameControllerCenter& center = *notice->center;
    if (center.m_observer)
        center.m_observer(notice->controller, notice->connected);
    if (notice->connected)
        return;
    std::erase_if(center.m_leaving,
                  [&](const std::unique_ptr<GameController>& c) { return c.get() == notice->controller; });
}

} // namespace host
