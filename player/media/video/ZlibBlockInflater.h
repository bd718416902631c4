#pragma once

// Screen video's blocks decompressed by zlib.

#include "player/media/video/ScreenVideoBlockDecoder.h"

namespace coreplayer {

class ZlibBlockInflater final : public BlockInflater {
public:
    // An empty source succeeds without output; any zlib error fails.
    bool inflate(uint8_t* destination, int64_t& capacity, const uint8_t* source, int64_t length) override;
    bool inflatePrimed(uint8_t* destination, int64_t& capacity, const uint8_t* dictionary, int64_t dictionaryLength,
                       const uint8_t* source, int64_t length) override;
};

} // namespace coreplayer
