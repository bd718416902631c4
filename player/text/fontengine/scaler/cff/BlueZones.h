#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/cff/CffFont.h"
#include "player/text/fontengine/scaler/cff/HintEdge.h"

namespace fontengine {

struct BlueZone {
    int32_t csBottomEdge = 0;
    int32_t csTopEdge = 0;
    int32_t csFlatEdge = 0;
    int32_t dsFlatEdge = 0;
    int32_t bottomZone = 0;
};

// What the zones of one size are made from; metrics in font units, the rest
// 16.16.
struct BlueZoneInputs {
    const CffPrivate* priv = nullptr;
    int32_t scale = 0; // the hinting scale, pixels per character-space unit
    int32_t unitsPerEm = 0;
    int32_t ascender = 0, descender = 0;
    int32_t darkenY = 0;
    int32_t darkeningRequested = 0;
};

// The alignment zones of the Private DICT at one size, which capture the
// horizontal stem edges of a glyph.
struct BlueZones {
    static constexpr int32_t kMaxZones = 12;

    int32_t scale = 0;
    int32_t count = 0;
    int32_t suppressOvershoot = 0;
    int32_t doEmBoxHints = 0;
    int32_t blueScale = 0, blueShift = 0, blueFuzz = 0;
    int32_t boost = 0;
    HintEdge emBoxTopEdge, emBoxBottomEdge;
    BlueZone zones[kMaxZones];
};

void initBlueZones(BlueZones* zones, const BlueZoneInputs& inputs);

// Moves and locks the edge (or the pair) when a zone takes it; true then.
// Either edge may be invalid.
bool captureBlueZone(const BlueZones& zones, HintEdge* bottom, HintEdge* top);

} // namespace fontengine
