/*
 * Records samples and pause markers in a ring and derives byte rates by walking it, so a sample
 * stops counting towards a rate once its slot is overwritten. Plain samples and markers advance
 * the shared counter before they write, while timed samples write first and stay within the lower
 * 256 slots. The two layouts differ, so a meter is to be fed in one of the two ways between
 * clears. The running totals stand apart from the ring and keep what it has dropped.
 */
#include "player/net/stream/ByteRateMeter.h"

#include <algorithm>

#include "player/net/rtmp/RtmpClock.h"

namespace coreplayer {

namespace {

constexpr uint32_t kSlotMask = ByteRateMeter::kSlots - 1;
constexpr uint32_t kTimedSlotMask = ByteRateMeter::kTimedSlots - 1;

bool isMarker(uint16_t kind) { return kind == ByteRateMeter::kPauseMarker || kind == ByteRateMeter::kResumeMarker; }

// A span of zero counts as one second, so a lone sample of 500 bytes gives 500 bytes per second
// instead of a division by zero.
double rateOver(double bytes, uint32_t start, uint32_t end)
{
    if (bytes == 0)
        return 0;
    const uint32_t span = end - start;
    return bytes * 1000 / double(span == 0 ? 1000 : span);
}

} // namespace

// Needs a clock: callers test m_clock first.
uint32_t ByteRateMeter::now() const { return m_clock->nowMs(); }

void ByteRateMeter::addSample(uint64_t bytes, uint8_t messageType)
{
    if (!m_clock)
        return;
    m_lastType = messageType;
    m_total += double(bytes);
    ++m_counter;
    // The counter has already moved, so the first sample lands in slot 1 and the 512th in slot 0.
    m_ring[m_counter & kSlotMask] = {now(), bytes, kData};
}

void ByteRateMeter::addMarker(uint16_t kind)
{
    if (!m_clock)
        return;
    ++m_counter;
    // A pause never lands in the last slot: the average walks the slots in
    // order and pairs a pause with the resume after it.
    if (kind == kPauseMarker && (m_counter & kSlotMask) == kSlotMask) {
        // When the counter reaches 511, an empty data sample fills that slot and the pause goes to
        // slot 0 under counter 512.
        m_ring[kSlotMask] = {now(), 0, kData};
        ++m_counter;
    }
    m_ring[m_counter & kSlotMask] = {now(), 0, kind};
}

void ByteRateMeter::addTimedSample(uint64_t bytes, uint32_t timestamp, uint8_t messageType, double cpuSeconds,
                                   double heapBytes)
{
    if (!m_clock)
        return;
    m_lastType = messageType;
    m_total += double(bytes);
    if (m_firstSampleTime == kNoTime)
        m_firstSampleTime = now();
    m_smallest = std::min(m_smallest, timestamp);
    m_largest = std::max(m_largest, timestamp);
    // The media timestamp stands where plain samples keep clock time. Slots fill from 0, which
    // lets timedRate read the used ones from the front.
    m_ring[m_counter & kTimedSlotMask] = {timestamp, bytes, kData};
    ++m_counter;
    m_cpuSum += cpuSeconds;
    m_memorySum += heapBytes;
    ++m_timedSamples;
}

double ByteRateMeter::currentRate() const
{
    if (!m_clock)
        return 0;
    const uint32_t time = now();
    double sum = 0;
    uint32_t oldest = time;
    uint32_t newest = 0;
    bool any = false;
    for (const Sample& sample : m_ring) {
        // The unsigned difference stays a correct age when the clock wraps past zero.
        if (sample.time == 0 || isMarker(sample.kind) || time - sample.time >= kCurrentWindowMs)
            continue;
        sum += double(sample.bytes);
        oldest = any ? std::min(oldest, sample.time) : sample.time;
        newest = any ? std::max(newest, sample.time) : sample.time;
        any = true;
    }
    if (!any)
        return 0;
    // The divisor is at least one second: 3000 bytes that all came 200 ms ago give 3000 bytes per
    // second, but 2000 if the oldest of them is 1500 ms old.
    const uint32_t start = time - oldest >= kShortestSpanMs ? oldest : time - kShortestSpanMs;
    const uint32_t end = std::max(newest, time);
    return rateOver(sum, start, end);
}

double ByteRateMeter::averageRate() const
{
    double sum = 0;
    uint32_t smallest = kNoTime;
    uint32_t largest = 0;
    double paused = 0;
    bool pauseOpen = false;
    uint32_t pauseStart = 0;
    // The ring wraps: a resume met before its pause closes the pause found
    // later with an earlier time.
    bool resumeWaiting = false;
    uint32_t resumeTime = 0;
    for (const Sample& sample : m_ring) {
        if (sample.time == 0)
            continue;
        sum += double(sample.bytes);
        smallest = std::min(smallest, sample.time);
        largest = std::max(largest, sample.time);
        if (sample.kind == kPauseMarker) {
            // For example, a resume at 8000 in slot 2 is met before its pause at 5000 in slot 510,
            // and the pair adds 3000 ms.
            if (resumeWaiting && sample.time <= resumeTime) {
                paused += double(resumeTime - sample.time);
                resumeWaiting = false;
            } else {
                pauseOpen = true;
                pauseStart = sample.time;
            }
        } else if (sample.kind == kResumeMarker) {
            if (pauseOpen) {
                paused += double(sample.time - pauseStart);
                pauseOpen = false;
            } else {
                resumeWaiting = true;
                resumeTime = sample.time;
            }
        }
    }
    if (sum <= 0)
        return 0;
    const double span = double(largest - smallest);
    // Either case would divide by zero below. Otherwise 10000 bytes over 6000 ms with 1000 ms
    // paused give 2000 bytes per second; a pause still open takes nothing off.
    if (span == 0 || span == paused)
        return currentRate();
    return sum * 1000 / (span - paused);
}

double ByteRateMeter::timedRate() const
{
    const uint32_t used = std::min<uint32_t>(m_counter, kTimedSlots);
    double sum = 0;
    uint32_t smallest = kNoTime;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < used; ++i) {
        sum += double(m_ring[i].bytes);
        smallest = std::min(smallest, m_ring[i].time);
        largest = std::max(largest, m_ring[i].time);
    }
    return used == 0 ? 0 : rateOver(sum, smallest, largest);
}

// The clock and the last message type survive, so recording can go on at once.
void ByteRateMeter::clear()
{
    m_ring.fill(Sample{});
    m_counter = 0;
    m_total = 0;
    m_smallest = kNoTime;
    m_largest = 0;
    m_firstSampleTime = kNoTime;
    m_cpuSum = 0;
    m_memorySum = 0;
    m_timedSamples = 0;
}

} // namespace coreplayer
