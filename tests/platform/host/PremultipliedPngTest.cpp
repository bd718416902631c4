// Premultiplied frames become straight-alpha PNG files that libpng reads
// back as the colours the frame meant.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/png/PremultipliedPng.h"

namespace {

// The word holds alpha in its top byte, then red, green and blue: 0xff102030 is red 0x10, green
// 0x20, blue 0x30, opaque.
struct PngPixelCase {
    uint32_t premultiplied;
    uint8_t straight[4];  // R, G, B, A as libpng reads them
};

// Decodes with libpng's simplified API, so the check does not lean on the writer's own idea of the
// format. Failures are recorded without ending the test.
std::vector<uint8_t> readRgba(const std::string& path, png_uint_32& width, png_uint_32& height)
{
    png_image image;
    // libpng wants the structure zeroed, with only the version set, before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    // Set after the header is read and before the size is taken: it makes libpng convert to four
    // bytes per pixel, and PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    width = image.width;
    height = image.height;
    return pixels;
}

TEST(PremultipliedPngTest, EachPixelIsWrittenAsItsStraightColour)
{
    // Half-transparent red 0x40 is 64 * 255 / 128 = 127.5, which rounds up to 0x80; cutting off
    // would give 0x7f.
    const PngPixelCase cases[] = {
        {0xff102030, {0x10, 0x20, 0x30, 0xff}},  // opaque: taken as it is
        {0xffffffff, {0xff, 0xff, 0xff, 0xff}},
        {0x00000000, {0, 0, 0, 0}},              // transparent
        {0x80400000, {0x80, 0, 0, 0x80}},        // half: divided by alpha, rounded
        {0x80808080, {0xff, 0xff, 0xff, 0x80}},
        {0x01010101, {0xff, 0xff, 0xff, 0x01}},
    };
    std::vector<uint32_t> row;
    for (const PngPixelCase& c : cases)
        row.push_back(c.premultiplied);
    const std::string path = (std::filesystem::temp_directory_path()
                              / ("PremultipliedPngTest-" + std::to_string(getpid()) + ".png"))
                                 .string();
    std::string error;
    ASSERT_TRUE(host::writePremultipliedPng(reinterpret_cast<const uint8_t*>(row.data()), int32_t(row.size()), 1,
                                            row.size() * 4, path, error))
        << error;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    const std::vector<uint8_t> read = readRgba(path, width, height);
    // Removed before the checks, so that a failing one leaves no file behind.
    std::filesystem::remove(path);
    // The loop below indexes the pixels by the row's length, so a wrong size must end the test
    // here.
    ASSERT_EQ(width, row.size());
    ASSERT_EQ(height, 1u);
    for (size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(read[i * 4 + size_t(channel)], cases[i].straight[channel]) << channel;
    }
}

} // namespace
