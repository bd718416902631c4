/*
 * Renders hand-written charstrings, wrapped into minimal OpenType faces, where a test of the glyph
 * scaler needs exact shapes. faceWithGlyphs builds a font whose glyph ids follow the order of the
 * list, and each test puts a scaler over it and renders by id. One test takes the same scaler from
 * a refused size to one that fits; the other compares bounding boxes before and after stem
 * darkening. Rendered buffers belong to a separate output client and go back to it at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/SfntBuilder.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/cff/CffTableBuilder.h"

namespace fontengine {
namespace glyph_scaler_fault_test {

// One-byte charstring operand, good for -107 to 107: num(100) is the byte 239.
constexpr uint8_t num(int v) { return uint8_t(v + 139); }
constexpr int32_t kTenPpem = 10 << 16;

// An OpenType face of the given charstrings.
std::vector<uint8_t> faceWithGlyphs(const std::vector<std::vector<uint8_t>>& charstrings)
{
    test::CffTableBuilder cff;
    cff.charStrings = charstrings;
    test::SfntBuilder face = test::minimalFace(test::cmapTable({{{3, 1}, test::format4({{0xFFFF, 0xFFFF, 1, 0}})}}));
    return face.version(0x4F54544F).add("CFF ", cff.build()).build();
}

// In the charstring, 28 introduces a 16-bit operand: 0x7D00 is 32000 and 0x8300 is -32000.
TEST(GlyphScalerFaults, AGlyphTooLargeToRenderFailsInsteadOfOverflowing)
{
    // A square of 32000 units on a side: 64000 pixels at 2000 ppem.
    const std::vector<uint8_t> square = {num(0), num(0), 21, 28, 0x7D, 0x00, 6, 28, 0x7D, 0x00, 7,
                                         28, 0x83, 0x00, 6, 14};
    test::OpenedFont face(faceWithGlyphs({square}));
    ASSERT_NE(face.font, nullptr) << std::hex << face.error;
    test::TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, face.font, &output, GlyphScaler::kGrey, 0);
    ASSERT_NE(scaler, nullptr) << std::hex << error;
    GlyphBitmap bitmap;
    // 2000 ppem is the largest scale a transform may have, so it is the glyph's size that fails
    // here.
    const GlyphTransform huge{0x07D00000, 0, 0, -0x07D00000, 0, 0};
    renderGlyphBitmap(scaler, &error, 0, huge, &bitmap);
    // The scan converter refuses the box before any byte count is taken.
    EXPECT_EQ(errorKindOf(error), ErrorKind::kOutOfRange);
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_EQ(bitmap.capacity, 0u);
    EXPECT_EQ(output.liveBlocks(), 0u);

    // The same glyph at a size it fits renders.
    error = 0;
    const GlyphTransform small{kTenPpem, 0, 0, -kTenPpem, 0, 0};
    renderGlyphBitmap(scaler, &error, 0, small, &bitmap);
    EXPECT_EQ(error, 0);
    // 32000 units × 10 ppem / 1000 units per em.
    EXPECT_EQ(bitmap.width, 320);
    output.free(&output, bitmap.pixels);
    destroyGlyphScaler(scaler);
}

TEST(GlyphScalerDarkening, AContourDrawnTheOtherWayRoundIsDarkenedOutwardToo)
{
    // A 500-unit square drawn counter-clockwise (the usual outer contour)
    // and clockwise.
    const std::vector<uint8_t> usual = {num(100), num(100), 21, 248, 136, 248, 136, 252, 136, 6, 14};
    // 248 136 encodes 500 and 252 136 encodes -500. Operator 6 begins with a horizontal line, so
    // the first square goes right, up, left; operator 7 begins with a vertical one and goes up,
    // right, down.
    const std::vector<uint8_t> reversed = {num(100), num(100), 21, 248, 136, 248, 136, 252, 136, 7, 14};
    test::OpenedFont face(faceWithGlyphs({usual, reversed}));
    ASSERT_NE(face.font, nullptr);
    test::TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, face.font, &output, GlyphScaler::kGrey, 0);
    ASSERT_NE(scaler, nullptr);
    const GlyphTransform twelvePpem{12 << 16, 0, 0, 12 << 16, 0, 0};
    GlyphOutline outline;
    auto box = [&](uint32_t glyph) {
        renderGlyphOutline(scaler, &error, glyph, twelvePpem, &outline);
        EXPECT_EQ(error, 0);
        return std::vector<int32_t>{outline.xMin, outline.yMin, outline.xMax, outline.yMax};
    };
    const std::vector<int32_t> plain = box(0);
    EXPECT_EQ(box(1), plain);
    setRenderFlags(scaler, &error, GlyphScaler::kStemDarkening);
    const std::vector<int32_t> darkened = box(0);
    EXPECT_GT(scaler->collector.momentum, 0);
    EXPECT_LT(darkened[0], plain[0]);
    EXPECT_GT(darkened[2], plain[2]);
    EXPECT_GT(darkened[3], plain[3]);
    // The second run of the clockwise square reverses the offsets: outward again.
    EXPECT_EQ(box(1), darkened);
    // The sign of momentum tells the winding. reverse is back at zero, so the next glyph starts
    // with its offsets the normal way round.
    EXPECT_LT(scaler->collector.momentum, 0);
    EXPECT_EQ(scaler->cff.reverse, 0);
    output.free(&output, outline.words);
    destroyGlyphScaler(scaler);
}

} // namespace glyph_scaler_fault_test
} // namespace fontengine
