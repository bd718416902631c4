/*
 * Blends the colour between its two ends, with a rounded ratio where the bitmap, gradient and line
 * morphs truncate theirs.
 */
#include "player/gpu/renderer/GpuMorphSolidFill.h"

#include "player/gpu/renderer/MorphChannel.h"

namespace coreplayer {

GpuMorphSolidFill::GpuMorphSolidFill(uint32_t start, uint32_t end) : GpuSolidFill(start), startArgb(start), endArgb(end)
{
}

void GpuMorphSolidFill::update(float ratio)
{
    setArgb(morph_channel::argbBetween(startArgb, endArgb, morph_channel::roundedRatio(ratio)));
}

} // namespace coreplayer
