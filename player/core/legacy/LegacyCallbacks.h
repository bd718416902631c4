#pragma once

// Calls an older-engine object's function by name from the player's own
// work (a connection's data, a load's answer, a tag that arrived): inside
// the object's sandbox, the arguments on the value stack first one on top,
// the object held while the call runs, the result taken off and the
// debugger's safe point passed. Nothing while the player stops.

#include <initializer_list>
#include <vector>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class LegacyCallbacks {
public:
    static void callByName(CorePlayer& player, ScriptObject& object, const char* name,
                           std::initializer_list<ScriptAtom> arguments);
    // The same with the arguments in a list; true when the object has a
    // function of the name, its answer in result when asked for (not
    // counted: to be read at once).
    static bool callWithArguments(CorePlayer& player, ScriptObject& object, const char* name,
                                  const ScriptAtom* arguments, size_t count, ScriptAtom* result);
};

} // namespace coreplayer
