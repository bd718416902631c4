/*
 * Speeds up 16-bit live audio in place with TimeScaler objects, made by the first call that asks
 * for a speed-up and kept from then on. Mono takes one scaler; stereo is split into half sum and
 * half difference, scaled apart and joined again. The scalers hold back samples short of a frame,
 * so a call can return fewer or more than it was given.
 */
#include "player/media/live/TimeScaleFilter.h"

#include <algorithm>
#include <cstring>

#include "player/media/microphone/MicrophoneFormat.h"

namespace coreplayer {

namespace {

int16_t clampPair(int32_t value)
{
    return int16_t(std::clamp(value, -32767, 32767));
}

} // namespace

TimeScaleFilter::TimeScaleFilter()
{
    for (std::vector<int16_t>& scratch : m_scratch)
        scratch.assign(size_t(kMaxSamples), 0);
}

int32_t TimeScaleFilter::remainder(int16_t* destination, int32_t max)
{
    return m_mid ? m_mid->remainder(destination, max) : 0;
}

int32_t TimeScaleFilter::processSamples(int16_t* samples, int32_t count, int32_t interval, int32_t capacityBytes,
                                        int32_t format)
{
    // Speex streams are wide band.
    const int32_t rate = soundFormatRateHz(format, 16);
    // Once scalers exist, an interval of 0 still runs through them at ratio 1, because they may
    // hold samples that come before these.
    if (interval == 0 && !m_mid)
        return count;
    // An interval of 16 gives 16 / 15, about one sample in 16 taken out; 1 is handled apart
    // because it would divide by zero.
    const double ratio = interval == 0 || interval == 1 ? 1.0 : double(interval) / double(interval - 1);
    const int32_t channels = soundIsStereo(format) ? 2 : 1;
    if (!m_mid || rate != m_rate || channels != m_channels) {
        m_mid = std::make_unique<TimeScaler>(rate, ratio);
        m_side = channels == 2 ? std::make_unique<TimeScaler>(rate, ratio) : nullptr;
        m_rate = rate;
        m_channels = channels;
    } else if (ratio != m_mid->ratio()) {
        m_mid->setRatio(ratio);
        if (m_side)
            m_side->setRatio(ratio);
    }
    if (count > kMaxSamples || count < 0)
        return 0;
    int32_t hint = -1;
    if (channels == 1) {
        std::memcpy(m_scratch[0].data(), samples, size_t(count) * sizeof(int16_t));
        int32_t capacity = capacityBytes / 2;
        m_mid->process(m_scratch[0].data(), count, samples, capacity, false, hint);
        return capacity;
    }
    int16_t* mid = m_scratch[0].data();
    int16_t* side = m_scratch[1].data();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = samples[2 * i];
        const int32_t right = samples[2 * i + 1];
        // Left 300 and right 100 become mid 200 and side 100, which add and subtract back to 300
        // and 100.
        mid[i] = int16_t((left + right) / 2);
        side[i] = int16_t((left - right) / 2);
    }
    int32_t capacity = std::min(capacityBytes / 4, kMaxSamples);
    int16_t* midOut = m_scratch[3].data();
    if (!m_mid->process(mid, count, midOut, capacity, false, hint))
        return capacity;
    // hint now carries the mid's splice offset for the frame completed from pending samples, or
    // -1, and the side cuts that frame at the same place.
    int32_t sideCapacity = capacity;
    int16_t* sideOut = m_scratch[2].data();
    if (!m_side->process(side, count, sideOut, sideCapacity, false, hint))
        return sideCapacity;
    for (int32_t i = 0; i < capacity; ++i) {
        const int32_t s = i < sideCapacity ? sideOut[i] : 0;
        samples[2 * i] = clampPair(midOut[i] + s);
        samples[2 * i + 1] = clampPair(midOut[i] - s);
    }
    return capacity;
}

} // namespace coreplayer
