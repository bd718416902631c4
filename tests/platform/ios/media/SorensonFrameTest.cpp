/*
 * Decodes small FLV fixture streams through SorensonFrame on top of SorensonSparkKit and compares
 * the planes byte by byte with stored YUV pictures, then checks the pixel, row, field and
 * whole-picture conversions against one another. The kit sits in a static slot: install puts one
 * in and returns the one it replaced, which the tests put back when done. A frame is created for
 * one picture size, given the tag body without its first byte, and read only after decode has
 * returned. The last test empties the slot to show which results a frame gives with no kit behind
 * it.
 */
#include "player/media/video/SorensonFrame.h"

#include <gtest/gtest.h>

#include "platform/ios/media/SorensonSparkKit.h"
#include "player/media/video/yuv/YuvColorTable.h"
#include "player/media/video/VideoFixtures.h"
#include "player/media/video/H263HeaderBits.h"

namespace coreplayer {
namespace {

using testing::flvVideoTags;
using testing::readFixture;

// A FramePtr local to a test body is destroyed before TearDown runs, so the kit is still installed
// when the frame goes.
class SorensonFrameOnKit : public ::testing::Test {
protected:
    void SetUp() override { previous = SorensonKit::install(&kit); }
    void TearDown() override { SorensonKit::install(previous); }

    SorensonSparkKit kit;
    SorensonKit* previous = nullptr;
};

struct FrameDeleter {
    void operator()(SorensonFrame* frame) const { SorensonFrame::destroy(frame); }
};
using FramePtr = std::unique_ptr<SorensonFrame, FrameDeleter>;

// The planes of each picture equal ffmpeg's own decoding of the stream.
TEST_F(SorensonFrameOnKit, DecodesEveryPictureAsFfmpegDoes) {
    const auto tags = flvVideoTags("sorenson-72x40.flv");
    const std::vector<uint8_t> expected = readFixture("sorenson-72x40.yuv");
    ASSERT_EQ(tags.size(), 4u);
    // A 4:2:0 picture takes one and a half bytes a pixel: 72 * 40 * 3 / 2 is 4320 bytes, so four
    // pictures make 17280.
    ASSERT_EQ(expected.size(), 4u * 72 * 40 * 3 / 2);
    FramePtr frame(SorensonFrame::create(72, 40));
    ASSERT_TRUE(frame && frame->hasDecoder());
    for (size_t i = 0; i < tags.size(); ++i) {
        // The first byte of an FLV video body holds the frame type and codec, not picture data, so
        // decoding starts at the second. One frame object takes the tags in order, because an
        // inter picture builds on the picture before it.
        ASSERT_EQ(frame->decode(tags[i].body.data() + 1, int32_t(tags[i].body.size() - 1), nullptr), kSorensonOk);
        YuvPlanes planes;
        ASSERT_TRUE(frame->getPlanes(planes));
        const uint8_t* picture = expected.data() + i * 72 * 40 * 3 / 2;
        // Rows are compared one at a time because the decoder's stride may be wider than the 72
        // visible bytes, while the fixture's rows are packed.
        for (int32_t row = 0; row < 40; ++row)
            ASSERT_EQ(0, memcmp(planes.y + row * planes.yStride, picture + row * 72, 72)) << i << " row " << row;
        for (int32_t row = 0; row < 20; ++row) {
            ASSERT_EQ(0, memcmp(planes.u + row * planes.uvStride, picture + 72 * 40 + row * 36, 36)) << i;
            // V follows 2880 bytes of Y and 720 of U, so it starts at 3600, which is 72 * 40 * 5 /
            // 4.
            ASSERT_EQ(0, memcmp(planes.v + row * planes.uvStride, picture + 72 * 40 * 5 / 4 + row * 36, 36)) << i;
        }
    }
}

TEST_F(SorensonFrameOnKit, AnotherPictureSizeIsReportedAndNotDecoded) {
    const auto tags = flvVideoTags("sorenson-48x32.flv");
    FramePtr frame(SorensonFrame::create(72, 40));
    EXPECT_EQ(frame->decode(tags[0].body.data() + 1, int32_t(tags[0].body.size() - 1), nullptr),
              kSorensonSizeChanged);
    // The refused picture leaves nothing to read, so getPlanes returns false rather than handing
    // out planes of the wrong size.
    YuvPlanes planes;
    EXPECT_FALSE(frame->getPlanes(planes));
}

TEST_F(SorensonFrameOnKit, ConvertsWholePicturesFieldsRowsAndPixels) {
    const auto tags = flvVideoTags("sorenson-48x32.flv");
    FramePtr frame(SorensonFrame::create(48, 32));
    std::vector<uint32_t> whole(48 * 32, 0);
    PixelDestination destination{kDestinationArgb32, 48, 32, 0, 48 * 4, reinterpret_cast<uint8_t*>(whole.data())};
    ASSERT_EQ(frame->decode(tags[0].body.data() + 1, int32_t(tags[0].body.size() - 1), &destination), kSorensonOk);
    // Passing a destination makes decode convert in the same call; the single-pixel path must
    // agree with it everywhere.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 48; ++x)
            ASSERT_EQ(whole[size_t(y * 48 + x)], frame->convertPixel(x, y)) << x << "," << y;

    // A field's lines pair up with each other, sharing the field's own chroma lines.
    YuvPlanes planes;
    ASSERT_TRUE(frame->getPlanes(planes));
    YuvColorTable* table = YuvColorTable::create(kColorMatrixBt601, false);
    for (int32_t field : {1, 2}) {
        std::vector<uint32_t> lines(48 * 32, 0);
        destination.base = reinterpret_cast<uint8_t*>(lines.data());
        EXPECT_EQ(frame->convert(&destination, field), kSorensonOk);
        for (int32_t k = 0; k < 16; ++k) {
            const int32_t y = 2 * k + field - 1;
            const int32_t chromaLine = 2 * (k / 2) + field - 1;
            // Column 5 of the luma takes chroma column 5 / 2 = 2.
            const int32_t c = chromaLine * planes.uvStride + 2;
            EXPECT_EQ(lines[size_t(y * 48 + 5)],
                      yuvToArgb(*table, yuvChromaOf(*table, planes.u[c], planes.v[c]), planes.y[y * planes.yStride + 5]))
                << field << " line " << y;
            EXPECT_EQ(lines[size_t((y + 2 - field * 2 + 1) * 48 + 5)], 0u) << "the other field is left alone";
        }
    }
    YuvColorTable::destroy(table);
    PixelDestination other = destination;
    other.format = 1;
    EXPECT_EQ(frame->convert(&other, 0), kSorensonBadDestination);

    std::vector<uint32_t> row(10, 0);
    // Positions are 16.16 fixed point. Eight pixels from column 40 end at 47, the last column;
    // from column 41 they would reach 48, and then the whole row turns black, even though column
    // 41 itself lies inside.
    frame->convertRow(40 << 16, 3 << 16, 8, row.data());
    EXPECT_EQ(row[0], whole[size_t(3 * 48 + 40)]);
    frame->convertRow(41 << 16, 3 << 16, 8, row.data());
    EXPECT_EQ(row[0], 0xFF000000u) << "a row past the right edge is black";
    uint16_t row16[2] = {1, 1};
    frame->convertRow16(0, 32 << 16, 2, row16, kRgb555Mode);
    EXPECT_EQ(row16[0], 0);
    EXPECT_EQ(frame->convertPixel(-1, 0), 0xFF000000u);
    EXPECT_EQ(frame->convertPixel16(48, 0, 5), 0);
}

TEST_F(SorensonFrameOnKit, OnlyTheDeblockingOptionIsKnown) {
    FramePtr frame(SorensonFrame::create(48, 32));
    for (int32_t level : {0, 1, 2})
        EXPECT_EQ(frame->setOption(kSorensonDeblockingOption, level), kSorensonOk) << level;
    EXPECT_EQ(frame->setOption(7, 0), kSorensonUnknownOption);
}

TEST(SorensonFrame, WithoutAKitNothingDecodes) {
    SorensonKit* previous = SorensonKit::install(nullptr);
    // Creation still yields a frame without a kit; the refusals come from the calls that need the
    // decoder.
    SorensonFrame* frame = SorensonFrame::create(48, 32);
    const std::vector<uint8_t> header = testing::h263Header({});
    H263PictureHeader parsed;
    EXPECT_EQ(frame->parseHeader(header.data(), int32_t(header.size()), parsed), kSorensonNoDecoder);
    EXPECT_EQ(frame->setOption(kSorensonDeblockingOption, 1), kSorensonNoDecoder);
    EXPECT_EQ(frame->decode(header.data(), int32_t(header.size()), nullptr), kSorensonNoDecoder);
    EXPECT_EQ(releaseSorensonSharedBuffers(), 0);
    SorensonFrame::destroy(frame);
    SorensonKit::install(previous);
}

} // namespace
} // namespace coreplayer
