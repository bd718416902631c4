/*
 * Turns bottom-up camera frames into top-down ARGB words, for a whole bitmap or for a clipped
 * rectangle. Both copies read through cameraPixelAt, which flips the rows and accepts either pixel
 * size. A region is clipped by cameraRegionFor before copyRegionToWords walks it.
 */
#include "player/media/camera/CameraPixels.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

void copyPixelsReversed(uint8_t* destination, const uint8_t* source, size_t length)
{
    // Bytes past the last whole pixel are not copied: a length of 10 moves 2 pixels. The two
    // ranges must not overlap, as memcpy and the reversed order both rule it out.
    const size_t pixels = length / 4;
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(destination + i * 4, source + (pixels - 1 - i) * 4, 4);
}

uint32_t cameraPixelAt(const CameraFrameView& frame, int32_t x, int32_t y)
{
    // Neither x nor y is checked here, so callers clip first. With a height of 120, y = 0 reads
    // buffer row 119 and y = 119 reads row 0.
    const int32_t step = frame.bytesPerPixel == 4 ? 4 : 3;
    const uint8_t* pixel =
        frame.pixels + (size_t(frame.height - 1 - y) * size_t(frame.width) + size_t(x)) * size_t(step);
    return 0xFF000000u | uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | uint32_t(pixel[0]);
}

void copyFrameToBitmap(const CameraFrameView& frame, uint8_t* destination, int32_t rowBytes, int32_t width,
                       int32_t height)
{
    const int32_t columns = std::min(frame.width, width);
    const int32_t rows = std::min(frame.height, height);
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = destination + size_t(y) * size_t(rowBytes);
        for (int32_t x = 0; x < columns; ++x) {
            const uint32_t word = cameraPixelAt(frame, x, y);
            std::memcpy(row + size_t(x) * 4, &word, 4);
        }
    }
}

size_t CameraRegion::pixelCount() const
{
    // x1 alone tells the empty region, as cameraRegionFor sets all four bounds or none.
    if (x1 == kEmpty)
        return 0;
    return size_t(x2 - x1) * size_t(y2 - y1);
}

CameraRegion cameraRegionFor(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int32_t width, int32_t height)
{
    CameraRegion region;
    if (xmax <= xmin || ymax <= ymin)
        return region;
    // In a frame 160 wide, xmin -10 and xmax 20 give columns 0 to 19, since x2 and y2 are
    // exclusive.
    const int32_t x1 = std::max(0, xmin);
    const int32_t x2 = std::min(width, xmax);
    const int32_t y1 = std::max(0, ymin);
    const int32_t y2 = std::min(height, ymax);
    // A rectangle that only touches the frame holds no pixel either.
    if (x2 <= x1 || y2 <= y1)
        return region;
    region.x1 = x1;
    region.x2 = x2;
    region.y1 = y1;
    region.y2 = y2;
    return region;
}

// The words must have room for pixelCount() entries, and the region must have been clipped to this
// frame's size.
void copyRegionToWords(const CameraFrameView& frame, const CameraRegion& region, uint32_t* words)
{
    if (region.pixelCount() == 0)
        return;
    for (int32_t y = region.y1; y < region.y2; ++y) {
        for (int32_t x = region.x1; x < region.x2; ++x)
            *words++ = cameraPixelAt(frame, x, y);
    }
}

} // namespace coreplayer
