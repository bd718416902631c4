// Outlines of embedded fonts read from their shape records, and their glyph
// images judged against FreeType's grey rendering of the same font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagTestSupport.h"
#include "player/text/InkMeasure.h"
#include "player/text/glyph/CSMEntry.h"
#include "player/text/glyph/GlyphRecordRules.h"
#include "player/text/glyph/ShapeOutlineSource.h"
#include "vm/gc/TMutex.h"

namespace coreplayer::test {
namespace {

// One glyph 'A' of a font of the version, on its own em (20480 for
// DefineFont3, 1024 otherwise), from the path given.
std::string oneGlyphFont(int32_t version, const std::string& path)
{
    // The path is pasted between the glyph line and its closing end, so the last line of a path
    // must bring its own newline.
    return "font 1 version " + std::to_string(version) + " name \"T\" layout\n  glyph 65 advance 1000\n" + path + "end\n";
}

std::string describe(const GlyphPoint& p)
{
    // Indexed by the point's type, so the order of the names must follow the values of
    // GlyphPoint's move, line and curve. Coordinates are rounded for the text: 102.4 prints as
    // 102, and the fraction is checked through the outline's bounds instead.
    static const char* const kinds[] = {"move", "line", "curve"};
    std::string out = std::string(kinds[p.type]) + " " + std::to_string(int(std::lround(p.x))) + " "
                      + std::to_string(int(std::lround(p.y)));
    if (p.type == GlyphPoint::kCurve)
        out += " via " + std::to_string(int(std::lround(p.cx))) + " " + std::to_string(int(std::lround(p.cy)));
    return out;
}

std::string describe(const GlyphOutline& outline)
{
    std::string out;
    for (const GlyphPoint& p : outline.points)
        out += (out.empty() ? "" : ", ") + describe(p);
    return out;
}

class ShapeOutlineSourceTest : public TagFixture {
protected:
    // Starts a new movie on each call and returns its character with id 1, so a test with several
    // fonts takes the reference again for each. The display list is made by the first call and
    // shared by the later ones.
    const SCharacter& fontOf(const std::string& definitions, int32_t version = 8)
    {
        if (!list)
            list = hold(DisplayList::create(player));
        movie = startOn(list, "movie version " + std::to_string(version) + "\n" + definitions + "frame\n", false);
        const SCharacter* font = movie->findCharacter(1);
        // ADD_FAILURE records the failure without leaving the function, and a fatal assertion
        // can't be used where a value is returned, so the caller is given the spare record to go
        // on with.
        if (!font || font->kind != SCharacter::kFont) {
            ADD_FAILURE() << "no font at id 1";
            return spare;
        }
        return *font;
    }

    DisplayList* list = nullptr;
    ScriptPlayer* movie = nullptr;
    SCharacter spare;
};

TEST_F(ShapeOutlineSourceTest, ShapeRecordsBecomeOutlinePoints)
{
    struct Case {
        const char* name;
        int32_t version;
        const char* path;
        const char* points;
        // In the order xmin, ymin, xmax, ymax, measured after the conversion to the em of 1024
        // with y turned up.
        float bounds[4];
    };
    // In the first case 2048 / 20 gives 102.4 and -20480 becomes 1024. In the second, xmax is 600
    // because the bounds take in the control point; the curve itself reaches no further than 550.
    // In the third, the pen is already at 0 0 when the second move comes, so the line to 0 50
    // follows directly, while the move to 300 0 gives a point. The lone move gives no outline, so
    // its bounds are not compared.
    const Case cases[] = {
        {"DefineFont3 units are twentieths, y turned up", 3,
         "  move 0 -20480\n  fill1 1\n  to 2048 -20480\n  to 2048 0\n  to 0 0\n  to 0 -20480\n",
         "move 0 1024, line 102 1024, line 102 0, line 0 0, line 0 1024", {0, 0, 102.4f, 1024}},
        {"DefineFont2 units are the em's own", 2, "  move 0 -700\n  fill1 1\n  to 500 -700\n  curve 600 -350 500 0\n  to 0 -700\n",
         "move 0 700, line 500 700, curve 500 0 via 600 350, line 0 700", {0, 0, 600, 700}},
        {"a move to the pen is dropped, another kept", 2,
         "  move 0 0\n  fill1 1\n  to 100 0\n  to 100 -100\n  to 0 0\n  move 0 0\n  to 0 -50\n  to 50 0\n  to 0 0\n"
         "  move 300 0\n  to 400 0\n  to 400 -100\n  to 300 0\n",
         "move 0 0, line 100 0, line 100 100, line 0 0, line 0 50, line 50 0, line 0 0, move 300 0, line 400 0, "
         "line 400 100, line 300 0",
         {0, 0, 400, 100}},
        {"edges before any move start at the origin", 2, "  fill1 1\n  to 100 0\n  to 100 -100\n  to 0 0\n",
         "move 0 0, line 100 0, line 100 100, line 0 0", {0, 0, 100, 100}},
        {"a lone move is no outline", 2, "  move 10 10\n", "", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SCharacter& font = fontOf(oneGlyphFont(c.version, c.path));
        // Starts as true so that the check below proves the call cleared it.
        bool unreadable = true;
        const auto outline = ShapeOutlineSource::buildShapeOutline(font, 0, unreadable);
        EXPECT_FALSE(unreadable);
        EXPECT_EQ(outline ? describe(*outline) : "", c.points);
        if (!outline)
            continue;
        EXPECT_FLOAT_EQ(outline->xmin, c.bounds[0]);
        EXPECT_FLOAT_EQ(outline->ymin, c.bounds[1]);
        EXPECT_FLOAT_EQ(outline->xmax, c.bounds[2]);
        EXPECT_FLOAT_EQ(outline->ymax, c.bounds[3]);
        // Both versions end on the same em, since the 20480 units of DefineFont3 are divided by
        // twenty on the way.
        EXPECT_EQ(outline->emSize, 1024.0f);
        EXPECT_EQ(outline->glyphCode, 0);
    }
}

// The font's offset table rewritten in a private copy of its bytes.
struct DamagedFont {
    // The record's data pointer leads into this vector, so the bytes must stay in place and alive
    // as long as the record is read.
    std::vector<uint8_t> bytes;
    SCharacter record;
};

TEST_F(ShapeOutlineSourceTest, UnreadableOffsetsStopTheScript)
{
    const SCharacter& font = fontOf(oneGlyphFont(3, "  move 0 0\n  fill1 1\n  to 20 0\n  to 20 20\n  to 0 0\n"));
    struct Case {
        const char* name;
        uint8_t flags;
        std::vector<uint8_t> offsetEntry;
        bool aborts;
    };
    // Entries are little-endian: ff 7f is offset 32767, far beyond this small font. Flag 0x08
    // selects offsets of four bytes; 08 00 00 80 has the top bit set and is negative as a signed
    // number, and 00 00 01 00 is 65536.
    const Case cases[] = {
        {"an offset past the data", 0, {0xff, 0x7f}, true},
        {"a wide offset with the top bit", 0x08, {0x08, 0, 0, 0x80}, true},
        {"a wide offset past the data", 0x08, {0x00, 0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedFont damaged;
        damaged.bytes.assign(font.data, font.data + font.dataLength);
        // The offset table begins the font's data, so this overwrites the entry of glyph 0, two or
        // four bytes long, and leaves the rest as it was.
        std::memcpy(damaged.bytes.data(), c.offsetEntry.data(), c.offsetEntry.size());
        damaged.record.movie = font.movie;
        damaged.record.kind = SCharacter::kFont;
        damaged.record.tagCode = font.tagCode;
        damaged.record.data = damaged.bytes.data();
        damaged.record.dataLength = int32_t(damaged.bytes.size());
        damaged.record.font.glyphCount = 1;
        damaged.record.font.fontFlags = c.flags;
        // Cleared before each case, or the abort left by the one before would make this one pass
        // without stopping anything.
        player->setAborting(false);
        bool unreadable = false;
        EXPECT_FALSE(ShapeOutlineSource::buildShapeOutline(damaged.record, 0, unreadable));
        EXPECT_EQ(unreadable, c.aborts);
        EXPECT_EQ(player->life().aborting, c.aborts);
    }
    // The undamaged font has one glyph, at index 0. Asking for index 1 gives no outline but counts
    // neither as unreadable data nor as a reason to stop the script, so both flags must end up
    // false.
    player->setAborting(false);
    bool unreadable = true;
    EXPECT_FALSE(ShapeOutlineSource::buildShapeOutline(font, 1, unreadable)) << "a glyph the font does not have";
    EXPECT_FALSE(unreadable);
    EXPECT_FALSE(player->life().aborting);
}

// Image rows run upward from the rectangle's bottom edge.
InkMeasure coverageOf(const GlyphImageResult& result)
{
    InkMeasure out;
    const GlyphImage& image = *result.image;
    // With a bottom edge of 100, row 0 lands on y 99 and row 1 on y 98. Pixels are one byte of
    // coverage, packed with no padding between rows.
    for (int32_t row = 0; row < image.height; ++row)
        for (int32_t column = 0; column < image.width; ++column)
            out.add(result.left + column, result.bottom - 1 - row, image.pixels[row * image.width + column]);
    return out;
}

TEST_F(ShapeOutlineSourceTest, EmbeddedDejaVuGlyphsMatchFreeType)
{
    FreeTypeFace judge(TEXT_DEJAVU_SANS);
    ASSERT_TRUE(judge.ready()) << "needs fonts-dejavu-core";
    // The position of a character in this string is also its glyph index in the font built below,
    // so the two must keep the same order. The cast to char holds because the characters are
    // ASCII.
    const std::u32string text = U"Oegklmw&AB";
    std::string chars;
    for (const char32_t code : text)
        chars += char(code);
    TVgc::TMutex lock;
    // One version from each side of 9, where the sampling position changes, as the last argument
    // of the comparison shows.
    for (const int32_t version : {8, 10}) {
        const SCharacter& font = fontOf("font 1 version 3 name \"Sans\" truetype \"" TEXT_DEJAVU_SANS "\" chars \""
                                            + chars + "\" layout\n",
                                        version);
        const auto renderer = Glyphfield::create(lock, version);
        ASSERT_TRUE(renderer);
        for (const int32_t sizeTwips : {240, 480, 960}) {
            float penX = 20.3f;
            // The step of 0.9 em plus 0.37 gives the pens differing fractions: at 12 pixels they
            // run 20.3, 31.47, 42.64 and so on, so glyphs are also tested between whole pixels.
            for (size_t i = 0; i < text.size(); ++i, penX += float(sizeTwips) / 20 * 0.9f + 0.37f) {
                GlyphRecordInputs inputs;
                inputs.penX = penX;
                inputs.penY = 100.6f;
                inputs.gridFit = 0;
                inputs.sizeTwips = sizeTwips;
                inputs.currentSwfVersion = version;
                inputs.movieSwfVersion = version;
                inputs.outsideCutoff = CSMEntry::kFallback.outsideCutoff;
                inputs.insideCutoff = CSMEntry::kFallback.insideCutoff;
                // Adjusts the pen in place, so it has to come before the request is built;
                // FreeType is later given the same adjusted pen, and both images stand at one
                // position.
                snapPen(inputs.penX, inputs.penY, inputs.angle, inputs.gridFit, false);
                GlyphImageOrder order;
                order.request = glyphRenderRequest(inputs);
                order.fontIdentity = 7;
                order.glyphCode = uint32_t(i);
                order.outlineSize = 0;
                order.currentSwfVersion = order.movieSwfVersion = version;
                order.useImageCache = true;
                ShapeOutlineSource source(font, uint16_t(i));
                const GlyphImageResult result = renderer->renderGlyphImage(order, source);
                ASSERT_TRUE(result.image);
                // The ink is measured before the image goes back to the renderer, because the
                // measuring reads the image's pixels.
                const InkMeasure ours = coverageOf(result);
                renderer->releaseGlyphImage(result.image);
                const InkMeasure judged =
                    judge.glyphInk(judge.glyphOf(text[i]), float(sizeTwips) / 20, inputs.penX, inputs.penY);
                SCOPED_TRACE(testing::Message() << "version " << version << " '" << char(text[i]) << "' at "
                                                << sizeTwips / 20 << " px, pen " << inputs.penX << ", "
                                                << inputs.penY);
                // Older content samples at pixel corners, half a pixel right
                // of and above the centres newer content samples at.
                expectInkLike(ours, judged, 0.25, version >= 9 ? 0 : 0.5);
            }
        }
    }
}

} // namespace
} // namespace coreplayer::test
