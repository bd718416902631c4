// The GPU path's pixel and video helpers: rescaling rows, the ordered
// dither, a video source's current frame and key frames by codec.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/gpu/GLUtilities.h"

namespace coreplayer {
namespace {

// Rows of words in memory; each read is counted by its length.
class MemoryRows : public PixelRows {
public:
    // Words start at zero and lie row after row. A size of 0 by 0 gives an empty vector, which is
    // what the "nothing to fill" case compares with.
    MemoryRows(int32_t width, int32_t height) : m_width(width), m_height(height), words(size_t(width * height)) {}

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    // The index is flat and unchecked, so x + count must stay within the width; a longer run would
    // go on into the next row unnoticed.
    void readRow(int32_t x, int32_t y, uint32_t* out, int32_t count) override
    {
        reads.push_back(count);
        for (int32_t i = 0; i < count; ++i)
            out[i] = words[size_t(y * m_width + x + i)];
    }
    void writeRow(int32_t x, int32_t y, const uint32_t* in, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            words[size_t(y * m_width + x + i)] = in[i];
    }

    // Each source word tells its place: 100 times its row plus its column.
    void numberPlaces()
    {
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                words[size_t(y * m_width + x)] = uint32_t(y * 100 + x);
    }

private:
    int32_t m_width;
    int32_t m_height;

public:
    // Public so that a test can compare the whole image, row by row, with a literal list.
    std::vector<uint32_t> words;
    std::vector<int32_t> reads;
};

TEST(GLUtilitiesTest, RescalingTakesTheNearestSourcePixelInFixedPoint)
{
    // The expected words follow from rounding index * source / destination down, with no
    // half-pixel offset. From 3 to 2 the step is 1.5, so places 0 and 1.5 read 0 and 1 on both
    // axes, giving 0, 1, 100, 101; sampling at pixel centres would pick 2 for the second.
    const struct {
        const char* what;
        int32_t sourceWidth, sourceHeight, width, height;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"taller: rows repeat", 4, 2, 4, 4, {0, 1, 2, 3, 0, 1, 2, 3, 100, 101, 102, 103, 100, 101, 102, 103}},
        {"wider: columns repeat", 4, 2, 8, 2, {0, 0, 1, 1, 2, 2, 3, 3, 100, 100, 101, 101, 102, 102, 103, 103}},
        {"narrower by a third", 4, 2, 3, 1, {0, 1, 2}},
        {"smaller both ways", 3, 3, 2, 2, {0, 1, 100, 101}},
        {"nothing to fill", 3, 3, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRows source(c.sourceWidth, c.sourceHeight);
        source.numberPlaces();
        MemoryRows destination(c.width, c.height);
        rescaleRows(source, destination);
        EXPECT_EQ(destination.words, c.expected);
    }
}

TEST(GLUtilitiesTest, EqualWidthsCopyInChunksOfAtMost256Pixels)
{
    // Only the source's row 0 is needed for a destination one row high, so the reads belong to a
    // single row: 256 + 256 + 88 = 600. The last pixel, 599, shows that the short final chunk
    // lands at its right offset.
    MemoryRows source(600, 2);
    source.numberPlaces();
    MemoryRows destination(600, 1);
    rescaleRows(source, destination);
    EXPECT_EQ(source.reads, (std::vector<int32_t>{256, 256, 88}));
    EXPECT_EQ(destination.words[599], 599u);
}

TEST(GLUtilitiesTest, TheOrderedDitherAddsTheBayerValueOfEachPlaceToEveryByte)
{
    // The offset depends on x and y modulo 4. Row 6 wraps to row 2, whose column 1 holds 11, so
    // 0x10203040 gains 0x0b in each byte. In the last case the offset is 5: 0xff stays 0xff, 0xfa
    // just reaches it, and no carry spills into the neighbouring byte.
    const struct {
        const char* what;
        int32_t x, y;
        std::vector<uint32_t> pixels, expected;
    } cases[] = {
        {"first row", 0, 0, {0, 0, 0, 0, 0}, {0, 0x08080808u, 0x02020202u, 0x0a0a0a0au, 0}},
        {"second row from column 2", 2, 1, {0, 0, 0, 0}, {0x0e0e0e0eu, 0x06060606u, 0x0c0c0c0cu, 0x04040404u}},
        {"rows wrap every four", 1, 6, {0x10203040u}, {0x1b2b3b4bu}},
        {"bytes saturate alone", 3, 3, {0xfffa0500u}, {0xffff0a05u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The dither works in place, and the case is const, so it gets a copy.
        std::vector<uint32_t> pixels = c.pixels;
        addOrderedDither(pixels.data(), c.x, c.y, int32_t(pixels.size()));
        EXPECT_EQ(pixels, c.expected);
    }
}

class OneFrameSource : public VideoFrameSource {
public:
    // The frame is borrowed, so it must outlive the source; null stands for a source that has no
    // frame yet.
    const VideoFrameImage* currentFrame() const override { return frame; }
    const VideoFrameImage* frame = nullptr;
};

TEST(GLUtilitiesTest, FrameQueriesReadTheCurrentFrame)
{
    // Four bytes back an image that claims 320 by 240, so the queries may test the pixel pointer
    // but not read through it over the frame's size.
    const uint8_t pixel[4] = {};
    const VideoFrameImage withPixels{320, 240, pixel};
    const VideoFrameImage withoutPixels{64, 48, nullptr};
    const struct {
        const char* what;
        const VideoFrameImage* frame;
        int32_t width, height;
        const VideoFrameImage* readable;
    } cases[] = {
        {"no frame yet", nullptr, 0, 0, nullptr},
        {"a frame in memory", &withPixels, 320, 240, &withPixels},
        {"a frame the CPU cannot read", &withoutPixels, 64, 48, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OneFrameSource source;
        source.frame = c.frame;
        EXPECT_EQ(frameWidth(source), c.width);
        EXPECT_EQ(frameHeight(source), c.height);
        // Compares addresses: the source's own image must come back, not a copy. A frame without
        // pixels yields null here although its width and height are still reported.
        EXPECT_EQ(frameWithPixels(source), c.readable);
    }
}

TEST(GLUtilitiesTest, KeyFramesByCodec)
{
    // For codec 2 the top three bits of byte 3 choose where the type starts: 0x00 gives 3, 0x20
    // gives 5, and 0x40 or 0xe0 gives 1. The type reaches into the following byte, of which only
    // the top three bits count: 0x00 0x1f is a key frame, 0x00 0x20 is not. Bytes of 0xff
    // elsewhere must not matter.
    const struct {
        const char* what;
        int32_t codec;
        std::vector<uint8_t> data;
        bool key;
    } cases[] = {
        {"codec 4: top bit clear", 4, {0x7f}, true},
        {"codec 4: top bit set", 4, {0x80, 0}, false},
        {"codec 4: empty", 4, {}, false},
        {"codec 2: too short", 2, {0, 0, 0, 0}, false},
        {"codec 2: short size field, type at 3", 2, {0xff, 0xff, 0xff, 0x00, 0x1f}, true},
        {"codec 2: short size field, type bits set", 2, {0, 0, 0, 0x00, 0x20}, false},
        {"codec 2: long size field, type at 5", 2, {0xff, 0xff, 0xff, 0x20, 0xff, 0x00, 0x1f}, true},
        {"codec 2: long size field, type byte set", 2, {0, 0, 0, 0x20, 0, 0x01, 0}, false},
        {"codec 2: long size field cut before its type", 2, {0, 0, 0, 0x20, 0}, false},
        {"codec 2: other size kinds, type at 1", 2, {0xff, 0x00, 0x1f, 0x40, 0xff}, true},
        {"codec 2: other size kinds, type bits set", 2, {0, 0x00, 0xe0, 0xe0, 0}, false},
        {"any other codec", 7, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The length has to be checked before a byte is read, since an empty vector's data() may
        // be null. Empty data is no key frame for codec 4, yet it is one for a codec without a
        // rule.
        EXPECT_EQ(isKeyFrame(c.codec, c.data.data(), int32_t(c.data.size())), c.key);
    }
}

} // namespace
} // namespace coreplayer
