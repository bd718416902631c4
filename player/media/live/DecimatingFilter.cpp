/*
 * Shortens sound in place by dropping the first frame of every interval and returning the number
 * kept.
 */
#include "player/media/live/DecimatingFilter.h"

#include "player/media/sound/SoundData.h"

namespace coreplayer {

int32_t DecimatingFilter::processSamples(int16_t* samples, int32_t count, int32_t interval, int32_t, int32_t format)
{
    if (interval <= 0 || count <= 0)
        return count;
    const int32_t channels = soundIsStereo(format) ? 2 : 1;
    int32_t kept = 0;
    for (int32_t frame = 0; frame < count; ++frame) {
        // With interval 4 and 8 frames, frames 0 and 4 go and 6 stay; interval 1 drops everything.
        if (frame % interval == 0)
            continue;
        // Both channels of a stereo frame move together, and kept never passes frame, so no unread
        // sample is overwritten.
        for (int32_t c = 0; c < channels; ++c)
            samples[kept * channels + c] = samples[frame * channels + c];
        ++kept;
    }
    return kept;
}

} // namespace coreplayer
