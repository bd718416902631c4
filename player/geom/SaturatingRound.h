#pragma once

// Whole units from a coordinate that script supplied, so any double at all:
// the nearest integer with ties to even (the default rounding mode), held to
// the 32-bit range, infinities included, where a plain conversion would wrap
// or be undefined; NaN gives 0.

#include <cmath>
#include <cstdint>
#include <limits>

namespace coreplayer {

inline int32_t saturatingRound(double value)
{
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    if (std::isnan(value))
        return 0;
    if (value >= kHighest)
        return std::numeric_limits<int32_t>::max();
    if (value <= kLowest)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace coreplayer
