#pragma once

// The player's rendering quality: 0 "LOW", 1 "MEDIUM", 2 "HIGH" (named
// "BEST" while bestQuality is set), 3 "8X8", 4 "16X16"; the linear-smoothing
// bit that quality words carry in bit 5; and the automatic adjustment with
// whether it is on.

#include <cstdint>

#include "player/core/player/AutoQuality.h"

namespace coreplayer {

struct RenderQuality {
    int32_t quality = 1;
    bool bestQuality = false;
    bool linearQuality = false;
    bool autoQualityOn = false;
    AutoQuality autoQuality;

    const char* name() const;
};

} // namespace coreplayer
