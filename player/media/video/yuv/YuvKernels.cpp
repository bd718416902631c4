#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

namespace {

uint8_t* destinationRow(const PixelDestination& destination, int32_t row) {
    const int32_t stored = destination.bottomUp ? destination.height - 1 - row : row;
    return destination.base + static_cast<int64_t>(stored) * destination.rowBytes;
}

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

struct InterleavedChroma {
    const uint8_t* vu;
    uint32_t sum(const YuvColorTable& table, int32_t k) const {
        return yuvChromaSum(table, vu[2 * k + 1], vu[2 * k]);
    }
};

template <bool WithAlpha>
inline uint32_t finishedPixel(uint32_t sum, const uint8_t* alpha, int32_t x) {
    const uint32_t argb = argbOfYuvSum(sum);
    return WithAlpha ? alphaCapped(argb, alpha[x]) : argb;
}

// The four sums of a 2 x 2 block; their guard bits are tested once for the
// common case where nothing saturates.
inline void saturateBlock(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
    if (((a | b | c | d) & 0x40100400u) == 0)
        return;
    a = saturatedYuvSum(a);
    b = saturatedYuvSum(b);
    c = saturatedYuvSum(c);
    d = saturatedYuvSum(d);
}

// Two rows sharing a chroma row; an odd last column uses its pair's chroma.
template <typename Chroma, bool WithAlpha>
void convertTwoRows(const YuvColorTable& table, int32_t width, const Chroma& chroma, const uint8_t* __restrict luma0,
                    const uint8_t* __restrict luma1, const uint8_t* alpha0, const uint8_t* alpha1,
                    uint32_t* __restrict out0, uint32_t* __restrict out1) {
    const uint32_t* __restrict y = table.y;
    int32_t x = 0;
    for (; x + 1 < width; x += 2) {
        const uint32_t shared = chroma.sum(table, x >> 1);
        uint32_t a = y[luma0[x]] + shared;
        uint32_t b = y[luma0[x + 1]] + shared;
        uint32_t c = y[luma1[x]] + shared;
        uint32_t d = y[luma1[x + 1]] + shared;
        saturateBlock(a, b, c, d);
        out0[x] = finishedPixel<WithAlpha>(a, alpha0, x);
        out0[x + 1] = finishedPixel<WithAlpha>(b, alpha0, x + 1);
        out1[x] = finishedPixel<WithAlpha>(c, alpha1, x);
        out1[x + 1] = finishedPixel<WithAlpha>(d, alpha1, x + 1);
    }
    if (x < width) {
        const uint32_t shared = chroma.sum(table, x >> 1);
        out0[x] = finishedPixel<WithAlpha>(saturatedYuvSum(y[luma0[x]] + shared), alpha0, x);
        out1[x] = finishedPixel<WithAlpha>(saturatedYuvSum(y[luma1[x]] + shared), alpha1, x);
    }
}

// An odd last row, alone with its chroma row.
template <typename Chroma, bool WithAlpha>
void convertOneRow(const YuvColorTable& table, int32_t width, const Chroma& chroma, const uint8_t* luma,
                   const uint8_t* alpha, uint32_t* out) {
    for (int32_t x = 0; x < width; ++x)
        out[x] = finishedPixel<WithAlpha>(saturatedYuvSum(table.y[luma[x]] + chroma.sum(table, x >> 1)), alpha, x);
}

template <typename Chroma, bool WithAlpha, typename MakeChroma>
void convertPicture(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                    const PixelDestination& destination, MakeChroma makeChroma) {
    auto luma = [&](int32_t row) { return planes.y + static_cast<int64_t>(row) * planes.yStride; };
    auto alpha = [&](int32_t row) {
        return WithAlpha ? planes.a + static_cast<int64_t>(row) * planes.aStride : nullptr;
    };
    auto out = [&](int32_t row) { return reinterpret_cast<uint32_t*>(destinationRow(destination, row)); };
    int32_t row = 0;
    for (; row + 1 < rows; row += 2) {
        const Chroma chroma = makeChroma(static_cast<int64_t>(row >> 1) * planes.uvStride);
        convertTwoRows<Chroma, WithAlpha>(table, width, chroma, luma(row), luma(row + 1), alpha(row), alpha(row + 1),
                                          out(row), out(row + 1));
    }
    if (row < rows) {
        const Chroma chroma = makeChroma(static_cast<int64_t>(row >> 1) * planes.uvStride);
        convertOneRow<Chroma, WithAlpha>(table, width, chroma, luma(row), alpha(row), out(row));
    }
}

uint32_t packedSumAt(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y) {
    const int64_t chromaAt = static_cast<int64_t>(y >> 1) * planes.uvStride + (x >> 1);
    const uint32_t chroma = yuvChromaSum(table, planes.u[chromaAt], planes.v[chromaAt]);
    return saturatedYuvSum(table.y[planes.y[static_cast<int64_t>(y) * planes.yStride + x]] + chroma);
}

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
    convertPicture<InterleavedChroma, false>(table, width, rows, planes, destination,
                                             [&](int64_t offset) { return InterleavedChroma{planes.v + offset}; });
}

void convertRow(const YuvColorTable& table, const YuvPlanes& planes, uint32_t* destination, int32_t count,
                int32_t x, int32_t y) {
    const int32_t first = x >> 16;
    const int32_t row = y >> 16;
    forEachColumnOfRow(first, count, [&](int32_t column) {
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
