#pragma once

// The chroma factors of a colour space: how much of each colour difference
// goes into red, green and blue. Video range stretches them by 255 / 224,
// since its chroma spans 224 steps where full range spans 255.

#include <array>
#include <cstdint>

namespace coreplayer {

struct VideoColorSpace {
    // Cr to red, Cb to blue, Cr to green and Cb to green (magnitudes).
    static constexpr int32_t kCrToRed = 0;
    static constexpr int32_t kCbToBlue = 1;
    static constexpr int32_t kCrToGreen = 2;
    static constexpr int32_t kCbToGreen = 3;
    using Coefficients = std::array<double, 4>;

    // colorSpace is a YuvColorMatrix index; one that names no matrix is BT.601.
    static Coefficients coefficients(int32_t colorSpace, bool videoRange);
};

} // namespace coreplayer
