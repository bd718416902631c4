#pragma once

// What the camera hands its encoders, and what an encoder of the camera's
// frames does: one frame in, at most one FLV video message out.

#include "player/media/camera/CameraSettings.h"

#include <cstdint>

namespace coreplayer {

class MediaMessage;

struct CameraEncodingFrame {
    CameraSettings settings;
    int32_t width = 0;
    int32_t height = 0;
    float frameRate = 0;
    // Rows bottom-up; null while the camera has no frame.
    const uint8_t* pixels = nullptr;
    // 4 for 32-bit pixels, anything else 24-bit.
    int32_t pixelFormat = 4;
};

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;

    virtual int32_t codecId() const = 0;
    // The message (the caller's to release), or null when the frame gave
    // none; unchanged is set to the per cent of the picture unchanged since
    // the previous frame, as last measured.
    virtual MediaMessage* encode(const CameraEncodingFrame& frame, int32_t& unchanged) = 0;
    virtual bool isReady() const { return true; }
    virtual bool hasMoreOutput() const { return false; }
};

} // namespace coreplayer
