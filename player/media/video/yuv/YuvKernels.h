#pragma once

// Conversions of 8-bit YUV 4:2:0 pictures (Y, U = Cb, V = Cr and an
// optional alpha plane) into 32-bit ARGB or 16-bit RGB through a
// YuvColorTable. Rows go in pairs sharing a chroma row and columns in pairs
// sharing a chroma sample; an odd last row or column uses its pair's chroma.

#include <cstdint>

#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {

enum PixelDestinationFormat : int32_t {
    kDestinationArgb32 = 3,
};

// Where a conversion writes: rows of rowBytes from base, stored from the
// last row when bottomUp is set.
struct PixelDestination {
    int32_t format = kDestinationArgb32;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bottomUp = 0;
    int32_t rowBytes = 0;
    uint8_t* base = nullptr;
};

// The planes of a picture; u is v + 1 with chroma interleaved V first.
struct YuvPlanes {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    const uint8_t* a = nullptr;
    int32_t yStride = 0;
    int32_t uvStride = 0;
    int32_t aStride = 0;
};

// 16-bit layouts of the 16-bit kernels: this mode packs 5-5-5, any other 5-6-5.
constexpr int32_t kRgb555Mode = 4;

// width x rows pixels of planar 4:2:0 into 32-bit ARGB, alpha 255.
void convertPlanar(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                   const PixelDestination& destination);
// As convertPlanar with the alpha plane: alpha 0 gives transparent black,
// other alphas cap every channel at the alpha.
void convertPlanarWithAlpha(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                            const PixelDestination& destination);
// As convertPlanar with V and U interleaved in one plane read through v.
void convertInterleavedChroma(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                              const PixelDestination& destination);

// count pixels of row floor(y) from column floor(x), x and y in 16.16 fixed
// point; no scaling.
void convertRow(const YuvColorTable& table, const YuvPlanes& planes, uint32_t* destination, int32_t count,
                int32_t x, int32_t y);
// The pixel at (x, y), in whole pixels.
uint32_t convertPixel(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y);
void convertRow16(const YuvColorTable& table, const YuvPlanes& planes, uint16_t* destination, int32_t count,
                  int32_t x, int32_t y, int32_t mode);
uint16_t convertPixel16(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y, int32_t mode);

} // namespace coreplayer
