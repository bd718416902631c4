#include <gtest/gtest.h>

#include <vector>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/SfntBuilder.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/cff/CffTableBuilder.h"

namespace fontengine {
namespace glyph_scaler_fault_test {

constexpr uint8_t num(int v) { return uint8_t(v + 139); }
constexpr int32_t kTenPpem = 10 << 16;

// An OpenType face whose only glyph is the given charstring.
std::vector<uint8_t> faceWithGlyph(const std::vector<uint8_t>& charstring)
{
    test::CffTableBuilder cff;
    cff.charStrings = {charstring};
    test::SfntBuilder face = test::minimalFace(test::cmapTable({{{3, 1}, test::format4({{0xFFFF, 0xFFFF, 1, 0}})}}));
    return face.version(0x4F54544F).add("CFF ", cff.build()).build();
}

TEST(GlyphScalerFaults, AGlyphTooLargeToRenderFailsInsteadOfOverflowing)
{
    // A square of 32000 units on a side: 64000 pixels at 2000 ppem.
    const std::vector<uint8_t> square = {num(0), num(0), 21, 28, 0x7D, 0x00, 6, 28, 0x7D, 0x00, 7,
                                         28, 0x83, 0x00, 6, 14};
    test::OpenedFont face(faceWithGlyph(square));
    ASSERT_NE(face.font, nullptr) << std::hex << face.error;
    test::TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, face.font, &output, GlyphScaler::kGrey, 0);
    ASSERT_NE(scaler, nullptr) << std::hex << error;
    GlyphBitmap bitmap;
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
    EXPECT_EQ(bitmap.width, 320);
    output.free(&output, bitmap.pixels);
    destroyGlyphScaler(scaler);
}

} // namespace glyph_scaler_fault_test
} // namespace fontengine
