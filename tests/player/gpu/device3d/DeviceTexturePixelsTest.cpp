// Pixel conversion into the device formats, judged bit for bit by the
// formulas of the formats (and half floats by the processor's own IEEE
// conversion, F16C), and the row copies uploads use.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <immintrin.h>

#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/device3d/DeviceTexturePixels.h"
#include "player/gpu/texture/BlockCompressor.h"
#include "tests/player/gpu/device3d/RecordingContext3DDevice.h"

namespace coreplayer::testing3d {
namespace {

using namespace device3d;

// One row of every byte value 0-255 in each channel, B, G, R, A rotated so
// that each pixel's channels differ.
std::vector<uint8_t> sweepRow()
{
    // Both multipliers are odd, so x * 7 + 3 and x * 13 + 1, cut to a byte, still visit each of
    // the 256 values once. Pixel 37 gets green 37 * 7 + 3 = 262, which wraps to 6.
    std::vector<uint8_t> row(256 * 4);
    for (int32_t x = 0; x < 256; ++x) {
        row[size_t(x) * 4] = uint8_t(x);
        row[size_t(x) * 4 + 1] = uint8_t(x * 7 + 3);
        row[size_t(x) * 4 + 2] = uint8_t(255 - x);
        row[size_t(x) * 4 + 3] = uint8_t(x * 13 + 1);
    }
    return row;
}

uint16_t read16(const std::vector<uint8_t>& data, size_t offset)
{
    // Copied out by memcpy because the bytes carry no alignment promise for a wider type; the
    // value is read in the processor's own byte order.
    uint16_t value;
    std::memcpy(&value, data.data() + offset, 2);
    return value;
}

float readFloat(const std::vector<uint8_t>& data, size_t offset)
{
    float value;
    std::memcpy(&value, data.data() + offset, 4);
    return value;
}

// IEEE half conversions, rounding to nearest even.
__attribute__((target("f16c"))) uint16_t processorHalf(float value)
{
    // The target attribute enables the instruction for this one function, so the rest compiles
    // without F16C, but the processor running the test must have it.
    return uint16_t(_cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT));
}

__attribute__((target("f16c"))) float processorFloat(uint16_t half)
{
    return _cvtsh_ss(half);
}

class DeviceTexturePixelsTest : public ::testing::Test {
protected:
    // Runs the sweep as a 256 x 1 BGRA image with a pitch of 1024 bytes (256 * 4). rowBytes is
    // overwritten with the pitch of the converted row, so a test checks it before the next call.
    // The result is a vector of its own and outlives the texture released here.
    std::vector<uint8_t> convert(int32_t target, uint32_t& rowBytes, int32_t compression = 0)
    {
        DeviceTexture* texture = device.createTexture(256, 1, target, false, 0);
        texture->setCompressionKind(compression);
        std::vector<uint8_t> out = convertPixels(*texture, row.data(), kSourceBgra, 1024, 256, 1, target, rowBytes, nullptr);
        texture->release();
        return out;
    }

    RecordingContext3DDevice device;
    std::vector<uint8_t> row = sweepRow();
};

TEST_F(DeviceTexturePixelsTest, PackedFormatsKeepTheHighBitsOfEachChannel)
{
    uint32_t rowBytes = 0;
    const std::vector<uint8_t> packed565 = convert(kBgrPacked565, rowBytes);
    EXPECT_EQ(rowBytes, 512u);
    const std::vector<uint8_t> packed4444 = convert(kBgraPacked4444, rowBytes);
    for (int32_t x = 0; x < 256; ++x) {
        const uint32_t b = row[size_t(x) * 4], g = row[size_t(x) * 4 + 1], r = row[size_t(x) * 4 + 2],
                       a = row[size_t(x) * 4 + 3];
        // Low bits are dropped, not rounded. The first pixel is B 0, G 3, R 255, A 1: in 5-6-5 it
        // gives 31 << 11 = 0xf800, where rounding would have turned green 3 into 1; in 4-4-4-4 it
        // gives 0x0f00, its alpha of 1 lost.
        EXPECT_EQ(read16(packed565, size_t(x) * 2), uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)) << x;
        EXPECT_EQ(read16(packed4444, size_t(x) * 2), uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4))
            << x;
    }
}

TEST_F(DeviceTexturePixelsTest, FloatFormatsScaleEachByteToTheUnitRange)
{
    uint32_t rowBytes = 0;
    const std::vector<uint8_t> rgba = convert(kRgbaFloat, rowBytes);
    EXPECT_EQ(rowBytes, 256u * 16);
    const std::vector<uint8_t> red = convert(kRFloat, rowBytes);
    EXPECT_EQ(rowBytes, 256u * 4);
    const std::vector<uint8_t> rg = convert(kRgFloat, rowBytes);
    EXPECT_EQ(rowBytes, 256u * 8);
    for (int32_t x = 0; x < 256; ++x) {
        // The comparison is exact, so the expected value must multiply by the rounded reciprocal
        // as written; dividing by 255 can differ in the last bit. Red is byte 2 of the BGRA source
        // but the first float of the target, and blue moves from byte 0 to offset 8.
        const float r = float(row[size_t(x) * 4 + 2]) * (1.0f / 255.0f);
        const float g = float(row[size_t(x) * 4 + 1]) * (1.0f / 255.0f);
        EXPECT_EQ(readFloat(rgba, size_t(x) * 16), r);
        EXPECT_EQ(readFloat(rgba, size_t(x) * 16 + 8), float(row[size_t(x) * 4]) * (1.0f / 255.0f));
        EXPECT_EQ(readFloat(red, size_t(x) * 4), r);
        EXPECT_EQ(readFloat(rg, size_t(x) * 8 + 4), g);
    }
    EXPECT_EQ(readFloat(red, 0), 1.0f) << "red 255 of the first pixel";
}

// The device truncates where the compiler rounds to nearest: every value
// agrees with the processor's to one unit in the last place, and the device's
// value never lies above the exact one.
TEST_F(DeviceTexturePixelsTest, HalfFloatsTruncateTheCompilersHalfConversion)
{
    int32_t differing = 0;
    for (int32_t byte = 0; byte < 256; ++byte) {
        const float f = float(byte) * (1.0f / 255.0f);
        const uint16_t device = halfFromUnit(f);
        const uint16_t judged = processorHalf(f);
        // Neighbouring non-negative halves have consecutive bit patterns, so an integer difference
        // of 1 is one unit in the last place.
        EXPECT_LE(std::abs(int32_t(device) - int32_t(judged)), 1) << byte;
        // Widening a half to a float is exact, so this comparison adds no rounding of its own.
        EXPECT_LE(processorFloat(device), f) << byte;
        differing += device != judged;
    }
    // Without a value that rounds up, the sweep could not tell truncation from rounding to
    // nearest.
    EXPECT_GT(differing, 0) << "some values round up under the compiler";
    EXPECT_EQ(halfFromUnit(0), 0);
    EXPECT_EQ(halfFromUnit(1), 0x3c00);

    uint32_t rowBytes = 0;
    const std::vector<uint8_t> halves = convert(kRgbaHalfFloat, rowBytes);
    EXPECT_EQ(rowBytes, 256u * 8);
    const std::vector<uint8_t> rg = convert(kRgHalfFloat, rowBytes);
    EXPECT_EQ(rowBytes, 256u * 4);
    for (int32_t x = 0; x < 256; ++x) {
        // Alpha is the fourth half of an eight-byte pixel, hence offset 6; green is the second
        // half of a four-byte pixel, hence offset 2.
        EXPECT_EQ(read16(halves, size_t(x) * 8 + 6), halfFromUnit(float(row[size_t(x) * 4 + 3]) * (1.0f / 255.0f)));
        EXPECT_EQ(read16(rg, size_t(x) * 4 + 2), halfFromUnit(float(row[size_t(x) * 4 + 1]) * (1.0f / 255.0f)));
    }
}

TEST_F(DeviceTexturePixelsTest, BlockTargetsEncodeOnlyForTheirCompressionKind)
{
    uint32_t rowBytes = 0;
    // The 256 bytes take i * 37 cut to a byte, which gives each byte value once.
    std::vector<uint8_t> square(8 * 8 * 4);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = uint8_t(i * 37);
    // rowBytes counts a row of blocks, not of pixels: 8 pixels are two 4 x 4 blocks, at 8 bytes
    // each for DXT1 (16) and 16 bytes each for DXT5 (32).
    const struct {
        int32_t format;
        int32_t kind;
        int32_t encoder;
        uint32_t rowBytes;
    } cases[] = {{kCompressed, 1, kBlockFormatDxt1, 16},
                 {kCompressedSrgb, 1, kBlockFormatDxt1, 16},
                 {kCompressedAlpha, 16, kBlockFormatDxt5, 32},
                 {kCompressedAlphaSrgb, 16, kBlockFormatDxt5, 32}};
    for (const auto& c : cases) {
        DeviceTexture* texture = device.createTexture(8, 8, c.format, false, 0);
        texture->setCompressionKind(c.kind);
        const std::vector<uint8_t> blocks =
            convertPixels(*texture, square.data(), kSourceBgra, 32, 8, 8, c.format, rowBytes, nullptr);
        uint8_t* judged = nullptr;
        size_t size = 0;
        // The expected blocks come from the same compressor called directly, so this judges the
        // choice of encoder and the layout passed to it, not the quality of the blocks. The caller
        // owns the returned buffer and frees it.
        ASSERT_TRUE(compressBlocks(reinterpret_cast<const uint32_t*>(square.data()), 8, 8, 32, c.encoder, &judged,
                                   &size, nullptr));
        EXPECT_EQ(blocks, std::vector<uint8_t>(judged, judged + size)) << c.format;
        EXPECT_EQ(rowBytes, c.rowBytes) << c.format;
        std::free(judged);
        // The same texture with the other kind must give no bytes at all, rather than blocks of
        // the wrong encoding.
        texture->setCompressionKind(c.kind == 1 ? 16 : 1);
        EXPECT_TRUE(convertPixels(*texture, square.data(), kSourceBgra, 32, 8, 8, c.format, rowBytes, nullptr).empty());
        texture->release();
    }
    EXPECT_TRUE(convert(kBgra, rowBytes).empty()) << "no conversion to the source's own format";
}

TEST_F(DeviceTexturePixelsTest, PackedPixelsExpandToBgraWithTheirHighBitsRepeated)
{
    // In 5-6-5, 0x1234 splits into red 2, green 17 and blue 20. Repeating the high bits gives blue
    // 20 << 3 | 20 >> 2 = 0xa5, green 17 << 2 | 17 >> 4 = 0x45 and red 0x10, with alpha filled as
    // 255.
    const uint16_t packed[3] = {0xffff, 0xf800, 0x1234};
    DeviceTexture* texture = device.createTexture(3, 1, kBgra, false, 0);
    uint32_t rowBytes = 0;
    // The source pitch of 7 exceeds the 6 bytes of pixels, yet the output row stays tight at 3 * 4
    // = 12 bytes.
    const std::vector<uint8_t> from565 = convertPixels(*texture, reinterpret_cast<const uint8_t*>(packed),
                                                       kSourcePacked565, 7, 3, 1, kBgra, rowBytes, nullptr);
    EXPECT_EQ(rowBytes, 12u);
    EXPECT_EQ(from565, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 255, 255, 0xa5, 0x45, 0x10, 255}));
    const std::vector<uint8_t> from4444 = convertPixels(*texture, reinterpret_cast<const uint8_t*>(packed),
                                                        kSourcePacked4444, 6, 3, 1, kBgra, rowBytes, nullptr);
    // Four-bit channels go to the high half of the byte and the low half stays zero, so 0xffff
    // becomes 0xf0 throughout and 0x1234 becomes 40 30 20 10.
    EXPECT_EQ(from4444, (std::vector<uint8_t>{0xf0, 0xf0, 0xf0, 0xf0, 0, 0, 0x80, 0xf0, 0x40, 0x30, 0x20, 0x10}));
    EXPECT_TRUE(convertPixels(*texture, reinterpret_cast<const uint8_t*>(packed), kSourcePacked565, 6, 3, 1,
                              kRgbaFloat, rowBytes, nullptr)
                    .empty());
    texture->release();
}

TEST(DevicePixelRowsTest, RowCopiesPadAndSwapAndFlipsReverseTheRows)
{
    const uint8_t source[2][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}};
    // Filled with 0xee so that a padding byte left unwritten shows up against the expected zeros.
    std::vector<uint8_t> out(3 * 12, 0xee);
    // Two rows of 8 bytes become three of 12: two pixels with their first and third bytes
    // exchanged, one zero pixel at the right, and a zero row below.
    copyPixelRows(&source[0][0], 4, 8, 12, 2, 2, 1, 1, out.data(), true);
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 0, 0, 0, 0, 11, 10, 9, 12, 15, 14, 13, 16, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    flipRows(out.data(), 3, 12);
    // With three rows the middle one keeps its place; the zero row comes to the top and the first
    // row, starting with 3, ends at offset 24.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[12], 11);
    EXPECT_EQ(out[24], 3);
}

} // namespace
} // namespace coreplayer::testing3d
