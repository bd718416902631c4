#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

// The client's 3×3 matrix at a point size and resolutions: the key's
// transform, the scales and unit scalers of the global state, the CVT kept
// in the units of the larger axis.
void applyTransformation(ScalerKey* key, const int32_t* matrix, int32_t pointSize, int32_t xResolution,
                         int32_t yResolution);

} // namespace fontengine
