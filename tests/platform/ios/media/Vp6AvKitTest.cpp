// The platform's VP6 kit over libavcodec, fed the key frames of the
// project's writer: the coded size read from the header, the flat picture
// libavcodec decodes (luma 128 where no block has a coefficient), cut to
// the displayed size, and the alpha plane taken from an attached alpha
// decoder's luma.

#include "platform/ios/media/Vp6AvKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/media/video/DecodedPicture.h"
#include "tools/vp6/Vp6KeyFrameWriter.h"

namespace coreplayer {
namespace {

constexpr uint8_t kFlat = 128;

// Every sample of a plane of w x h at the stride is the value.
bool planeIs(const uint8_t* plane, int32_t stride, int32_t w, int32_t h, uint8_t value)
{
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t x = 0; x < w; ++x) {
            if (plane[row * stride + x] != value)
                return false;
        }
    }
    return true;
}

std::unique_ptr<Vp6KitDecoder> newDecoder(Vp6AvKit& kit)
{
    return std::unique_ptr<Vp6KitDecoder>(kit.createDecoder());
}

TEST(Vp6AvKit, KeyFramesDecodeToTheirFlatPicturesCutToTheDisplayedSize)
{
    const struct {
        int columns;
        int rows;
        int quantizer;
        // The displayed size: the coded one less the stream's adjustments.
        int32_t width;
        int32_t height;
    } cases[] = {
        {1, 1, 0, 16, 16},
        {3, 2, 32, 45, 30},
        {20, 15, 63, 320, 240},
        {8, 6, 10, 113, 81},
    };
    Vp6AvKit kit;
    for (const auto& c : cases) {
        std::unique_ptr<Vp6KitDecoder> decoder = newDecoder(kit);
        ASSERT_NE(decoder, nullptr);
        const std::vector<uint8_t> frame = vp6write::keyFrame({c.columns, c.rows, c.quantizer});
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(decoder->codedSize(frame.data(), int32_t(frame.size()), width, height));
        EXPECT_EQ(width, 16 * c.columns);
        EXPECT_EQ(height, 16 * c.rows);
        ASSERT_TRUE(decoder->decode(frame.data(), int32_t(frame.size()))) << c.columns << "x" << c.rows;
        const DecodedPicture* picture = decoder->outputPicture(c.width, c.height);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pictureWidth(), c.width);
        EXPECT_EQ(picture->pictureHeight(), c.height);
        YuvPlanes planes;
        ASSERT_TRUE(picture->getPlanes(planes));
        EXPECT_TRUE(planeIs(planes.y, planes.yStride, c.width, c.height, kFlat));
        // The chroma planes keep their DC predictors' first value.
        EXPECT_TRUE(planeIs(planes.u, planes.uvStride, (c.width + 1) / 2, (c.height + 1) / 2, planes.u[0]));
        EXPECT_TRUE(planeIs(planes.v, planes.uvStride, (c.width + 1) / 2, (c.height + 1) / 2, planes.v[0]));
        EXPECT_EQ(planes.a, nullptr);
        // Larger than the coded picture, or empty: nothing to hand out.
        EXPECT_EQ(decoder->outputPicture(width + 1, height), nullptr);
        EXPECT_EQ(decoder->outputPicture(0, height), nullptr);
    }
}

TEST(Vp6AvKit, OnlyAKeyFrameWithItsWholeHeaderHasACodedSize)
{
    Vp6AvKit kit;
    std::unique_ptr<Vp6KitDecoder> decoder = newDecoder(kit);
    std::vector<uint8_t> frame = vp6write::keyFrame({4, 3, 20});
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_FALSE(decoder->codedSize(frame.data(), 5, width, height));
    std::vector<uint8_t> inter = frame;
    inter[0] |= 0x80;
    EXPECT_FALSE(decoder->codedSize(inter.data(), int32_t(inter.size()), width, height));
    // The simple profile puts the second partition's offset before the sizes.
    std::vector<uint8_t> simple = frame;
    simple[1] &= ~0x06;
    simple.insert(simple.begin() + 2, {0x00, 0x10});
    ASSERT_TRUE(decoder->codedSize(simple.data(), int32_t(simple.size()), width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    std::vector<uint8_t> empty = frame;
    empty[2] = 0;
    EXPECT_FALSE(decoder->codedSize(empty.data(), int32_t(empty.size()), width, height));
    // A cut picture decodes to nothing.
    EXPECT_FALSE(decoder->decode(frame.data(), 3));
    EXPECT_EQ(decoder->outputPicture(16, 16), nullptr);
}

// The two pictures behind the alpha offset, each through a decoder of its
// own: the main picture's planes carry the alpha picture's luma.
TEST(Vp6AvKit, AnAttachedAlphaDecoderGivesTheAlphaPlane)
{
    Vp6AvKit kit;
    std::unique_ptr<Vp6KitDecoder> main = newDecoder(kit);
    std::unique_ptr<Vp6KitDecoder> alpha = newDecoder(kit);
    const std::vector<uint8_t> packet = vp6write::keyFrameWithAlpha({5, 4, 30});
    const int32_t mainLength = packet[0] << 16 | packet[1] << 8 | packet[2];
    const uint8_t* mainPicture = packet.data() + 3;
    const uint8_t* alphaPicture = mainPicture + mainLength;
    const int32_t alphaLength = int32_t(packet.size()) - 3 - mainLength;
    ASSERT_TRUE(alpha->decode(alphaPicture, alphaLength));
    ASSERT_TRUE(main->decode(mainPicture, mainLength));
    main->attachAlpha(alpha.get());
    const DecodedPicture* picture = main->outputPicture(70, 60);
    ASSERT_NE(picture, nullptr);
    YuvPlanes planes;
    ASSERT_TRUE(picture->getPlanes(planes));
    ASSERT_NE(planes.a, nullptr);
    EXPECT_TRUE(planeIs(planes.a, planes.aStride, 70, 60, kFlat));
    EXPECT_TRUE(planeIs(planes.y, planes.yStride, 70, 60, kFlat));
    // An alpha decoder without a picture leaves the frame without one.
    std::unique_ptr<Vp6KitDecoder> blank = newDecoder(kit);
    main->attachAlpha(blank.get());
    EXPECT_EQ(main->outputPicture(70, 60), nullptr);
}

} // namespace
} // namespace coreplayer
