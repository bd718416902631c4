#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/GrowArray.h"
#include "player/text/fontengine/scaler/cff/StemHints.h"

namespace fontengine {

// What a charstring run draws into: absolute points in 16.16 character
// space, before the font matrix. The CFF glyph path hints, darkens and
// transforms them on their way to an outline sink.
class CharstringPath {
public:
    virtual void moveTo(int32_t x, int32_t y) = 0;
    virtual void lineTo(int32_t x, int32_t y) = 0;
    virtual void curveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) = 0;
    virtual void closeOpenPath() = 0;

    // The run's stems and hint mask, which a hinting path reads as they grow.
    virtual void attachHints(GrowArray<StemHint>& /*horizontal*/, GrowArray<StemHint>& /*vertical*/,
                             HintMask& /*mask*/)
    {
    }
    // A counter mask fixes the places of the stems it names, for the hint
    // maps that follow.
    virtual void applyCounterMask(HintMask& /*counterMask*/) {}

protected:
    ~CharstringPath() = default;
};

} // namespace fontengine
