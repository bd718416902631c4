// Textures on Mesa's OpenGL ES: allocation, clamped to the driver's size,
// uploads sent as they are or through the converters, the unpack state
// they leave, filters set only on change, and conversion buffers too large
// for memory stopped before they wrap.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "player/gpu/renderer/GLTexture.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/renderer/MesaTextureHost.h"
#include "tests/player/gpu/renderer/TexturePixels.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {
namespace {

using Table = TextureFormatTable;

// Installed as the print hook inside the death test. EXPECT_DEATH matches its pattern against the
// child's standard error, so the message has to be written there to be seen.
void printToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

class GLTextureTest : public GlslContextFixture {
protected:
    void TearDown() override
    {
        // The texture is released before the base TearDown, while the context is still held. The
        // check covers a test whose fixture never got a context.
        if (context)
            texture.release(host, false);
        GlslContextFixture::TearDown();
    }

    std::vector<uint8_t> readBack(int32_t width, int32_t height)
    {
        return readTexturePixels(context->gl(), texture.name(), width, height);
    }
    // Starts at -1 because glGetIntegerv leaves the variable alone when it fails, and -1 matches
    // no value the tests expect.
    GLint unpackState(GLenum name)
    {
        GLint value = -1;
        context->gl().glGetIntegerv(name, &value);
        return value;
    }

    // Declared before the texture, which is constructed from it. Members are destroyed in reverse
    // order, so the host also outlives the texture.
    MesaTextureHost host{*this};
    GLTexture texture{host};
};

// Four pixels of B, G, R, A bytes, the player's order.
const std::vector<uint8_t> kPlayerPixels = {
    0x10, 0x20, 0x30, 0xff, 0x40, 0x50, 0x60, 0xff, 0x11, 0x22, 0x33, 0xff, 0x44, 0x55, 0x66, 0xff,
};

TEST_F(GLTextureTest, PlayerPixelsGoUnchangedAndTheShaderSwapsWithoutBgra)
{
    // With false as the first argument the 8-bit row is kept. The next test passes true, and the
    // same request ends as kRgba4444.
    host.formats.initialize(false, false);
    host::GlApiWrapper wrapper(*context);
    ASSERT_TRUE(texture.allocate(host, 2, 2, Table::kBgra8888));
    ASSERT_TRUE(texture.upload(host, 0, 0, 2, 2, kPlayerPixels.data(), 8, Table::kBgra8888));
    EXPECT_TRUE(host.formats.formatNeedsSwizzle(texture.row()));
    EXPECT_EQ(readBack(2, 2), kPlayerPixels);
    // An upload that covers the whole texture makes no glTexSubImage2D call.
    EXPECT_EQ(wrapper.calls("glTexSubImage2D"), 0);
}

TEST_F(GLTextureTest, SixteenBitTexturesTakePlayerPixelsAs4444)
{
    host.formats.initialize(true, false);
    ASSERT_TRUE(texture.allocate(host, 2, 2, Table::kBgra8888));
    EXPECT_EQ(texture.row(), Table::kRgba4444);
    ASSERT_TRUE(texture.upload(host, 0, 0, 2, 2, kPlayerPixels.data(), 8, Table::kBgra8888));
    // Red and blue in their places, each channel dithered and cut to 4 bits.
    const std::vector<uint8_t> read = readBack(2, 2);
    // The first pixel is B 0x10, G 0x20, R 0x30. Cut to 4 bits that is 1, 2 and 3, and reading
    // back widens n to n * 17: red 0x33, green 0x22, blue 0x11. Alpha 15 becomes 0xff again.
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 4), (std::vector<uint8_t>{0x33, 0x22, 0x11, 0xff}));
    EXPECT_FALSE(host.formats.formatNeedsSwizzle(texture.row()));
}

TEST_F(GLTextureTest, TheSameAllocationIsSkippedAndABadOneReleases)
{
    host::GlApiWrapper wrapper(*context);
    ASSERT_TRUE(texture.allocate(host, 4, 4, Table::kRgba8888));
    const uint32_t name = texture.name();
    EXPECT_TRUE(texture.allocate(host, 4, 4, Table::kRgba8888));
    EXPECT_EQ(wrapper.calls("glTexImage2D"), 1);
    EXPECT_EQ(texture.name(), name);

    // A zero width, a negative height and a row of 16 must each fail.
    for (auto [width, height, row] : {std::array{0, 4, 15}, std::array{4, -1, 15}, std::array{4, 4, 16}}) {
        // Allocated afresh in each round, so that the failing call has a texture to give up.
        // Without it the later rounds would pass on the texture already lost in the first.
        ASSERT_TRUE(texture.allocate(host, 4, 4, Table::kRgba8888));
        EXPECT_FALSE(texture.allocate(host, width, height, row));
        EXPECT_FALSE(texture.hasTexture());
        EXPECT_EQ(texture.row(), Table::kNone);
    }
}

TEST_F(GLTextureTest, ALargerTextureIsAllocatedClampedAndUploadedScaledDown)
{
    // Stands in for the driver's limit: the 4 x 4 request gets a 2 x 2 texture, while
    // requestedWidth still answers 4.
    host.maxSize = 2;
    ASSERT_TRUE(texture.allocate(host, 4, 4, Table::kRgba8888));
    EXPECT_EQ(texture.width(), 2);
    EXPECT_EQ(texture.requestedWidth(), 4);
    // Red carries the pixel's index, 0 to 15, so the bytes read back tell which source pixels
    // survived.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = uint8_t(i / 4);
    ASSERT_TRUE(texture.upload(host, 0, 0, 4, 4, pixels.data(), 16, Table::kRgba8888));
    const std::vector<uint8_t> read = readBack(2, 2);
    // Every other pixel of every other row.
    EXPECT_EQ((std::vector<uint8_t>{read[0], read[4], read[8], read[12]}), (std::vector<uint8_t>{0, 2, 8, 10}));

    // A part keeps its place, scaled.
    const uint8_t blue[4 * 4 * 2] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255,
                                     0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // Upload coordinates are in the requested 4 x 4 space. The 2 x 2 part at (2, 2) is halved to
    // the single texel (1, 1), whose blue is byte 12 + 2 of the read. Texel 0 must stay untouched.
    ASSERT_TRUE(texture.upload(host, 2, 2, 2, 2, blue, 8, Table::kRgba8888));
    EXPECT_EQ(readBack(2, 2)[12 + 2], 255);
    EXPECT_EQ(readBack(2, 2)[2], 0);
}

struct AlignmentCase {
    int32_t rowBytes;
    int32_t offset;
    GLint alignment;
};

TEST_F(GLTextureTest, UnpackAlignmentIsTheLargestDividingRowBytesAndAddress)
{
    // Aligned to 8, so a case's offset alone decides how the address divides.
    alignas(8) static uint8_t pixels[64] = {};
    // For example, rows of 12 bytes divide by 4 but not by 8, and rows of 16 starting at +2 are
    // held down to 2 by the address.
    const AlignmentCase cases[] = {{12, 0, 4}, {16, 0, 8}, {16, 2, 2}, {12, 1, 1}, {8, 4, 4}};
    for (const AlignmentCase& c : cases) {
        ASSERT_TRUE(texture.allocate(host, c.rowBytes / 4, 2, Table::kRgba8888));
        ASSERT_TRUE(texture.upload(host, 0, 0, c.rowBytes / 4, 2, pixels + c.offset, c.rowBytes, Table::kRgba8888));
        EXPECT_EQ(unpackState(GL_UNPACK_ALIGNMENT), c.alignment) << c.rowBytes << " bytes at +" << c.offset;
    }
}

TEST_F(GLTextureTest, LooseRowsUseTheRowLengthOrAreConvertedWithoutIt)
{
    // Two pixels a row in rows of four.
    std::vector<uint8_t> pixels(4 * 4 * 2);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    const std::vector<uint8_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23};
    for (bool rowLength : {true, false}) {
        host.rowLength = rowLength;
        host::GlApiWrapper wrapper(*context);
        ASSERT_TRUE(texture.allocate(host, 2, 2, Table::kRgba8888));
        ASSERT_TRUE(texture.upload(host, 0, 0, 2, 2, pixels.data(), 16, Table::kRgba8888));
        // The wrapper is new in each round, so the counts do not add up across the two. Whichever
        // way the rows go, the row length must end at 0, or a later upload of tight rows would be
        // read with the wrong stride.
        EXPECT_EQ(wrapper.calls("glPixelStorei"), rowLength ? 3 : 1);
        EXPECT_EQ(readBack(2, 2), expected) << "row length " << rowLength;
        EXPECT_EQ(unpackState(GL_UNPACK_ROW_LENGTH), 0);
        // Without the release the second round's equal allocation would be skipped, and the first
        // round's pixels could hide an upload that did nothing.
        texture.release(host, false);
    }
}

TEST_F(GLTextureTest, FiltersAreSetOnlyWhenTheyChange)
{
    ASSERT_TRUE(texture.allocate(host, 2, 2, Table::kRgba8888));
    // Made after the allocation, so filter calls made there are not counted.
    host::GlApiWrapper wrapper(*context);
    // Five binds with one repeated mode. Setting both the minifying and the magnifying filter at
    // each bind would take ten calls.
    for (int32_t mode : {0, 1, 2, 2, 0})
        ASSERT_TRUE(texture.bind(host, 1, mode));
    EXPECT_EQ(wrapper.calls("glTexParameteri"), 4);
    EXPECT_TRUE(texture.isBound());
    texture.unbind(host, 1);
    EXPECT_FALSE(texture.isBound());
    texture.release(host, false);
    // With the texture released there is nothing to bind, and bind reports that by returning
    // false.
    EXPECT_FALSE(texture.bind(host, 0, 2));
}

TEST_F(GLTextureTest, AConversionBufferPast4GiBStopsTheProcess)
{
    // Wrapped in 32 bits, 40000 x 40000 x 4 bytes would ask for about 2 GiB
    // and then write 6.4.
    host.formats.initialize(false, false);
    // The result is ignored, since the test is about the upload. The glGetError after it takes
    // away an error the huge request may have left.
    texture.allocate(host, 40000, 40000, Table::kRgba8888);
    context->gl().glGetError();
    // Four bytes stand for the whole source, so the process has to stop before the conversion
    // reads past them. The differing rows, kBgra8888 into kRgba8888, are what call for a
    // conversion buffer.
    const uint8_t pixels[4] = {};
    EXPECT_DEATH(
        {
            razuvez::setPrintHook(printToStandardError);
            texture.upload(host, 0, 0, 40000, 40000, pixels, 4, Table::kBgra8888);
        },
        "Implementation limit exceeded: attempting to allocate too-large object");
}

} // namespace
} // namespace coreplayer
