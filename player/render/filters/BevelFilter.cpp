/*
 * Turns a signed bevel sample into a premultiplied colour: its sign picks highlight or shadow, its
 * size the opacity.
 */
#include "player/render/filters/BevelFilter.h"

#include <algorithm>
#include <cstdlib>

#include "player/geom/ArgbColor.h"
#include "player/render/filters/FilterRecord.h"

namespace coreplayer {

uint32_t BevelFilter::effectColor(int32_t sampled) const
{
    const FilterRecord& r = record();
    const uint32_t colour = sampled >= 0 ? r.highlightColor : r.color;
    const uint32_t tint = premultiplyArgb(colour | 0xff000000, colour >> 24);
    // Strength 256 keeps the sample's size: -128 gives 128 of 255.
    const uint32_t strength = uint32_t(std::abs(sampled)) * uint32_t(r.strength) >> 8;
    return premultiplyArgb(tint, std::min<uint32_t>(255, strength));
}

} // namespace coreplayer
