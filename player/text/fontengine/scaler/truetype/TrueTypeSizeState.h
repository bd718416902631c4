#pragma once

#include <cstdint>

#include "player/text/fontengine/font/TableRange.h"
#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

class FontTableReader;

// One table range the TrueType scaler holds; tag 1 marks a free node.
struct TableMapping {
    static constexpr uint32_t kFree = 1;
    TableMapping* next = nullptr;
    TableRange range;
    FontTableReader* reader = nullptr;
    uint32_t tag = kFree;
};

// What the glyph scaler keeps for its TrueType engine: the size, the
// emboldening strengths, the scaler's records and areas, and the table
// ranges it holds.
struct TrueTypeSizeState {
    int32_t hinting = 0;
    int32_t xDarkeningActive = 0;
    int32_t darkeningRequested = 0;
    int32_t stemWidth = 0; // 16.16 thousandths of an em
    int32_t xOffset = 0, yBoldenOffset = 0, yOffset = 0;
    int32_t savedXOffset = 0, savedYBoldenOffset = 0, savedYOffset = 0;
    int32_t monoThreshold = 0;
    int32_t sx = 0, lowerLeft = 0, tx = 0, kx = 0, sy = 0, ty = 0;
    int32_t retryFactor = 1;
    int32_t retryCounter = 0;
    MaxpCopy maxp{};
    ScalerInput input{};
    ScalerOutput output{};
    int32_t sizeDirty = 1;
    int64_t momentum = 0; // the winding of the last emboldened glyph
    TableMapping* mappings = nullptr;

    // The bridge to the scaler calls.
    int32_t horizontalGrid = 1, verticalGrid = 1, gridUnit = 1;
    int32_t newTransformationPending = 0;
    uint32_t workAreaSize = 0;
    int32_t workAreaTracked = 0; // clearWrittenWorkArea may clear the work area
    int32_t matrix[9] = {};
    int32_t resultFlags = 0;
    int32_t savedTransform[4] = {};
    int32_t savedMultiplier = 0;
    int32_t tableError = 0;
};

} // namespace fontengine
