#pragma once

// Small pixel and video helpers of the GPU path that the compositor and the
// video code share: a nearest-neighbour rescale between pictures read and
// written a row at a time, the ordered dither of rows headed for fewer
// bits, the size and pixels of a video source's current frame, and whether
// a compressed frame starts a key frame.

#include <cstdint>

namespace coreplayer {

// A picture read and written a row at a time, 32 bits a pixel.
class PixelRows {
public:
    virtual ~PixelRows() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // count pixels of row y from column x, all inside the picture.
    virtual void readRow(int32_t x, int32_t y, uint32_t* out, int32_t count) = 0;
    virtual void writeRow(int32_t x, int32_t y, const uint32_t* in, int32_t count) = 0;
};

// A decoded frame; no pixels while the decoder keeps it where the CPU cannot
// read it.
struct VideoFrameImage {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* pixels = nullptr;
};

class VideoFrameSource {
public:
    virtual ~VideoFrameSource() = default;
    // Null before the first frame.
    virtual const VideoFrameImage* currentFrame() const = 0;
};

// Fills the destination from the source, nearest neighbour in 8.8 fixed
// point.
void rescaleRows(PixelRows& source, PixelRows& destination);
// Adds the 4 x 4 ordered-dither value of each pixel's place, (x + i, y), to
// its four bytes, saturating.
void addOrderedDither(uint32_t* pixels, int32_t x, int32_t y, int32_t count);
// 0 without a frame.
int32_t frameWidth(const VideoFrameSource& source);
int32_t frameHeight(const VideoFrameSource& source);
// The current frame when the CPU can read its pixels, else null.
const VideoFrameImage* frameWithPixels(const VideoFrameSource& source);
// Whether the frame's data, compressed with the codec, starts a key frame;
// a codec that has none makes every frame one.
bool isKeyFrame(int32_t codec, const uint8_t* data, int32_t length);

} // namespace coreplayer
