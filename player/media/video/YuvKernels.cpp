/*
 * Turns 4:2:0 YUV planes into 32-bit ARGB or 16-bit pixels. Whole pictures go through
 * convertPicture, which finds the row pointers and passes each line to convertLine; chroma layout
 * and alpha are template parameters, so the inner loop has no run-time test for them. Single rows
 * and pixels go through packedSumAt, which yields the three channels packed in one integer,
 * unpacked afterwards for the wanted format. The caller's planes and destination must cover the
 * whole area asked for.
 */
#include "player/media/video/YuvKernels.h"

namespace coreplayer {

namespace {

// Row 0 is the picture's top row. In a bottom-up destination of height 4 it is stored as row 3.
// The flip uses the destination's height, not the number of rows converted. The product is taken
// in 64 bits so that a large picture cannot overflow it.
uint8_t* destinationRow(const PixelDestination& destination, int32_t row) {
    const int32_t stored = destination.bottomUp ? destination.height - 1 - row : row;
    return destination.base + static_cast<int64_t>(stored) * destination.rowBytes;
}

// Sets the alpha and limits each colour channel to it, which keeps the rule of premultiplied
// pixels that no channel exceeds alpha. The colour is capped, not multiplied: 0xFF804020 with
// alpha 0x40 becomes 0x40404020, where only red changes.
uint32_t alphaCapped(uint32_t argb, uint8_t alpha) {
    if (alpha == 0)
        return 0;
    uint32_t result = static_cast<uint32_t>(alpha) << 24;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = (argb >> shift) & 0xFFu;
        result |= (channel < alpha ? channel : alpha) << shift;
    }
    return result;
}

// How a kernel finds the chroma of sample k of a chroma row.
struct PlanarChroma {
    const uint8_t* u;
    const uint8_t* v;
    uint32_t sum(const YuvColorTable& table, int32_t k) const { return yuvChromaSum(table, u[k], v[k]); }
};

// Chroma as byte pairs with V first: sample k has V at 2k and U at 2k + 1.
struct InterleavedChroma {
    const uint8_t* vu;
    uint32_t sum(const YuvColorTable& table, int32_t k) const {
        return yuvChromaSum(table, vu[2 * k + 1], vu[2 * k]);
    }
};

template <typename Chroma, bool WithAlpha>
void convertLine(const YuvColorTable& table, int32_t width, const uint8_t* luma, const uint8_t* alpha,
                 const Chroma& chroma, uint32_t* out) {
    for (int32_t column = 0; column < width; column += 2) {
        const uint32_t shared = chroma.sum(table, column >> 1);
        // With an odd width the last chroma sample serves one pixel: width 5 gives the columns
        // 0-1, 2-3 and 4, and nothing is written past the width.
        const int32_t end = column + 2 < width ? column + 2 : width;
        for (int32_t x = column; x < end; ++x) {
            const uint32_t argb = yuvToArgb(table, shared, luma[x]);
            out[x] = WithAlpha ? alphaCapped(argb, alpha[x]) : argb;
        }
    }
}

template <typename Chroma, bool WithAlpha, typename MakeChroma>
void convertPicture(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                    const PixelDestination& destination, MakeChroma makeChroma) {
    for (int32_t row = 0; row < rows; ++row) {
        // Two luma rows share a chroma row, so five rows read chroma rows 0, 1, 1 and 2 in the
        // order 0, 0, 1, 1, 2. makeChroma receives the byte offset of that row.
        const Chroma chroma = makeChroma(static_cast<int64_t>(row >> 1) * planes.uvStride);
        const uint8_t* luma = planes.y + static_cast<int64_t>(row) * planes.yStride;
        const uint8_t* alpha = WithAlpha ? planes.a + static_cast<int64_t>(row) * planes.aStride : nullptr;
        auto* out = reinterpret_cast<uint32_t*>(destinationRow(destination, row));
        convertLine<Chroma, WithAlpha>(table, width, luma, alpha, chroma, out);
    }
}

// Here x and y are whole sample positions. Both are halved for the chroma, so (5, 3) reads chroma
// column 2 of chroma row 1. The sum is saturated before anyone unpacks it, since the channels sit
// side by side in one integer.
uint32_t packedSumAt(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y) {
    const int64_t chromaAt = static_cast<int64_t>(y >> 1) * planes.uvStride + (x >> 1);
    const uint32_t chroma = yuvChromaSum(table, planes.u[chromaAt], planes.v[chromaAt]);
    return saturatedYuvSum(table.y[planes.y[static_cast<int64_t>(y) * planes.yStride + x]] + chroma);
}

// Takes five bits of each channel, from bits 5, 15 and 25 of the packed sum. Any mode but
// kRgb555Mode gives the 5-6-5 layout, where green still has five bits and its lowest bit stays 0:
// full white is 0xFFDF.
uint16_t rgb16OfSum(uint32_t sum, int32_t mode) {
    const uint32_t blue = (sum >> 5) & 31u;
    const uint32_t green = (sum >> 15) & 31u;
    const uint32_t red = (sum >> 25) & 31u;
    if (mode == kRgb555Mode)
        return static_cast<uint16_t>((red << 10) | (green << 5) | blue);
    return static_cast<uint16_t>((red << 11) | (green << 6) | blue);
}

// Runs convert(column) over count columns from x: an odd start alone, then
// pairs sharing a chroma sample, then an odd last one.
template <typename Convert>
void forEachColumnOfRow(int32_t x, int32_t count, Convert convert) {
    int32_t column = x;
    const int32_t end = x + count;
    // From column 3 with count 4 this runs 3 alone, then 4 and 5, then 6 alone. A count of 0 runs
    // nothing.
    if ((column & 1) && column < end)
        convert(column++);
    for (; column + 1 < end; column += 2) {
        convert(column);
        convert(column + 1);
    }
    if (column < end)
        convert(column);
}

} // namespace

void convertPlanar(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                   const PixelDestination& destination) {
    convertPicture<PlanarChroma, false>(table, width, rows, planes, destination, [&](int64_t offset) {
        return PlanarChroma{planes.u + offset, planes.v + offset};
    });
}

void convertPlanarWithAlpha(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                            const PixelDestination& destination) {
    convertPicture<PlanarChroma, true>(table, width, rows, planes, destination, [&](int64_t offset) {
        return PlanarChroma{planes.u + offset, planes.v + offset};
    });
}

void convertInterleavedChroma(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                              const PixelDestination& destination) {
    // The pairs start at planes.v, and planes.u is not read. uvStride is then the length of a row
    // of pairs.
    convertPicture<InterleavedChroma, false>(table, width, rows, planes, destination,
                                             [&](int64_t offset) { return InterleavedChroma{planes.v + offset}; });
}

void convertRow(const YuvColorTable& table, const YuvPlanes& planes, uint32_t* destination, int32_t count,
                int32_t x, int32_t y) {
    // x and y arrive in 16.16 fixed point and their fraction is dropped: 0x38000 is column 3.
    // convertPixel and convertPixel16 take whole positions instead, so the two kinds of coordinate
    // must not be mixed.
    const int32_t first = x >> 16;
    const int32_t row = y >> 16;
    forEachColumnOfRow(first, count, [&](int32_t column) {
        // Output is indexed from the first column, so destination[0] receives the pixel at x.
        destination[column - first] = argbOfYuvSum(packedSumAt(table, planes, column, row));
    });
}

uint32_t convertPixel(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y) {
    return argbOfYuvSum(packedSumAt(table, planes, x, y));
}

void convertRow16(const YuvColorTable& table, const YuvPlanes& planes, uint16_t* destination, int32_t count,
                  int32_t x, int32_t y, int32_t mode) {
    const int32_t first = x >> 16;
    const int32_t row = y >> 16;
    forEachColumnOfRow(first, count, [&](int32_t column) {
        destination[column - first] = rgb16OfSum(packedSumAt(table, planes, column, row), mode);
    });
}

uint16_t convertPixel16(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y, int32_t mode) {
    return rgb16OfSum(packedSumAt(table, planes, x, y), mode);
}

} // namespace coreplayer
