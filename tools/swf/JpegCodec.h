#pragma once

// JPEG data for the bitmap tags through libjpeg-turbo: a baseline JPEG of
// some pixels, the split of one into its tables (JPEGTables) and its image
// (DefineBits), and the zlib alpha plane of DefineBitsJPEG3 and 4.

#include <cstdint>
#include <span>
#include <vector>

#include "tools/swf/MovieTags.h"

namespace swfbuild {

class JpegCodec {
public:
    // The colour of the pixels, alpha dropped. Throws std::runtime_error.
    static std::vector<uint8_t> encode(const Pixels& pixels, int quality);

    struct Parts {
        std::vector<uint8_t> tables;  // SOI, the DQT and DHT segments, EOI
        std::vector<uint8_t> image;   // SOI and every other segment
    };
    static Parts split(std::span<const uint8_t> jpeg);

    static std::vector<uint8_t> alphaPlane(const Pixels& pixels);
};

}
