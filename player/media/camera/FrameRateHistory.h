#pragma once

// The recent frames of a source, newest first, about one second of them:
// paces a device to a target rate and measures the rate and the bytes per
// second actually delivered.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace coreplayer {

class FrameRateHistory {
public:
    struct Measure {
        double framesPerSecond = 0;
        double valuePerSecond = 0;
    };

    // Whether a frame arriving at nowMs keeps the source at or under
    // targetFps, counting the recorded intervals so that a late frame lets
    // the next one in early. An admitted frame is recorded with value 1.
    bool admitFrame(double targetFps, int64_t nowMs);
    // Puts a record of the time since the previous one in front and trims
    // the list after the first record that makes at least rate records
    // with one delivered frame among them.
    void record(int64_t value, double rate, int64_t nowMs);
    Measure measure() const;
    void clear();

    // When the last admitted frame came; 0 when none came since the clear.
    int64_t lastAdmittedTime() const { return m_lastAdmittedTime; }
    size_t recordCount() const { return m_records.size(); }

private:
    struct Record {
        int64_t interval;
        int64_t value;
    };

    std::deque<Record> m_records;
    // 0: nothing recorded yet.
    int64_t m_lastTime = 0;
    int64_t m_lastAdmittedTime = 0;
};

// The rate to one decimal, cut rather than rounded, as scripts read it.
double truncatedFps(const FrameRateHistory& history);

} // namespace coreplayer
