/*
 * Loads the whole file into memory, walks its RIFF chunks for the format and the data, and only
 * then converts the data to samples, so the two chunks may come in either order. Other chunks are
 * stepped over.
 */
#include "tools/swf/WavFile.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace swfbuild {

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

bool tagAt(const std::vector<uint8_t>& b, size_t at, std::string_view tag)
{
    return std::string_view(reinterpret_cast<const char*>(b.data() + at), 4) == tag;
}

}

WavSound WavFile::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto fail = [&](const std::string& why) -> std::runtime_error { return std::runtime_error(path + ": " + why); };
    if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE"))
        throw fail("not a RIFF WAVE file");
    WavSound sound;
    std::optional<std::pair<size_t, size_t>> data;
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t size = le32(b, at + 4);
        // The subtraction cannot wrap, because the loop condition leaves at least 8 bytes from at.
        if (size > b.size() - at - 8)
            throw fail("a chunk runs past the end of the file");
        if (tagAt(b, at, "fmt ")) {
            // The size is tested first, since the fields read here reach to the 16th byte of the
            // chunk's body.
            if (size < 16 || le16(b, at + 8) != 1 || le16(b, at + 22) != 16)
                throw fail("not 16-bit PCM");
            sound.channels = le16(b, at + 10);
            sound.rate = le32(b, at + 12);
            if (sound.channels != 1 && sound.channels != 2)
                throw fail("neither mono nor stereo");
        } else if (tagAt(b, at, "data")) {
            data = {at + 8, size};
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (sound.channels == 0 || !data)
        throw fail("no format or no data chunk");
    // A frame takes 2 bytes per channel: 10 bytes of stereo leave 10 % 4 = 2 and are refused,
    // while an empty data chunk passes.
    if (data->second % (2u * static_cast<size_t>(sound.channels)) != 0)
        throw fail("the data holds a partial sample");
    for (size_t i = 0; i < data->second; i += 2)
        sound.samples.push_back(static_cast<int16_t>(le16(b, data->first + i)));
    return sound;
}

}
