#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/truetype/GlobalGraphicsState.h"

namespace fontengine {

enum UnitScalerKind : int32_t { kShiftScaler = 0, kDivideScaler = 1, kGeneralScaler = 2 };

// A scaler from font units to 26.6 pixels for a scale of s pixels per em
// (16.16) in a font of u units per em: s and u are first reduced by their
// common powers of two, so that most sizes need only a multiply and a
// shift or a divide.
UnitScaler makeUnitScaler(int32_t scale, int32_t unitsPerEm);

// Inline: glyph loading scales every point through it.
inline int32_t scaleUnits(const UnitScaler& scaler, int32_t value)
{
    switch (scaler.kind) {
    case kShiftScaler:
        return int32_t((int64_t(value) * scaler.scale + (int64_t(scaler.unitsPerEm) >> 1)) >> scaler.shift);
    case kDivideScaler: {
        const int64_t product = int64_t(value) * scaler.scale;
        const int64_t half = scaler.unitsPerEm / 2;
        const int64_t rounded = product >= 0 ? product + half : product - half;
        // The 32-bit division, much the cheaper, truncates alike.
        return rounded == int32_t(rounded) ? int32_t(rounded) / scaler.unitsPerEm
                                           : int32_t(rounded / scaler.unitsPerEm);
    }
    default:
        return fixedMul16(value, scaler.shift);
    }
}

// out[i] = scaleUnits(scaler, in[i]) + offset for count values, the kind
// chosen once for the whole array.
void scaleUnitsArray(const UnitScaler& scaler, const int32_t* in, int32_t* out, int32_t count, int32_t offset);

} // namespace fontengine
