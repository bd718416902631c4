#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/cff/BlueZones.h"
#include "player/text/fontengine/scaler/cff/CffFont.h"

namespace fontengine {

// What the CFF engine keeps between glyphs of one scaler: the values that
// change only with the size, the font matrix or the darkening request.
struct CffSizeState {
    CffFont* font = nullptr;
    int32_t hinted = 0;
    int32_t darkeningActive = 0;
    int32_t darkeningRequested = 0;
    int32_t fontMatrix[6] = {};
    int32_t stemWidthX = 0, stemWidthY = 0;
    int32_t darkenX = 0, darkenY = 0;
    int32_t reverse = 0;
    int32_t monoThreshold = 0;
    int32_t ppemY = 0; // the transform's y scale, pixels per em
    BlueZones blueZones;
    // The last set-up, so that glyphs of one size skip it.
    int32_t setUpTransform[4] = {};
    int32_t setUpMultiplier = 0;
    int32_t setUpOnce = 0;
};

} // namespace fontengine
