/*
 * Converts a decoded buffer in place to the output format by doubling the rate as often as needed,
 * widening 8-bit samples and copying mono to both channels. Each step grows the data and so works
 * from the end, and the buffer must have room for the final size. The memory carries the last
 * source frame into the next call, so interpolation runs on across buffers.
 */
#include "player/media/sound/SoundFrameConverter.h"

#include <cstring>

#include "player/media/sound/SoundData.h"

namespace coreplayer {

namespace {

int16_t average(int16_t a, int16_t b) { return static_cast<int16_t>((int32_t{a} + b) / 2); }
uint8_t average(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a + b) >> 1); }

// Works from the end so the doubled frames never overwrite ones still unread.
template <typename Sample, int Channels>
void doubleFrames(Sample* x, int32_t frames, const Sample* previous)
{
    // Each frame is preceded by its average with the one before: 10, 20 after a previous 0 become
    // 5, 10, 15, 20.
    for (int32_t k = frames - 1; k >= 0; --k) {
        for (int c = Channels - 1; c >= 0; --c) {
            const Sample current = x[k * Channels + c];
            const Sample before = k > 0 ? x[(k - 1) * Channels + c] : previous[c];
            x[(2 * k + 1) * Channels + c] = current;
            x[2 * k * Channels + c] = average(before, current);
        }
    }
}

} // namespace

void SoundFrameConverter::doubleRate(uint8_t* buffer, int32_t frames, int32_t recordFormat, const uint8_t* previous)
{
    const bool stereo = soundIsStereo(recordFormat);
    if (soundIs16Bit(recordFormat)) {
        int16_t before[2];
        // Copies 4 bytes even for mono, so previous must hold that many.
        std::memcpy(before, previous, sizeof before);
        auto* samples = reinterpret_cast<int16_t*>(buffer);
        stereo ? doubleFrames<int16_t, 2>(samples, frames, before) : doubleFrames<int16_t, 1>(samples, frames, before);
    } else {
        stereo ? doubleFrames<uint8_t, 2>(buffer, frames, previous) : doubleFrames<uint8_t, 1>(buffer, frames, previous);
    }
}

void SoundFrameConverter::widen(uint8_t* buffer, int32_t samples)
{
    auto* wide = reinterpret_cast<int16_t*>(buffer);
    // Unsigned samples centre on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (int32_t i = samples - 1; i >= 0; --i)
        wide[i] = static_cast<int16_t>((buffer[i] - 128) * 256);
}

void SoundFrameConverter::duplicateChannels(int16_t* buffer, int32_t frames)
{
    for (int32_t i = frames - 1; i >= 0; --i) {
        buffer[2 * i + 1] = buffer[i];
        buffer[2 * i] = buffer[i];
    }
}

int32_t SoundFrameConverter::toOutput(uint8_t* buffer, int32_t frames, int32_t recordFormat, SoundFrameMemory& memory)
{
    if ((recordFormat & kOutputFormat) == kOutputFormat || frames <= 0)
        return frames;
    const int32_t frameBytes = soundBytesPerFrame(recordFormat);
    uint8_t last[4] = {};
    // Saved now because the steps below overwrite the source frames.
    std::memcpy(last, buffer + (frames - 1) * frameBytes, size_t(frameBytes));
    // The first buffer has no predecessor and uses its own first frame, which avoids a ramp up
    // from zero.
    if (!memory.valid) {
        std::memcpy(memory.frame, buffer, size_t(frameBytes));
        memory.valid = true;
    }
    // Doubling comes before the other steps because memory.frame is in the record's own format.
    // With a shift of 2, 100 mono 8-bit frames grow to 400 frames, then 800 bytes when widened and
    // 1600 as stereo.
    for (int32_t shift = soundRateShift(recordFormat); shift > 0; --shift) {
        doubleRate(buffer, frames, recordFormat, memory.frame);
        frames *= 2;
    }
    if (!soundIs16Bit(recordFormat))
        widen(buffer, frames * (soundIsStereo(recordFormat) ? 2 : 1));
    if (!soundIsStereo(recordFormat))
        duplicateChannels(reinterpret_cast<int16_t*>(buffer), frames);
    std::memcpy(memory.frame, last, sizeof last);
    return frames;
}

} // namespace coreplayer
