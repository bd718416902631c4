#pragma once

// One full-quad pass of a GPU filter: where it reads, where it draws, what
// it clears around what it draws, and the program it needs.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

// A rectangle in pixels that need not be whole.
struct FilterRectF {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

struct GpuFilterPass {
    enum Flag : uint8_t {
        // Clear the target before drawing.
        kClear = 0x01,
        // Only the strips between the outer and inner rectangles.
        kClearBorder = 0x02,
        // The scratch copy on unit 0, the pass input on unit 1.
        kTwoTextures = 0x08,
        // Draw into the scratch target, not the next of the pair.
        kToScratch = 0x40,
    };

    uint8_t flags = 0;
    bool linear = false;
    uint32_t key = 0;
    // In pixels of the scratch target, with kTwoTextures.
    FilterRectF secondSource;
    // In pixels of the input texture.
    FilterRectF source;
    FilterRectF destination;
    // The destination rounded, often widened by a border afterwards.
    SRECT destinationPixels;
    // Pixels wholly inside the destination.
    SRECT inner;
    // Pixels the destination pixel rectangle touches.
    SRECT outer;
    float outputOffsetX = 0.0f;
    float outputOffsetY = 0.0f;
    float clearColor[4] = {0, 0, 0, 0};

    bool has(uint8_t flag) const { return (flags & flag) != 0; }
    // destination and the rectangles derived from it.
    void setDestination(float x0, float y0, float x1, float y1);
    // The pixel rectangle widened by the border on every side, the
    // destination moved inside it.
    void addBorder(int32_t border);
};

} // namespace coreplayer
