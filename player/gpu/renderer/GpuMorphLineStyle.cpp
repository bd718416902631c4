/*
 * Sets the stroke's width between its two ends and passes the ratio on to the fill, if there is
 * one, so both are at the same point of the morph.
 */
#include "player/gpu/renderer/GpuMorphLineStyle.h"

#include "player/gpu/renderer/MorphChannel.h"

namespace coreplayer {

GpuMorphLineStyle::GpuMorphLineStyle(uint16_t start, uint16_t end) : startWidth(start), endWidth(end)
{
    setWidth(start);
}

void GpuMorphLineStyle::update(float ratio)
{
    const int64_t t = morph_channel::truncatedRatio(ratio);
    setWidth(static_cast<uint16_t>(morph_channel::between(startWidth, endWidth, t)));
    if (fill)
        fill->update(ratio);
}

} // namespace coreplayer
