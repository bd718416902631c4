#include "player/text/fontengine/scaler/BitmapFilters.h"

#include <algorithm>
#include <cstring>

namespace fontengine {
namespace {

constexpr int32_t kChunk = 512;

// One row filtered in place. The original values are copied a chunk at a
// time into a window with Radius zeros or carried values on either side, so
// that each output is a plain weighted sum the compiler can vectorise.
template <int Radius, class Weigh>
void filterRow(uint8_t* row, int32_t length, Weigh weigh)
{
    uint8_t window[kChunk + 2 * Radius] = {};
    for (int32_t start = 0; start < length; start += kChunk) {
        const int32_t count = std::min(kChunk, length - start);
        const int32_t copied = std::min(count + Radius, length - start);
        std::memcpy(window + Radius, row + start, size_t(copied));
        std::memset(window + Radius + copied, 0, size_t(count + Radius - copied));
        uint8_t* out = row + start;
        for (int32_t j = 0; j < count; ++j)
            out[j] = weigh(window + j);
        std::memmove(window, window + count, Radius);
    }
}

} // namespace

void applyDefaultLcdFilter(uint8_t* pixels, int32_t rowBytes, int32_t height)
{
    for (int32_t r = 0; r < height; ++r) {
        filterRow<2>(pixels + int64_t(r) * rowBytes, rowBytes, [](const uint8_t* w) {
            return uint8_t(uint16_t(w[0] + 11 * w[1] + 12 * w[2] + 11 * w[3] + w[4] + 18) / 36);
        });
    }
}

void applyLightLcdFilter(uint8_t* pixels, int32_t rowBytes, int32_t height)
{
    for (int32_t r = 0; r < height; ++r) {
        filterRow<1>(pixels + int64_t(r) * rowBytes, rowBytes,
                     [](const uint8_t* w) { return uint8_t(uint16_t(2 * (w[0] + w[1] + w[2]) + 3) / 6); });
    }
}

int32_t convertToMonochrome(uint8_t* pixels, int32_t width, int32_t height, int32_t threshold)
{
    const int32_t rowBytes = (width + 7) / 8;
    const int32_t wholeBytes = width / 8;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* in = pixels + int64_t(r) * width;
        uint8_t* out = pixels + int64_t(r) * rowBytes;
        // Each byte is written after its eight inputs are read: the packed
        // row never overtakes the coverage row it is made from.
        for (int32_t b = 0; b < wholeBytes; ++b) {
            const uint8_t* group = in + 8 * b;
            uint8_t bits = 0;
            for (int32_t k = 0; k < 8; ++k)
                bits |= uint8_t((group[k] >= threshold) << (7 - k));
            out[b] = bits;
        }
        if (wholeBytes < rowBytes) {
            uint8_t bits = 0;
            for (int32_t x = 8 * wholeBytes; x < width; ++x)
                bits |= uint8_t((in[x] >= threshold) << (7 - (x & 7)));
            out[wholeBytes] = bits;
        }
    }
    return rowBytes;
}

} // namespace fontengine
