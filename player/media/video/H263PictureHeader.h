#pragma once

// The picture header that opens each Sorenson H.263 video packet.

#include <cstdint>

namespace coreplayer {

struct H263PictureHeader {
    int32_t pictureType = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Rounded up to whole 16 x 16 macroblocks.
    int32_t codedWidth = 0;
    int32_t codedHeight = 0;
};

// 0 when the header is whole and valid, 12 (bad header) otherwise.
int32_t parseH263PictureHeader(const uint8_t* data, int32_t length, H263PictureHeader& header);

} // namespace coreplayer
