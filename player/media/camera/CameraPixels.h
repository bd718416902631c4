#pragma once

// Pixel moves of camera frames. A camera's frame buffer holds width x height
// pixels of 4 (B, G, R, unused) or 3 (B, G, R) bytes with the picture's top
// row last; what leaves it is 32-bit ARGB words in the machine's order with
// the alpha forced to 0xFF, rows from the top of the picture.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

// Copies length / 4 32-bit pixels so that the destination holds them in
// reverse order: a mirrored row. Either address may be unaligned.
void copyPixelsReversed(uint8_t* destination, const uint8_t* source, size_t length);

struct CameraFrameView {
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    int32_t bytesPerPixel;
};

// The picture's pixel at (x, y), y counted from its top.
uint32_t cameraPixelAt(const CameraFrameView& frame, int32_t x, int32_t y);

// The top-left min(width) x min(height) pixels of the picture into rows of
// rowBytes bytes; the rest of the destination is left as it was.
void copyFrameToBitmap(const CameraFrameView& frame, uint8_t* destination, int32_t rowBytes, int32_t width,
                       int32_t height);

// The region a script's rectangle (integer bounds) gives inside a frame of
// width x height: the overlap, or the empty region for an empty rectangle
// and one that does not overlap the frame.
struct CameraRegion {
    static constexpr int32_t kEmpty = 0x7ffffff;
    int32_t x1 = kEmpty;
    int32_t x2 = kEmpty;
    int32_t y1 = kEmpty;
    int32_t y2 = kEmpty;

    size_t pixelCount() const;
};
CameraRegion cameraRegionFor(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int32_t width, int32_t height);

// The region's pixels row by row from its top into words.
void copyRegionToWords(const CameraFrameView& frame, const CameraRegion& region, uint32_t* words);

} // namespace coreplayer
