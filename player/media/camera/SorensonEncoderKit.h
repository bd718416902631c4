#pragma once

// The platform's Sorenson H.263 encoding kit, which the camera's encoder is
// made with; without one the camera encodes nothing.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace coreplayer {

struct SorensonEncodeInput {
    const uint8_t* pixels = nullptr;
    // 4 (B, G, R, unused) or 3 (B, G, R).
    int32_t bytesPerPixel = 4;
    int32_t stride = 0;
    // The camera's buffers hold the picture's top row last.
    bool bottomUp = true;
    bool keyFrame = false;
    // Bytes the frame should take; 0 leaves the size to the quality.
    int32_t targetSize = 0;
    // 1 (smallest) to 100 (best); 0 lets the kit choose.
    int32_t quality = 0;
    float frameRate = 0;
};

enum SorensonFrameType : int32_t { kSorensonKeyFrame = 0, kSorensonInterFrame = 1, kSorensonDisposableFrame = 2 };

struct SorensonEncodeOutput {
    bool encoded = false;
    int32_t length = 0;
    // Per cent of the picture unchanged since the previous frame.
    int32_t unchanged = 0;
    int32_t frameType = kSorensonKeyFrame;
};

class SorensonKitEncoder {
public:
    virtual ~SorensonKitEncoder() = default;
    // Encodes one picture of the encoder's size into output.
    virtual SorensonEncodeOutput encode(const SorensonEncodeInput& input, uint8_t* output, size_t capacity) = 0;
};

class SorensonEncoderKit {
public:
    virtual ~SorensonEncoderKit() = default;
    // Null when no encoder of that size can be made.
    virtual std::unique_ptr<SorensonKitEncoder> createEncoder(int32_t width, int32_t height) = 0;
};

} // namespace coreplayer
