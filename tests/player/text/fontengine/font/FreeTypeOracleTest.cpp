// FreeType, the outside judge, against the font library on Debian's fonts:
// character maps, variation sequences and unscaled advances.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/font/CharacterMap.h"

namespace fontengine {
namespace freetype_oracle_test {

using test::OpenedFont;

// One row of the test parameter: the name labels the test, the path is opened by both sides.
struct JudgedFont {
    const char* name;
    const char* path;
};

const JudgedFont kFonts[] = {
    {"DejaVu Sans", FONTENGINE_DEJAVU_SANS},       {"Liberation Sans", FONTENGINE_LIBERATION_SANS},
    {"Liberation Serif", FONTENGINE_LIBERATION_SERIF}, {"FreeSans", FONTENGINE_FREESANS},
    {"Noto Sans CJK", FONTENGINE_NOTO_CJK},
};

// Runs the tests below once for each font in kFonts, with the same file open both as a FreeType
// face and as a font of the library, so that the two can be asked the same question.
class FreeTypeOracleTest : public ::testing::TestWithParam<JudgedFont> {
protected:
    void SetUp() override
    {
        // A fatal failure in here skips the test body but not TearDown, which is why the handles
        // start as null.
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, GetParam().path, 0, &face), 0) << GetParam().path;
        ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
        opened = std::make_unique<OpenedFont>(test::readFile(GetParam().path));
        ASSERT_NE(opened->font, nullptr) << "error " << opened->error;
    }
    void TearDown() override
    {
        opened.reset();
        // The face goes before its library: FT_Done_FreeType destroys faces still open, and
        // closing one after that would touch freed memory.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::unique_ptr<OpenedFont> opened;
};

TEST_P(FreeTypeOracleTest, GlyphForCharAgreesOnMappedAndAbsentCharacters)
{
    FT_UInt glyph = 0;
    int mapped = 0;
    // FreeType ends the walk by setting glyph to 0, so that, not the returned character, stops the
    // loop.
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph), ++mapped)
        ASSERT_EQ(glyphForChar(&opened->error, opened->font, uint32_t(c)), glyph) << "U+" << std::hex << c;
    EXPECT_GT(mapped, 100);
    // Steps of 251 give 4439 probes, the last at U+10FF52. As 251 is odd, the low byte runs
    // through all 256 values instead of meeting the same column of each block. Characters the font
    // lacks must give 0 on both sides.
    for (uint32_t c = 0; c < 0x110000; c += 251)
        ASSERT_EQ(glyphForChar(&opened->error, opened->font, c), FT_Get_Char_Index(face, c)) << "U+" << std::hex << c;
    EXPECT_EQ(opened->error, 0);
}

TEST_P(FreeTypeOracleTest, VariationSequencesAgree)
{
    // FreeType reuses the buffer of its answers: copy each before the next call.
    const auto copied = [](const FT_UInt32* list) {
        std::vector<FT_UInt32> values;
        // The lists end with a 0; a null list, from a face without sequences, becomes an empty
        // vector.
        for (; list && *list; ++list)
            values.push_back(*list);
        return values;
    };
    int sequences = 0;
    for (FT_UInt32 s : copied(FT_Face_GetVariantSelectors(face))) {
        for (FT_UInt32 c : copied(FT_Face_GetCharsOfVariant(face, s))) {
            ASSERT_EQ(glyphForVariation(&opened->error, opened->font, c, s), FT_Face_GetCharVariantIndex(face, c, s))
                << std::hex << "U+" << c << " U+" << s;
            ++sequences;
        }
    }
    // These fixed pairs are asked of fonts without sequences too, so the answer for a missing pair
    // is compared as well.
    for (uint32_t selector : {0xFE00u, 0xE0100u, 0xE0101u}) {
        for (uint32_t c : {0x41u, 0x845Bu, 0x4E00u, 0x9089u})
            EXPECT_EQ(glyphForVariation(&opened->error, opened->font, c, selector),
                      FT_Face_GetCharVariantIndex(face, c, selector))
                << std::hex << "U+" << c << " U+" << selector;
    }
    EXPECT_EQ(opened->error, 0);
    // A font without sequences passes the loop above with nothing compared, so one font is
    // required to have filled it.
    if (std::string(GetParam().name) == "Noto Sans CJK") {
        EXPECT_GT(sequences, 1000) << "the face with sequences must show them";
    }
}

TEST_P(FreeTypeOracleTest, AdvancesAreFreeTypesUnscaledOnes)
{
    // Goes by glyph index, so glyphs that no character maps to are compared too.
    for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
        FT_Fixed advance = 0;
        // FT_LOAD_NO_SCALE gives the advance in font units and needs no size set on the face.
        ASSERT_EQ(FT_Get_Advance(face, FT_UInt(glyph), FT_LOAD_NO_SCALE, &advance), 0);
        ASSERT_EQ(getAdvanceWidth(&opened->error, opened->font, uint32_t(glyph)), advance) << glyph;
    }
    EXPECT_EQ(int32_t(getUnitsPerEm(opened->font)), face->units_per_EM);
    EXPECT_EQ(opened->error, 0);
}

INSTANTIATE_TEST_SUITE_P(DebianFonts, FreeTypeOracleTest, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<JudgedFont>& info) {
                             // Test names can't hold spaces: "Noto Sans CJK" becomes NotoSansCJK.
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

} // namespace freetype_oracle_test
} // namespace fontengine
