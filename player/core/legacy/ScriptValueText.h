#pragma once

// The text and the integer of an older-engine value for the natives, until
// the engine's own conversions exist: texts as they are, numbers in the
// player's number text, the constants by name, objects as
// "[object Object]"; integers truncated, 0 for NaN and the infinities,
// clamped to 32 bits.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class StringRep16;

StringRep16* valueText(CorePlayer& player, ScriptAtom value);
int32_t valueInteger(CorePlayer& player, ScriptAtom value);
// Texts are true when not empty from SWF 7, by their number before.
bool valueBoolean(CorePlayer& player, ScriptAtom value);

} // namespace coreplayer
