/*
 * Combines colour transforms and applies them to colours in 8.8 fixed point, where a multiplier of
 * 256 means one. The flags steer both: concatTo and apply take flags 0 as identity without looking
 * at the pairs, so computeFlags must run after a pair is changed by hand.
 */
#include "player/display/ColorTransformOps.h"

#include "player/swf/SwfStream.h"

namespace coreplayer {

namespace {

// 32-bit arithmetic kept to 16 bits; a high byte means out of range.
uint16_t channel(const ColorTransform::Pair& pair, uint16_t value, bool multiply)
{
    const int32_t scaled = multiply ? (int32_t{pair.multiplier} * value) >> 8 : value;
    // With multiplier 128 and value 255 the scaled part is 127. Offset 200 gives 327, which
    // becomes 255; offset -200 gives -73, which becomes 0.
    const auto result = static_cast<int16_t>(static_cast<uint16_t>(pair.offset + scaled));
    if (static_cast<uint16_t>(result) & 0xff00)
        return result > 0 ? 255 : 0;
    return static_cast<uint16_t>(result);
}

ColorTransform::Pair combined(const ColorTransform::Pair& outer, const ColorTransform::Pair& inner)
{
    ColorTransform::Pair p;
    p.multiplier = static_cast<int16_t>((int32_t{outer.multiplier} * inner.multiplier) >> 8);
    // The inner offset is scaled by the outer multiplier: outer 128 with offset 10 over inner
    // offset 40 gives 20 + 10 = 30.
    p.offset = static_cast<int16_t>(((int32_t{outer.multiplier} * inner.offset) >> 8) + outer.offset);
    return p;
}

} // namespace

void ColorTransformOps::concatTo(ColorTransform& out, const ColorTransform& outer, const ColorTransform& inner)
{
    if (outer.flags == 0) {
        out = inner;
        return;
    }
    if (inner.flags == 0) {
        out = outer;
        return;
    }
    // Built in a local because out may be one of the operands still being read.
    ColorTransform result;
    result.alpha = combined(outer.alpha, inner.alpha);
    result.red = combined(outer.red, inner.red);
    result.green = combined(outer.green, inner.green);
    result.blue = combined(outer.blue, inner.blue);
    computeFlags(result);
    out = result;
}

void ColorTransformOps::computeFlags(ColorTransform& t)
{
    const ColorTransform::Pair* pairs[] = {&t.alpha, &t.red, &t.green, &t.blue};
    t.flags = 0;
    for (const ColorTransform::Pair* p : pairs) {
        if (p->multiplier != 256)
            t.flags |= 1;
        if (p->offset != 0)
            t.flags |= 2;
    }
}

void ColorTransformOps::apply(const ColorTransform& t, ChannelColor* colors, int32_t count)
{
    if (!t.flags)
        return;
    const bool multiply = t.flags & 1;
    for (int32_t i = 0; i < count; ++i) {
        ChannelColor& c = colors[i];
        c.alpha = channel(t.alpha, c.alpha, multiply);
        c.red = channel(t.red, c.red, multiply);
        c.green = channel(t.green, c.green, multiply);
        c.blue = channel(t.blue, c.blue, multiply);
    }
}

} // namespace coreplayer
