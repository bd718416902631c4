#pragma once

// Lights the source's edges: the side facing the light takes the highlight
// colour, the far side the shadow colour, flat areas nothing. It samples
// the blurred alpha on both sides of each pixel and draws by the shadow
// family's rules.

#include "player/render/filters/DropShadowFilter.h"

namespace coreplayer {

class BevelFilter : public DropShadowFilter {
public:
    using DropShadowFilter::DropShadowFilter;

protected:
    uint32_t effectColor(int32_t sampled) const override;
};

} // namespace coreplayer
