// Every glyph of the Debian TrueType fonts rendered hinted in all three
// render modes runs its programs without an error, except where the glyph's
// own program is faulty: FreeType's interpreter in its pedantic mode, the
// judge, refuses exactly those glyphs at that size. The font program and the
// pre-program never fail.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/truetype/LocalGraphicsState.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeFontPaths.h"

namespace fontengine::test {
namespace hinted_truetype_fonts_test {

// The glyphs FreeType's pedantic interpreter refuses at a size.
class PedanticJudge {
public:
    explicit PedanticJudge(const std::vector<uint8_t>& bytes)
    {
        FT_Init_FreeType(&m_library);
        FT_UInt version = 35;
        FT_Property_Set(m_library, "truetype", "interpreter-version", &version);
        FT_New_Memory_Face(m_library, bytes.data(), FT_Long(bytes.size()), 0, &m_face);
    }
    ~PedanticJudge()
    {
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    bool refuses(uint32_t glyph, int ppem)
    {
        FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(ppem));
        return FT_Load_Glyph(m_face, glyph, FT_LOAD_PEDANTIC | FT_LOAD_TARGET_MONO) != 0;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

struct HintedRunCounts {
    int glyphs = 0;
    int failedPrograms = 0;
};

void renderHinted(GlyphScaler* scaler, PedanticJudge& judge, const char* name, uint32_t glyph, int ppem,
                  GlyphBitmap* bitmap, HintedRunCounts* counts)
{
    int32_t error = 0;
    scaler->truetype.resultFlags = 0;
    renderGlyphBitmap(scaler, &error, glyph, {ppem << 16, 0, 0, -(ppem << 16), 0, 0}, bitmap);
    ASSERT_EQ(error, 0) << name << " glyph " << glyph << " at " << ppem;
    const int32_t flags = scaler->truetype.resultFlags;
    EXPECT_EQ(flags & kProgramFailedFlag, 0) << name << " at " << ppem;
    ++counts->glyphs;
    if (flags & kGlyphProgramFailedFlag) {
        ++counts->failedPrograms;
        EXPECT_TRUE(judge.refuses(glyph, ppem)) << name << " glyph " << glyph << " at " << ppem;
    }
}

class HintedTrueTypeFonts : public ::testing::TestWithParam<TrueTypeTestFont> {};

TEST_P(HintedTrueTypeFonts, EveryGlyphAtTextSizesAndASampleAtAllSizes)
{
    const TrueTypeTestFont& font = GetParam();
    const std::vector<uint8_t> bytes = readFile(font.path);
    ASSERT_FALSE(bytes.empty()) << font.path;
    OpenedFont opened(bytes);
    PedanticJudge judge(bytes);
    for (int32_t mode : {GlyphScaler::kMono, GlyphScaler::kGrey, GlyphScaler::kLcd}) {
        TestClient memory, output;
        int32_t error = 0;
        GlyphScaler* scaler = createGlyphScaler(&memory, &error, opened.font, &output, mode, GlyphScaler::kHinting);
        ASSERT_NE(scaler, nullptr) << std::hex << error;
        const uint32_t glyphs = getGlyphCount(scaler);
        GlyphBitmap bitmap;
        HintedRunCounts counts;
        for (int ppem : {9, 12, 16})
            for (uint32_t glyph = 0; glyph < glyphs; ++glyph)
                renderHinted(scaler, judge, font.name, glyph, ppem, &bitmap, &counts);
        for (int ppem = 8; ppem <= 48; ++ppem)
            for (uint32_t glyph = uint32_t(ppem); glyph < glyphs; glyph += 61)
                renderHinted(scaler, judge, font.name, glyph, ppem, &bitmap, &counts);
        // A font whose programs mostly failed would pass the judge vacuously.
        EXPECT_LT(counts.failedPrograms * 500, counts.glyphs) << font.name;
        output.free(&output, bitmap.pixels);
        destroyGlyphScaler(scaler);
        EXPECT_EQ(memory.liveBlocks(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, HintedTrueTypeFonts, ::testing::ValuesIn(trueTypeTestFonts()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace hinted_truetype_fonts_test
} // namespace fontengine::test
