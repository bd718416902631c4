/*
 * Turns font units into 26.6 pixels without a 64-bit division where the size allows it.
 * makeUnitScaler reduces the ratio once and picks a kind, which scaleUnitsArray then branches on a
 * single time per array.
 */
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

#include "player/text/fontengine/font/FixedPoint.h"

namespace fontengine {

UnitScaler makeUnitScaler(int32_t scale, int32_t unitsPerEm)
{
    uint32_t s = uint32_t(scale);
    uint32_t u = uint32_t(unitsPerEm) << 16;
    const uint32_t both = s | u;
    const int32_t zeros = both ? __builtin_ctz(both) : 0;
    // At 12 pixels and 2048 units, 18 shared zero bits give s = 6 and u = 1024.
    if (zeros >= 2) {
        s >>= zeros - 1;
        u >>= zeros - 1;
    }
    // The factor 64 makes 26.6; from 0x2000000 up it would leave the signed range, so u shrinks
    // instead.
    if (s < 0x2000000)
        s *= 64;
    else
        u /= 64;
    UnitScaler scaler{};
    scaler.scale = int32_t(s);
    scaler.unitsPerEm = int32_t(u);
    if (s > 0x7FFF || u == 0) {
        scaler.kind = kGeneralScaler;
        scaler.shift = u ? fixedDiv16(int32_t(s), int32_t(u)) : 0;
    } else if ((u & (u - 1)) == 0) {
        // Continuing the example, s = 384 and shift = 10, so 2048 units give 768, which is 12
        // pixels.
        scaler.kind = kShiftScaler;
        scaler.shift = __builtin_ctz(u);
    } else {
        scaler.kind = kDivideScaler;
    }
    return scaler;
}

void scaleUnitsArray(const UnitScaler& scaler, const int32_t* in, int32_t* out, int32_t count, int32_t offset)
{
    // The fields are copied: stores into out could otherwise alias them and
    // force a reload for every value.
    const UnitScaler s = scaler;
    switch (s.kind) {
    case kShiftScaler: {
        const int64_t half = int64_t(s.unitsPerEm) >> 1;
        for (int32_t i = 0; i < count; ++i)
            out[i] = int32_t((int64_t(in[i]) * s.scale + half) >> s.shift) + offset;
        return;
    }
    case kDivideScaler:
        for (int32_t i = 0; i < count; ++i)
            out[i] = scaleUnits(s, in[i]) + offset;
        return;
    default:
        for (int32_t i = 0; i < count; ++i)
            out[i] = fixedMul16(in[i], s.shift) + offset;
        return;
    }
}

} // namespace fontengine
