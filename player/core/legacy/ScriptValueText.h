#pragma once

// The text, the integer and the truth of an older-engine value for the
// natives, by the engine's own conversions (LegacyConversions): the rules
// of the running code, an object's own toString, integers wrapped into
// 32 bits.

#include <cstdint>
#include <string>
#include <vector>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class StringRep16;

StringRep16* valueText(CorePlayer& player, ScriptAtom value);
int32_t valueInteger(CorePlayer& player, ScriptAtom value);
bool valueBoolean(CorePlayer& player, ScriptAtom value);
// The value's text cut at every comma; empty names kept.
std::vector<std::string> valueNameList(CorePlayer& player, ScriptAtom value);

} // namespace coreplayer
