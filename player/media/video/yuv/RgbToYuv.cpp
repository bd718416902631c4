/*
 * Converts an RGB picture to 4:2:0 planes, one 2 x 2 block at a time. Each block writes four luma
 * samples and one sample in each chroma plane, using the shared integer tables, so the planes are
 * filled up to the source's size rounded up to even. padPlane then extends each plane to the
 * padded size, and has to run last because it repeats samples the blocks wrote.
 */
#include "player/media/video/yuv/RgbToYuv.h"

#include <cstring>

#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {

namespace {

struct Rgb {
    int32_t r;
    int32_t g;
    int32_t b;
};

Rgb pixelAt(const RgbSource& source, int32_t x, int32_t y) {
    const int32_t stored = source.bottomUp ? source.height - 1 - y : y;
    const uint8_t* p = source.base + static_cast<int64_t>(stored) * source.rowBytes +
                       static_cast<int64_t>(x) * source.bytesPerPixel;
    // Bytes are stored B, G, R, so red is the third one. A fourth byte is skipped through
    // bytesPerPixel.
    return {p[2], p[1], p[0]};
}

uint8_t lumaOf(const RgbToYuvTables& t, Rgb c) {
    // Table entries are scaled by 256. White sums to 16763 + 32910 + 6391 = 56064, which shifts
    // down to 219 and becomes 235 with the offset.
    return static_cast<uint8_t>(((t.yr[c.r] + t.yg[c.g] + t.yb[c.b]) >> 8) + 16);
}

// count must be at least 1. The division drops the fraction: 10, 11, 11, 11 averages to 10.
Rgb averageOf(const Rgb* pixels, int32_t count) {
    Rgb sum{0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        sum.r += pixels[i].r;
        sum.g += pixels[i].g;
        sum.b += pixels[i].b;
    }
    return {sum.r / count, sum.g / count, sum.b / count};
}

// The pixels of the 2 x 2 block at (x, y) that lie inside the source.
int32_t blockPixels(const RgbSource& source, int32_t x, int32_t y, Rgb* out) {
    int32_t count = 0;
    for (int32_t dy = 0; dy < 2 && y + dy < source.height; ++dy)
        for (int32_t dx = 0; dx < 2 && x + dx < source.width; ++dx)
            out[count++] = pixelAt(source, x + dx, y + dy);
    return count;
}

void writeBlockLuma(const RgbSource& source, const RgbToYuvTables& t, int32_t x, int32_t y,
                    const YuvPlaneTargets& planes) {
    for (int32_t dy = 0; dy < 2; ++dy) {
        // Past an odd edge the block's own first row or column is read again. With width 5, the
        // block at x = 4 writes column 5 from source column 4, so the luma plane needs room for
        // the even size.
        const int32_t sourceRow = y + dy < source.height ? y + dy : y;
        uint8_t* row = planes.y + static_cast<int64_t>(y + dy) * planes.yStride;
        for (int32_t dx = 0; dx < 2; ++dx) {
            const int32_t sourceColumn = x + dx < source.width ? x + dx : x;
            row[x + dx] = lumaOf(t, pixelAt(source, sourceColumn, sourceRow));
        }
    }
}

void writeBlockChroma(const RgbSource& source, const RgbToYuvTables& t, int32_t x, int32_t y,
                      const YuvPlaneTargets& planes) {
    Rgb pixels[4];
    // blockPixels fills the array while the arguments are evaluated, before averageOf reads it. It
    // finds at least one pixel, as x and y lie inside the source; the corner block of a 5 x 3
    // source has just one.
    const Rgb c = averageOf(pixels, blockPixels(source, x, y, pixels));
    const int64_t at = static_cast<int64_t>(y >> 1) * planes.uvStride + (x >> 1);
    // The sum may be negative, and the shift then rounds down; 128 moves the result to the
    // unsigned range. Pure blue gives 28672 >> 8 = 112, so U is 240.
    planes.u[at] = static_cast<uint8_t>(((t.ur[c.r] + t.ug[c.g] + t.ub[c.b]) >> 8) + 128);
    planes.v[at] = static_cast<uint8_t>(((t.vr[c.r] + t.vg[c.g] + t.vb[c.b]) >> 8) + 128);
}

// The rows and columns past the source's blocks repeat its last samples.
void padPlane(uint8_t* plane, int32_t stride, int32_t width, int32_t rows, int32_t paddedWidth,
              int32_t paddedRows) {
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* line = plane + static_cast<int64_t>(row) * stride;
        // Needs width of at least 1 and paddedWidth no smaller than width. Columns are extended
        // before rows so that the last row is complete when it is copied downwards.
        std::memset(line + width, line[width - 1], static_cast<size_t>(paddedWidth - width));
    }
    const uint8_t* last = plane + static_cast<int64_t>(rows - 1) * stride;
    for (int32_t row = rows; row < paddedRows; ++row)
        std::memcpy(plane + static_cast<int64_t>(row) * stride, last, static_cast<size_t>(paddedWidth));
}

} // namespace

void convertRgbToYuv420(const RgbSource& source, int32_t paddedWidth, int32_t paddedHeight,
                        const YuvPlaneTargets& planes) {
    // An empty source writes nothing, and padPlane would have no last sample to repeat.
    if (source.width <= 0 || source.height <= 0)
        return;
    const RgbToYuvTables& t = rgbToYuvTables();
    const int32_t blockWidth = (source.width + 1) & ~1;
    const int32_t blockHeight = (source.height + 1) & ~1;
    for (int32_t y = 0; y < source.height; y += 2) {
        for (int32_t x = 0; x < source.width; x += 2) {
            writeBlockLuma(source, t, x, y, planes);
            writeBlockChroma(source, t, x, y, planes);
        }
    }
    // A 5 x 3 source padded to 16 x 16 has a 6 x 4 luma area already written, and 3 x 2 chroma
    // areas to extend to 8 x 8.
    padPlane(planes.y, planes.yStride, blockWidth, blockHeight, paddedWidth, paddedHeight);
    padPlane(planes.u, planes.uvStride, blockWidth / 2, blockHeight / 2, paddedWidth / 2, paddedHeight / 2);
    padPlane(planes.v, planes.uvStride, blockWidth / 2, blockHeight / 2, paddedWidth / 2, paddedHeight / 2);
}

} // namespace coreplayer
