/*
 * Picks the run of frames to feed a decoder so that it arrives at the wanted picture, walking back
 * to a key frame unless the last decoded frame lets it continue.
 */
#include "player/display/VideoFrameChoice.h"

namespace coreplayer {

namespace {

bool hasData(const SCharacter::VideoParts& video, int32_t frame)
{
    return video.frameData && video.frameLengths && video.frameData[frame] && video.frameLengths[frame] > 0;
}

} // namespace

int32_t decodeVideoFrames(const SCharacter::VideoParts& video, int32_t wanted, int32_t lastDecoded,
                          VideoFrameDecoder& decoder)
{
    if (video.frameCount == 0 || wanted < 0)
        return lastDecoded;
    // With 10 frames, a wanted frame of 12 becomes 2.
    int32_t target = wanted % video.frameCount;
    while (target >= 0 && !hasData(video, target))
        --target;
    if (target < 0 || target == lastDecoded)
        return lastDecoded;
    int32_t start = target;
    // Stops at frame 0 even if that is no key frame.
    while (start > 0 && !(hasData(video, start) && decoder.isKeyFrame(start, video.frameData[start], video.frameLengths[start])))
        --start;
    // Already decoded past the key frame: go on from there.
    if (lastDecoded >= start && lastDecoded < target) {
        start = lastDecoded + 1;
        while (start < target && !hasData(video, start))
            ++start;
    }
    for (int32_t frame = start; frame <= target; ++frame) {
        // A refused frame leaves lastDecoded alone, and the loop still tries the later ones.
        if (hasData(video, frame) && decoder.decodeFrame(frame, video.frameData[frame], video.frameLengths[frame]))
            lastDecoded = frame;
    }
    return lastDecoded;
}

} // namespace coreplayer
