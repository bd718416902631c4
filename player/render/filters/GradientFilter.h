#pragma once

// The gradient glow (one-sided) and the gradient bevel (two-sided): the
// shadow family's effect coloured from a ramp of the record's stops,
// indexed by the effect's strength; for the bevel the ramp's middle stands
// for unlit areas.

#include <array>
#include <cstdint>

#include "player/render/filters/DropShadowFilter.h"
#include "player/render/raster/GradientRamps.h"

namespace coreplayer {

class GradientFilter : public DropShadowFilter {
public:
    GradientFilter(const FilterRecord& record, CorePlayer& player);

    // Premultiplied, interpolated in plain RGB between the stops.
    const std::array<uint32_t, kGradientRampSize>& ramp() const { return m_ramp; }

protected:
    uint32_t effectColor(int32_t sampled) const override;

private:
    std::array<uint32_t, kGradientRampSize> m_ramp{};
};

} // namespace coreplayer
