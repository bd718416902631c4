#pragma once

// The key and focus handlers that the hidden sprites of the native overlay
// views (the web view's and the native text input's) put on themselves:
// the device's BACK, MENU and SEARCH keys go on to the stage's listeners,
// whose prevention prevents the original, and the tab key never moves the
// focus away from the native view. Written as the classes' script halves.

#include "vm/core/Atom.h"

namespace razuvez {
class MethodEnv;
class VmObject;
}

namespace coreplayer::api {

class EventObject;

// The priority the sprites' key listeners run at: before any other.
inline constexpr int32_t kOverlayKeyPriority = 2147483647;

razuvez::Atom overlaySpriteKeyDown(razuvez::VmObject* sprite, EventObject* e, razuvez::MethodEnv* env);
razuvez::Atom overlaySpriteKeyUp(razuvez::VmObject* sprite, EventObject* e, razuvez::MethodEnv* env);
razuvez::Atom overlaySpriteKeyFocusChange(razuvez::VmObject* sprite, EventObject* e, razuvez::MethodEnv* env);

} // namespace coreplayer::api
