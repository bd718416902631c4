#include "player/text/fontengine/scaler/BitmapFilters.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fontengine {
namespace {

constexpr int32_t kChunk = 512;

// One row filtered in place. The original values are copied a chunk at a
// time into a window with Radius zeros or carried values on either side, so
// that each output is a plain weighted sum the compiler can vectorise.
template <int Radius, class Weigh>
void filterRow(uint8_t* row, int64_t length, Weigh weigh)
{
    // Only the leading margin needs zeros: the rest is copied or cleared
    // chunk by chunk.
    uint8_t window[kChunk + 2 * Radius];
    std::memset(window, 0, Radius);
    for (int64_t start = 0; start < length; start += kChunk) {
        const int32_t count = int32_t(std::min<int64_t>(kChunk, length - start));
        const int32_t copied = int32_t(std::min<int64_t>(count + Radius, length - start));
        std::memcpy(window + Radius, row + start, size_t(copied));
        std::memset(window + Radius + copied, 0, size_t(count + Radius - copied));
        uint8_t* out = row + start;
        for (int32_t j = 0; j < count; ++j)
            out[j] = weigh(window + j);
        std::memmove(window, window + count, Radius);
    }
}

// Whether the filter may run on from one row into the next: with Radius
// empty subpixels on either side of the boundary, each row reads only zeros
// of the other, as it would past its own end. Shorter rows are not joined,
// so that the test looks at the two rows only.
template <int Radius>
bool rowsJoin(const uint8_t* boundary, int32_t rowBytes)
{
    if (rowBytes < Radius)
        return false;
    for (int i = -Radius; i < Radius; ++i) {
        if (boundary[i])
            return false;
    }
    return true;
}

// Rows that join are filtered as one run: a glyph's rows, which start and
// end with empty subpixels, then take one pass instead of one each.
template <int Radius, class Weigh>
void filterRows(uint8_t* pixels, int32_t rowBytes, int32_t height, Weigh weigh)
{
    int32_t first = 0;
    for (int32_t r = 1; r <= height; ++r) {
        if (r < height && rowsJoin<Radius>(pixels + int64_t(r) * rowBytes, rowBytes))
            continue;
        filterRow<Radius>(pixels + int64_t(first) * rowBytes, int64_t(r - first) * rowBytes, weigh);
        first = r;
    }
}

constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr uint64_t kOnes = 0x0101010101010101u;

// Eight coverage bytes to one byte of bits, the first pixel in the most
// significant bit, for a threshold of 0 to 128: with every byte's high bit
// set first, subtracting the threshold borrows from no neighbour, and the
// high bit that remains says whether a byte below 128 reached it; bytes of
// 128 and more always do. The multiplication gathers the eight high bits
// into the top byte in pixel order.
uint8_t packEightPixels(uint64_t bytes, int32_t threshold)
{
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap64(bytes);
    const uint64_t reached = (bytes | ((bytes | kHighBits) - uint64_t(threshold) * kOnes)) & kHighBits;
    return uint8_t(((reached >> 7) * 0x8040201008040201u) >> 56);
}

uint8_t packEightPixels(const uint8_t* group, int32_t threshold)
{
    uint64_t bytes;
    std::memcpy(&bytes, group, 8);
    return packEightPixels(bytes, threshold);
}

// A row's last count (1 to 7) pixels. The group still reads eight bytes:
// those past the row's end are the next row's coverage, not yet
// overwritten, and their bits are dropped; only the bitmap's last group
// stops at its end.
uint8_t packLastPixels(const uint8_t* group, int32_t count, const uint8_t* end, int32_t threshold)
{
    uint64_t bytes = 0;
    if (end - group >= 8)
        std::memcpy(&bytes, group, 8);
    else
        std::memcpy(&bytes, group, size_t(end - group));
    return uint8_t(packEightPixels(bytes, threshold) & (0xFF00 >> count));
}

} // namespace

void applyDefaultLcdFilter(uint8_t* pixels, int32_t rowBytes, int32_t height)
{
    filterRows<2>(pixels, rowBytes, height, [](const uint8_t* w) {
        return uint8_t(uint16_t(w[0] + 11 * w[1] + 12 * w[2] + 11 * w[3] + w[4] + 18) / 36);
    });
}

void applyLightLcdFilter(uint8_t* pixels, int32_t rowBytes, int32_t height)
{
    filterRows<1>(pixels, rowBytes, height,
                  [](const uint8_t* w) { return uint8_t(uint16_t(2 * (w[0] + w[1] + w[2]) + 3) / 6); });
}

int32_t convertToMonochrome(uint8_t* pixels, int32_t width, int32_t height, int32_t threshold)
{
    const int32_t rowBytes = (width + 7) / 8;
    const int32_t wholeBytes = width / 8;
    const uint8_t* end = pixels + int64_t(width) * height;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* in = pixels + int64_t(r) * width;
        uint8_t* out = pixels + int64_t(r) * rowBytes;
        // Each byte is written after its eight inputs are read: the packed
        // row never overtakes the coverage row it is made from.
        for (int32_t b = 0; b < wholeBytes; ++b)
            out[b] = packEightPixels(in + 8 * b, threshold);
        if (wholeBytes < rowBytes)
            out[wholeBytes] = packLastPixels(in + 8 * wholeBytes, width % 8, end, threshold);
    }
    return rowBytes;
}

} // namespace fontengine
