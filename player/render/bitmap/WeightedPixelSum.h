#pragma once

// The weighted sum of a footprint's pixels, averaged into one pixel. Sums are
// 64-bit: an opaque white footprint of some 65,000 pixels already overflows
// 32 bits and would come out dark.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

struct WeightedPixelSum {
    uint64_t sums[4] = {};
    uint64_t weightSum = 0;

    // word is 0xAARRGGBB; weight in 1/256 of a whole pixel.
    void add(uint32_t word, uint64_t weight)
    {
        for (int32_t channel = 0; channel < 4; ++channel)
            sums[channel] += weight * (word >> (8 * channel) & 0xff);
        weightSum += weight;
    }

    // Something with alpha was summed, so average() gives a visible pixel.
    bool hasAlpha() const { return sums[3] != 0; }

    // Small weights divide through a 24-bit reciprocal, as the sums of a
    // footprint of a few pixels always have.
    WidePixel average() const
    {
        uint16_t channels[4];
        for (int32_t channel = 0; channel < 4; ++channel) {
            channels[channel] = uint16_t(weightSum > 0xffff ? sums[channel] / weightSum
                                                            : (0x1000000 / weightSum) * sums[channel] >> 24);
        }
        return WidePixel{channels[0], channels[1], channels[2], channels[3]};
    }
};

} // namespace coreplayer
