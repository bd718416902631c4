#pragma once

// Drops every interval-th sample frame, the first one included: cheap, and
// for stereo the channels stay together.

#include "player/media/live/SpeedupFilter.h"

namespace coreplayer {

class DecimatingFilter : public SpeedupFilter {
public:
    int32_t remainder(int16_t*, int32_t) override { return 0; }
    int32_t processSamples(int16_t* samples, int32_t count, int32_t interval, int32_t capacityBytes,
                           int32_t format) override;
};

} // namespace coreplayer
