// Pictures redrawn upright for the system's eight image orientations,
// judged by PIL: each orientation's picture of an asymmetric 3 by 2 image
// is PIL's transpose of it (rotations and mirrorings), pixel for pixel.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/uikit/DeviceProfile.h"
#include "host/uikit/ImageOrientation.h"
#include "host/uikit/PlatformImage.h"

namespace host {
namespace {

// PIL's transpose of a W by H picture whose pixels are numbered 0.. in
// reading order, as numbers in reading order.
std::vector<int> pilTransposed(const char* method, int32_t width, int32_t height)
{
    const std::string command =
        "/usr/bin/python3 -c \"from PIL import Image; i = Image.new('L', (" + std::to_string(width) + ", " +
        std::to_string(height) + ")); i.putdata(range(" + std::to_string(width * height) +
        ")); t = i.transpose(Image.Transpose." + method + "); print(*t.size, *t.getdata())\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<int> values;
    int value;
    while (pipe && std::fscanf(pipe, "%d", &value) == 1)
        values.push_back(value);
    if (pipe)
        ::pclose(pipe);
    return values;
}

class ImageOrientationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile.scale = 1;
        DeviceProfile::install(&profile);
    }
    void TearDown() override { DeviceProfile::install(nullptr); }

    // Pixel n is opaque with n in its blue channel.
    static std::shared_ptr<const PlatformImage> numbered(int32_t width, int32_t height)
    {
        std::vector<uint32_t> pixels;
        for (int32_t n = 0; n < width * height; ++n)
            pixels.push_back(0xff000000u | uint32_t(n));
        return std::make_shared<PlatformImage>(width, height, PlatformImage::AlphaKind::kNoneSkipFirst,
                                               std::move(pixels));
    }

    DeviceProfile profile = DeviceProfile::ofThisMachine();
};

TEST_F(ImageOrientationTest, EachOrientationPutsEveryPixelWherePilPutsIt)
{
    struct Case {
        int32_t orientation;
        const char* transpose;
    };
    const Case cases[] = {
        {PlatformImage::kDown, "ROTATE_180"},        {PlatformImage::kLeft, "ROTATE_90"},
        {PlatformImage::kRight, "ROTATE_270"},       {PlatformImage::kUpMirrored, "FLIP_LEFT_RIGHT"},
        {PlatformImage::kDownMirrored, "FLIP_TOP_BOTTOM"}, {PlatformImage::kLeftMirrored, "TRANSVERSE"},
        {PlatformImage::kRightMirrored, "TRANSPOSE"},
    };
    const std::shared_ptr<const PlatformImage> image = numbered(3, 2);
    for (const Case& c : cases) {
        const std::vector<int> judged = pilTransposed(c.transpose, 3, 2);
        ASSERT_EQ(judged.size(), 8u) << c.transpose;
        const std::shared_ptr<const PlatformImage> upright = imageRotatedToOrientation(image, c.orientation);
        ASSERT_TRUE(upright) << c.orientation;
        EXPECT_EQ(upright->width(), judged[0]) << c.transpose;
        EXPECT_EQ(upright->height(), judged[1]) << c.transpose;
        std::vector<int> drawn{upright->width(), upright->height()};
        for (uint32_t pixel : upright->pixels())
            drawn.push_back(pixel >> 24 == 0xff ? int(pixel & 0xff) : -1);
        EXPECT_EQ(drawn, judged) << c.transpose;
    }
}

TEST_F(ImageOrientationTest, UpIsThePictureItselfAndUnknownOrientationsAreNone)
{
    const std::shared_ptr<const PlatformImage> image = numbered(100, 50);
    EXPECT_EQ(imageRotatedToOrientation(image, PlatformImage::kUp), image);
    EXPECT_EQ(imageRotatedToOrientation(image, 8), nullptr);
    EXPECT_EQ(imageRotatedToOrientation(image, -1), nullptr);

    const std::shared_ptr<const PlatformImage> right = imageRotatedToOrientation(image, PlatformImage::kRight);
    EXPECT_EQ(right->width(), 50);
    EXPECT_EQ(right->height(), 100);
    const std::shared_ptr<const PlatformImage> down = imageRotatedToOrientation(image, PlatformImage::kDown);
    EXPECT_EQ(down->width(), 100);
    EXPECT_EQ(down->height(), 50);
}

// The image context has the device's scale: a picture of scale 1 is
// drawn at twice its pixels on a screen of scale 2, its size in points kept.
TEST_F(ImageOrientationTest, TheContextDrawsAtTheDevicesScale)
{
    profile.scale = 2;
    const std::shared_ptr<const PlatformImage> right =
        imageRotatedToOrientation(numbered(3, 2), PlatformImage::kRight);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->width(), 4);
    EXPECT_EQ(right->height(), 6);
    EXPECT_EQ(right->scale(), 2);
    // The first row of the upright picture is pixel 3 then pixel 0, each twice.
    const std::vector<uint32_t>& pixels = right->pixels();
    EXPECT_EQ(pixels[0] & 0xff, 3u);
    EXPECT_EQ(pixels[1] & 0xff, 3u);
    EXPECT_EQ(pixels[2] & 0xff, 0u);
    EXPECT_EQ(pixels[5] & 0xff, 3u);
}

} // namespace
} // namespace host
