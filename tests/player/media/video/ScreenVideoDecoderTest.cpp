/*
 * Builds screen-video messages byte by byte, feeds them to a ScreenVideoDecoder and compares the
 * bitmap kept by the recording sink with the expected pixels. First-version frames come from
 * screenPacket; second-version ones are put together from block2, frame2, keyFrame2 and
 * interFrame2, and others are read from ffmpeg fixtures. The ScreenVideo fixture holds one decoder
 * at a time, and a test that needs another releases the old one and clears the pointer before it
 * calls open again. The sink lives through the whole test, so lastBitmap is the newest bitmap of
 * whichever decoder ran last.
 */
#include "player/media/video/ScreenVideoDecoder.h"

#include <gtest/gtest.h>
#include <set>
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
    // Rows follow each other without padding: in a picture 40 wide, pixel (2, 1) starts at byte
    // (40 + 2) * 3 = 126.
    const uint8_t* at(int32_t x, int32_t y) const { return &bytes[size_t((y * width + x) * 3)]; }
    uint32_t argbAt(int32_t x, int32_t y) const {
        const uint8_t* p = at(x, y);
        // The source has no alpha, so the expected pixel is made opaque. Byte 2 is red and byte 0
        // blue, hence the reversed order.
        return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

BgrPicture patternPicture(int32_t width, int32_t height) {
    BgrPicture picture{width, height, std::vector<uint8_t>(size_t(width * height * 3))};
    // i * 7 alone would repeat every 256 bytes; adding i / 97 moves the sequence on by one every
    // 97 bytes. The result depends on the size alone, so equal sizes give equal pictures.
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
    // A size code of 0 means 16 pixels and 15 means 256. The code shares 16 bits with the
    // picture's size: code 15 and width 300 give 0xF12C, so a width or height has to stay below
    // 4096.
    const int32_t blockWidth = 16 * (widthCode + 1), blockHeight = 16 * (heightCode + 1);
    // The high four bits are the frame type, 1 for a key frame, and the low four the codec, 3 for
    // the first version.
    std::vector<uint8_t> out = {0x13};
    putBigEndian16(out, uint32_t(widthCode << 12 | picture.width));
    putBigEndian16(out, uint32_t(heightCode << 12 | picture.height));
    int32_t index = 0;
    for (int32_t top = picture.height; top > 0; top -= blockHeight) {
        for (int32_t left = 0; left < picture.width; left += blockWidth, ++index) {
            const int32_t w = std::min(blockWidth, picture.width - left), h = std::min(blockHeight, top);
            // An empty block is just a size of 0. The loop header still advances index and left,
            // so the blocks after it keep their places; the default of -1 matches no block.
            if (index == emptyBlock) {
                putBigEndian16(out, 0);
                continue;
            }
            std::vector<uint8_t> raw;
            // Lines inside a block go from the bottom up as well.
            for (int32_t line = 0; line < h; ++line)
                raw.insert(raw.end(), picture.at(left, top - 1 - line), picture.at(left, top - 1 - line) + w * 3);
            // compressBound gives the room needed at worst; compress then overwrites size with the
            // real length, which is what the size bytes and the copy below use. That length has to
            // fit in 16 bits.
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
    // Overwrites the decoder pointer, so an earlier decoder must have been released by then. The
    // format points at the fixture's own sink, which outlives the release in TearDown.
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
        // The decoder takes a message even when it refuses the frame inside, so a refusal shows
        // only as an output that cannot be taken. Taking the output also frees the decoder for the
        // next message.
        EXPECT_EQ(decoder->feed(videoMessage(bytes, timestamp)), 1);
        VideoFrameRecord record;
        return decoder->takeOutput(&record) == 1;
    }

    // The first mismatching pixel fails the test.
    void expectShows(const BgrPicture& picture, const std::string& label) {
        // Needs a bitmap to exist, since lastBitmap is null until the decoder has asked the sink
        // for one. It returns at the first mismatch, so a wrong frame gives one message and not
        // thousands.
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x)
                if (sink.lastBitmap()->pictureAt(x, y) != picture.argbAt(x, y)) {
                    ADD_FAILURE() << label << ": pixel " << x << "," << y << " is " << std::hex
                                  << sink.lastBitmap()->pictureAt(x, y) << ", not " << picture.argbAt(x, y);
                    return;
                }
    }

    RecordingVideoSink sink;
    ScreenVideoDecoder* decoder = nullptr;
};

TEST(ScreenVideoBlocksTest, AFreshStoreHasSixtyFourPixelBlocksAndNoLayout) {
    ZlibBlockInflater inflater;
    // No message is fed, so the values checked are the ones the constructor leaves.
    const ScreenVideoBlockDecoder blocks(inflater);
    EXPECT_EQ(blocks.blockWidth(), 64);
    EXPECT_EQ(blocks.blockHeight(), 64);
    EXPECT_EQ(blocks.blockRows() * blocks.blockColumns(), 0);
    EXPECT_EQ(blocks.pictureWidth() + blocks.pictureHeight(), 0);
}

TEST_F(ScreenVideo, PaintsEveryBlockTopDownOrBottomUp) {
    // With blocks of 16 the columns are 16, 16 and 5 wide and the rows 16 and 5 high, so cut
    // blocks at the right and top edges are covered too.
    const BgrPicture picture = patternPicture(37, 21);
    for (bool bottomUp : {false, true}) {
        // Set before decoding, because the sink gives the row order to a surface when it creates
        // it.
        sink.bottomUp = bottomUp;
        open(kVideoCodecScreen);
        ASSERT_TRUE(decode(screenPacket(picture, 0, 0)));
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 37; ++x)
                ASSERT_EQ(sink.lastBitmap()->pictureAt(x, y), picture.argbAt(x, y)) << x << "," << y << " " << bottomUp;
        // Cleared after the release so that TearDown does not release the same decoder a second
        // time.
        decoder->release();
        decoder = nullptr;
    }
    // The first call belongs to the top-down round; the last two numbers are the kind and flags
    // the decoder passed.
    EXPECT_EQ(sink.calls.front(), "argb 37x21 1 256");
}

TEST_F(ScreenVideo, RefusesShortAndEmptyHeadersAndInterFramesOfTypeZero) {
    open(kVideoCodecScreen);
    // The entries are variations on the message of a 16 x 16 picture, where 0x00 0x10 is block
    // code 0 and size 16. The last one announces 9 bytes of block data and then ends.
    const std::vector<uint8_t> refused[] = {
        {0x13, 0x00, 0x10, 0x00, 0x10, 0x00},       // 6 bytes
        {0x13, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}, // width 0
        {0x13, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00}, // height 0
        {0x03, 0x00, 0x10, 0x00, 0x10, 0x00, 0x00}, // frame type 0
        {0x13, 0x00, 0x10, 0x00, 0x10, 0x00, 0x09}, // block size past the end
    };
    for (const auto& bytes : refused)
        EXPECT_FALSE(decode(bytes)) << bytes.size();
    // A message has to be refused before the sink is asked for a bitmap.
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(ScreenVideo, BlockNibblesOfFifteenMakeBlocksOf256) {
    open(kVideoCodecScreen);
    // 300 pixels in blocks of 256 make two columns, the second 44 wide, while all 20 lines fit in
    // one row. The pixel checked at the end lies in that cut second block.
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
    // Pixel (20, 19) is on the bottom line and 20 / 16 is 1, so it belongs to block 1, the one
    // sent empty. Pixel (0, 19) belongs to block 0, which had data.
    EXPECT_EQ(sink.lastBitmap()->pictureAt(20, 19), 0xFF000000u);
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 19), picture.argbAt(0, 19));
    ASSERT_TRUE(decode(screenPacket(picture, 0, 0)));
    const BgrPicture other = patternPicture(40, 20);
    ASSERT_TRUE(decode(screenPacket(other, 0, 0, 0)));
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 19), picture.argbAt(0, 19)) << "a block sent empty keeps its pixels";
}

TEST_F(ScreenVideo, FramesBeforeTheSkipTimeAreDecodedButNotHandedOut) {
    open(kVideoCodecScreen);
    // The limit itself is included: a frame at 499 is held back without a bitmap being asked for,
    // and one at 500 is handed out.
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
    // Three frames of 70 * 36 * 3 = 7560 bytes each, stored one after another with the top row
    // first.
    ASSERT_EQ(source.size(), 3u * 70 * 36 * 3);
    // One decoder takes all the frames in order, because a later frame may leave blocks out and
    // rely on the pixels already there.
    open(kVideoCodecScreen);
    for (size_t i = 0; i < tags.size(); ++i) {
        ASSERT_TRUE(decode(tags[i].body, tags[i].timestamp)) << i;
        // Cuts frame i out of the source; frame 1 is bytes 7560 up to 15120.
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
    // A 16 x 16 picture is one block, so the first-version message needs a single size patched to
    // become a second-version one. The steps below run front to back, since each insertion moves
    // the bytes after it.
    std::vector<uint8_t> first = screenPacket(picture, 0, 0);
    // Still a key frame, now with codec 6.
    first[0] = 0x16;
    // The image flags byte, then the block's own flags before its data.
    first.insert(first.begin() + 5, 0x00);
    // With the image flags inserted at 5, the size has moved to bytes 6 and 7. It grows by one
    // because it counts the block's flags byte, which goes in at 8, just ahead of the data.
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
    // Frame type 2, an inter frame, with the same 16 x 16 header and image flags of 0.
    std::vector<uint8_t> changed = {0x26, 0x00, 0x10, 0x00, 0x10, 0x00};
    // The three extra bytes are the block's flags, the first changed row and the number of rows.
    putBigEndian16(changed, uint32_t(packedSize + 3));
    changed.insert(changed.end(), {0x04, 2, 2});
    changed.insert(changed.end(), packed.begin(), packed.begin() + long(packedSize));
    ASSERT_TRUE(decode(changed));
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 12), 0xFFFFFFFFu);
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 13), 0xFFFFFFFFu);
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 11), picture.argbAt(0, 11));
    EXPECT_EQ(sink.lastBitmap()->pictureAt(0, 14), picture.argbAt(0, 14));
    // Colour depth 1 names no colour coding: refused.
    changed[8] = 0x08 | 0x04;
    EXPECT_FALSE(decode(changed));
}

// The flags bytes of a second-version frame's blocks that carry data (the
// frames ffmpeg writes send no palette).
std::set<uint8_t> secondVersionBlockFlags(const std::vector<uint8_t>& body) {
    const int32_t blockWidth = 16 * ((body[1] >> 4) + 1), blockHeight = 16 * ((body[3] >> 4) + 1);
    // The low four bits of the first byte and all of the second make a 12-bit size; the high four
    // bits are the block code read above.
    const int32_t width = (body[1] & 15) << 8 | body[2], height = (body[3] & 15) << 8 | body[4];
    // Rounds up so that cut blocks count: 150 pixels in blocks of 16 make (150 + 15) / 16 = 10
    // columns.
    const int32_t blocks = ((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight);
    std::set<uint8_t> flags;
    // Five header bytes and the image flags come before the first block. A palette block would sit
    // here too, which is why the stream may not have one.
    size_t at = 6;
    for (int32_t block = 0; block < blocks; ++block) {
        const size_t size = size_t(body[at] << 8 | body[at + 1]);
        // A block of size 0 has no flags byte; the two bytes at its place would belong to the next
        // block.
        if (size > 0)
            flags.insert(body[at + 2]);
        at += 2 + size;
    }
    return flags;
}

// ffmpeg's second-version encoder codes its test pattern through the
// palette (lossily) or in 24 bits, and compresses the frames between key
// frames alone or against the key frame's blocks: ffmpeg's own decoding is
// the judge.
TEST_F(ScreenVideo, FfmpegSecondVersionFramesDecodeAsFfmpegDecodesThem) {
    const struct {
        const char* stream;
        // Block flags the stream must have for the case to test them.
        std::set<uint8_t> flags;
    } streams[] = {
        {"screen2-palette-150x90", {0x10, 0x11, 0x15}},
        {"screen2-24bit-150x90", {0x00, 0x01, 0x04, 0x05}},
    };
    for (const auto& [stream, wanted] : streams) {
        const auto tags = testing::flvVideoTags(std::string(stream) + ".flv");
        const std::vector<uint8_t> decoded = testing::readFixture(std::string(stream) + ".bgr");
        // 40,500 bytes a frame, so the twelve frames take 486,000.
        const size_t frameBytes = 150 * 90 * 3;
        ASSERT_EQ(tags.size(), 12u) << stream;
        ASSERT_EQ(decoded.size(), tags.size() * frameBytes) << stream;
        std::set<uint8_t> flagsSeen;
        for (const auto& tag : tags) {
            const std::set<uint8_t> flags = secondVersionBlockFlags(tag.body);
            flagsSeen.insert(flags.begin(), flags.end());
        }
        // Compared for equality, so a stream that lacks a flag, or brings one nobody listed, fails
        // before any pixel is looked at.
        EXPECT_EQ(flagsSeen, wanted) << stream;
        // Each stream gets its own decoder, so no key-frame blocks or pixels carry over from the
        // stream before.
        open(kVideoCodecScreen2);
        for (size_t i = 0; i < tags.size(); ++i) {
            ASSERT_TRUE(decode(tags[i].body, tags[i].timestamp)) << stream << " " << i;
            const auto frame = decoded.begin() + long(i * frameBytes);
            expectShows({150, 90, {frame, frame + long(frameBytes)}}, std::string(stream) + " frame " + std::to_string(i));
        }
        decoder->release();
        decoder = nullptr;
    }
}

// One block coding each default palette entry, then every 15-bit colour.
TEST_F(ScreenVideo, PaletteCodesGiveTheColoursFfmpegGivesThem) {
    const auto tags = testing::flvVideoTags("screen2-palette-codes.flv");
    const std::vector<uint8_t> decoded = testing::readFixture("screen2-palette-codes.bgr");
    ASSERT_EQ(tags.size(), 1u);
    // 256 * 129 is 33,024 pixels, which leaves room for the 128 palette entries and the 32,768
    // colours of 15 bits.
    ASSERT_EQ(decoded.size(), 256u * 129 * 3);
    open(kVideoCodecScreen2);
    ASSERT_TRUE(decode(tags[0].body));
    expectShows({256, 129, decoded}, "palette codes");
}

std::vector<uint8_t> zlibPacked(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    // Drops the spare room of compressBound. Callers take the block's size from this vector, so
    // the length has to be exact.
    packed.resize(size);
    return packed;
}

// Raw deflate data that refers back into dictionary.
std::vector<uint8_t> primedPacked(const std::vector<uint8_t>& raw, const std::vector<uint8_t>& dictionary) {
    z_stream stream{};
    // Negative window bits give raw deflate data, without zlib's header and checksum. Nothing in
    // the data then tells which dictionary was used, and the reader has to supply the same bytes
    // itself.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Has to come before deflate, so that the very first bytes can already be coded as references
    // into the dictionary.
    deflateSetDictionary(&stream, dictionary.data(), uInt(dictionary.size()));
    // deflate is called once with Z_FINISH, so the whole result must fit; the spare bytes are cut
    // off below by total_out.
    std::vector<uint8_t> packed(deflateBound(&stream, uLong(raw.size())) + 16);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = uInt(raw.size());
    stream.next_out = packed.data();
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// A block of a second-version frame: its flags, position bytes and data.
std::vector<uint8_t> block2(uint8_t flags, const std::vector<uint8_t>& packed, std::vector<uint8_t> position = {}) {
    // In the flags used below, 0x10 stands for palette codes, 0x04 for changed rows and 0x01 for
    // data compressed against the key frame's block, so 0x15 is all three. The position bytes come
    // between flags and data, as {1, 1} does for one row starting at row 1.
    std::vector<uint8_t> out = {flags};
    out.insert(out.end(), position.begin(), position.end());
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// A 4 x 2 picture of blocks of 16 x 16: one block, rows from the bottom,
// after the palette block given whole (its size bytes and data), if any.
std::vector<uint8_t> frame2(int32_t frameType, const std::vector<uint8_t>& block,
                            const std::vector<uint8_t>& paletteBlock) {
    // Type 1 gives a first byte of 0x16 and type 2 gives 0x26. Both block codes are 0, so the 4 x
    // 2 picture is a single cut block. The sixth byte, the image flags, is 1 exactly when a
    // palette block follows.
    std::vector<uint8_t> out = {uint8_t(frameType << 4 | 6), 0x00, 4, 0x00, 2,
                                uint8_t(paletteBlock.empty() ? 0 : 1)};
    out.insert(out.end(), paletteBlock.begin(), paletteBlock.end());
    putBigEndian16(out, uint32_t(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

// Takes the packed palette bare and puts its size in front, whereas frame2 copies a palette block
// as it is and so can carry a false size.
std::vector<uint8_t> keyFrame2(const std::vector<uint8_t>& block, const std::vector<uint8_t>& packedPalette = {}) {
    std::vector<uint8_t> paletteBlock;
    if (!packedPalette.empty()) {
        putBigEndian16(paletteBlock, uint32_t(packedPalette.size()));
        paletteBlock.insert(paletteBlock.end(), packedPalette.begin(), packedPalette.end());
    }
    return frame2(1, block, paletteBlock);
}

std::vector<uint8_t> interFrame2(const std::vector<uint8_t>& block) {
    return frame2(2, block, {});
}

std::vector<uint8_t> bgrBytes(uint8_t first) {
    // Two rows of 4 pixels at 3 bytes each, the bottom row first. bgrBytes(1) runs 1, 10, 19 and
    // so on up to 208.
    std::vector<uint8_t> bytes(4 * 2 * 3);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(first + i * 9);
    return bytes;
}

// 0xRRGGBB colours of the picture, its top row first, as ARGB.
BgrPicture picture4x2(std::vector<uint32_t> topDown) {
    BgrPicture picture{4, 2, {}};
    // Turns the colour round into the B, G, R order of the picture: 0x123456 is stored as 0x56,
    // 0x34, 0x12.
    for (uint32_t rgb : topDown)
        picture.bytes.insert(picture.bytes.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
    return picture;
}

BgrPicture bgrPicture4x2(const std::vector<uint8_t>& bottomUp) {
    BgrPicture picture{4, 2, {}};
    // A row is 12 bytes. The second one stored is the top row, so it goes in first.
    picture.bytes.insert(picture.bytes.end(), bottomUp.begin() + 12, bottomUp.end());
    picture.bytes.insert(picture.bytes.end(), bottomUp.begin(), bottomUp.begin() + 12);
    return picture;
}

struct SecondVersionCase {
    const char* name;
    // Every frame but the last is accepted.
    std::vector<std::vector<uint8_t>> frames;
    bool lastAccepted;
    // What an accepted last frame shows.
    BgrPicture shown;
};

// Each case runs on a decoder of its own, so a palette or key-frame block lasts from one frame to
// the next inside a case and no further. The refused cases leave shown empty, as nobody reads it.
std::vector<SecondVersionCase> secondVersionCases() {
    const std::vector<uint8_t> key = bgrBytes(1);
    // Three new bytes, then the key frame's from the fourth on: mostly a
    // reference into them.
    std::vector<uint8_t> nearKey = key;
    nearKey[0] = nearKey[1] = nearKey[2] = 0xEE;
    // Sent as a whole block between key frames. The frame after it is still packed against key, so
    // a decoder that had taken these bytes as its dictionary would show other pixels than nearKey.
    const std::vector<uint8_t> other = bgrBytes(100);
    // One code a pixel, 0 to 3 in the bottom row and 4 to 7 in the top one. The changed-rows case
    // replaces row 1, the top one, with codes 0 to 3, so both rows end up with the same four
    // colours. Its dictionary is these codes, not the colours they stand for.
    const std::vector<uint8_t> keyCodes = {0, 1, 2, 3, 4, 5, 6, 7};
    // White, red; 15-bit red, green, blue, blue 1, the last entry, 15-bit grey 16.
    const std::vector<uint8_t> defaultCodes = {5,    10,   0xFC, 0x00, 0x83, 0xE0, 0x80,
                                               0x1F, 0x80, 0x01, 127,  0xC2, 0x10};
    std::vector<uint8_t> palette(128 * 3);
    // Palette entries are stored red, green, blue, so entry 0 is 0x123456. The default palette has
    // black there, which tells the two apart.
    palette[0] = 0x12, palette[1] = 0x34, palette[2] = 0x56;
    const std::vector<uint8_t> allEntryZero(8, 0);
    // A code byte below 0x80 names a palette entry; one from 0x80 on starts a two-byte code with
    // five bits each of red, green and blue. 0xC2 0x10 holds 16 three times, and 16 widens to 16
    // << 3 | 16 >> 2 = 132, the 0x84 expected in the first case.
    return {
        {"palette entries and 15-bit colours",
         {keyFrame2(block2(0x10, zlibPacked(defaultCodes)))},
         true,
         picture4x2({0x0000FF, 0x000008, 0xEEEEEE, 0x848484, 0xFFFFFF, 0xFF0000, 0xFF0000, 0x00FF00})},
        {"a palette of the stream's own, kept for later frames",
         {keyFrame2(block2(0x10, zlibPacked(allEntryZero)), zlibPacked(palette)),
          keyFrame2(block2(0x10, zlibPacked(allEntryZero)))},
         true,
         picture4x2(std::vector<uint32_t>(8, 0x123456))},
        {"a block compressed against the key frame's",
         {keyFrame2(block2(0x00, zlibPacked(key))), interFrame2(block2(0x01, primedPacked(nearKey, key)))},
         true,
         bgrPicture4x2(nearKey)},
        {"changed palette-coded rows compressed against the key frame's codes",
         {keyFrame2(block2(0x10, zlibPacked(keyCodes))),
          interFrame2(block2(0x15, primedPacked({0, 1, 2, 3}, keyCodes), {1, 1}))},
         true,
         picture4x2({0x000000, 0x333333, 0x666666, 0x999999, 0x000000, 0x333333, 0x666666, 0x999999})},
        {"a whole block between key frames is not what later blocks are compressed against",
         {keyFrame2(block2(0x00, zlibPacked(key))), interFrame2(block2(0x00, zlibPacked(other))),
          interFrame2(block2(0x01, primedPacked(nearKey, key)))},
         true,
         bgrPicture4x2(nearKey)},
        {"a block with no data after its flags keeps its pixels",
         {keyFrame2(block2(0x00, zlibPacked(key))), interFrame2(block2(0x00, {}))},
         true,
         bgrPicture4x2(key)},
        {"compressed against a key frame in a key frame",
         {keyFrame2(block2(0x00, zlibPacked(key))), keyFrame2(block2(0x01, primedPacked(nearKey, key)))},
         false,
         {}},
        {"compressed against a key frame before any", {interFrame2(block2(0x01, primedPacked(key, key)))}, false, {}},
        {"compressed against a key frame that sent the block empty",
         {keyFrame2(block2(0x00, zlibPacked(key))), keyFrame2(block2(0x00, {})),
          interFrame2(block2(0x01, primedPacked(nearKey, key)))},
         false,
         {}},
        {"compressed against a block of the same frame",
         {keyFrame2(block2(0x00, zlibPacked(key))), interFrame2(block2(0x02, zlibPacked(key), {0, 0}))},
         false,
         {}},
        {"colour depth 1", {keyFrame2(block2(0x08, zlibPacked(key)))}, false, {}},
        {"colour depth 3", {keyFrame2(block2(0x18, zlibPacked(key)))}, false, {}},
        {"a 15-bit code cut short",
         {keyFrame2(block2(0x10, zlibPacked({0, 1, 2, 3, 4, 5, 6, 0x80})))},
         false,
         {}},
        {"palette codes for 7 pixels", {keyFrame2(block2(0x10, zlibPacked({0, 1, 2, 3, 4, 5, 6})))}, false, {}},
        {"palette codes for 9 pixels",
         {keyFrame2(block2(0x10, zlibPacked({0, 1, 2, 3, 4, 5, 6, 7, 8})))},
         false,
         {}},
        {"a palette of 127 entries is ignored, the stream's own staying",
         {keyFrame2(block2(0x10, zlibPacked(allEntryZero)), zlibPacked(palette)),
          keyFrame2(block2(0x10, zlibPacked(allEntryZero)), zlibPacked(std::vector<uint8_t>(127 * 3 + 2)))},
         true,
         picture4x2(std::vector<uint32_t>(8, 0x123456))},
    };
}

TEST_F(ScreenVideo, SecondVersionBlockFlagsAndPalettes) {
    for (const SecondVersionCase& test : secondVersionCases()) {
        open(kVideoCodecScreen2);
        for (size_t i = 0; i + 1 < test.frames.size(); ++i)
            ASSERT_TRUE(decode(test.frames[i])) << test.name << ": frame " << i;
        // A case with a single frame skips the loop above and is judged here alone.
        EXPECT_EQ(decode(test.frames.back()), test.lastAccepted) << test.name;
        if (test.lastAccepted)
            expectShows(test.shown, test.name);
        decoder->release();
        decoder = nullptr;
    }
}

// A palette block that holds no palette is passed over, the palette before it
// staying and the image blocks read after it; one cut inside its size is not.
TEST_F(ScreenVideo, SecondVersionPaletteBlocksHoldingNoPaletteArePassedOver) {
    std::vector<uint8_t> palette(128 * 3);
    palette[0] = 0x12, palette[1] = 0x34, palette[2] = 0x56;
    const std::vector<uint8_t> allEntryZero = block2(0x10, zlibPacked(std::vector<uint8_t>(8, 0)));
    // 129 entries make 387 bytes once inflated. The size bytes put in front are right, so the
    // number of entries is the only thing wrong with this block.
    const std::vector<uint8_t> longPacked = zlibPacked(std::vector<uint8_t>(129 * 3, 0x77));
    std::vector<uint8_t> longPalette;
    putBigEndian16(longPalette, uint32_t(longPacked.size()));
    longPalette.insert(longPalette.end(), longPacked.begin(), longPacked.end());
    // 0x78 0x9C is a zlib header with nothing behind it. With the size of 0xFFFF the image block
    // follows the two size bytes directly, so reading has to go on from there.
    const struct {
        const char* name;
        std::vector<uint8_t> paletteBlock;
    } cases[] = {
        {"a size of 0", {0x00, 0x00}},
        {"a size past the message", {0xFF, 0xFF}},
        {"data that does not inflate", {0x00, 0x02, 0x78, 0x9C}},
        {"a palette of 129 entries", longPalette},
    };
    for (const auto& test : cases) {
        open(kVideoCodecScreen2);
        // Gives the stream its own palette first. Entry 0 still showing 0x123456 after the second
        // frame proves that this palette stayed and that the default one did not come back.
        ASSERT_TRUE(decode(keyFrame2(allEntryZero, zlibPacked(palette)))) << test.name;
        EXPECT_TRUE(decode(frame2(1, allEntryZero, test.paletteBlock))) << test.name;
        expectShows(picture4x2(std::vector<uint32_t>(8, 0x123456)), test.name);
        decoder->release();
        decoder = nullptr;
    }
    open(kVideoCodecScreen2);
    // The image flags announce a palette block, but only one of its two size bytes is there.
    EXPECT_FALSE(decode({0x16, 0x00, 0x04, 0x00, 0x02, 0x01, 0x00})) << "half a size";
}

} // namespace
} // namespace coreplayer
