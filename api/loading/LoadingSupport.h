#pragma once

// What the loading classes share: the calling code's sandbox and version,
// and the script object a display node shows.

#include <cstdint>

#include "api/display/DisplayObjectObject.h"
#include "api/library/CallerSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api::loading {

inline int32_t callerSwfVersion(razuvez::MethodEnv* env) { return playerOf(env)->currentSwfVersion(); }

inline const char* urlText(const SecurityContext* context)
{
    const char* text = context ? context->url().url().text() : nullptr;
    return text ? text : "";
}

// The display object the node shows; null when it has none.
inline DisplayObjectObject* scriptDisplayObjectOf(const SObject* node)
{
    ScriptEventReceiver* receiver = node ? node->scriptObject() : nullptr;
    return receiver ? static_cast<DisplayObjectObject*>(static_cast<EventDispatcherObject*>(receiver)) : nullptr;
}

// Both sandboxes known and the caller's the same or allowed to script the other.
inline bool mayScript(const SecurityContext* caller, const SecurityContext* target)
{
    return caller && target
           && (caller == target || caller->accessLevel(target) == SecurityContext::kAccessAllowed);
}

} // namespace coreplayer::api::loading
