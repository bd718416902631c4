/*
 * Cuts a buffer into stretches on which the envelope is a single straight line, then scales each
 * channel along it. apply() asks rampAt() for the line at the current position, lets shape()
 * multiply the samples, and moves on by the frames covered. Levels carry 15 extra fraction bits.
 * Nothing is remembered between buffers, so the caller's position alone decides the level.
 */
#include "player/media/sound/SoundEnvelope.h"

#include <algorithm>

namespace coreplayer {

namespace {

int64_t levelOf(const SoundEnvelopePoint& point, int side) { return side == 0 ? point.leftLevel : point.rightLevel; }

} // namespace

// Keeps the pointer without copying, so the points must outlive this object.
SoundEnvelope::SoundEnvelope(const SoundEnvelopePoint* points, int32_t count)
    : m_points(points)
    , m_count(std::min(count, CSoundChannel::kKeptEnvelopePoints))
{
}

SoundEnvelope::Ramp SoundEnvelope::rampAt(int64_t position, int32_t framesLeft) const
{
    int32_t next = 0;
    // Finds the first point beyond the position, which relies on points sorted by position.
    while (next < m_count && int64_t{m_points[next].position} <= position)
        ++next;
    Ramp ramp{};
    if (next == 0 || next == m_count) {
        // Flat before the first point (up to it) and after the last one.
        const SoundEnvelopePoint& point = m_points[next == 0 ? 0 : m_count - 1];
        for (int side = 0; side < 2; ++side)
            ramp.start[side] = levelOf(point, side) << 15;
        ramp.frames = next == 0 ? static_cast<int32_t>(std::min<int64_t>(framesLeft, point.position - position))
                                : framesLeft;
        return ramp;
    }
    const SoundEnvelopePoint& from = m_points[next - 1];
    const SoundEnvelopePoint& to = m_points[next];
    const int64_t span = int64_t{to.position} - from.position;
    for (int side = 0; side < 2; ++side) {
        const int64_t rise = (levelOf(to, side) - levelOf(from, side)) << 15;
        // From level 0 at frame 0 to 32768 at frame 1000 the slope is 1073741; at frame 500 that
        // makes 536870500, or level 16383 after the shift.
        ramp.slope[side] = span != 0 ? rise / span : 0;
        ramp.start[side] = ramp.slope[side] * (position - from.position) + (levelOf(from, side) << 15);
    }
    ramp.frames = static_cast<int32_t>(std::min<int64_t>(framesLeft, to.position - position));
    return ramp;
}

// Handles one channel, hence the stride of 2; the caller offsets samples by the side.
void SoundEnvelope::shape(int16_t* samples, int32_t frames, int64_t value, int64_t slope)
{
    if (slope != 0) {
        for (int32_t i = 0; i < frames; ++i, value += slope)
            samples[2 * i] = static_cast<int16_t>(samples[2 * i] * (value >> 15) >> 15);
        return;
    }
    const int64_t level = value >> 15;
    if (level == kFullLevel)
        return;
    for (int32_t i = 0; i < frames; ++i)
        samples[2 * i] = static_cast<int16_t>(samples[2 * i] * level >> 15);
}

void SoundEnvelope::apply(int16_t* samples, int32_t frames, int64_t position) const
{
    // Without points the buffer stays as it is.
    if (m_count < 1)
        return;
    int32_t done = 0;
    while (done < frames) {
        const Ramp ramp = rampAt(position, frames - done);
        const int32_t covered = std::max(ramp.frames, 1);
        for (int side = 0; side < 2; ++side)
            shape(samples + 2 * done + side, covered, ramp.start[side], ramp.slope[side]);
        done += covered;
        position += covered;
    }
}

} // namespace coreplayer
