#pragma once

// What passed through one role of a stream (received audio, video, data,
// all messages, encoded or rendered media), as a ring of the last 512
// samples with their clock times, so that the current and average byte
// rates come from the samples alone. Timed meters record media timestamps
// in the first 256 slots instead. No allocation happens per sample.

#include <array>
#include <cstddef>
#include <cstdint>

namespace coreplayer {

class RtmpClock;

class ByteRateMeter {
public:
    static constexpr int32_t kSlots = 512;
    static constexpr int32_t kTimedSlots = 256;
    // Sample kinds: data, and the markers of a pause and of its end.
    static constexpr uint16_t kData = 0;
    static constexpr uint16_t kPauseMarker = 31;
    static constexpr uint16_t kResumeMarker = 32;
    // Samples this old or older count for no current rate.
    static constexpr uint32_t kCurrentWindowMs = 2000;
    static constexpr uint32_t kShortestSpanMs = 1000;
    static constexpr uint32_t kNoTime = 0xFFFFFFFF;

    struct Sample {
        uint32_t time = 0; // 0: an empty slot
        uint64_t bytes = 0;
        uint16_t kind = kData;
    };

    // Nothing is recorded while the meter has no clock.
    void setClock(RtmpClock* clock) { m_clock = clock; }
    RtmpClock* clock() const { return m_clock; }

    void addSample(uint64_t bytes, uint8_t messageType);
    void addMarker(uint16_t kind);
    // A sample of media: its timestamp is what is kept; cpuSeconds and
    // heapBytes are the process's processor time and the player's heap
    // size at the time, for the averages of the statistics line.
    void addTimedSample(uint64_t bytes, uint32_t timestamp, uint8_t messageType, double cpuSeconds, double heapBytes);

    // Bytes per second.
    double currentRate() const;
    double averageRate() const;
    double timedRate() const;

    // Counts and totals 0, the first-sample time and the timestamps unset.
    void clear();

    double total() const { return m_total; }
    uint32_t counter() const { return m_counter; }
    uint32_t firstSampleTime() const { return m_firstSampleTime; }
    uint32_t smallestTimestamp() const { return m_smallest; }
    uint32_t largestTimestamp() const { return m_largest; }
    double cpuSum() const { return m_cpuSum; }
    double memorySum() const { return m_memorySum; }
    uint32_t timedSamples() const { return m_timedSamples; }
    uint8_t lastType() const { return m_lastType; }
    const Sample& slot(int32_t index) const { return m_ring[size_t(index)]; }

private:
    uint32_t now() const;

    std::array<Sample, kSlots> m_ring{};
    uint32_t m_counter = 0;
    double m_total = 0;
    uint32_t m_smallest = kNoTime;
    uint32_t m_largest = 0;
    uint32_t m_firstSampleTime = kNoTime;
    double m_cpuSum = 0;
    double m_memorySum = 0;
    uint32_t m_timedSamples = 0;
    uint8_t m_lastType = 0;
    RtmpClock* m_clock = nullptr;
};

} // namespace coreplayer
