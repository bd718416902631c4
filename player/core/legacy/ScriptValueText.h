#pragma once

// The text of an older-engine value for the natives that write values as
// text (XML attributes, joined and sorted arrays), until the engine's own
// conversion exists: texts as they are, numbers in the player's number
// text, the constants by name, objects as "[object Object]".

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class StringRep16;

StringRep16* valueText(CorePlayer& player, ScriptAtom value);

} // namespace coreplayer
