#pragma once

// Which frames of a video placed on a timeline are decoded to show the
// frame its placement asks for: the nearest earlier frame with data is the
// target, decoding starts at the key frame before it, or just after the
// frame decoded last when that lies between them, and nothing is decoded
// when the target is the frame already shown.

#include <cstdint>

#include "player/display/SCharacter.h"

namespace coreplayer {

// The decoder of a video stream as the frame choice drives it.
class VideoFrameDecoder {
public:
    virtual ~VideoFrameDecoder() = default;
    // The frame's data starts a key frame.
    virtual bool isKeyFrame(int32_t frame, const uint8_t* data, int32_t length) = 0;
    // False when the decoder did not take the frame.
    virtual bool decodeFrame(int32_t frame, const uint8_t* data, int32_t length) = 0;
};

// Feeds the decoder the frames that lead to the one wanted (taken modulo
// the frame count), in order; answers the last frame it took, lastDecoded
// when it took none (-1: none yet).
int32_t decodeVideoFrames(const SCharacter::VideoParts& video, int32_t wanted, int32_t lastDecoded,
                          VideoFrameDecoder& decoder);

} // namespace coreplayer
