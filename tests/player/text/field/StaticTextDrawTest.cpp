// Static text drawn by the render update of its display list: glyph
// outlines of a DefineFont3 judged against FreeType's rendering of the same
// font at the same pens, glyph images when the text asks for advanced
// anti-aliasing, colours under the node's colour transform, and the records
// that draw nothing or stop the player.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FieldPaint.h"
#include "FieldTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/StaticTextBuilder.h"
#include "player/render/raster/RColor.h"
#include "player/text/device/StaticTextDrawing.h"

namespace coreplayer::test {
namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 80;
// In code order, so a glyph's index is its place here.
constexpr const char* kChars = " Habefgimnorstuv";
constexpr int32_t kGlyphCount = 16;
// The text's baseline and first pen, pixels from the node's corner.
constexpr int32_t kBaseline = 40;
constexpr int32_t kPen = 4;

int32_t glyphOf(char c) { return int32_t(std::strchr(kChars, c) - kChars); }

// One record of the word at the height, each glyph advancing by the step.
std::string textOf(const std::string& word, int32_t heightTwips, int32_t stepTwips, const std::string& color = "#000000")
{
    std::string glyphs;
    for (const char c : word)
        glyphs += " " + std::to_string(glyphOf(c)) + " " + std::to_string(stepTwips);
    return "text 2 version 2 bounds 0 " + std::to_string(kWidth * 20) + " 0 " + std::to_string(kHeight * 20)
           + "\n  record font 1 height " + std::to_string(heightTwips) + " color " + color + " x " + std::to_string(kPen)
           + "px y " + std::to_string(kBaseline) + "px glyphs" + glyphs + "\nend\n";
}

// The colour of the most inked pixel of the stage.
uint32_t inkiest(const StagePainter& painter)
{
    uint32_t found = 0xffffffff;
    int32_t most = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = painter.at(x, y);
            const int32_t ink = 765 - int32_t((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff));
            if (ink > most) {
                most = ink;
                found = p;
            }
        }
    return found;
}

bool drawsGlyphRun(const SObject& node)
{
    for (const RColor* fill = node.fills(); fill; fill = fill->nextInList())
        if (fill->kind() == RColor::kGlyphsGrey)
            return true;
    return false;
}

class StaticTextDrawTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        installStaticTextBuilder(StaticTextDrawing::build);
    }
    void TearDown() override
    {
        player->setMainDisplayList(nullptr);
        installStaticTextBuilder(nullptr);
        FieldFixture::TearDown();
    }

    // The definitions' character 2 placed at depth 1 (the placement given)
    // of a movie of the version on a new stage, painted.
    StagePainter& paint(const std::string& definitions, int32_t version = 10,
                        const std::string& placement = "place 2 depth 1", int32_t shift = 2)
    {
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        player->setAborting(false);
        ScriptPlayer* movie = startOn(list, "movie version " + std::to_string(version) + "\n" + dejaVuFont(3, kChars)
                                                + definitions + placement + "\nframe\n",
                                      false);
        lastNode = movie->displayNode() ? movie->displayNode()->firstChild() : nullptr;
        painter = std::make_unique<StagePainter>(*list, kWidth, kHeight, shift);
        painter->paint(player);
        return *painter;
    }

    // FreeType's ink of the word's glyph numbered only, at its pen.
    InkMeasure judged(const std::string& word, int32_t heightTwips, int32_t stepTwips, int32_t only)
    {
        FreeTypeLine judge(TEXT_DEJAVU_SANS);
        EXPECT_TRUE(judge.ready()) << "needs fonts-dejavu-core";
        std::u32string text(word.begin(), word.end());
        // Pens far left of the stage leave their glyphs out.
        std::vector<float> pens(word.size(), -1000.0f);
        pens[size_t(only)] = float(kPen) + float(only * stepTwips) / 20;
        return judge.render(text, float(heightTwips) / 20, pens, float(kBaseline), kWidth, kHeight);
    }

    std::unique_ptr<StagePainter> painter;
};

TEST_F(StaticTextDrawTest, OutlinesAndGlyphImagesAreDrawnWhereFreeTypeDrawsThem)
{
    struct Case {
        const char* name;
        std::string settings;
        int32_t version;
        bool advanced;
        // Pixel grid fitting moves the pens of embedded fonts half a pixel
        // right and up.
        double shift;
    };
    const Case cases[] = {
        {"outlines without render settings", "", 10, false, 0},
        {"outlines asked for", "text_settings 2 flags 0\n", 10, false, 0},
        {"glyph images without grid fitting", "text_settings 2 flags 64\n", 10, true, 0},
        {"glyph images before the version of render settings", "text_settings 2 flags 64\n", 6, true, 0.5},
        {"outlines before the glyph renderer's version", "text_settings 2 flags 64\n", 5, false, 0},
    };
    for (const Case& c : cases) {
        // Advanced anti-aliasing thickens smaller text on purpose.
        for (const int32_t height : {480, 720}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << height / 20 << " px");
            const int32_t step = height * 5 / 4;
            StagePainter& drawn = paint(textOf("Hamburg", height, step) + c.settings, c.version);
            ASSERT_NE(lastNode, nullptr);
            EXPECT_EQ(drawsGlyphRun(*lastNode), c.advanced);
            EXPECT_FALSE(player->life().aborting);
            // Glyph by glyph: a glyph's em square holds its ink alone.
            for (int32_t i = 0; i < 7; ++i) {
                SCOPED_TRACE(testing::Message() << "glyph " << i);
                const int32_t pen = kPen + i * step / 20;
                const InkMeasure ours = drawn.ink(SRECT{pen - 2, pen + step / 20 - 2, 0, kHeight});
                expectInkLike(ours, judged("Hamburg", height, step, i), 0.5, c.shift);
            }
        }
    }
}

TEST_F(StaticTextDrawTest, ColoursTakeTheNodesColourTransformOnEveryRoute)
{
    struct Case {
        const char* name;
        std::string settings;
    };
    const Case cases[] = {{"outlines", ""}, {"glyph images", "text_settings 2 flags 64\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Red text made blue: red multiplied by 0, blue offset by 255.
        StagePainter& drawn = paint(textOf("H", 960, 800, "#ff0000") + c.settings, 10,
                                    "place 2 depth 1 cxform mult 0 256 256 256 add 0 0 255 0");
        // Glyph images round their premultiplied coverage by a step or two.
        const uint32_t inked = inkiest(drawn);
        EXPECT_LE(inked >> 16 & 0xff, 2u) << std::hex << inked;
        EXPECT_LE(inked >> 8 & 0xff, 2u) << std::hex << inked;
        EXPECT_EQ(inked & 0xff, 0xffu) << std::hex << inked;
    }
}

TEST_F(StaticTextDrawTest, GlyphsThatCannotBeDrawnStillAdvance)
{
    // A glyph index equal to the font's count, or a glyph of a font the
    // movie lacks, draws nothing: the next glyph stands where it would.
    const std::string spaced = textOf(" H", 480, 400);
    std::string pastTheEnd = spaced;
    pastTheEnd.replace(pastTheEnd.find("glyphs 0 "), 9, "glyphs " + std::to_string(kGlyphCount) + " ");
    ASSERT_NE(pastTheEnd, spaced);
    const std::vector<uint32_t> expected = paint(spaced).pixels;
    EXPECT_EQ(paint(pastTheEnd).pixels, expected);
    EXPECT_FALSE(player->life().aborting);

    std::string missingFont = "text 3 version 2 bounds 0 6400 0 1600\n  record font 9 height 480 x 4px y 40px glyphs 1 400\nend\n";
    const std::vector<uint32_t> white(size_t(kWidth * kHeight), 0xffffffffu);
    EXPECT_EQ(paint(missingFont, 10, "place 3 depth 1").pixels, white);
    EXPECT_FALSE(player->life().aborting) << "a missing font is skipped, not malformed";
}

TEST_F(StaticTextDrawTest, EntryBitCountsPast32StopThePlayerBeforeAnythingIsDrawn)
{
    list = hold(DisplayList::create(player));
    player->setMainDisplayList(list);
    ScriptPlayer* movie = startOn(list, "movie version 10\n" + dejaVuFont(3, kChars) + textOf("Hm", 480, 400)
                                            + "place 2 depth 1\nframe\n",
                                  false);
    SObject* node = movie->displayNode()->firstChild();
    ASSERT_NE(node, nullptr);
    SCharacter& text = *node->character();
    // The identity matrix takes one byte; the glyph bit count follows.
    std::vector<uint8_t> patched(text.data, text.data + text.dataLength);
    ASSERT_LE(patched[1], 32);
    patched[1] = 33;
    const uint8_t* original = text.data;
    text.data = patched.data();
    StagePainter drawn(*list, kWidth, kHeight);
    drawn.paint(player);
    text.data = original;
    EXPECT_TRUE(player->life().aborting);
    EXPECT_EQ(node->edges(), nullptr);
    EXPECT_EQ(drawn.pixels, std::vector<uint32_t>(size_t(kWidth * kHeight), 0xffffffffu));
}

// Pixels of the selection's yellow in the columns.
int32_t yellowIn(const StagePainter& painter, int32_t from, int32_t to)
{
    int32_t count = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = from; x < to; ++x) {
            const uint32_t p = painter.at(x, y);
            count += (p >> 16 & 0xff) > 200 && (p >> 8 & 0xff) > 200 && (p & 0xff) < 60;
        }
    return count;
}

// A glyph selected through the text snapshot is drawn over a rectangle in
// the selection's colour, a little larger than its box; a font without
// layout cannot tell the box, and its glyphs get none.
TEST_F(StaticTextDrawTest, SelectedGlyphsAreDrawnOverTheirHighlight)
{
    constexpr int32_t kStep = 600;
    const auto columnOf = [](int32_t glyph) { return kPen + glyph * kStep / 20; };
    for (const bool layout : {true, false}) {
        SCOPED_TRACE(layout ? "with layout" : "without layout");
        std::string definitions = textOf("Hamburg", 480, kStep);
        if (!layout) {
            // The font is named first in the movie; the text follows it.
            definitions = "font 4 version 3 name \"Bare\" truetype \"" TEXT_DEJAVU_SANS "\" chars \"" + std::string(kChars)
                          + "\"\n" + definitions;
            definitions.replace(definitions.find("record font 1"), 13, "record font 4");
        }
        StagePainter& drawn = paint(definitions);
        ASSERT_NE(lastNode, nullptr);
        EXPECT_EQ(yellowIn(drawn, 0, kWidth), 0) << "nothing selected yet";
        lastNode->setSelected(7, 2, 2, true);
        drawn.paint(player);
        const int32_t inside = yellowIn(drawn, columnOf(2), columnOf(3));
        if (!layout) {
            EXPECT_EQ(yellowIn(drawn, 0, kWidth), 0);
            continue;
        }
        EXPECT_GT(inside, 100) << "the highlight of the 'm'";
        EXPECT_EQ(yellowIn(drawn, 0, columnOf(2) - 2) + yellowIn(drawn, columnOf(3) + 2, kWidth), 0)
            << "only the selected glyph's";
        // The glyph stays dark on its highlight.
        int32_t darkest = 765;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = columnOf(2); x < columnOf(3); ++x) {
                const uint32_t p = drawn.at(x, y);
                darkest = std::min(darkest, int32_t((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)));
            }
        EXPECT_LT(darkest, 60);
    }
}

TEST_F(StaticTextDrawTest, TextUsedAsAClipDrawsOutlinesWhileClippedTextKeepsGlyphImages)
{
    const std::string box = "shape 4\n  fill solid #00ff00\n  move 0 0\n  fill0 1\n  to 320px 0\n  to 320px 80px\n"
                            "  to 0 80px\n  to 0 0\nend\n";
    // Text as a clipping layer over a green box: the box shows through the
    // glyphs' outlines.
    paint(textOf("H", 960, 800) + "text_settings 2 flags 64\n" + box, 10,
          "place 2 depth 1 clip_depth 3\nplace 4 depth 2");
    ASSERT_NE(lastNode, nullptr);
    EXPECT_FALSE(drawsGlyphRun(*lastNode));
    EXPECT_EQ(inkiest(*painter) & 0xffffff, 0x00ff00u);
    EXPECT_EQ(painter->at(kWidth - 2, 2) & 0xffffff, 0xffffffu) << "outside the glyphs the box is clipped away";

    // Text clipped by a box keeps the glyph renderer.
    paint(box + textOf("H", 960, 800) + "text_settings 2 flags 64\n", 10,
          "place 4 depth 1 clip_depth 3\nplace 2 depth 2");
    SObject* text = lastNode ? lastNode->nextSibling() : nullptr;
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(drawsGlyphRun(*text));
}

} // namespace
} // namespace coreplayer::test
