#pragma once

#include <cstdint>

namespace coreplayer {

// One way the driver can anti-alias a surface.
struct GLSampleConfig {
    // 0 to 3, from the sample counts.
    int32_t level = 0;
    int32_t colourSamples = 0;
    int32_t coverageSamples = 0;
    // Above 1: the surface is drawn that many times larger and scaled down.
    int32_t supersampling = 0;
    bool coverageSampleFlag = false;
};

} // namespace coreplayer
