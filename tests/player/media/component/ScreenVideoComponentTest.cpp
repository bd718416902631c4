/*
 * Feeds hand-built pictures and recorded streams to the screen video component and compares the
 * pixels that end up in the display's bitmap. The helpers assemble a picture from its header,
 * optional extra bytes and compressed blocks, so each test can spoil or vary one part.
 * decodeFrame() is the entry point in the decoding tests: it parses the bytes, fills the bitmap
 * and reports whether the picture was accepted. Blocks are numbered from the bottom left, whereas
 * pixelAt() counts rows from the top.
 */
#include "player/media/component/ScreenVideoComponent.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "ComponentDoubles.h"
#include "player/core/PlayerFixture.h"
#include "player/media/video/VideoFixtures.h"

namespace coreplayer {
namespace {

void putBigEndian16(std::vector<uint8_t>& out, uint32_t value)
{
    // High byte first; anything above 16 bits is dropped. 0x1064 becomes 0x10, 0x64.
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& raw)
{
    // compressBound() gives the worst case, so the buffer can't be too small. compress() then sets
    // size to the bytes really written, and the rest is cut off to keep the block length right.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    packed.resize(size);
    return packed;
}

// A picture header of the codec, then each block as given: empty, or data.
std::vector<uint8_t> picture(uint8_t frameByte, int32_t width, int32_t height, int32_t blockCode,
                             const std::vector<std::vector<uint8_t>>& blocks, const std::vector<uint8_t>& extra = {})
{
    // Each size field has the block code in its top four bits and the side in the lower twelve:
    // code 1 and width 100 give 0x1064. A side of 4096 or more would run into the code. The extra
    // bytes go between the header and the first block, and an empty block is just a length of
    // zero.
    std::vector<uint8_t> out = {frameByte};
    putBigEndian16(out, uint32_t(blockCode << 12 | width));
    putBigEndian16(out, uint32_t(blockCode << 12 | height));
    out.insert(out.end(), extra.begin(), extra.end());
    for (const auto& block : blocks) {
        putBigEndian16(out, uint32_t(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

uint32_t pixelAt(SBitmapCore& bitmap, int32_t x, int32_t y)
{
    bitmap.lockBits();
    uint32_t word = 0;
    // Rows are rowBytes() apart, which needn't be four times the width. Copying the word avoids
    // reading it through a byte pointer of another type.
    std::memcpy(&word, bitmap.pixels() + int64_t(y) * bitmap.rowBytes() + 4 * x, 4);
    bitmap.unlockBits();
    return word;
}

class ScreenVideoComponentTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        component = new ScreenVideoComponent(player);
        component->addRef();
    }
    void TearDown() override
    {
        // The bitmap lets go before the test does, so the release below destroys the component
        // while the player still exists.
        display.core.setPixelSource(nullptr);
        component->release();
        PlayerFixture::TearDown();
    }

    RecordingDisplay display;
    ScreenVideoComponent* component = nullptr;
};

TEST_F(ScreenVideoComponentTest, CodecsKeyFramesAndNoSurfaces)
{
    EXPECT_EQ(component->codecId(0), 3);
    EXPECT_EQ(component->codecId(1), 6);
    EXPECT_EQ(component->codecId(2), -1);
    // The upper half of the first byte is the frame type, 1 for a key frame and 2 for one that
    // builds on earlier pictures; the lower half is the codec, here 3.
    const uint8_t key[] = {0x13, 0, 0, 0, 0};
    const uint8_t inter[] = {0x23, 0, 0, 0, 0};
    EXPECT_TRUE(component->isKeyFrame(nullptr, key, 5));
    // A header takes five bytes, one for type and codec and two for each side, so four are too few
    // even with the right first byte.
    EXPECT_FALSE(component->isKeyFrame(nullptr, key, 4));
    EXPECT_FALSE(component->isKeyFrame(nullptr, inter, 5));
    EXPECT_EQ(component->platformSurface(&display), nullptr);
    EXPECT_EQ(component->gpuSurface(&display), nullptr);
    EXPECT_EQ(component->softwareDecoder(), nullptr);
}

TEST_F(ScreenVideoComponentTest, TheGridTakesTheRemainderInItsLastColumnAndTopRow)
{
    // Block code 1 means blocks of 32. A width of 100 takes three full columns and one of 4, a
    // height of 50 one full row and one of 18, so 4 * 2 = 8 blocks have to follow.
    const std::vector<std::vector<uint8_t>> empty(8);
    const std::vector<uint8_t> bytes = picture(0x13, 100, 50, 1, empty);
    ASSERT_TRUE(component->decodeFrame(&display, bytes.data(), int32_t(bytes.size())));
    const ScreenVideoBlockDecoder& blocks = component->blocks();
    EXPECT_EQ(blocks.blockColumns(), 4);
    EXPECT_EQ(blocks.blockRows(), 2);
    EXPECT_EQ(blocks.block(0, 3).width, 4);
    EXPECT_EQ(blocks.block(0, 0).height, 32);
    // Row 1 is the upper one, as block rows count from the bottom, so the short row ends up at the
    // top of the picture.
    EXPECT_EQ(blocks.block(1, 0).height, 18);
    EXPECT_EQ(display.core.width(), 100);
    EXPECT_EQ(display.core.height(), 50);
    // Blocks that never had pixels are opaque black.
    EXPECT_EQ(pixelAt(display.core, 99, 49), 0xFF000000u);
    EXPECT_EQ(component->decodedFrames(), 1);
}

TEST_F(ScreenVideoComponentTest, MalformedPicturesAreRefused)
{
    const std::vector<std::vector<uint8_t>> empty(1);
    // The first entry ends in the middle of a block length. The second has a frame type of 0 in
    // its upper half byte. The last announces a block of 0x0040 = 64 bytes but brings only one.
    const struct {
        std::vector<uint8_t> bytes;
        const char* label;
    } cases[] = {
        {{0x13, 0x00, 0x10, 0x00, 0x10, 0x00}, "six bytes"},
        {picture(0x03, 16, 16, 0, empty), "no frame type"},
        {picture(0x13, 0, 16, 0, empty), "no width"},
        {{0x13, 0x00, 0x10, 0x00, 0x10, 0x00, 0x40, 0x01}, "a block past the end"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(component->decodeFrame(&display, c.bytes.data(), int32_t(c.bytes.size()))) << c.label;
    // Refused pictures must not be counted as decoded.
    EXPECT_EQ(component->decodedFrames(), 0);
}

TEST_F(ScreenVideoComponentTest, AnAllEmptyPictureLeavesTheBitmapAsItWas)
{
    // One block of 16x16 with three bytes a pixel, 768 in all. The values climb by 5 and wrap at
    // 256, so neighbouring pixels differ and a shifted or flipped block would show.
    std::vector<uint8_t> raw(16 * 16 * 3);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t(i * 5);
    const std::vector<uint8_t> first = picture(0x13, 16, 16, 0, {deflated(raw)});
    ASSERT_TRUE(component->decodeFrame(&display, first.data(), int32_t(first.size())));
    // Row 0 of the block is the picture's bottom row: B, G, R 0, 5, 10.
    EXPECT_EQ(pixelAt(display.core, 0, 15), 0xFF0A0500u);
    display.core.lockBits();
    const std::vector<uint8_t> before(display.core.pixels(), display.core.pixels() + 16 * display.core.rowBytes());
    display.core.unlockBits();

    // Frame type 2 with a single block of length zero: nothing to decode, so the pixels of the
    // first picture have to stay, and the call still succeeds.
    const std::vector<uint8_t> empty = picture(0x23, 16, 16, 0, {{}});
    ASSERT_TRUE(component->decodeFrame(&display, empty.data(), int32_t(empty.size())));
    display.core.lockBits();
    const std::vector<uint8_t> after(display.core.pixels(), display.core.pixels() + 16 * display.core.rowBytes());
    display.core.unlockBits();
    EXPECT_EQ(before, after);
}

TEST_F(ScreenVideoComponentTest, APaletteOfAWrongLengthIsIgnored)
{
    // Block of one palette-coded pixel naming entry 1, flags: colour depth 2.
    const std::vector<uint8_t> coded = deflated({1});
    std::vector<uint8_t> block = {0x10};
    block.insert(block.end(), coded.begin(), coded.end());
    // Builds the same one-pixel picture with a palette in front: a flag byte of 1, the packed
    // length and the packed bytes. Without a palette the flag byte is 0 and nothing follows it.
    // The first byte 0x16 is a key frame of codec 6.
    auto withPalette = [&](size_t paletteBytes) {
        std::vector<uint8_t> palette(paletteBytes, 0x40);
        const std::vector<uint8_t> packed = deflated(palette);
        std::vector<uint8_t> extra = {0x01};
        putBigEndian16(extra, uint32_t(packed.size()));
        extra.insert(extra.end(), packed.begin(), packed.end());
        return picture(0x16, 1, 1, 0, {block}, extra);
    };
    const std::vector<uint8_t> plain = picture(0x16, 1, 1, 0, {block}, {0x00});
    ASSERT_TRUE(component->decodeFrame(&display, plain.data(), int32_t(plain.size())));
    // Entry 1 as it is without a palette in the stream, kept as the reference for the short one.
    const uint32_t defaultColour = pixelAt(display.core, 0, 0);

    // A full palette has 128 entries of three bytes, 384 in all, so this one lacks a single byte.
    // The picture is still accepted, but its pixel keeps the default colour.
    const std::vector<uint8_t> short383 = withPalette(383);
    ASSERT_TRUE(component->decodeFrame(&display, short383.data(), int32_t(short383.size())));
    EXPECT_EQ(pixelAt(display.core, 0, 0), defaultColour);

    const std::vector<uint8_t> whole = withPalette(384);
    ASSERT_TRUE(component->decodeFrame(&display, whole.data(), int32_t(whole.size())));
    // With all 384 bytes present, entry 1 is 0x40 in each channel and the pixel follows it.
    EXPECT_EQ(pixelAt(display.core, 0, 0), 0xFF404040u);
}

TEST_F(ScreenVideoComponentTest, FfmpegStreamsDecodeAsFfmpegDecodesThem)
{
    const struct {
        const char* stream;
        int32_t width, height;
    } streams[] = {
        {"screen-70x36", 70, 36},
        {"screen2-palette-150x90", 150, 90},
        {"screen2-24bit-150x90", 150, 90},
    };
    for (const auto& s : streams) {
        const auto tags = testing::flvVideoTags(std::string(s.stream) + ".flv");
        const std::vector<uint8_t> decoded = testing::readFixture(std::string(s.stream) + ".bgr");
        // Three bytes a pixel without padding: 70x36 gives 7560.
        const size_t frameBytes = size_t(s.width * s.height * 3);
        ASSERT_FALSE(tags.empty()) << s.stream;
        // The first version's reference holds the source picture once.
        const bool everyFrame = decoded.size() == tags.size() * frameBytes;
        ASSERT_TRUE(everyFrame || decoded.size() == frameBytes) << s.stream;
        auto* screen = new ScreenVideoComponent(player);
        RecordingDisplay shown;
        // The bitmap is the only holder of this component, so clearing the source after the loop
        // destroys it.
        shown.core.setPixelSource(screen);
        for (size_t i = 0; i < tags.size(); ++i) {
            // Each tag goes to the same component in stream order, because later pictures may
            // leave blocks empty and rely on what is already there.
            ASSERT_TRUE(screen->decodeFrame(&shown, tags[i].body.data(), int32_t(tags[i].body.size())))
                << s.stream << " " << i;
            // With a single reference picture only the first result is compared, but the remaining
            // tags still have to decode without error.
            if (!everyFrame && i > 0)
                continue;
            const uint8_t* frame = decoded.data() + (everyFrame ? i * frameBytes : 0);
            // Counting first gives one message for a bad frame instead of one for each wrong
            // pixel.
            int32_t mismatches = 0;
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x) {
                    const uint8_t* p = frame + (y * s.width + x) * 3;
                    // The reference is stored from the top row down as blue, green, red; the
                    // bitmap's word has opaque alpha on top, then red, green and blue.
                    const uint32_t want = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                    mismatches += pixelAt(shown.core, x, y) != want;
                }
            EXPECT_EQ(mismatches, 0) << s.stream << " frame " << i;
        }
        shown.core.setPixelSource(nullptr);
    }
}

} // namespace
} // namespace coreplayer
