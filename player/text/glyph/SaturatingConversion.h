#pragma once

// Float to integer conversions whose out-of-range and NaN inputs are defined:
// cutoffs, pens and scales reach them unchecked from script and content.

#include <cmath>
#include <cstdint>
#include <limits>

namespace coreplayer {

// NaN gives 0; values beyond the range give its nearest end.
inline int32_t saturatingInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

inline int32_t saturatingFloor(double value) { return saturatingInt(std::floor(value)); }

// round(value × 65536) as a cache key word, saturating.
inline uint32_t fixed16Word(double value) { return uint32_t(saturatingInt(std::nearbyint(value * 65536.0))); }

} // namespace coreplayer
