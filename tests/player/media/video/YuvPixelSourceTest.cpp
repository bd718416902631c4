/*
 * Checks the two ways a source takes a picture: fillCopy packs the planes into a buffer the source
 * owns, while fillReference hands out pointers into the picture, which must then outlive their
 * use. The colour table is set apart from the fills, so its test needs no picture.
 */
#include "player/media/video/YuvPixelSource.h"

#include <gtest/gtest.h>

#include "player/media/video/KitDoubles.h"
#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {
namespace {

using testing::StubPicture;

TEST(YuvPixelSource, CopyModeLaysThePlanesOutInOneAlignedBuffer) {
    for (bool withAlpha : {false, true}) {
        StubPicture picture;
        picture.width = 30;
        picture.height = 7;
        picture.withAlpha = withAlpha;
        YuvPixelSource source;
        source.fillCopy(picture, 0, 0);
        ASSERT_TRUE(source.ownsBuffer());
        EXPECT_EQ(source.width(), 30);
        EXPECT_EQ(source.height(), 7);
        EXPECT_EQ(source.format(), withAlpha ? kYuv420WithAlpha : kYuv420);
        const int32_t alphaStride = withAlpha ? 400 : 0;
        // Seven luma rows of 400 and two chroma planes of (7 + 1) / 2 = 4 rows of 200 make 4400
        // bytes; the 4 - 1 spare bytes let the luma plane start on a multiple of four. Alpha adds
        // 2800.
        EXPECT_EQ(source.bufferSize(), 4 + 7 * (400 + alphaStride) + 2 * 200 * 4 - 1);
        const YuvPlanes& planes = source.planes();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(planes.y) % 4, 0u);
        EXPECT_EQ(planes.u, planes.y + 400 * 7);
        EXPECT_EQ(planes.v, planes.u + 200 * 4);
        EXPECT_EQ(planes.a, withAlpha ? planes.v + 200 * 4 : nullptr);
        EXPECT_EQ(planes.y[400 * 6 + 3], 6);
        EXPECT_EQ(planes.v[200 * 3], 103);
        EXPECT_NE(planes.y, picture.y.data());
        // Same strides and height: the buffer stays.
        const uint8_t* buffer = source.buffer();
        // Sizes of 0, 0 took the picture's own 30 x 7; explicit ones replace it.
        source.fillCopy(picture, 20, 6);
        EXPECT_EQ(source.buffer(), buffer);
        EXPECT_EQ(source.width(), 20);
    }
}

TEST(YuvPixelSource, ReferenceModePointsAtThePicturesPlanes) {
    StubPicture picture;
    YuvPixelSource source;
    // Copying first proves that a later reference fill gives up ownership.
    source.fillCopy(picture, 0, 0);
    source.fillReference(picture, 316, 238);
    EXPECT_FALSE(source.ownsBuffer());
    EXPECT_EQ(source.planes().y, picture.y.data());
    EXPECT_EQ(source.planes().u, picture.u.data());
    EXPECT_EQ(source.planes().uvStride, 200);
    EXPECT_EQ(source.width(), 316);
    EXPECT_EQ(source.height(), 238);
    EXPECT_EQ(source.format(), kYuv420);
}

// The sum is 2684190723, past the int32_t limit of 2147483647, so the terms must be widened before
// they are multiplied.
TEST(YuvPixelSource, BufferSizesOfLargeStridesDoNotWrap) {
    EXPECT_EQ(YuvPixelSource::copyBufferSize(32768, 16384, 32768, 32766),
              4 + int64_t(32766) * 65536 + 2 * int64_t(16384) * 16383 - 1);
}

TEST(YuvPixelSource, TheTableFollowsTheColourMatrix) {
    YuvPixelSource source;
    const YuvColorTable* first = source.colorTable();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->matrix, kColorMatrixBt601);
    source.setColorMatrix(0, false);
    EXPECT_EQ(source.colorTable(), first) << "unchanged";
    source.setColorMatrix(kColorMatrixBt709, true);
    EXPECT_EQ(source.colorTable()->matrix, kColorMatrixBt709);
    EXPECT_EQ(source.colorTable()->fullRange, 1);
}

} // namespace
} // namespace coreplayer
