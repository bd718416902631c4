#pragma once

// The times of the last 16 frames a stream showed, the rate they give and,
// for the statistics line, the sum of the rates seen. The caller holds the
// stream's frame-rate lock.

#include <array>
#include <cstdint>

namespace coreplayer {

class FrameRateRing {
public:
    static constexpr uint32_t kFrames = 16;
    // Without a frame for this long the rate and the frame count go to 0.
    static constexpr uint32_t kStallMs = 4001;

    // A frame shown at now (withFrame), or a turn that showed none. While
    // logging, each rate computed from a frame is added to the log sum.
    void countFrame(bool withFrame, uint32_t now, bool logging);
    void clear();
    // The log's sums only.
    void clearLogSums();

    double rate() const { return m_rate; }
    uint32_t frames() const { return m_counter; }
    double logSum() const { return m_logSum; }
    uint32_t logCount() const { return m_logCount; }

private:
    std::array<uint32_t, kFrames> m_times{};
    uint32_t m_counter = 0;
    uint32_t m_smallest = 0;
    uint32_t m_largest = 0;
    double m_rate = 0;
    double m_logSum = 0;
    uint32_t m_logCount = 0;
};

} // namespace coreplayer
