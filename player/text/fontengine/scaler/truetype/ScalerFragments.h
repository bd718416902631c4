#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

// Table bytes for the scaler come only through the client's fragment
// callbacks. Optional data that is absent or refused yields null without an
// error; required data raises 5129 (absent or cut) or 5128 (refused).
const uint8_t* fetchScalerFragment(int32_t* error, const ScalerKey* key, ScalerTable table, uint32_t offset,
                                   uint32_t length, bool required);
void releaseScalerFragment(const ScalerKey* key, const uint8_t* fragment);

} // namespace fontengine
