#pragma once

// The separable box blur of premultiplied pixels and of 8-bit alpha
// planes. A pass blurs rows and writes each result row down a column of the
// destination, so that running the same routine twice blurs both axes and
// leaves the image the right way round. Every pass is a sliding sum: its
// cost per pixel does not depend on the width.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;

// Blurs `rows` rows of `len` bytes `passes` times; element k of result row
// r goes to dst + r + k·dstStride.
void boxBlurPass8(const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride, uint32_t len,
                  uint32_t rows, uint32_t passes, double width);

// The same over 32-bit premultiplied ARGB pixels (strides in bytes):
// element k of result row r goes to dst + 4r + k·dstStride.
void boxBlurPass32(const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride, uint32_t len,
                   uint32_t rows, uint32_t passes, double width);

// What a blur filter asks of the kernel.
struct BlurAmount {
    double blurX = 4.0;
    double blurY = 4.0;
    int32_t quality = 1;
};

// Blurs the source rectangle into the destination at point (the two may
// be one bitmap, also over the same pixels); scaleX and scaleY carry the
// amount into device pixels. Answers false when nothing could be drawn:
// empty clip, a destination that is not 32-bit, a failed lock.
bool blurRegion(const BlurAmount& amount, PlatformBitmap& source, const SRECT& sourceRect,
                PlatformBitmap& destination, const SPOINT& point, double scaleX, double scaleY);

} // namespace coreplayer
