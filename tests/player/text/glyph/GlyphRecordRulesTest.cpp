// The rules a recorded glyph is settled by: angles near zero under grid
// fitting, the pen snapping table by font kind, angle and grid fit, the
// request's quarter-pixel size, hinting for Han and Hiragana, outline sizes.

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "player/text/glyph/GlyphRecordRules.h"

namespace coreplayer::test {
namespace {

constexpr float kRight = float(std::numbers::pi / 2);

// With grid fitting on, angles up to and including 0.001 of either sign become exactly 0, while
// 0.0011 is kept.
TEST(GlyphRecordRulesTest, NearZeroAnglesUnderGridFitting)
{
    EXPECT_EQ(settledAngle(0.0005f, 1), 0.0f);
    EXPECT_EQ(settledAngle(-0.001f, 2), 0.0f);
    EXPECT_EQ(settledAngle(0.0005f, 0), 0.0005f) << "drawn rotated without grid fitting";
    EXPECT_EQ(settledAngle(0.0011f, 1), 0.0011f);
}

TEST(GlyphRecordRulesTest, PenSnapping)
{
    // engine tells engine fonts from SWF fonts. At a quarter turn it matters: engine fonts
    // exchange the treatment of x and y, while SWF fonts snap as they do upright.
    struct Case {
        const char* what;
        bool engine;
        float angle;
        int32_t gridFit;
        float x;
        float y;
        float snappedX;
        float snappedY;
    };
    // For 10.3 the first case gives round(86.4) / 8 = 10.75, while y goes to a whole pixel. For
    // the engine font at 90 under pixel fit it is x that goes to a whole pixel, and -kRight stands
    // for 270.
    const Case cases[] = {
        // SWF fonts land half a pixel on: round(8x + 4) / 8.
        {"SWF font, pixel fit", false, 0, 1, 10.3f, 5.4f, 10.75f, 5.0f},
        {"SWF font, pixel fit, tie to even", false, 0, 1, 10.0f, 5.5f, 10.5f, 6.0f},
        {"SWF font, no fit", false, 0, 0, 10.3f, 5.3f, 10.5f, 5.5f},
        {"SWF font, subpixel fit", false, 0, 2, 10.2f, 5.4f, 10.0f, 5.0f},
        {"SWF font at 90", false, kRight, 1, 10.3f, 5.4f, 10.75f, 5.0f},
        {"engine font, pixel fit", true, 0, 1, 10.3f, 5.4f, 10.25f, 5.0f},
        {"engine font at 180, no fit", true, 2 * kRight, 0, 10.3f, 5.3f, 10.5f, 5.5f},
        {"engine font at 90, pixel fit", true, kRight, 1, 10.3f, 5.3f, 10.0f, 5.5f},
        {"engine font at 270, subpixel fit", true, -kRight, 2, 10.6f, 5.2f, 11.0f, 5.0f},
        {"engine font at 90, no fit", true, kRight, 0, 10.3f, 5.3f, 10.5f, 5.5f},
        {"other angles stay", false, 0.5f, 1, 10.3f, 5.3f, 10.3f, 5.3f},
    };
    for (const Case& c : cases) {
        // snapPen changes its arguments in place, so it works on copies and the table stays
        // constant.
        float x = c.x;
        float y = c.y;
        snapPen(x, y, c.angle, c.gridFit, c.engine);
        EXPECT_FLOAT_EQ(x, c.snappedX) << c.what;
        EXPECT_FLOAT_EQ(y, c.snappedY) << c.what;
    }
    // Whole degrees count 3.141 as half a turn.
    EXPECT_EQ(snappingDegrees(3.141f / 2), 90);
    // NaN has to give a defined whole number, since converting it to an integer directly is
    // undefined.
    EXPECT_EQ(snappingDegrees(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(GlyphRecordRulesTest, RequestSizesVersionsAndHinting)
{
    GlyphRecordInputs in;
    in.penX = 3;
    in.penY = 4;
    in.gridFit = 1;
    in.currentSwfVersion = 9;
    in.movieSwfVersion = 10;
    struct SizeCase {
        int32_t twips;
        float size;
    };
    // Twenty twips make a pixel, and the size goes to the nearest quarter: 243 / 20 = 12.15
    // becomes 12.25, and 252 / 20 = 12.6 becomes 12.5. The sign is kept.
    for (const SizeCase c : {SizeCase{240, 12.0f}, SizeCase{241, 12.0f}, SizeCase{243, 12.25f}, SizeCase{252, 12.5f},
                             SizeCase{-240, -12.0f}}) {
        in.sizeTwips = c.twips;
        EXPECT_EQ(glyphRenderRequest(in).fontSize, c.size) << c.twips;
    }
    GlyphRenderRequest r = glyphRenderRequest(in);
    // The recorded y changes sign on its way into the request; x does not.
    EXPECT_EQ(r.penY, -4);
    EXPECT_EQ(r.centreX, 3);
    EXPECT_EQ(r.filterFlag, 1);
    EXPECT_EQ(r.fringeStrength, 1.0f);
    EXPECT_EQ(r.gridFit, 1);

    struct HintCase {
        bool han;
        int32_t movieVersion;
        int32_t gridFit;
        float angle;
        int32_t expected;
    };
    // Mode 3 needs all four conditions: the script, movie version 10, grid fit 1 and no rotation.
    // The other rows break one each: mode 2 passes through unchanged, and rotation turns fitting
    // off.
    const HintCase hints[] = {
        {true, 10, 1, 0, 3}, {true, 9, 1, 0, 1}, {false, 10, 1, 0, 1}, {true, 10, 2, 0, 2}, {true, 10, 1, 0.2f, 0},
    };
    for (const HintCase& h : hints) {
        in.hanOrHiragana = h.han;
        in.movieSwfVersion = h.movieVersion;
        in.gridFit = h.gridFit;
        in.angle = h.angle;
        EXPECT_EQ(glyphRenderRequest(in).gridFit, h.expected) << h.han << h.movieVersion << h.gridFit << h.angle;
    }
    // The filter flag and fringe strength follow the current version, not the movie's, which is
    // still 10 from the last hint case: 9 gave 1 and 1.0, 8 gives 0 and 0.5.
    in.currentSwfVersion = 8;
    EXPECT_EQ(glyphRenderRequest(in).filterFlag, 0);
    EXPECT_EQ(glyphRenderRequest(in).fringeStrength, 0.5f);
}

TEST(GlyphRecordRulesTest, OutlineSizes)
{
    // The cases share one input and change it step by step, so their order matters. 48 stands for
    // 12 pixels, and 12 * 3 = 36 or 12 * 2 = 24. A slanted angle, no grid fit or a font that is
    // not the engine's falls back to the 1024 em.
    GlyphRecordInputs in;
    in.engineFont = true;
    in.gridFit = 1;
    in.xScale = 2;
    in.yScale = 3;
    EXPECT_EQ(glyphOutlineSize(in, 48), 36.0f) << "12 px by the y scale upright";
    in.angle = kRight;
    EXPECT_EQ(glyphOutlineSize(in, 48), 24.0f) << "by the x scale on its side";
    in.angle = 0.3f;
    EXPECT_EQ(glyphOutlineSize(in, 48), 1024.0f);
    in.angle = 0;
    in.gridFit = 0;
    EXPECT_EQ(glyphOutlineSize(in, 48), 1024.0f);
    in.gridFit = 1;
    in.engineFont = false;
    EXPECT_EQ(glyphOutlineSize(in, 48), 1024.0f);
}

} // namespace
} // namespace coreplayer::test
