#include "player/media/video/ScreenVideoDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "player/media/video/VideoDecoderDoubles.h"
#include "player/media/video/VideoFixtures.h"

namespace coreplayer {
namespace {

using testing::RecordingVideoSink;
using testing::videoMessage;

// B, G, R pixels of a picture, rows from the top.
struct BgrPicture {
    int32_t width, height;
    std::vector<uint8_t> bytes;
    const uint8_t* at(int32_t x, int32_t y) const { return &bytes[size_t((y * width + x) * 3)]; }
    uint32_t argbAt(int32_t x, int32_t y) const {
        const uint8_t* p = at(x, y);
        return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

BgrPicture patternPicture(int32_t width, int32_t height) {
    BgrPicture picture{width, height, std::vector<uint8_t>(size_t(width * height * 3))};
    for (size_t i = 0; i < picture.bytes.size(); ++i)
        picture.bytes[i] = uint8_t(i * 7 + i / 97);
    return picture;
}

void putBigEndian16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// A first-version key frame; emptyBlock names a block sent without data.
std::vector<uint8_t> screenPacket(const BgrPicture& picture, int32_t widthCode, int32_t heightCode,
                                  int32_t emptyBlock = -1) {
    const int32_t blockWidth = 16 * (widthCode + 1), blockHeight = 16 * (heightCode + 1);
    std::vector<uint8_t> out = {0x13};
    putBigEndian16(out, uint32_t(widthCode << 12 | picture.width));
    putBigEndian16(out, uint32_t(heightCode << 12 | picture.height));
    int32_t index = 0;
    for (int32_t top = picture.height; top > 0; top -= blockHeight) {
        for (int32_t left = 0; left < picture.width; left += blockWidth, ++index) {
            const int32_t w = std::min(blockWidth, picture.width - left), h = std::min(blockHeight, top);
            if (index == emptyBlock) {
                putBigEndian16(out, 0);
                continue;
            }
            std::vector<uint8_t> raw;
            for (int32_t line = 0; line < h; ++line)
                raw.insert(raw.end(), picture.at(left, top - 1 - line), picture.at(left, top - 1 - line) + w * 3);
            uLongf size = compressBound(uLong(raw.size()));
            std::vector<uint8_t> packed(size);
            compress(packed.data(), &size, raw.data(), uLong(raw.size()));
            putBigEndian16(out, uint32_t(size));
            out.insert(out.end(), packed.begin(), packed.begin() + long(size));
        }
    }
    return out;
}

class ScreenVideo : public ::testing::Test {
protected:
    ScreenVideoDecoder* open(int32_t codec) {
        VideoFormatRecord format;
        format.codecId = codec;
        format.formatCode = kVideoFormatCode;
        format.sink = &sink;
        decoder = new ScreenVideoDecoder;
        EXPECT_EQ(decoder->open(format, 0), 1);
        return decoder;
    }
    void TearDown() override {
        if (decoder)
            decoder->release();
    }
    // Feeds the bytes; answers the frame handed out, if any.
    bool decode(const std::vector<uint8_t>& bytes, int32_t timestamp = 0) {
        EXPECT_EQ(decoder->feed(videoMessage(bytes, timestamp)), 1);
        VideoFrameRecord record;
        return decoder->takeOutput(&record) == 1;
    }

    RecordingVideoSink sink;
    ScreenVideoDecoder* decoder = nullptr;
};

TEST_F(ScreenVideo, PaintsEveryBlockTopDownOrBottomUp) {
    const BgrPicture picture = patternPicture(37, 21);
    for (bool bottomUp : {false, true}) {
        sink.bottomUp = bottomUp;
        open(kVideoCodecScreen);
        ASSERT_TRUE(decode(screenPacket(picture, 0, 0)));
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 37; ++x)
                ASSERT_EQ(sink.lastBitmap()->pictureAt(x, y), picture.argbAt(x, y)) << x << "," << y << " " << bottomUp;
        decoder->release();
        decoder = nullptr;
    }
    EXPECT_EQ(sink.calls.front(), "argb 37x21 1 256");
}

TEST_F(ScreenVideo, RefusesShortAndEmptyHeadersAndInterFramesOfTypeZero) {
    open(kVideoCodecScreen);
    const std::vector<uint8_t> refused[] = {
        {0x13, 0x00, 0x10, 0x00, 0x10, 0x00},       // 6 bytes
        {0x13, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}, // width 0
        {0x13, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00}, // height 0
        {0x03, 0x00, 0x10, 0x00, 0x10, 0x00, 0x00}, // frame type 0
        {0x13, 0x00, 0x10, 0x00, 0x10, 0x00, 0x09}, // block size past the end
    };
    for (const auto& bytes : refused)
        EXPECT_FALSE(decode(bytes)) << bytes.size();
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(ScreenVideo, BlockNibblesOfFifteenMakeBlocksOf256) {
    open(kVideoCodecScreen);
    const BgrPicture picture = patternPicture(300, 20);
    ASSERT_TRUE(decode(screenPacket(picture, 15, 15)));
    EXPECT_EQ(decoder->blocks().blockWidth(), 256);
    EXPECT_EQ(decoder->blocks().blockHeight(), 256);
    EXPECT_EQ(decoder->blocks().blockColumns(), 2);
    EXPECT_EQ(decoder->blocks().blockRows(), 1);
    EXPECT_EQ(sink.lastBitmap()->pictureAt(299, 19), picture.argbAt(299, 19));
}

TEST_F(ScreenVideo, ABlockThatNeverHadDataIsOpaqueBlackAndLaterFramesKeepBlocks) {
    open(kVideoCodecScreen);
    const BgrPicture picture = patternPicture(40, 20);
    // Blocks of 16 x 16: row 0 (bottom) has blocks 0-2, row 1 (top 4 lines) 3-5.
    ASSERT_TRUE(decode(screenPacket(picture, 0, 0, 1)));
    EXPECT_EQ(sink.lastBitmap()->pictureAt(20, 19), 0xFF000000u);
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 19), picture.argbAt(0, 19));
    ASSERT_TRUE(decode(screenPacket(picture, 0, 0)));
    const BgrPicture other = patternPicture(40, 20);
    ASSERT_TRUE(decode(screenPacket(other, 0, 0, 0)));
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 19), picture.argbAt(0, 19)) << "a block sent empty keeps its pixels";
}

TEST_F(ScreenVideo, FramesBeforeTheSkipTimeAreDecodedButNotHandedOut) {
    open(kVideoCodecScreen);
    decoder->resetOutput(500);
    const BgrPicture picture = patternPicture(20, 20);
    EXPECT_FALSE(decode(screenPacket(picture, 0, 0), 499));
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_TRUE(decode(screenPacket(patternPicture(20, 20), 0, 0, -1), 500));
}

// ffmpeg's screen-video encoder's frames give back the pattern exactly.
TEST_F(ScreenVideo, FfmpegEncodedFramesDecodeToTheSourcePixels) {
    const auto tags = testing::flvVideoTags("screen-70x36.flv");
    const std::vector<uint8_t> source = testing::readFixture("screen-70x36.bgr");
    ASSERT_EQ(tags.size(), 3u);
    ASSERT_EQ(source.size(), 3u * 70 * 36 * 3);
    open(kVideoCodecScreen);
    for (size_t i = 0; i < tags.size(); ++i) {
        ASSERT_TRUE(decode(tags[i].body, tags[i].timestamp)) << i;
        BgrPicture picture{70, 36, {source.begin() + long(i * 70 * 36 * 3), source.begin() + long((i + 1) * 70 * 36 * 3)}};
        for (int32_t y = 0; y < 36; ++y)
            for (int32_t x = 0; x < 70; ++x)
                ASSERT_EQ(sink.lastBitmap()->pictureAt(x, y), picture.argbAt(x, y)) << i << ": " << x << "," << y;
    }
}

// The second version's blocks in 24-bit colour, whole or as changed rows.
TEST_F(ScreenVideo, SecondVersionBlocksAndChangedRows) {
    open(kVideoCodecScreen2);
    const BgrPicture picture = patternPicture(16, 16);
    std::vector<uint8_t> first = screenPacket(picture, 0, 0);
    first[0] = 0x16;
    // The image flags byte, then the block's own flags before its data.
    first.insert(first.begin() + 5, 0x00);
    const uint32_t size = uint32_t(first[6] << 8 | first[7]) + 1;
    first[6] = uint8_t(size >> 8);
    first[7] = uint8_t(size);
    first.insert(first.begin() + 8, 0x00);
    ASSERT_TRUE(decode(first));
    EXPECT_EQ(sink.lastBitmap()->pictureAt(3, 4), picture.argbAt(3, 4));

    // Rows 2 and 3 from the block's bottom turn white.
    std::vector<uint8_t> white(16 * 2 * 3, 0xFF);
    uLongf packedSize = compressBound(uLong(white.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, white.data(), uLong(white.size()));
    std::vector<uint8_t> changed = {0x26, 0x00, 0x10, 0x00, 0x10, 0x00};
    putBigEndian16(changed, uint32_t(packedSize + 3));
    changed.insert(changed.end(), {0x04, 2, 2});
    changed.insert(changed.end(), packed.begin(), packed.begin() + long(packedSize));
    ASSERT_TRUE(decode(changed));
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 12), 0xFFFFFFFFu);
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 13), 0xFFFFFFFFu);
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 11), picture.argbAt(0, 11));
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 14), picture.argbAt(0, 14));
    // Palette colour cannot be rebuilt without the palette: refused.
    changed[8] = 0x08 | 0x04;
    EXPECT_FALSE(decode(changed));
}

} // namespace
} // namespace coreplayer
