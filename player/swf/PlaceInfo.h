#pragma once

// One placement of a character: what a PlaceObject record (or a script, or
// a button state) asks of the display list.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"

namespace TVgc {
class RCObject;
}

namespace coreplayer {

class InitObject;
struct SCharacter;

struct PlaceInfo {
    enum Flags : uint32_t {
        kMove = 0x1,
        kHasCharacter = 0x2,
        kHasMatrix = 0x4,
        kHasColorTransform = 0x8,
        kHasRatio = 0x10,
        kHasName = 0x20,
        kHasClipDepth = 0x40,
        kHasClipActions = 0x80,
        kHasFilters = 0x100,
        kHasBlendMode = 0x200,
        kHasCacheAsBitmap = 0x400,
        kHasClassName = 0x800,
        kHasImage = 0x1000,
        kHasVisible = 0x2000,
        kHasBackground = 0x4000,
        kImmediateInit = 0x20000,
    };

    MATRIX matrix;
    ColorTransform colorTransform;
    uint32_t flags = 0;
    SCharacter* character = nullptr;
    int32_t depth = 0;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;
    bool scriptControlled = false;
    ScriptAtom name = ScriptAtom::undefined();
    // The filter records as they stand in the tag, and their count.
    const uint8_t* filterData = nullptr;
    int32_t filterDataLength = 0;
    int32_t filterCount = 0;
    uint8_t blendMode = 1;
    uint8_t cacheAsBitmap = 0;
    uint8_t visible = 1;
    uint32_t opaqueBackground = 0;
    const uint8_t* clipActions = nullptr;
    int32_t clipActionsLength = 0;
    // Where the clip actions lie in the movie's bytes.
    int32_t clipActionsFilePosition = 0;
    int32_t swfVersion = 0;
    // The script object a PlaceObject4 record's serialised properties
    // decode to; a new node keeps it for its script object.
    TVgc::RCObject* metadata = nullptr;
    // The init object of a sprite that script attaches; null when none or
    // gone.
    InitObject* initObject = nullptr;
};

} // namespace coreplayer
