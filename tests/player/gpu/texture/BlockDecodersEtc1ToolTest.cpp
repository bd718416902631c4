// etc1tool as a judge of the ETC1 decoder: it encodes pictures the test
// writes into ETC1 blocks, decodes them itself into a picture, and the
// decoder's reading of the same blocks must be that picture exactly.

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "player/gpu/texture/BlockDecoders.h"

namespace coreplayer {
namespace {

// A multiple of 4, so the picture is 8 x 8 whole blocks and needs no padding.
constexpr int32_t kSide = 32;

// Smooth ramps with noise, so that both of ETC1's modes and many tables occur.
std::vector<uint8_t> picture(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            uint8_t* pixel = &rgba[size_t(y * kSide + x) * 4];
            // Noise runs from -32 to 31; the cast to signed comes before the subtraction, which
            // would wrap otherwise.
            const int32_t noise = int32_t(random() % 64) - 32;
            // The noise enters red as it is, green negated and blue doubled, so the channels do
            // not move together. The clamp matters at the edges: 31 * 8 + 31 = 279 becomes 255.
            pixel[0] = uint8_t(std::clamp(x * 8 + noise, 0, 255));
            pixel[1] = uint8_t(std::clamp(y * 8 - noise, 0, 255));
            pixel[2] = uint8_t(std::clamp((x + y) * 4 + noise * 2, 0, 255));
            pixel[3] = 255;
        }
    }
    return rgba;
}

class BlockDecodersEtc1ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v etc1tool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "etc1tool is not installed (tools/ensure-packages.sh installs it)";
        // The process id keeps test runs at the same time out of each other's files.
        folder = std::filesystem::temp_directory_path() / ("etc1tool-judge-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The folder name is still empty when SetUp skipped the test, and after a failure the
        // files stay for a look.
        if (!folder.empty() && !HasFailure())
            std::filesystem::remove_all(folder);
    }

    bool run(const std::string& arguments)
    {
        // A run stopped by the timeout returns a nonzero status, so a hanging tool counts as a
        // failure.
        return std::system(("timeout 60 etc1tool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::filesystem::path folder;
};

TEST_F(BlockDecodersEtc1ToolTest, TheDecoderReadsEtc1toolsBlocksAsEtc1toolDoes)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::string source = (folder / "source.png").string();
        const std::string blocks = (folder / "blocks.raw").string();
        const std::string headed = (folder / "blocks.pkm").string();
        const std::string decoded = (folder / "decoded.png").string();
        std::vector<uint8_t> rgba = picture(seed);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(png_image_write_to_file(&image, source.c_str(), 0, rgba.data(), 0, nullptr));
        // Encoded twice: the bare blocks are for our decoder, while the tool needs the header to
        // learn the size when it decodes.
        ASSERT_TRUE(run(source + " --encodeNoHeader -o " + blocks));
        ASSERT_TRUE(run(source + " --encode -o " + headed));
        ASSERT_TRUE(run(headed + " --decode -o " + decoded));

        std::ifstream in(blocks, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 64 blocks of 8 bytes, 512 in all; a header would make the file longer.
        ASSERT_EQ(data.size(), size_t(kSide / 4) * (kSide / 4) * 8);
        std::vector<uint32_t> ours(size_t(kSide) * kSide);
        decodeEtc1Image(data.data(), ours.data(), kSide, kSide, false);

        png_image judged{};
        judged.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&judged, decoded.c_str()));
        // Set between the two calls, as the first fills in the file's own format. On a
        // little-endian machine these bytes read as the decoder's words.
        judged.format = PNG_FORMAT_BGRA;
        ASSERT_EQ(judged.width, uint32_t(kSide));
        std::vector<uint32_t> theirs(size_t(kSide) * kSide);
        ASSERT_TRUE(png_image_finish_read(&judged, nullptr, theirs.data(), 0, nullptr));
        int32_t differing = 0;
        // Only colour is compared; the alpha byte is masked off on both sides.
        for (size_t i = 0; i < ours.size(); ++i)
            differing += (ours[i] & 0x00ffffffu) != (theirs[i] & 0x00ffffffu) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
} // namespace coreplayer
