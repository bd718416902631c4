/*
 * Handles a playing channel's lifetime, stop request and progress. Buffers reported through
 * bufferPlayed add to the played frames, from which streamFramePosition estimates the timeline
 * frame now heard.
 */
#include "player/media/CSoundChannel.h"

#include <algorithm>

#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundDecoder.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixClient.h"

namespace coreplayer {

CSoundChannel::CSoundChannel() = default;

// Defined here because the unique_ptr members need the complete SoundDecoder.
CSoundChannel::~CSoundChannel() = default;

void CSoundChannel::release()
{
    // The count starts at 0, so a holder must call addRef first.
    if (--refCount <= 0)
        delete this;
}

void CSoundChannel::stop()
{
    if (!mixer)
        return;
    stopRequested = true;
    mixer->removeStoppedChannels();
}

void CSoundChannel::setTransform(const SoundXform& xform)
{
    if (!transform)
        transform = std::make_unique<SoundXform>();
    *transform = xform;
}

void CSoundChannel::bufferPlayed(int32_t index, int32_t time)
{
    playedFrames += bufferFrames[index];
    lastBufferFrames = bufferFrames[index];
    if (lastBufferFrames != 0)
        lastBufferTime = time;
    else if (starved)
        waitingForData = true;
    // Zeroed so that a repeated report adds nothing.
    bufferFrames[index] = 0;
}

int32_t CSoundChannel::streamFramePosition(int32_t now) const
{
    if (!mixer || !sound || sound->samplesPerBlock == 0)
        return 0;
    const int32_t shift = soundRateShift(sound->format);
    const int32_t sinceHeard = starved ? 0 : std::clamp(now - lastBufferTime, 0, 63) * 44 >> shift;
    // Half a block is added to round to the nearest frame: 4850 samples at 1000 a block give 5.
    return ((playedFrames >> shift) + sinceHeard + sound->samplesPerBlock / 2) / sound->samplesPerBlock;
}

} // namespace coreplayer
