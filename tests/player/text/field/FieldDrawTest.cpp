// Fields in embedded outline fonts drawn by the render update of their
// display list, as outlines or, with advanced anti-aliasing, as glyph
// images of the distance-field renderer, judged against FreeType's
// rendering of the same text.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FieldPaint.h"
#include "FieldTestSupport.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/swf/FontTags.h"
#include "player/text/device/EDevice.h"
#include "player/text/field/TextInputController.h"
#include "player/text/glyph/Glyphfield.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "player/text/glyph/TextRendererOptions.h"
#include "tests/player/text/TextGpuJournal.h"

namespace coreplayer::test {
namespace {

// The stage's size in pixels, while field bounds are in twips, 20 to a pixel. A field 400 twips
// smaller than the stage and placed 10 pixels in leaves 10 pixels free on every side: 480 * 20 -
// 400 = 9200 twips, or 460 pixels.
constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 120;
// The font's code table must ascend.
constexpr const char* kChars = " *Habefgimnorstuv";

// Painting goes through the player, so the fixture's list has to be the player's main one. Tests
// that loop over cases make a new list for each and have to hand it over again.
class FieldDrawTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        player->setMainDisplayList(list);
    }
    void TearDown() override
    {
        // The player lets go of the list before the base fixture tears down its own state.
        player->setMainDisplayList(nullptr);
        FieldFixture::TearDown();
    }

    // A read-only outline field of DejaVu Sans at the height, alone on a
    // new stage, holding the text.
    RichEditField& fieldOf(int32_t version, int32_t heightTwips, const std::u16string& text,
                           const std::string& options = "")
    {
        // A new list keeps the fields of earlier rounds out of the picture. Text is set only once
        // the field stands on the stage.
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField(dejaVuFont(3, kChars) + "edit_text 2 bounds 0 " + std::to_string(kWidth * 20 - 400)
                                               + " 0 " + std::to_string(kHeight * 20 - 400) + " font 1 height "
                                               + std::to_string(heightTwips) + " outlines read_only " + options,
                                           version, false, "place 2 depth 1 matrix translate 10px 10px");
        setText(field, text);
        return field;
    }

    // FreeType's ink of the line at the field's own pens and baseline (the
    // node stands 200 twips in).
    InkMeasure judged(RichEditField& field, const std::u32string& text, int32_t heightTwips)
    {
        FreeTypeLine judge(TEXT_DEJAVU_SANS);
        EXPECT_TRUE(judge.ready()) << "needs fonts-dejavu-core";
        // Asking for the metrics lays the line out, so the pens and the ascent read below belong
        // to the current text.
        field.getLineMetrics(0);
        std::vector<float> pens;
        for (size_t i = 0; i < text.size(); ++i)
            pens.push_back(float(field.charX(0, int32_t(i), nullptr, false) + 200) / 20);
        // Everything is summed in twips and divided once, as for the pens: a pen at 40 twips in
        // the field stands at (40 + 200) / 20 = 12 pixels on the stage. The judge thus takes
        // positions from the field and tests only where the ink falls, not the layout.
        const float baseline = float(field.layoutRect().ymin + field.line(0).ascent + 200) / 20;
        return judge.render(text, float(heightTwips) / 20, pens, baseline, kWidth, kHeight);
    }
};

TEST_F(FieldDrawTest, OutlineTextIsDrawnWhereFreeTypeDrawsIt)
{
    for (const int32_t heightTwips : {360, 480, 960}) {
        SCOPED_TRACE(testing::Message() << heightTwips / 20 << " px");
        // In version 7 the text is drawn as outlines, so this covers the edges and not the glyph
        // images.
        RichEditField& field = fieldOf(7, heightTwips, u"Hamburgefonstiv");
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        // The drawn pen advances by whole twips, up to one behind the
        // measured positions per glyph: the centre may lag by half a pixel.
        expectInkLike(painter.ink(SRECT{0, kWidth, 0, kHeight}), judged(field, U"Hamburgefonstiv", heightTwips), 0.5);
    }
}

// Painting gives the node its fills, so this has an answer only after a paint. Text drawn as
// outlines leaves no fill of this kind.
bool drawsGlyphRun(const SObject& node)
{
    for (const RColor* fill = node.fills(); fill; fill = fill->nextInList())
        if (fill->kind() == RColor::kGlyphsGrey)
            return true;
    return false;
}

TEST_F(FieldDrawTest, AdvancedTextIsDrawnAsGlyphImagesWhereFreeTypeDrawsIt)
{
    struct Case {
        const char* name;
        // Settings are appended to the line that defines the field, so a text_settings line has to
        // begin with its own line break.
        std::string settings;
        // Pixel grid fitting snaps the pens of SWF fonts to round(8x + 4) / 8
        // pixels, half a pixel right of where they stood.
        double shiftX;
        int32_t version = 10;
        // Content before version 9 samples at pixel corners, half a pixel
        // right of and above the centres newer content samples at.
        double cornerShift = 0;
    };
    const Case cases[] = {
        {"without grid fitting", "\ntext_settings 2 flags 64", 0},
        {"with the default pixel grid fitting", "", 0.5},
        {"in version 8 without grid fitting", "\ntext_settings 2 flags 64", 0, 8, 0.5},
    };
    for (const Case& c : cases) {
        for (const int32_t heightTwips : {360, 480, 960}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << heightTwips / 20 << " px");
            RichEditField& field = fieldOf(c.version, heightTwips, u"Hamburgefonstiv", c.settings);
            StagePainter painter(*list, kWidth, kHeight);
            painter.paint(player);
            // Without this check, outlines could pass the comparison below and the glyph images
            // would go untested.
            ASSERT_TRUE(drawsGlyphRun(*lastNode));
            InkMeasure ours = painter.ink(SRECT{0, kWidth, 0, kHeight});
            // The moment is the sum of x weighted by ink, so moving all ink by d changes it by d
            // times the sum. With a sum of 1000 and a shift of 0.5, taking off 500 moves the
            // centre back by half a pixel.
            ours.momentX -= c.shiftX * double(ours.sum);
            expectInkLike(ours, judged(field, U"Hamburgefonstiv", heightTwips), 0.5, c.cornerShift);
        }
    }
}

// Returns the run of the first glyph fill, or null when the text was drawn as outlines; the test
// below relies on both answers.
GlyphRunList* glyphRunOf(const SObject& node)
{
    for (const RColor* fill = node.fills(); fill; fill = fill->nextInList())
        if (fill->kind() == RColor::kGlyphsGrey)
            return fill->glyphRun();
    return nullptr;
}

// The layout measures a field the renderer draws glyph by glyph as the
// renderer places them: a judge recording each glyph at the pen the layout
// measured for it gets the very images, at the very pixels, the field drew.
// Without grid fitting the advances are the font's in fractions of a twip;
// with pixel grid fitting each is fitted to where its glyph's image lands;
// a field drawn as outlines keeps whole twips per glyph.
TEST_F(FieldDrawTest, AFieldTheRendererDrawsIsMeasuredWhereItsGlyphsAreDrawn)
{
    const std::u16string text = u"Hamburgefonstiv";
    const int32_t heightTwips = 360;
    // The flag advanced says whether the field should be drawn glyph by glyph, and gridFit is the
    // value the judge needs to repeat that drawing.
    struct Case {
        const char* name;
        std::string settings;
        bool advanced;
        int32_t gridFit;
    };
    const Case cases[] = {
        {"pixel grid fitting", "", true, 1},
        {"no grid fitting", "\ntext_settings 2 flags 64", true, 0},
        {"normal anti-aliasing", "\ntext_settings 2 flags 0", false, 0},
    };
    // Both widths outlive the loop, because the fitted width is not computed here, only compared
    // with the unfitted one at the end.
    double fittedWidth = 0;
    double unfittedWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichEditField& field = fieldOf(10, heightTwips, text, c.settings);
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        ASSERT_EQ(field.useGlyphfield(), c.advanced);
        // The font is character 1 of the movie that defines the field, so the advances come from
        // the very data the layout reads.
        const SCharacter* font = lastNode->character()->movie->findCharacter(1);
        ASSERT_TRUE(font);
        const uint32_t table = FontTags::codeTableOffset(*font);
        // The difference of two pens drops the space between the field's left side and its first
        // glyph.
        const double width = field.charX(0, int32_t(text.size()), nullptr, true) - field.charX(0, 0, nullptr, true);
        double plain = 0;
        double fractional = 0;
        const int64_t advancesAt = int64_t(table) + font->font.glyphCount + 6;
        for (const char16_t code : text) {
            const uint16_t glyph = EDevice::glyphIndexOf(*font, table, code);
            // Advances are stored as signed 16-bit numbers with the low byte first; the cast
            // brings back the sign.
            const int16_t advance = int16_t(font->data[advancesAt + 2 * glyph] | font->data[advancesAt + 2 * glyph + 1] << 8);
            // Integer division drops the fraction for each glyph separately. An advance of 12000
            // at height 360 gives 210 here and 210.9375 in the next line, so over fifteen glyphs
            // the two sums move apart by several twips.
            plain += double(int64_t(heightTwips) * advance / 20480);
            fractional += double(heightTwips) * advance / 20480;
        }
        if (!c.advanced) {
            // Whole twips add up exactly in a double, so plain equality holds. A field of outlines
            // has no glyph run to compare, and the round ends here.
            EXPECT_EQ(width, plain);
            EXPECT_EQ(glyphRunOf(*lastNode), nullptr);
            continue;
        }
        if (c.gridFit == 0) {
            // The layout may add the fractions in another order than this test, so the last bits
            // are allowed to differ.
            EXPECT_DOUBLE_EQ(width, fractional);
            unfittedWidth = width;
        } else {
            fittedWidth = width;
        }
        GlyphRunList* drawn = glyphRunOf(*lastNode);
        ASSERT_TRUE(drawn);
        // One entry for each of the fifteen letters; the loop below pairs them by index.
        ASSERT_EQ(drawn->count(), int32_t(text.size()));
        // The judge works on the shared instance for version 10. Image handles can be compared
        // only because both runs take their images from the same place.
        SGlyphfieldRenderer judge(*Glyphfield::instance(10));
        GlyphRunSetup setup;
        // The matrix, the anti-aliasing factor, the versions and the grid fitting decide which
        // image a glyph gets, so they repeat the field's own. They have to be set before the run
        // begins.
        setup.matrix = field.deviceMatrix();
        setup.antialiasFactor = DisplayList::getAntialiasFactor(list, player);
        setup.currentSwfVersion = 10;
        setup.movieSwfVersion = 10;
        setup.gridFit = c.gridFit;
        judge.setup(setup);
        ASSERT_TRUE(judge.beginRun());
        // The baseline stays in the field's twips, without the 200 that judged adds, because the
        // device matrix already carries the placement.
        const float baseline = float(field.layoutRect().ymin + field.line(0).ascent);
        for (size_t i = 0; i < text.size(); ++i)
            judge.recordGlyph(*font, EDevice::glyphIndexOf(*font, table, text[i]), 0xff000000, heightTwips,
                              float(field.charX(0, int32_t(i), nullptr, true)), baseline);
        SRECT pixels;
        // The caller owns the run it takes. The rectangle is only filled in for the call and not
        // looked at.
        std::unique_ptr<GlyphRunList> expected = judge.takeRun(pixels);
        ASSERT_EQ(expected->count(), drawn->count());
        for (int32_t i = 0; i < drawn->count(); ++i) {
            SCOPED_TRACE(testing::Message() << "glyph " << i);
            EXPECT_EQ(drawn->entry(i).xmin, expected->entry(i).xmin);
            EXPECT_EQ(drawn->entry(i).ymin, expected->entry(i).ymin);
            // Equal corners alone would miss a pen that is off by less than a pixel, because such
            // a pen can land on the same pixel with a different image.
            EXPECT_EQ(drawn->entry(i).image.handle, expected->entry(i).image.handle) << "the same image: the same sub-pixel pen";
        }
        expected->clear();
    }
    // The width starts at 0, so this shows that the fitted case ran and that the next comparison
    // means something.
    EXPECT_NE(fittedWidth, 0);
    EXPECT_NE(fittedWidth, unfittedWidth) << "fitting moves the advances";
}

// Words wrap by their fitted widths: every line fits, and no line could
// also take the next line's first word, as a field holding just that much
// text on one line, measured from the same pen at the same scale, shows.
// Fitted widths change with the scale, so a field scaled after its layout
// is wrapped again.
TEST_F(FieldDrawTest, AWrappedFieldTheRendererFitsBreaksByTheFittedWidths)
{
    const std::u16string text = u"Hamburg ist so neu bis vorn im Heim fort mit einer Ausnahme";
    const std::string definition = dejaVuFont(3, std::string(kChars) + "A") + "edit_text 2 bounds 0 2100 0 8000 font 1 height 360"
                                   + " outlines read_only";
    // Paints before returning, so the field handed back is already laid out at the given matrix.
    // Each call also makes a new list the player's main one.
    const auto placedAt = [&](const std::string& options, const std::u16string& content, const std::string& matrix) -> RichEditField& {
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField(definition + options, 10, false, "place 2 depth 1 matrix " + matrix);
        setText(field, content);
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        return field;
    };
    // A scaleAfterLayout of 0 means the field is placed with the matrix at once. Otherwise the
    // wrapped field starts unscaled, and the matrix serves only the single-line fields it is
    // compared with.
    struct Case {
        const char* name;
        std::string matrix;
        double scaleAfterLayout;
    };
    const Case cases[] = {
        {"as placed", "translate 10px 10px", 0},
        {"placed at 1.7 times", "scale 1.7 1.7 translate 10px 10px", 0},
        {"scaled to 1.7 times after its layout", "scale 1.7 1.7 translate 10px 10px", 1.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichEditField& wrapped = placedAt(" multiline word_wrap", text, c.scaleAfterLayout ? "translate 10px 10px" : c.matrix);
        if (c.scaleAfterLayout) {
            MATRIX scaled;
            // The numbers are the two offsets, 200 twips or 10 pixels each, and then the four
            // matrix terms, the scale standing first and last. This equals the case's own matrix,
            // so the comparison fields are measured at the same scale.
            MATRIX::setFromDoubles(scaled, 200, 200, c.scaleAfterLayout, 0, 0, c.scaleAfterLayout);
            lastNode->setMatrix(scaled);
            // The return value shows that the new matrix was noticed. Every line read below has to
            // come from the wrapping that follows it.
            ASSERT_TRUE(wrapped.updateDeviceMatrix());
        }
        ASSERT_TRUE(wrapped.useGlyphfield());
        ASSERT_GE(wrapped.lineCount(), 3);
        // The right side is the same for the wrapped and the single-line fields, as they share
        // bounds and font.
        const int32_t right = wrapped.layoutRect().xmax;
        std::vector<std::u16string> lines;
        for (int32_t i = 0; i < wrapped.lineCount(); ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i);
            const std::u16string line = wrapped.getLineText(i);
            // Spaces at a line's end may hang over the right side, so only the part up to the last
            // visible character has to fit. In "so neu " that character has index 5, and the pen
            // behind it is number 6.
            const size_t inked = line.find_last_not_of(u" \r");
            ASSERT_NE(inked, std::u16string::npos);
            EXPECT_LE(wrapped.charX(i, int32_t(inked + 1), nullptr, true), right);
            // Only carriage returns are cut. The space at the end stays, since it separates the
            // line from the next word when the two are joined below.
            lines.push_back(line.substr(0, line.find_last_not_of(u"\r") + 1));
        }
        // The last line has no next word and is left out.
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i << " and the next word");
            // If the next line is a single word, find returns npos and substr takes the whole
            // line.
            const std::u16string more = lines[i] + lines[i + 1].substr(0, lines[i + 1].find(u' '));
            RichEditField& single = placedAt("", more, c.matrix);
            ASSERT_TRUE(single.useGlyphfield());
            // The joined text has to pass the right side; if it still fitted, the wrapping broke
            // the line too early.
            EXPECT_GT(single.charX(0, int32_t(more.size()), nullptr, true), right);
        }
    }
}

TEST_F(FieldDrawTest, AdvancedAntiAliasingByVersionSettingsAndFactor)
{
    // The shift sets the anti-aliasing factor as a power of two: 2 gives factor 4 and 3 gives
    // factor 8.
    struct Case {
        const char* name;
        int32_t version;
        std::string settings;
        int32_t shift;
        bool advanced;
        // The movie's TextRenderer.antiAliasType: "default", 1 "on", 0 "off".
        int32_t movieOverride = TextRendererOptions::kNoOverride;
        int32_t heightTwips = 480;
    };
    // The movie's override beats the field's own settings in both directions, but it cannot bring
    // advanced anti-aliasing to version 7 or to factor 8. In the last case 6000 twips are 300
    // pixels, above the limit of 256.
    const Case cases[] = {
        {"version 7 without settings", 7, "", 2, false},
        {"version 8 without settings", 8, "", 2, true},
        {"version 10 asking for normal", 10, "text_settings 2 flags 0\n", 2, false},
        {"version 10 asking for advanced", 10, "text_settings 2 flags 64\n", 2, true},
        {"version 10 under factor 8", 10, "", 3, false},
        {"version 10 asking for advanced, the movie says off", 10, "text_settings 2 flags 64\n", 2, false, 0},
        {"version 10 asking for normal, the movie says on", 10, "text_settings 2 flags 0\n", 2, true, 1},
        {"version 7, the movie says on", 7, "", 2, false, 1},
        {"version 10 under factor 8, the movie says on", 10, "", 3, false, 1},
        {"version 10, a line taller than 256 pixels", 10, "", 2, false, TextRendererOptions::kNoOverride, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField(dejaVuFont(3, kChars) + "edit_text 2 bounds 0 4000 0 8000 font 1 height "
                                               + std::to_string(c.heightTwips) + " outlines read_only\n" + c.settings,
                                           c.version);
        setText(field, u"Hamburg");
        // The override belongs to the movie that owns the field and has to be set before the
        // paint, which takes the decision.
        TextRendererOptions::of(*field.ownerMovie()).setAntiAliasOverride(c.movieOverride);
        // The stage is 400 pixels high here, so that the line of 300 pixels has room.
        StagePainter painter(*list, kWidth, 400, c.shift);
        painter.paint(player);
        EXPECT_EQ(drawsGlyphRun(*lastNode), c.advanced);
        // Text refused by the glyph renderer still has to appear as outlines, not vanish.
        EXPECT_TRUE(painter.ink(SRECT{0, kWidth, 0, 400}).inked);
    }
}

// Script's table for the font's name and style sets the cutoffs its glyphs
// are drawn with, unless the movie overrides the fields' anti-aliasing: then,
// as for an emptied record, the built-in record of the name draws.
TEST_F(FieldDrawTest, TheMoviesOwnTableSetsTheCutoffsUnlessItsOverrideIsSet)
{
    std::string arial = dejaVuFont(3, kChars);
    // Only the name changes and the glyphs stay those of DejaVu Sans. The script's table is looked
    // up by this name, so it has to match the one given to setTable. The 6 counts the quotes too,
    // and replace throws if the name is not found.
    arial.replace(arial.find("\"Sans\""), 6, "\"Arial\"");
    // Returns the total ink of the same text drawn under the given table. A null pointer sets no
    // table at all, while an empty vector sets a record without rows; the last check needs that
    // difference.
    const auto inkWith = [&](const std::vector<CSMSettingsValues>* rows, int32_t style, int32_t movieOverride) {
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField(arial + "edit_text 2 bounds 0 9000 0 2000 font 1 height 360 outlines "
                                                   "read_only\ntext_settings 2 flags 64",
                                           10, false, "place 2 depth 1 matrix translate 10px 10px");
        setText(field, u"Hamburgefonstiv");
        TextRendererOptions& options = TextRendererOptions::of(*field.ownerMovie());
        // The table and the override go in before the paint, which draws the glyphs with them.
        if (rows)
            options.setTable("Arial", style, false, *rows);
        options.setAntiAliasOverride(movieOverride);
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        EXPECT_TRUE(drawsGlyphRun(*lastNode));
        return painter.ink(SRECT{0, kWidth, 0, kHeight}).sum;
    };
    // Cutoffs far outside the glyph's edge: every glyph grows bold.
    const std::vector<CSMSettingsValues> bold = {{10, -0.3f, -1.3f}, {30, -0.3f, -1.3f}};
    const std::vector<CSMSettingsValues> none;
    // The reference for all checks below. Where the movie's rows must not count, the ink has to be
    // equal to the last unit, since then the very same drawing is expected.
    const int64_t builtIn = inkWith(nullptr, 0, TextRendererOptions::kNoOverride);
    EXPECT_GT(double(inkWith(&bold, 0, TextRendererOptions::kNoOverride)), 1.3 * double(builtIn)) << "the movie's rows";
    EXPECT_EQ(inkWith(&bold, 1, TextRendererOptions::kNoOverride), builtIn) << "rows of the bold style only";
    EXPECT_EQ(inkWith(&bold, 0, 1), builtIn) << "the override ignores the movie's rows";
    EXPECT_EQ(inkWith(&none, 0, TextRendererOptions::kNoOverride), builtIn) << "an emptied record";
}

// Lines are as tall as the mono font's height; at factor 4 the stage's
// fifth of a twip times 20 >> 2 leaves a line's height as it is against the
// 5120 limit.
TEST_F(FieldDrawTest, TheDistanceFieldRendererIsChosenOnlyWhereItsConditionsHold)
{
    // The placement is appended to the place line, so a placement that is not empty starts with a
    // space. The field's height sets the height of its single line.
    struct Case {
        const char* name;
        int32_t version;
        std::string options;
        std::string settings;
        int32_t shift;
        int32_t heightTwips;
        std::string placement;
        bool glyphfield;
    };
    // The limit of 5120 twips is 256 pixels and still allowed; 5140 is one pixel more. The rotated
    // matrix has the columns (0.6, 0.8) and (-0.8, 0.6), both of length 1 and at right angles, so
    // it is a pure turn. The skewed one has (1, 0.5) and (0, 1), which are not at right angles.
    const Case cases[] = {
        {"version 8 outlines", 8, "outlines", "", 2, 480, "", true},
        {"version 7", 7, "outlines", "", 2, 480, "", false},
        {"device fonts", 10, "", "", 2, 480, "", false},
        {"asking for normal anti-aliasing", 10, "outlines", "text_settings 2 flags 0\n", 2, 480, "", false},
        {"under factor 8", 10, "outlines", "", 3, 480, "", false},
        {"a line of 5120 twips", 10, "outlines", "", 2, 5120, "", true},
        {"a line above 5120 twips", 10, "outlines", "", 2, 5140, "", false},
        {"a clipping layer", 10, "outlines", "", 2, 480, " clip_depth 3", false},
        {"rotated", 10, "outlines", "", 2, 480, " matrix scale 0.6 0.6 rotate 0.8 -0.8", true},
        {"skewed", 10, "outlines", "", 2, 480, " matrix rotate 0.5 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        StagePainter painter(*list, kWidth, kHeight, c.shift);
        RichEditField& field = placedField(monoFont() + "edit_text 2 bounds 0 8000 0 8000 font 1 height " + std::to_string(c.heightTwips)
                                               + " read_only " + c.options + "\n" + c.settings,
                                           c.version, false, "place 2 depth 1" + c.placement);
        setText(field, u"ab");
        painter.paint(player);
        // Read after the paint, because the decision depends on the stage's anti-aliasing factor
        // and on the node's placement.
        EXPECT_EQ(field.useGlyphfield(), c.glyphfield);
    }
}

// On the GPU a field's glyphs take the glyph renderer, as advanced
// anti-aliasing draws them, whatever its settings ask: its node is marked
// for the drawing and no longer after it. Where the glyph renderer cannot
// draw (content before version 8), the glyphs stay meshes.
TEST_F(FieldDrawTest, OnTheGpuAFieldsGlyphsAreGlyphImagesWhateverItsAntiAliasingAsks)
{
    // The two flags are the expected results of the software drawing and of the GPU drawing of one
    // field; only the first case has them differ.
    struct Case {
        const char* name;
        int32_t version;
        std::string settings;
        bool softwareImages;
        bool gpuImages;
    };
    const Case cases[] = {
        {"asking for normal anti-aliasing", 10, "\ntext_settings 2 flags 0", false, true},
        {"asking for advanced anti-aliasing", 10, "\ntext_settings 2 flags 64", true, true},
        {"version 7", 7, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichEditField& field = fieldOf(c.version, 480, u"Hamburg", c.settings);
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        EXPECT_EQ(drawsGlyphRun(*lastNode), c.softwareImages);

        test::TextGpuJournal gpu;
        // The journal is a local object, so the player gets it just for this one call and has it
        // taken away again before the round ends.
        player->gpu().drawing = &gpu;
        field.drawWithGpu(nullptr, gpu);
        player->gpu().drawing = nullptr;
        // A search from the end limited to position 0 matches only at the start of the string, so
        // this counts the calls that begin with the given word.
        const auto count = [&](const std::string& start) {
            return std::count_if(gpu.calls.begin(), gpu.calls.end(),
                                 [&](const std::string& call) { return call.rfind(start, 0) == 0; });
        };
        // A glyph each.
        EXPECT_EQ(count("quad "), c.gpuImages ? 7 : 0);
        // The seven letters of "Hamburg" appear either as quads or as meshes, never as a mixture,
        // so one of the two counts is 0.
        EXPECT_EQ(count("glyph "), c.gpuImages ? 0 : 7);
        // A mark left on the node would make later software drawing take the glyph renderer
        // against the field's settings.
        EXPECT_FALSE(lastNode->aux().auxFlags & AuxiliaryFields::kForcesGlyphRenderer);
    }
}

TEST_F(FieldDrawTest, TheDecisionStaysWhileThePlayerAborts)
{
    RichEditField& field = fieldOf(10, 480, u"Hamburg");
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    ASSERT_TRUE(field.useGlyphfield());
    MATRIX skewed;
    // The term 0.5 skews the node, which rules out the glyph renderer, as the table of conditions
    // above shows.
    MATRIX::setFromDoubles(skewed, 200, 200, 1, 0.5, 0, 1);
    lastNode->setMatrix(skewed);
    player->setAborting(true);
    // The new matrix is accepted, but the choice of renderer stays as it was. Only the explicit
    // update after the abort has ended takes the skew into account.
    EXPECT_TRUE(field.updateDeviceMatrix());
    EXPECT_TRUE(field.useGlyphfield());
    player->setAborting(false);
    field.updateGlyphfield();
    EXPECT_FALSE(field.useGlyphfield());
}

TEST_F(FieldDrawTest, APasswordFieldShowsAStarForEveryCharacter)
{
    RichEditField& field = fieldOf(7, 480, u"ab cd", "password");
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    // The space gets a star like the letters, so the judge draws five. It takes its pens from the
    // field, which therefore has to measure the stars and not the hidden text.
    expectInkLike(painter.ink(SRECT{0, kWidth, 0, kHeight}), judged(field, U"*****", 480), 0.25);
}

// A view whose secure text field masks passwords with its own character.
class MaskingView : public TextInputController {
public:
    bool isEditing(const RichEditField*) override { return false; }
    void setFieldBounds(const RichEditField*, const SRECT&) override {}
    void passwordKey(bool) override {}
    bool selectionChanged(const RichEditField*, int64_t, int64_t) override { return false; }
    bool formatsChanged(int32_t reason) override
    {
        // Each reason is kept, so a test can check how often and why the view was asked. The
        // answer true makes the field drop its line metrics.
        questions.push_back(reason);
        return remeasure;
    }
    void setLegacyContent(bool) override {}
    void setFieldFocus(bool) override {}
    bool masksSecureText() override { return masks; }
    void maskSecureText(EChar* cells, int32_t count, int32_t lineIndex, const RichEditField* field) override
    {
        // The cells are overwritten in place, one mask for each character, so the count stays the
        // same and only the code changes.
        for (int32_t i = 0; i < count; ++i)
            cells[i].code = 0x25cf;
        maskedLines.push_back(lineIndex);
        maskedFor = field;
    }

    // When this is false, the field puts in its own stars and asks the view nothing more.
    bool masks = true;
    bool remeasure = false;
    std::vector<int32_t> questions;
    std::vector<int32_t> maskedLines;
    const RichEditField* maskedFor = nullptr;
};

TEST_F(FieldDrawTest, AViewThatMasksSecureTextMasksThePasswordFieldItsWay)
{
    struct Case {
        const char* name;
        bool masks;
        bool remeasure;
        std::u32string shown;
    } cases[] = {
        {"the view masks", true, false, U"\u25cf\u25cf\u25cf\u25cf\u25cf"},
        {"the view masks and asks for new metrics", true, true, U"\u25cf\u25cf\u25cf\u25cf\u25cf"},
        {"the view leaves masking to the field", false, false, U"*****"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        // Space, "*", "a" to "d" and the view's mask, ascending.
        RichEditField& field = placedField(
            "font 1 version 3 name \"Sans\" truetype \"" TEXT_DEJAVU_SANS "\" chars 32 42 97 98 99 100 0x25cf layout\n"
            "edit_text 2 bounds 0 9200 0 2000 font 1 height 480 outlines read_only password",
            7, false, "place 2 depth 1 matrix translate 10px 10px");
        // The view lives for one round only, so the field has to be parted from it at the end of
        // the round.
        MaskingView view;
        view.masks = c.masks;
        view.remeasure = c.remeasure;
        // The view is attached before the text is set and painted, so the first drawing already
        // asks it.
        field.setTextInputController(&view);
        setText(field, u"ab cd");
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        // This has to come before judged, which asks for the line's metrics and so would lay out a
        // line whose metrics were dropped.
        EXPECT_EQ(field.line(0).metricsValid, !c.remeasure) << "metrics dropped when the view asks";
        // The judge is given the characters that should be seen, so the pens between them also
        // have to fit the mask's width and not that of the letters.
        expectInkLike(painter.ink(SRECT{0, kWidth, 0, kHeight}), judged(field, c.shown, 480), 0.25);
        if (c.masks) {
            EXPECT_EQ(view.maskedFor, &field);
            EXPECT_FALSE(view.maskedLines.empty());
            for (const int32_t line : view.maskedLines)
                EXPECT_EQ(line, 0);
            EXPECT_EQ(view.questions, std::vector<int32_t>{TextInputController::kDrawingPassword})
                << "asked once, for the one run drawn";
        } else {
            EXPECT_TRUE(view.questions.empty());
        }
        field.setTextInputController(nullptr);
    }
}

TEST_F(FieldDrawTest, ABorderedFieldDrawsItsFrameUnderItsText)
{
    // The text is empty, so dark pixels can come only from the frame.
    fieldOf(7, 480, u"", "border");
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    // The box runs from (10, 10) to (460, 100) pixels.
    EXPECT_EQ(painter.at(10, 50) & 0xffffff, 0u) << "the border's left side";
    EXPECT_EQ(painter.at(150, 10) & 0xffffff, 0u) << "its top";
    EXPECT_EQ(painter.at(150, 50), 0xffffffffu) << "the background inside";
    EXPECT_EQ(painter.at(5, 5), 0xffffffffu) << "the stage outside";
}

// The darkest of a pixel's channels, 0 for black.
int32_t darkness(uint32_t pixel)
{
    // White gives 0 and black 255. The lowest channel decides, so pure red also gives 255, and
    // coloured ink counts as fully dark.
    return 255 - std::min({int32_t(pixel >> 16 & 0xff), int32_t(pixel >> 8 & 0xff), int32_t(pixel & 0xff)});
}

TEST_F(FieldDrawTest, AnUnderlineRunsUnderItsRunEvenInAPasswordField)
{
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password ? "password" : "plain");
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField(dejaVuFont(3, kChars) + "edit_text 2 bounds 0 9200 0 2000 font 1 height 480 "
                                               "outlines read_only" + std::string(password ? " password" : ""),
                                           7, false, "place 2 depth 1 matrix translate 10px 10px");
        // The style is set before the text, so the characters take it on when they are inserted.
        field.charFormat.styleFlags |= ECharFormat::kUnderline;
        setText(field, u"Ham bur");
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        // The ascent and descent used below are valid only once the line has been laid out.
        field.getLineMetrics(0);
        const ELine& line = field.line(0);
        // Twips of the field, 200 of them from the stage's corner.
        const int32_t y = (200 + field.layoutRect().ymin + line.ascent + line.descent / 2) / 20;
        const int32_t from = (200 + int32_t(field.charX(0, 0, nullptr, false))) / 20;
        const int32_t to = (200 + int32_t(field.charX(0, 7, nullptr, false))) / 20;
        // The samples keep one pixel away from both ends, where rounding to whole pixels could
        // miss the line. The row lies halfway down the descent: with a top of 40, an ascent of 440
        // and a descent of 120 it is (200 + 40 + 440 + 60) / 20 = 37.
        for (const int32_t x : {from + 1, (from + to) / 2, to - 1})
            EXPECT_GT(darkness(painter.at(x, y)), 100) << "x " << x;
        EXPECT_EQ(darkness(painter.at(to + 3, y)), 0) << "the line ends with the run";
    }
}

// The node's edges lying wholly above the stage's top.
int32_t edgesAboveTheStage(const SObject& node)
{
    int32_t count = 0;
    for (const REdge* edge = node.edges(); edge; edge = edge->next)
        count += edge->y2 <= 0;
    return count;
}

TEST_F(FieldDrawTest, LinesAboveTheStageAreLaidOutButTheirTextIsNotDrawn)
{
    struct Case {
        const char* name;
        bool underlined;
        bool cached;
        bool drawnAbove;
    } cases[] = {
        {"lines above the stage draw nothing", false, false, false},
        {"their underlines still draw", true, false, true},
        {"a bitmap cache may show what the stage does not", false, true, true},
    };
    // The first two lines cover -58 to -34 and -34 to -10 pixels, so any edge above the stage
    // comes from text or underlines that the stage cannot show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        // Lines of 24 pixels from 58 pixels above the stage: the first two
        // end above it, the third crosses its top edge.
        RichEditField& field = placedField(dejaVuFont(3, kChars) + "edit_text 2 bounds 0 9200 0 2000 font 1 height 480 "
                                               "outlines read_only multiline",
                                           7, false, "place 2 depth 1 matrix translate 10px -60px");
        if (c.underlined)
            field.charFormat.styleFlags |= ECharFormat::kUnderline;
        RenderTarget* cache = c.cached ? RenderTarget::create(list, RenderTarget::kCacheAsBitmap) : nullptr;
        if (cache) {
            lastNode->setCacheTarget(cache);
            // The node is handed the cache before the reference from create is given up, so the
            // cache is not left without a holder in between.
            cache->release();
        }
        setText(field, u"Ham\rbur\rger\rs");
        ASSERT_GE(field.lineCount(), 3);
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        const SObject& node = *lastNode;
        EXPECT_EQ(edgesAboveTheStage(node) > 0, c.drawnAbove);
        for (int32_t line = 0; line < 3; ++line)
            EXPECT_TRUE(field.line(line).metricsValid) << "line " << line << " is laid out";
        int32_t ink = 0;
        for (int32_t x = 10; x < 60; ++x)
            for (int32_t y = 0; y < 30; ++y)
                ink += darkness(painter.at(x, y));
        EXPECT_GT(ink, 0) << "the line across the stage's top draws";
        // The cache is taken off the node again, so it serves this round only.
        if (cache)
            lastNode->setCacheTarget(nullptr);
    }
}

TEST_F(FieldDrawTest, ABulletStandsLeftOfItsParagraphInItsVersionsColour)
{
    struct Case {
        int32_t version;
        uint32_t bullet;
    };
    // The text is red in both cases. In version 7 the bullet stays black, and from version 8 it
    // follows the colour of the text.
    const Case cases[] = {{7, 0x000000}, {8, 0xff0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        // The bullet's glyph has the highest code, so the code table stays
        // in order.
        std::string codes;
        // Writes each character as its decimal code behind a space, which is the form the chars
        // list takes: " 32 42 72" and so on.
        for (const char c : std::string(kChars))
            codes += " " + std::to_string(int(c));
        RichEditField& field = placedField("font 1 version 3 name \"Sans\" truetype \"" TEXT_DEJAVU_SANS "\" chars" + codes
                                               + " 8226 layout\nedit_text 2 bounds 0 9200 0 2000 font 1 height 480 outlines "
                                               "read_only multiline",
                                           c.version, false, "place 2 depth 1 matrix translate 10px 10px");
        // Colour and bullet are set first, so the text inserted next carries both.
        field.charFormat.color = 0xffff0000;
        field.paraFormat.bullet = true;
        setText(field, u"Ham");
        StagePainter painter(*list, kWidth, kHeight);
        painter.paint(player);
        const int32_t text = (200 + int32_t(field.charX(0, 0, nullptr, false))) / 20;
        // The bullet's dot lies within the 18 pixels left of the text.
        const InkMeasure dot = painter.ink(SRECT{text - 18, text - 1, 0, kHeight});
        // Without ink there is no centre to sample, so the test stops here.
        ASSERT_TRUE(dot.inked) << "no bullet";
        // Glyph images (from version 8) round their coverage by a step.
        const uint32_t centre = painter.at(int32_t(dot.centreX()), int32_t(dot.centreY()));
        for (const int32_t shift : {16, 8, 0})
            EXPECT_NEAR(int32_t(centre >> shift & 0xff), int32_t(c.bullet >> shift & 0xff), 2) << std::hex << centre;
    }
}

TEST_F(FieldDrawTest, TheNodesColourTransformColoursTheField)
{
    // The transform multiplies red by 0, keeps green and blue at 256, which is a factor of one,
    // and adds 255 to blue. Red (255, 0, 0) becomes (0, 0, 255), and so does black.
    list = hold(DisplayList::create(player));
    player->setMainDisplayList(list);
    RichEditField& field = placedField(dejaVuFont(3, kChars) + "edit_text 2 bounds 0 9200 0 2000 font 1 height 960 outlines "
                                           "read_only border",
                                       7, false, "place 2 depth 1 matrix translate 10px 10px cxform mult 0 256 256 256 add 0 0 255 0");
    field.charFormat.color = 0xffff0000;
    setText(field, u"H");
    StagePainter painter(*list, kWidth, kHeight);
    painter.paint(player);
    // The area starts inside the frame, so the ink found is that of the letter and not of the
    // border.
    const InkMeasure ink = painter.ink(SRECT{20, 100, 20, 80});
    ASSERT_TRUE(ink.inked);
    // One pixel in from the first inked column lies within the stem of the H, past its softened
    // edge, where the colour is pure.
    const uint32_t stem = painter.at(ink.left + 1, int32_t(ink.centreY()));
    EXPECT_EQ(stem & 0xffffff, 0x0000ffu) << "red made blue: " << std::hex << stem;
    EXPECT_EQ(painter.at(10, 50) & 0xffffff, 0x0000ffu) << "and the black border blue";
}

// A frame repaints only its dirty rectangles: pixels that one of them holds
// must come out as the whole stage painted them, wherever its sides cut
// through a glyph or end beside one, or text shimmers as rectangles around
// it change.
TEST_F(FieldDrawTest, AFieldRepaintedThroughAnyRectanglePaintsTheSamePixels)
{
    struct Case {
        const char* name;
        int32_t version;
        std::string options;
        // A stage shown at three quarters puts pens between pixels.
        std::string placement;
    };
    // These offsets are in twips and not multiples of 20: 10.35 and 10.65 pixels. Together with
    // the scale they put pens at fractions of a pixel.
    const std::string scaled = "matrix scale 0.75 0.75 translate 207 213";
    const Case cases[] = {
        {"outlines", 7, "", "matrix translate 10px 10px"},
        {"glyph images with pixel grid fitting", 10, "", "matrix translate 10px 10px"},
        {"glyph images without grid fitting", 10, "\ntext_settings 2 flags 64", "matrix translate 10px 10px"},
        {"scaled outlines", 7, "", scaled},
        {"scaled glyph images, centred and wrapped", 10, "multiline word_wrap layout 2 0 0 0 0", scaled},
        {"scaled glyph images without grid fitting", 10, "\ntext_settings 2 flags 64", scaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        RichEditField& field = placedField(dejaVuFont(3, kChars) + "edit_text 2 bounds 0 " + std::to_string(kWidth * 20 - 400)
                                               + " 0 " + std::to_string(kHeight * 20 - 400)
                                               + " font 1 height 480 outlines read_only " + c.options,
                                           c.version, false, "place 2 depth 1 " + c.placement);
        setText(field, u"Hamburgefonstiv");
        StagePainter repainted(*list, kWidth, kHeight);
        repainted.paint(player);
        // A copy is needed, because the same painter's pixels are cleared and repainted below.
        const std::vector<uint32_t> whole = repainted.pixels;
        const InkMeasure ink = repainted.ink(SRECT{0, kWidth, 0, kHeight});
        ASSERT_TRUE(ink.inked);
        std::vector<SRECT> clips;
        // Narrow columns and short bands whose sides fall at every offset
        // into the glyphs they cut, and next to their ink.
        for (int32_t x = ink.left - 1; x <= ink.right + 1; x += 5)
            clips.push_back(SRECT{x, x + 6, 0, kHeight});
        // Bands of 4 rows start every 3 rows, so neighbours share a row and no row of the ink is
        // left out. The columns overlap in the same way, 6 wide at steps of 5.
        for (int32_t y = ink.top - 1; y <= ink.bottom + 1; y += 3)
            clips.push_back(SRECT{0, kWidth, y, y + 4});
        // This one cuts into the text from all four sides at once.
        clips.push_back(SRECT{ink.left + 5, ink.right - 5, ink.top + 3, ink.bottom - 3});
        for (const SRECT& clip : clips) {
            // Cleared first, so that a pixel the repaint misses shows.
            for (int32_t y = clip.ymin; y < clip.ymax; ++y)
                std::fill_n(repainted.pixels.begin() + y * kWidth + clip.xmin, clip.xmax - clip.xmin, 0u);
            repainted.paintThrough(player, clip);
            // The whole stage is compared, not just the clip, so paint that spills over the
            // rectangle's sides is found as well.
            int32_t differing = 0;
            int32_t firstX = -1;
            int32_t firstY = -1;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    if (repainted.at(x, y) != whole[size_t(y * kWidth + x)] && differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
            // The first position is -1 until a pixel differs, but the message is built only when
            // the check fails, and by then it is set.
            EXPECT_EQ(differing, 0) << "through " << clip.xmin << ".." << clip.xmax << " x " << clip.ymin << ".."
                                    << clip.ymax << ", first at " << firstX << "," << firstY << ": " << std::hex
                                    << repainted.at(firstX, firstY) << " for " << whole[size_t(firstY * kWidth + firstX)];
            // The stage is not restored between clips, so a wrong pixel would be reported again
            // for the rectangles after it. One failure ends the case.
            if (differing)
                break;
        }
    }
}

} // namespace
} // namespace coreplayer::test
