/*
 * Counts the users of SDL by kind under one lock, and calls SDL when a kind's count leaves zero or
 * returns to it. The lock is held across the SDL calls too, so a start and a stop on different
 * threads cannot interleave.
 */
#include "host/sdl/SdlSubsystems.h"

#include <SDL2/SDL.h>

#include <mutex>

namespace host {

namespace {

// One slot for each value of User, which indexes g_users directly; a kind added there needs this
// raised.
constexpr int kUserKinds = 4;

std::mutex g_lock;
int32_t g_users[kUserKinds] = {};

int kindIndex(SdlSubsystems::User user)
{
    return static_cast<int>(user);
}

Uint32 subsystemsOf(SdlSubsystems::User user)
{
    switch (user) {
    case SdlSubsystems::User::kWindow: return SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    case SdlSubsystems::User::kAudio: return SDL_INIT_AUDIO;
    case SdlSubsystems::User::kSensor: return SDL_INIT_SENSOR;
    case SdlSubsystems::User::kGameController: return SDL_INIT_GAMECONTROLLER;
    }
    return 0;
}

bool anyUser()
{
    for (int32_t count : g_users) {
        if (count > 0)
            return true;
    }
    return false;
}

} // namespace

bool SdlSubsystems::start(User user, std::string* error)
{
    std::lock_guard<std::mutex> hold(g_lock);
    int32_t& count = g_users[kindIndex(user)];
    if (count == 0) {
        // The shell stops on SIGINT and SIGTERM itself; SDL would turn them
        // into a quit event of its own queue.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(subsystemsOf(user)) != 0) {
            *error = SDL_GetError();
            // The count was not raised, so this asks whether another kind still needs SDL before
            // shutting it down.
            if (!anyUser())
                SDL_Quit();
            return false;
        }
    }
    ++count;
    return true;
}

void SdlSubsystems::stop(User user)
{
    std::lock_guard<std::mutex> hold(g_lock);
    int32_t& count = g_users[kindIndex(user)];
    if (count == 0)
        return;
    if (--count > 0)
        return;
    SDL_QuitSubSystem(subsystemsOf(user));
    // This kind's count is already zero here, so another kind alone can keep SDL alive.
    if (!anyUser())
        SDL_Quit();
}

int32_t SdlSubsystems::users(User user)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_users[kindIndex(user)];
}

} // namespace host
