#include "player/text/fontengine/scaler/BitmapFilters.h"

namespace fontengine {
namespace {

// One row filtered in place: a window of the original values travels along.
template <int Radius, class Weigh>
void filterRow(uint8_t* row, int32_t length, Weigh weigh)
{
    int32_t window[2 * Radius + 1] = {};
    for (int32_t k = 0; k <= Radius && k < length; ++k)
        window[Radius + k] = row[k];
    for (int32_t j = 0; j < length; ++j) {
        row[j] = uint8_t(weigh(window));
        for (int k = 0; k < 2 * Radius; ++k)
            window[k] = window[k + 1];
        const int32_t incoming = j + Radius + 1;
        window[2 * Radius] = incoming < length ? row[incoming] : 0;
    }
}

} // namespace

void applyDefaultLcdFilter(uint8_t* pixels, int32_t rowBytes, int32_t height)
{
    for (int32_t r = 0; r < height; ++r) {
        filterRow<2>(pixels + int64_t(r) * rowBytes, rowBytes, [](const int32_t (&w)[5]) {
            return (w[0] + 11 * w[1] + 12 * w[2] + 11 * w[3] + w[4] + 18) / 36;
        });
    }
}

void applyLightLcdFilter(uint8_t* pixels, int32_t rowBytes, int32_t height)
{
    for (int32_t r = 0; r < height; ++r) {
        filterRow<1>(pixels + int64_t(r) * rowBytes, rowBytes,
                     [](const int32_t (&w)[3]) { return (2 * (w[0] + w[1] + w[2]) + 3) / 6; });
    }
}

int32_t convertToMonochrome(uint8_t* pixels, int32_t width, int32_t height, int32_t threshold)
{
    const int32_t rowBytes = (width + 7) / 8;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* in = pixels + int64_t(r) * width;
        uint8_t* out = pixels + int64_t(r) * rowBytes;
        for (int32_t b = 0; b < rowBytes; ++b) {
            uint8_t bits = 0;
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t x = 8 * b + k;
                if (x < width && in[x] >= threshold)
                    bits |= uint8_t(0x80 >> k);
            }
            out[b] = bits;
        }
    }
    return rowBytes;
}

} // namespace fontengine
