// libsquish's decompressor as a second judge of the S3TC decoders: random
// DXT1 and DXT5 blocks decoded by both, one block at a time. Endpoints and
// exact palette entries agree; libsquish rounds the interpolated colour
// entries and the DXT5 alpha steps its own way, so those channels may
// differ by one level (two for alphas), and the test counts them. DXT1 is
// the colour form here, whose black of the three-colour blocks is opaque
// (libsquish makes it transparent): its alpha is not compared.

#include <gtest/gtest.h>

#include <squish.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "player/gpu/texture/BlockDecoders.h"

namespace coreplayer {
namespace {

struct Differences {
    int32_t channels = 0;
    int32_t largest = 0;
};

// Our pixels are memory bytes B, G, R, A; libsquish writes R, G, B, A.
Differences compareBlock(const uint32_t* ours, const uint8_t* theirs, int32_t channels)
{
    Differences found;
    for (int32_t pixel = 0; pixel < 16; ++pixel) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&ours[pixel]);
        const int32_t mine[4] = {bytes[2], bytes[1], bytes[0], bytes[3]};
        for (int32_t channel = 0; channel < channels; ++channel) {
            const int32_t difference = std::abs(mine[channel] - theirs[pixel * 4 + channel]);
            found.channels += difference ? 1 : 0;
            found.largest = std::max(found.largest, difference);
        }
    }
    return found;
}

TEST(BlockDecodersSquishTest, RandomBlocksAgreeWithLibsquishWithinItsRounding)
{
    std::mt19937 random(20261231);
    struct Family {
        const char* name;
        int32_t blockBytes;
        int flags;
        void (*decode)(const uint8_t*, uint32_t*, int32_t, int32_t);
        int32_t tolerance;
        int32_t channels;
    } const families[] = {
        {"DXT1", 8, squish::kDxt1, &decodeDxt1Image, 1, 3},
        {"DXT5", 16, squish::kDxt5, &decodeDxt5Image, 2, 4},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        Differences total;
        for (int32_t round = 0; round < 2000; ++round) {
            uint8_t block[16];
            for (int32_t i = 0; i < family.blockBytes; ++i)
                block[i] = uint8_t(random());
            uint32_t ours[16];
            family.decode(block, ours, 4, 4);
            uint8_t theirs[64];
            squish::Decompress(theirs, block, family.flags);
            const Differences found = compareBlock(ours, theirs, family.channels);
            ASSERT_LE(found.largest, family.tolerance) << "block " << round;
            total.channels += found.channels;
        }
        // Most channels are endpoints or exact entries.
        EXPECT_LT(total.channels, 2000 * 64 / 4);
    }
}

} // namespace
} // namespace coreplayer
