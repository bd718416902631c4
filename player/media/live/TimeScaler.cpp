/*
 * Turns input frames of m_inFrame samples into output frames of m_outFrame. process gathers input
 * into whole frames, first from m_pending and then straight from the caller's samples, and hands
 * each to processFrame. That keeps the surplus of a frame in m_work as a carry, and cuts only when
 * the carry has grown too long to take another frame. Both the pending samples and the carry live
 * from call to call, so one object serves one continuous signal.
 */
#include "player/media/live/TimeScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace coreplayer {

namespace {

constexpr double kPi = 3.14159265358979323846;

int16_t toSample(double value)
{
    if (value > 32767.0)
        return 32767;
    if (value < -32767.0)
        return -32767;
    return int16_t(value);
}

} // namespace

TimeScaler::TimeScaler(int32_t sampleRate, double ratio)
    : m_input(size_t(kInputCapacity)), m_work(size_t(kWorkCapacity)), m_flushFrame(size_t(kMaxOutFrame))
{
    init(sampleRate, ratio);
}

int32_t TimeScaler::outFrameForRate(int32_t sampleRate)
{
    switch (sampleRate) {
    case 8000:
    case 10000:
        return 270;
    case 11000:
    case 11025:
        return 360;
    case 12000:
        return 370;
    case 16000:
        return 510;
    case 22000:
    case 22050:
        return 730;
    case 44000:
        return 1200;
    case 44100:
        return 1480;
    default:
        // A rate outside the table gets about 1 / 30 s, 32000 Hz giving 1044 samples; the upper
        // bound keeps a frame at ratio 2 to 2960 samples, within m_input.
        return std::clamp(int32_t(sampleRate / 30.625), 1, kMaxOutFrame);
    }
}

double TimeScaler::keptRatio(double ratio)
{
    return std::isnan(ratio) ? 1.0 : std::clamp(ratio, 1.0, kMaxRatio);
}

void TimeScaler::ensurePending()
{
    // The buffer is not shrunk for a smaller frame, so samples kept under a higher ratio stay in
    // it when the ratio is lowered.
    const size_t needed = size_t(m_inFrame + kPendingSlack);
    if (m_pending.size() < needed) {
        m_pending.assign(needed, 0);
        m_pendingCount = 0;
    }
}

void TimeScaler::init(int32_t sampleRate, double ratio)
{
    m_sampleRate = sampleRate;
    m_ratio = keptRatio(ratio);
    m_pendingCount = 0;
    m_carry = 0;
    m_outFrame = outFrameForRate(sampleRate);
    m_inFrame = int32_t(m_ratio * m_outFrame);
    ensurePending();
}

void TimeScaler::setRatio(double ratio)
{
    m_ratio = keptRatio(ratio);
    m_inFrame = int32_t(m_ratio * m_outFrame);
    ensurePending();
}

int32_t TimeScaler::processFrame(const int16_t* frame, int32_t hint, int16_t* out)
{
    // After a frame, work holds the l samples just emitted and behind them the k carried ones. k
    // stays at most l, so moving or fading the carry to the front does not overwrite carry samples
    // still to be read.
    const int32_t n = m_inFrame;
    const int32_t l = m_outFrame;
    const int32_t k = m_carry;
    for (int32_t i = 0; i < n; ++i)
        m_input[size_t(i)] = frame[i];
    double* work = m_work.data();
    const double* input = m_input.data();
    int32_t offset = 0;
    if (n > l) {
        // While carry and frame fit in two output frames they are joined uncut. With n = 288 and l
        // = 270 the carry grows by 18 a frame, reaches 270 after 15 frames, and the 16th is
        // spliced.
        if (n + k <= 2 * l) {
            std::memmove(work, work + l, size_t(k) * sizeof(double));
            std::memcpy(work + k, input, size_t(n) * sizeof(double));
            m_carry = n + k - l;
        } else {
            if (hint >= 0) {
                offset = std::min(hint, n - l - 1);
            } else {
                double best = -1e37;
                // The carry is compared with the input at each offset below n - l and the largest
                // product sum wins. That bound leaves more than l samples after the cut, enough
                // for a whole output frame and a new carry.
                for (int32_t candidate = 0; candidate < n - l; ++candidate) {
                    double correlation = 0;
                    for (int32_t j = 0; j < k; ++j)
                        correlation += work[l + j] * input[candidate + j];
                    if (correlation > best) {
                        best = correlation;
                        offset = candidate;
                    }
                }
            }
            for (int32_t i = 0; i < k; ++i) {
                // The weight falls from 1 at the first sample to 1/2 midway, so the carry fades
                // out as the input fades in.
                const double w = (std::cos(i * kPi / k) + 1) / 2;
                work[i] = w * work[l + i] + (1 - w) * input[offset + i];
            }
            std::memcpy(work + k, input + offset + k, size_t(n - offset - k) * sizeof(double));
            m_carry = n - offset - l;
        }
    } else if (k == 0) {
        std::memcpy(work, input, size_t(n) * sizeof(double));
    } else {
        // At ratio 1 the carry goes out ahead of the input and the last k input samples take its
        // place, so its length stays the same until a higher ratio splices it away.
        std::memmove(work, work + l, size_t(k) * sizeof(double));
        std::memcpy(work + k, input, size_t(n) * sizeof(double));
    }
    for (int32_t i = 0; i < l; ++i)
        out[i] = toSample(work[i]);
    return offset;
}

bool TimeScaler::process(const int16_t* samples, int32_t count, int16_t* out, int32_t& capacity, bool flush,
                         int32_t& hint)
{
    const int32_t n = m_inFrame;
    const int32_t l = m_outFrame;
    const uint32_t total = uint32_t(count) + uint32_t(m_pendingCount);
    // With n = 288, l = 270, 100 samples pending and 800 given, 900 make 3 frames, 810 samples
    // out, and leave 36; a flush adds int(36 / (16 / 15)) = 33.
    const int32_t tail = flush ? int32_t((total % uint32_t(n)) / m_ratio) : 0;
    const int64_t needed = int64_t(l) * (total / uint32_t(n)) + tail;
    if (needed > capacity) {
        capacity = int32_t(std::min<int64_t>(needed, INT32_MAX));
        return false;
    }
    int32_t produced = 0;
    int32_t used = 0;
    int32_t nextHint = -1;
    if (m_pendingCount > 0) {
        // A ratio lowered since the samples were kept may leave more than a
        // frame pending: each whole one is scaled, and topped up from the
        // input when short.
        bool first = true;
        for (;;) {
            if (m_pendingCount < n) {
                const int32_t take = std::min(n - m_pendingCount, count - used);
                std::memcpy(m_pending.data() + m_pendingCount, samples + used, size_t(take) * sizeof(int16_t));
                m_pendingCount += take;
                used += take;
                if (m_pendingCount < n)
                    break;
            }
            const int32_t offset = processFrame(m_pending.data(), first ? hint : -1, out + produced);
            if (first)
                nextHint = offset;
            first = false;
            produced += l;
            m_pendingCount -= n;
            std::memmove(m_pending.data(), m_pending.data() + n, size_t(m_pendingCount) * sizeof(int16_t));
            if (m_pendingCount == 0)
                break;
        }
    }
    while (count - used >= n) {
        processFrame(samples + used, -1, out + produced);
        produced += l;
        used += n;
    }
    if (count > used) {
        std::memcpy(m_pending.data() + m_pendingCount, samples + used, size_t(count - used) * sizeof(int16_t));
        m_pendingCount += count - used;
    }
    if (flush && m_pendingCount > 0) {
        // Silence fills the frame up to n; of the result only the part that stands for real
        // samples is copied out.
        std::fill(m_pending.begin() + m_pendingCount, m_pending.begin() + n, int16_t(0));
        processFrame(m_pending.data(), -1, m_flushFrame.data());
        std::memcpy(out + produced, m_flushFrame.data(), size_t(tail) * sizeof(int16_t));
        m_pendingCount = 0;
    }
    capacity = int32_t(needed);
    hint = nextHint;
    return true;
}

int32_t TimeScaler::remainder(int16_t* destination, int32_t max) const
{
    const int32_t count = std::clamp(m_pendingCount, 0, std::max(max, 0));
    std::memcpy(destination, m_pending.data(), size_t(count) * sizeof(int16_t));
    return count;
}

} // namespace coreplayer
