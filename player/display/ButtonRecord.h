#pragma once

// One record of a button character's list: a character shown at a depth
// in some of the button's states, read from the character's data.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"

namespace coreplayer {

class SObject;
class SwfStream;
struct PlaceInfo;
struct SCharacter;

struct ButtonRecord {
    enum Flags : uint8_t { kHitTestState = 0x08, kHasFilterList = 0x10, kHasBlendMode = 0x20 };
    static constexpr uint8_t kNormalBlend = 1;

    uint8_t flags = 0;
    uint16_t id = 0;
    uint16_t depth = 0;
    MATRIX matrix;
    ColorTransform colorTransform;
    // The record's filter list as the tag holds it; none without one.
    const uint8_t* filterData = nullptr;
    int32_t filterDataLength = 0;
    int32_t filterCount = 0;
    uint8_t blendMode = kNormalBlend;
    // The last read stopped at a filter list it could not read.
    bool badFilters = false;

    // The stream set at the first record of the character's list.
    static void startList(const SCharacter& button, SwfStream& stream);
    // A DefineButton's separate colour transforms, one per record in order;
    // false when the character has none.
    static bool startColorTransforms(const SCharacter& button, SwfStream& stream);
    // The next record; false at the list's end or when it cannot be read.
    // A DefineButton's records take their colour transform from
    // colorTransforms when given.
    bool read(SwfStream& stream, bool button2, int32_t version, SwfStream* colorTransforms = nullptr);
    static bool isButton2(const SCharacter& button);
    // The record's character shown under the button, at the button's depth
    // plus the record's.
    PlaceInfo placement(const SObject& button, SCharacter* shown) const;
};

} // namespace coreplayer
