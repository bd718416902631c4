#pragma once

// The dictionary record of a character: its id, kind and the bytes of its
// definition. Records come from the system allocator and are freed by their
// movie. The per-kind data arrives with the display objects and tag handlers.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class ScriptPlayer;
struct SwfDataBlock;

struct SCharacter {
    enum Kind : uint8_t {
        kShape = 0,
        kBitmap = 1,
        kButton = 2,
        kFont = 3,
        kStaticText = 4,
        kSound = 5,
        kSprite = 6,
        kMorphShape = 7,
        kEditText = 9,
        kVideo = 10,
        kBitmapWrapper = 12,
        kBinaryData = 13,
        kTextObject = 14,
        kImportPlaceholder = 96,
        kMovieRoot = 97,
        kStagePlaceholder = 98,
    };
    // The id a record takes when FreeCharacter moves it aside.
    static constexpr uint16_t kRemovedId = 0xfff3;

    SCharacter* hashNext = nullptr;
    ScriptPlayer* movie = nullptr;
    uint16_t id = 0;
    uint8_t kind = kShape;
    uint16_t tagCode = 0;
    SRECT bounds;
    SRECT edgeBounds;
    // The definition's bytes: in the movie image while dataBlock is held,
    // else a private copy the record owns (ownsData).
    const uint8_t* data = nullptr;
    int32_t dataLength = 0;
    int32_t filePosition = 0;
    SwfDataBlock* dataBlock = nullptr;
    bool ownsData = false;
    // An import placeholder's record in the exporting movie (null until it arrives).
    SCharacter* importTarget = nullptr;
};

} // namespace coreplayer
