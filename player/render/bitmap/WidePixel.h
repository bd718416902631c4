#pragma once

#include <cstdint>

namespace coreplayer {

// One premultiplied pixel with room above 8 bits per channel, so that
// filtering and colour-space work can sum before they scale back.
struct WidePixel {
    uint16_t blue = 0;
    uint16_t green = 0;
    uint16_t red = 0;
    uint16_t alpha = 0;

    // From a 0xAARRGGBB word.
    static WidePixel fromWord(uint32_t word)
    {
        return WidePixel{uint16_t(word & 0xff), uint16_t(word >> 8 & 0xff), uint16_t(word >> 16 & 0xff),
                         uint16_t(word >> 24)};
    }
};

} // namespace coreplayer
