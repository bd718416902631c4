#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "player/media/sound/G711Codec.h"
#include "tests/StreamBytes.h"

namespace {

using namespace coreplayer;

std::vector<uint8_t> readG711Table(const std::string& name)
{
    std::ifstream in(std::string(VYR_G711_TABLES) + "/" + name, std::ios::binary);
    return vyr::test::streamBytes<std::vector<uint8_t>>(in);
}

struct LawCase {
    const char* name;
    uint8_t (*encode)(int32_t);
    int32_t (*decode)(uint8_t);
};

const LawCase kLaws[] = {
    {"alaw", linearToALaw, aLawToLinear},
    {"mulaw", linearToMuLaw, muLawToLinear},
};

TEST(G711Codec, KnownValues)
{
    struct EncodeCase {
        uint8_t (*encode)(int32_t);
        int32_t sample;
        uint8_t code;
    };
    const EncodeCase encodes[] = {
        {linearToALaw, 0, 0xd5},     {linearToALaw, -1, 0x55},    {linearToALaw, 32767, 0xaa},
        {linearToALaw, -32768, 0x2a}, {linearToMuLaw, 0, 0xff},    {linearToMuLaw, 32767, 0x80},
        {linearToMuLaw, -32768, 0x00},
    };
    for (const EncodeCase& c : encodes)
        EXPECT_EQ(c.encode(c.sample), c.code) << c.sample;

    struct DecodeCase {
        int32_t (*decode)(uint8_t);
        uint8_t code;
        int32_t sample;
    };
    const DecodeCase decodes[] = {
        {aLawToLinear, 0xd5, 8},     {aLawToLinear, 0x55, -8},        {muLawToLinear, 0xff, 0},
        {muLawToLinear, 0x80, 32124}, {muLawToLinear, 0x00, -32124},
    };
    for (const DecodeCase& c : decodes)
        EXPECT_EQ(c.decode(c.code), c.sample) << int(c.code);
}

// The level a code decodes to, and its neighbours among all levels.
bool areNeighbouringLevels(int32_t a, int32_t b, int32_t (*decode)(uint8_t))
{
    if (a > b)
        std::swap(a, b);
    for (int32_t code = 0; code < 256; ++code) {
        const int32_t level = decode(static_cast<uint8_t>(code));
        if (level > a && level < b)
            return false;
    }
    return true;
}

// Every code decodes as ffmpeg's codecs decode it. Every sample encodes as
// they encode it, except that their encoder rounds to the nearest level where
// this one decides by the telephone standard's segment bits: where the two
// part, the sample lies between the two codes' levels, and they are
// neighbours.
TEST(G711Codec, MatchesTheOutsideCodec)
{
    for (const LawCase& law : kLaws) {
        const std::vector<uint8_t> encoded = readG711Table(std::string(law.name) + "-encoded.bin");
        const std::vector<uint8_t> decoded = readG711Table(std::string(law.name) + "-decoded.bin");
        ASSERT_EQ(encoded.size(), 65536u) << law.name;
        ASSERT_EQ(decoded.size(), 512u) << law.name;
        for (int32_t code = 0; code < 256; ++code) {
            const int16_t expected = static_cast<int16_t>(decoded[size_t(code) * 2] | decoded[size_t(code) * 2 + 1] << 8);
            EXPECT_EQ(law.decode(static_cast<uint8_t>(code)), expected) << law.name << " code " << code;
        }
        int32_t parted = 0;
        for (int32_t sample = -32768; sample <= 32767; ++sample) {
            const uint8_t ours = law.encode(sample);
            const uint8_t theirs = encoded[size_t(sample + 32768)];
            if (ours == theirs)
                continue;
            ++parted;
            const int32_t low = std::min(law.decode(ours), law.decode(theirs));
            const int32_t high = std::max(law.decode(ours), law.decode(theirs));
            ASSERT_TRUE(sample >= low && sample <= high && areNeighbouringLevels(low, high, law.decode))
                << law.name << " encodes " << sample << " as " << int(ours) << ", ffmpeg as " << int(theirs);
        }
        // Decision levels are a sliver of the range: a shifted segment would
        // part nearly everywhere.
        EXPECT_LT(parted, 65536 / 50) << law.name;
    }
}

} // namespace
