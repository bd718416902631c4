#pragma once

// Shortens live audio without changing its pitch, through a TimeScaler:
// one for mono; for stereo one for the mid and one for the side signal,
// the side following the mid's splices so the image stays put.

#include <memory>
#include <vector>

#include "player/media/live/SpeedupFilter.h"
#include "player/media/live/TimeScaler.h"

namespace coreplayer {

class TimeScaleFilter : public SpeedupFilter {
public:
    static constexpr int32_t kMaxSamples = 4096;

    TimeScaleFilter();

    int32_t remainder(int16_t* destination, int32_t max) override;
    int32_t processSamples(int16_t* samples, int32_t count, int32_t interval, int32_t capacityBytes,
                           int32_t format) override;

    bool hasScalers() const { return m_mid != nullptr; }

private:
    std::unique_ptr<TimeScaler> m_mid;
    std::unique_ptr<TimeScaler> m_side;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
    // Mid and side in, mid and side out.
    std::vector<int16_t> m_scratch[4];
};

} // namespace coreplayer
