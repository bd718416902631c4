/*
 * Thins a stream of frames to a target rate and measures the rate reached. admitFrame compares the
 * time since the last recorded frame, alone or averaged with the kept intervals, with the target's
 * period, and calls record for a frame it lets through. A refused frame leaves no trace, so the
 * next interval still counts from the same start.
 */
#include "player/media/camera/FrameRateHistory.h"

namespace coreplayer {

bool FrameRateHistory::admitFrame(double targetFps, int64_t nowMs)
{
    // A rate of 0 admits nothing (and has no period to divide by).
    if (!(targetFps > 0))
        return false;
    const double period = 1000.0 / targetFps;
    const int64_t sinceLast = nowMs - m_lastTime;
    bool admitted = double(sinceLast) >= period;
    if (!admitted) {
        // The average lets a frame come early after a late one. At 15 frames per second the period
        // is 66.7 ms: an interval of 66 ms alone is refused, but after one of 100 ms the average
        // is 83 and it passes.
        int64_t sum = sinceLast;
        for (const Record& record : m_records)
            sum += record.interval;
        admitted = double(sum) / double(1 + m_records.size()) >= period;
    }
    if (admitted) {
        m_lastAdmittedTime = nowMs;
        record(1, targetFps, nowMs);
    }
    return admitted;
}

void FrameRateHistory::record(int64_t value, double rate, int64_t nowMs)
{
    // A last time of 0 means no frame yet, so the first one sets the start and adds no interval.
    if (m_lastTime != 0)
        m_records.push_front({nowMs - m_lastTime, value});
    m_lastTime = nowMs;
    size_t counted = 0;
    bool delivered = false;
    // Records run from newest to oldest. At a rate of 15 the list is cut after 15 records, or
    // later if none of those has a nonzero value, so that one with a value is kept.
    for (auto at = m_records.begin(); at != m_records.end(); ++at) {
        ++counted;
        delivered = delivered || at->value != 0;
        if (double(counted) >= rate && delivered) {
            m_records.erase(at + 1, m_records.end());
            break;
        }
    }
}

FrameRateHistory::Measure FrameRateHistory::measure() const
{
    int64_t intervals = 0;
    int64_t values = 0;
    int64_t frames = 0;
    for (const Record& record : m_records) {
        intervals += record.interval;
        values += record.value;
        frames += record.value != 0 ? 1 : 0;
    }
    Measure result;
    // An empty history has no time to divide by and returns the Measure as constructed.
    if (intervals != 0) {
        result.framesPerSecond = double(frames) * 1000.0 / double(intervals);
        result.valuePerSecond = double(values) * 1000.0 / double(intervals);
    }
    return result;
}

void FrameRateHistory::clear()
{
    m_records.clear();
    m_lastTime = 0;
    m_lastAdmittedTime = 0;
}

double truncatedFps(const FrameRateHistory& history)
{
    // Cuts to one decimal without rounding up: 2 frames in 166 ms measure 12.048 and give 12.0.
    return double(int64_t(history.measure().framesPerSecond * 10.0)) / 10.0;
}

} // namespace coreplayer
