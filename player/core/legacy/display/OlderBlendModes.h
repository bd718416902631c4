#pragma once

// How the older engine's natives read a blend mode from script: undefined
// and null mean normal, a number by its integer part from 1 to 15, a text
// by its name ("opaque" 0 to "hardlight" 14, compared with case).

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;

class OlderBlendModes {
public:
    static constexpr int32_t kNormal = 1;
    // -1 for anything else.
    static int32_t codeOf(CorePlayer& player, ScriptAtom value);
};

} // namespace coreplayer
