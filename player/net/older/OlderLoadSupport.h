#pragma once

// What the older engine's loading natives share: the running code's
// sandbox, the "asfunction:" refusal, whether a sandbox may act on the root
// movie and a value's text.

#include <cstdint>
#include <string>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class SecurityContext;

class OlderLoadSupport {
public:
    // The sandbox of the code that runs; the player's current one without.
    static SecurityContext* currentContext(CorePlayer& player);
    // "asfunction:" after leading white space, in any case.
    static bool isScriptCallUrl(const std::string& url);
    // Contexts of SWF 8 or older that are no application's act on each
    // other; an application's root refuses every other context.
    static bool mayActOnRoot(CorePlayer& player, const SecurityContext* context);
    // The engine's text of a value; empty for none.
    static std::string textOf(CorePlayer& player, ScriptAtom value);
};

} // namespace coreplayer
