#pragma once

// One record of a button character's list: a character shown at a depth
// in some of the button's states, read from the character's data.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"

namespace coreplayer {

class SwfStream;
struct SCharacter;

struct ButtonRecord {
    enum Flags : uint8_t { kHitTestState = 0x08, kHasFilterList = 0x10, kHasBlendMode = 0x20 };

    uint8_t flags = 0;
    uint16_t id = 0;
    uint16_t depth = 0;
    MATRIX matrix;
    ColorTransform colorTransform;

    // The stream set at the first record of the character's list.
    static void startList(const SCharacter& button, SwfStream& stream);
    // The next record; false at the list's end or when it cannot be read.
    bool read(SwfStream& stream, bool button2, int32_t version);
    static bool isButton2(const SCharacter& button);
};

} // namespace coreplayer
