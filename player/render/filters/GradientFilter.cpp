/*
 * Builds a colour ramp from the record's stops once, at construction, then turns each sampled
 * effect value the base class passes in into a ramp entry.
 */
#include "player/render/filters/GradientFilter.h"

#include <algorithm>

#include "player/render/filters/FilterRecord.h"
#include "player/render/raster/FillRecords.h"

namespace coreplayer {

GradientFilter::GradientFilter(const FilterRecord& record, CorePlayer& player) : DropShadowFilter(record, player)
{
    GradientStops stops;
    stops.count = uint8_t(std::clamp(record.gradientCount, 0, FilterRecord::kMaxGradientEntries));
    std::copy_n(record.gradientRatios.begin(), stops.count, stops.ratios);
    std::copy_n(record.gradientColors.begin(), stops.count, stops.colors);
    buildGradientRamp(stops, m_ramp.data(), 0);
}

uint32_t GradientFilter::effectColor(int32_t sampled) const
{
    const FilterRecord& r = record();
    // An arithmetic shift: a shaded side keeps its sign.
    int32_t t = (sampled * r.strength) >> 8;
    // Maps -255..255 onto the ramp: at strength 256, -255 gives 0, 0 gives 128 and 255 gives 255.
    // Stronger effects are clamped to the ends.
    if (r.twoSided)
        t = (t + 256) / 2;
    return m_ramp[size_t(std::clamp(t, 0, 255))];
}

} // namespace coreplayer
