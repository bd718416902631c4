#pragma once

// The object an extension holds as its ZREContext: a task of the context's
// player, through which status events reach the player's thread from any
// thread. It sits in the process's set of live contexts from its making
// until its ExtensionContext is disposed or it goes; status events are
// posted only while it is there.

#include <cstdint>
#include <string>

#include "player/core/player/PlayerAsyncTask.h"

namespace TVgc {
class TMutex;
}

namespace coreplayer {
class HashTable;
class PlatformGlobals;
}

namespace coreplayer::api {

class ExtensionContextObject;

class ExtensionNativeContext final : public PlayerAsyncTask {
public:
    // Joins the live set.
    ExtensionNativeContext(CorePlayer* player, ExtensionContextObject* context);
    // Tells the context it went first, and leaves the live set.
    ~ExtensionNativeContext() override;

    // Leaves the live set and stops taking messages; the task list deletes
    // it later.
    void dispose();
    // The context is collected: as dispose, and the context is forgotten.
    void contextCollected();
    ExtensionContextObject* context() const { return m_context; }

    // On the player's thread: a "status" StatusEvent on the context, when
    // it still exists.
    void deliverStatus(const std::string& code, const std::string& level);

    // Any thread: posts a status event to a live context's player. False
    // when the context is not live or its player no longer takes messages.
    static bool postStatus(const void* handle, const char* code, const char* level);

private:
    void leaveLiveSet(bool forgetContext);

    PlatformGlobals& m_globals;
    ExtensionContextObject* m_context;
    bool m_disposed = false;
};

} // namespace coreplayer::api
