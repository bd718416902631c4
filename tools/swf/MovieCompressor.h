#pragma once

// The two compressions of a movie body: a zlib stream (window bits 15) for
// "CWS" and raw LZMA data with its end marker for "ZWS", with the 5 bytes of
// encoder properties that precede it in the file.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace swfbuild {

struct LzmaData {
    std::array<uint8_t, 5> properties{};
    std::vector<uint8_t> data;
};

class MovieCompressor {
public:
    // Throw std::runtime_error when the library fails.
    static std::vector<uint8_t> deflate(std::span<const uint8_t> bytes);
    static LzmaData lzma(std::span<const uint8_t> bytes);
};

}
