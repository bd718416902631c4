/*
 * Passes script samples from write() to decode() through a ring whose indices, counters and
 * finished flag are guarded by one mutex. Each delivery may enlarge the ring, which is sized from
 * the largest chunk seen and the mixer's need. wantsData() tells whether another such chunk fits,
 * and finish() makes it answer false until a reset.
 */
#include "player/media/sound/ScriptSampleRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace coreplayer {

namespace {

constexpr int32_t kChannels = 2;
constexpr int32_t kSlackFrames = 2048;
constexpr double kGrowthExponent = 1.1727;

int16_t toSample(float value)
{
    const long scaled = std::lrint(double(value) * 32768.0);
    return int16_t(std::clamp<long>(scaled, -32768, 32767));
}

} // namespace

ScriptSampleRing::ScriptSampleRing() : m_frames(std::make_unique<int16_t[]>(size_t(kMaxFrames) * kChannels)) {}

void ScriptSampleRing::initFromRecord(SoundData*, bool reset)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_handed = 0;
    // Frames left over from before are subtracted in deliveryPosition(): with 500 still waiting,
    // it answers 0 + 500 - 500 = 0 right after this.
    m_waitingAtReset = availableLocked();
    if (reset)
        m_finished = false;
}

// The caller must hold m_lock; the mutex is not recursive, so locked code uses this and not
// available(). With write at 3, read at 10 and capacity 16, the result is -7 + 16 = 9.
int32_t ScriptSampleRing::availableLocked() const
{
    const int32_t frames = m_write - m_read;
    return frames < 0 ? frames + m_capacity : frames;
}

int32_t ScriptSampleRing::available() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return availableLocked();
}

int32_t ScriptSampleRing::capacity() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_capacity;
}

int32_t ScriptSampleRing::decode(void* destination, int32_t frames, int32_t)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (frames <= 0)
        return 0;
    // A skip adds to the count of frames handed out but leaves the ring's frames waiting.
    if (!destination) {
        m_handed += frames;
        return frames;
    }
    const int32_t count = std::min(frames, availableLocked());
    auto* out = static_cast<int16_t*>(destination);
    for (int32_t done = 0; done < count;) {
        // Stops at the wrapping point: with capacity 16, read at 14 and 5 frames to copy, the runs
        // are 2 and 3.
        const int32_t run = std::min(count - done, m_capacity - m_read);
        std::memcpy(out + size_t(done) * kChannels, m_frames.get() + size_t(m_read) * kChannels,
                    size_t(run) * kChannels * sizeof(int16_t));
        done += run;
        m_read = (m_read + run) % m_capacity;
    }
    m_handed += count;
    return count;
}

bool ScriptSampleRing::wantsData() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_finished && availableLocked() < m_capacity - m_largest;
}

void ScriptSampleRing::write(const float* samples, int32_t frames, int32_t mixerFrames)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_largest = std::max(m_largest, frames);
    const double growth = std::pow(double(std::max(m_largest - kSlackFrames, 0)), kGrowthExponent);
    // Chunks up to 2048 frames get twice their size, larger ones an extra that grows faster than
    // the chunk: 2048 gives 4096, unless the mixer needs more.
    const int64_t wanted = std::max<int64_t>(mixerFrames, std::lrint(growth) + 2 * int64_t(m_largest));
    const int32_t sized = int32_t(std::clamp<int64_t>(wanted, 0, kMaxFrames));
    if (m_capacity == kUnsized) {
        // At least 1, since the capacity is the divisor of the index arithmetic.
        m_capacity = std::max(sized, 1);
        m_read = m_write = 0;
    } else if (m_capacity < sized) {
        resize(sized);
    }
    // One frame stays free, because equal indices mean an empty ring. Frames of the delivery
    // beyond the room are not stored.
    const int32_t room = m_capacity - 1 - availableLocked();
    const int32_t count = std::min(frames, room);
    for (int32_t i = 0; i < count; ++i) {
        int16_t* frame = m_frames.get() + size_t(m_write) * kChannels;
        frame[0] = toSample(samples[2 * i]);
        frame[1] = toSample(samples[2 * i + 1]);
        m_write = (m_write + 1) % m_capacity;
        if (m_waitingAtReset > 0)
            --m_waitingAtReset;
    }
}

// The waiting frames move to the start, so that they keep their order
// across the new wrapping point.
void ScriptSampleRing::resize(int32_t capacity)
{
    const int32_t waiting = availableLocked();
    // The allocation is kMaxFrames whatever the capacity; only the wrapping point changes.
    auto frames = std::make_unique<int16_t[]>(size_t(kMaxFrames) * kChannels);
    for (int32_t i = 0; i < waiting; ++i) {
        const int32_t from = (m_read + i) % m_capacity;
        frames[size_t(i) * kChannels] = m_frames[size_t(from) * kChannels];
        frames[size_t(i) * kChannels + 1] = m_frames[size_t(from) * kChannels + 1];
    }
    m_frames = std::move(frames);
    m_capacity = capacity;
    m_read = 0;
    m_write = waiting % capacity;
}

void ScriptSampleRing::finish()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_finished = true;
}

bool ScriptSampleRing::isFinished() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_finished;
}

int64_t ScriptSampleRing::deliveryPosition() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_handed + availableLocked() - std::max<int64_t>(m_waitingAtReset, 0);
}

} // namespace coreplayer
