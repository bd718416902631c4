#pragma once

// Where a device's pictures come from: something that paints frame n,
// taken the given seconds after the session started, into a BGRA picture
// of the session's size.

#include <cstddef>
#include <cstdint>

namespace host {

class CaptureFrameSource {
public:
    virtual ~CaptureFrameSource() = default;
    // Called on the session's thread only.
    virtual void render(uint8_t* bgra, int32_t width, int32_t height, size_t bytesPerRow, uint64_t frame,
                        double seconds) = 0;
};

// Blocks moving one pixel a frame over a grey ramp, and the frame number
// in the first pixel's blue, green and red bytes (low byte first), so a
// test can tell which frame it holds and where its pixels went.
class PatternFrameSource : public CaptureFrameSource {
public:
    static constexpr int32_t kBlockSide = 16;

    void render(uint8_t* bgra, int32_t width, int32_t height, size_t bytesPerRow, uint64_t frame,
                double seconds) override;

    // The pixel (B, G, R, A in a word, B lowest) frame n has at x, y.
    static uint32_t pixelAt(int32_t x, int32_t y, int32_t width, uint64_t frame);
};

} // namespace host
