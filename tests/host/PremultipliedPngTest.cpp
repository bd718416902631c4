// Premultiplied frames become straight-alpha PNG files that libpng reads
// back as the colours the frame meant.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png/PremultipliedPng.h"

namespace {

struct PngPixelCase {
    uint32_t premultiplied;
    uint8_t straight[4];  // R, G, B, A as libpng reads them
};

std::vector<uint8_t> readRgba(const std::string& path, png_uint_32& width, png_uint_32& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    width = image.width;
    height = image.height;
    return pixels;
}

TEST(PremultipliedPngTest, EachPixelIsWrittenAsItsStraightColour)
{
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
    std::filesystem::remove(path);
    ASSERT_EQ(width, row.size());
    ASSERT_EQ(height, 1u);
    for (size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(i);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(read[i * 4 + size_t(channel)], cases[i].straight[channel]) << channel;
    }
}

// Rows padded past their pixels: the padding stays out of the file, whether
// the picture is written as it stands or straightened first.
TEST(PremultipliedPngTest, PaddedRowsAreWrittenWithoutTheirPadding)
{
    constexpr uint32_t kPadding = 0x12345678;
    const struct {
        const char* what;
        uint32_t rows[6];  // two rows of two pixels and a padding word
        uint8_t straight[16];
    } cases[] = {
        {"opaque", {0xff102030, 0xff405060, kPadding, 0xff000000, 0xffffffff, kPadding},
         {0x10, 0x20, 0x30, 0xff, 0x40, 0x50, 0x60, 0xff, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"one pixel translucent", {0xff102030, 0x80400000, kPadding, 0xff000000, 0xffffffff, kPadding},
         {0x10, 0x20, 0x30, 0xff, 0x80, 0, 0, 0x80, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"last pixel translucent", {0xff102030, 0xff405060, kPadding, 0xff000000, 0x80400000, kPadding},
         {0x10, 0x20, 0x30, 0xff, 0x40, 0x50, 0x60, 0xff, 0, 0, 0, 0xff, 0x80, 0, 0, 0x80}},
    };
    const std::string path = (std::filesystem::temp_directory_path()
                              / ("PremultipliedPngTest-padded-" + std::to_string(getpid()) + ".png"))
                                 .string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(host::writePremultipliedPng(reinterpret_cast<const uint8_t*>(c.rows), 2, 2, 3 * sizeof(uint32_t),
                                                path, error))
            << error;
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        const std::vector<uint8_t> read = readRgba(path, width, height);
        ASSERT_EQ(width, 2u);
        ASSERT_EQ(height, 2u);
        EXPECT_EQ(read, std::vector<uint8_t>(std::begin(c.straight), std::end(c.straight)));
    }
    std::filesystem::remove(path);
}

// The opaque rows are found eight bytes at a time and the last pixel of an
// odd row alone: a translucent pixel anywhere along a row of eleven (a step
// of four words, a word and a last pixel) sends the picture to be
// straightened, and its colour reads back divided by its alpha.
TEST(PremultipliedPngTest, ATranslucentPixelAnywhereInARowIsStraightened)
{
    constexpr int32_t kWidth = 11;
    const std::string path = (std::filesystem::temp_directory_path()
                              / ("PremultipliedPngTest-row-" + std::to_string(getpid()) + ".png"))
                                 .string();
    for (int32_t translucent = -1; translucent < kWidth; ++translucent) {
        SCOPED_TRACE(translucent);
        std::vector<uint32_t> row(kWidth, 0xff102030);
        if (translucent >= 0)
            row[size_t(translucent)] = 0x80400000;
        std::string error;
        ASSERT_TRUE(host::writePremultipliedPng(reinterpret_cast<const uint8_t*>(row.data()), kWidth, 1,
                                                row.size() * 4, path, error))
            << error;
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        const std::vector<uint8_t> read = readRgba(path, width, height);
        ASSERT_EQ(read.size(), size_t(kWidth) * 4);
        for (int32_t x = 0; x < kWidth; ++x) {
            const std::vector<uint8_t> pixel(read.begin() + x * 4, read.begin() + x * 4 + 4);
            EXPECT_EQ(pixel, (x == translucent ? std::vector<uint8_t>{0x80, 0, 0, 0x80}
                                               : std::vector<uint8_t>{0x10, 0x20, 0x30, 0xff}))
                << x;
        }
    }
    std::filesystem::remove(path);
}

} // namespace
