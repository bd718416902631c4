#pragma once

// The class names of older-engine objects by their kind byte, as the
// debugger labels them. A plain object is named after the dotted path of
// its constructor ("ui.Widget"), found through the parents that hold each
// step as a member; a path that loops stops at the first object seen twice.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class ScriptClassNames {
public:
    // The fixed name of a kind; null for kind 0, whose name depends on the object.
    static const char* nameOfKind(int32_t kind);
    // A string of the player's main movie's version.
    static ScriptAtom classNameOf(CorePlayer& player, ScriptObject* object);
};

} // namespace coreplayer
