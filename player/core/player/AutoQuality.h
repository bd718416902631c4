#pragma once

// The automatic quality: drops the rendering quality from high to low when
// too many frames come late, and raises a lower one to medium when frames
// finish fast, one step at a time so quality never jumps straight to high.

#include <cstdint>

namespace coreplayer {

class AutoQuality {
public:
    static constexpr int32_t kLow = 0;
    static constexpr int32_t kMedium = 1;
    static constexpr int32_t kHigh = 2;

    // One sample of a tick that advanced frames: elapsedMs spent since the
    // tick started. Answers the quality to use from now on.
    int32_t sample(int32_t elapsedMs, double frameIntervalMs, int32_t framesDue, int32_t quality);

    int32_t lateSamples() const { return m_late; }
    int32_t fastSamples() const { return m_fast; }
    int32_t samples() const { return m_samples; }
    int32_t framesSinceChange() const { return m_framesSinceChange; }

private:
    int32_t judge(int32_t quality) const;

    int32_t m_late = 0;
    int32_t m_fast = 0;
    int32_t m_samples = 0;
    int32_t m_framesSinceChange = 1000;
};

} // namespace coreplayer
