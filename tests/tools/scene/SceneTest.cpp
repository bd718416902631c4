// Scene pictures: descriptions read or refused with the line at fault, both
// painters' pictures of a scene, and the three PNG files read back by
// libpng.

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "tools/scene/Scene.h"

namespace scene {
namespace {

TEST(SceneTest, DescriptionsAreReadOrRefusedAtTheirLine)
{
    // One text exercises each setting, a trailing comment and a shape with a straight piece, a
    // curve and a close, so the fields below all come from a single parse.
    Scene read;
    std::string error;
    ASSERT_TRUE(parseScene("size 20 10 # a comment\nfactor 8\nformat opaque\nbackground 336699\n"
                           "fill 80ff0000 evenodd\nmove 2 2\nline 18 2\ncurve 18 8 10 8\nclose\n",
                           read, error))
        << error;
    EXPECT_EQ(read.width, 20);
    EXPECT_EQ(read.factor, 8);
    EXPECT_TRUE(read.opaque);
    // A background is six hexadecimal digits without alpha, whereas a fill colour has eight with
    // alpha first: 80ff0000 is red at alpha 0x80.
    EXPECT_EQ(read.background, 0x336699u);
    ASSERT_EQ(read.shapes.size(), 1u);
    EXPECT_EQ(read.shapes[0].paint.argb, 0x80ff0000u);
    EXPECT_EQ(read.shapes[0].rule, coreplayer::REdge::kEvenOdd);
    // Two given pieces and the closing line.
    EXPECT_EQ(read.shapes[0].path.size(), 3u);

    // Most faults are reported at the line that holds them. A missing size and an unended group
    // can be known only once the whole text is read, so those two messages carry no line number.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"size 10 10\nfactor 3\n", "line 2: the factor is 1, 2, 4, 8 or 16"},
        {"size 10 10\nmove 1 1\n", "line 2: move before any fill"},
        {"size 10 10\nfill ff000000\nline 1 1\n", "line 3: line before a move"},
        {"size 10 10\nfill ffzz0000\n", "line 2: a paint is a colour, a gradient or a bitmap"},
        {"size 10\n", "line 1: size needs 2 numbers"},
        {"size 0 10\n", "line 1: sides from 1 to 4096"},
        {"fill ff000000 winding\n", "line 1: the rule is nonzero or evenodd"},
        {"blur 3\n", "line 1: unknown command blur"},
        {"factor 2\n", "the scene has no size"},
        {"size 10 10\ngroup subtract\n", "line 2: unknown blend mode subtract"},
        {"size 10 10\nend\n", "line 2: end without a group"},
        {"size 10 10\ngroup multiply\n", "a group is not ended"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        // Scene and reason are new for every case, so nothing read or reported for an earlier text
        // can satisfy a later one.
        Scene scene;
        std::string reason;
        EXPECT_FALSE(parseScene(c.text, scene, reason));
        EXPECT_EQ(reason, c.error);
    }
}

TEST(SceneTest, GradientsBitmapsAndStrokesAreRead)
{
    Scene read;
    std::string error;
    ASSERT_TRUE(parseScene("size 40 30\nbitmap 7 checker 4 2 1 ffff0000 800000ff\n"
                           "fill focal focus -0.5 reflect linearrgb matrix 10 0 0 10 20 15 stop 0 ff000000 "
                           "stop 255 ffffffff cxform 256 128 256 256 10 0 -5 0 evenodd\nmove 0 0\nline 40 0\nline 40 30\nclose\n"
                           "stroke 2.5 cap square join miter miter 1.5 hinting bitmap 7 clipped smooth matrix 2 0 0 2 1 1\n"
                           "move 5 5\ncurve 20 0 35 5\n",
                           read, error))
        << error;
    ASSERT_EQ(read.bitmaps.size(), 1u);
    // The checker is 4 pixels wide and 2 high with cells of 1 pixel, stored row by row. The first
    // row begins with the first colour and the second row with the other, which gives the eight
    // values here.
    EXPECT_EQ(read.bitmaps[0].argb, (std::vector<uint32_t>{0xffff0000, 0x800000ff, 0xffff0000, 0x800000ff,
                                                           0x800000ff, 0xffff0000, 0x800000ff, 0xffff0000}));
    ASSERT_EQ(read.shapes.size(), 2u);
    const Paint& gradient = read.shapes[0].paint;
    EXPECT_EQ(gradient.kind, Paint::kGradient);
    EXPECT_EQ(gradient.gradient, Paint::kFocal);
    EXPECT_EQ(gradient.focus, -0.5);
    EXPECT_EQ(gradient.spread, Paint::kReflect);
    EXPECT_TRUE(gradient.linearRgb);
    // The matrix is written as four coefficients followed by the translation, so 10 0 0 10 20 15
    // puts 20 in tx.
    EXPECT_EQ(gradient.matrix.tx, 20);
    ASSERT_EQ(gradient.stops.size(), 2u);
    EXPECT_EQ(gradient.stops[1].ratio, 255);
    ASSERT_TRUE(gradient.transform);
    // The cxform numbers are four multipliers and then four offsets. 256 128 256 256 puts 128 at
    // index 1 of the multipliers, and 10 0 -5 0 puts -5 at index 2 of the offsets.
    EXPECT_EQ(gradient.transform->multipliers[1], 128);
    EXPECT_EQ(gradient.transform->offsets[2], -5);
    EXPECT_EQ(read.shapes[0].rule, coreplayer::REdge::kEvenOdd);
    // The stroke is optional, and its absence is what marks a shape as a fill.
    EXPECT_FALSE(read.shapes[0].stroke);

    const Shape& stroked = read.shapes[1];
    ASSERT_TRUE(stroked.stroke);
    EXPECT_EQ(stroked.stroke->width, 2.5);
    EXPECT_EQ(stroked.stroke->cap, StrokeStyle::kSquareCap);
    EXPECT_EQ(stroked.stroke->join, StrokeStyle::kMiterJoin);
    // The word miter occurs twice in the description: after join it names the kind of join, and on
    // its own it introduces the limit, here 1.5.
    EXPECT_EQ(stroked.stroke->miterLimit, 1.5);
    EXPECT_TRUE(stroked.stroke->hinting);
    EXPECT_EQ(stroked.paint.kind, Paint::kBitmap);
    // The paint holds a position in the scene's bitmap list, not the number from the description:
    // bitmap 7 is the only one defined, so it becomes 0.
    EXPECT_EQ(stroked.paint.bitmap, 0u);
    EXPECT_TRUE(stroked.paint.clipped);
    EXPECT_TRUE(stroked.paint.smooth);
    // The commands keep the path as it was described, with the move counted as one of them.
    ASSERT_EQ(stroked.commands.size(), 2u);
    EXPECT_EQ(stroked.commands[1].op, PathCommand::kCurve);
    // A curve has its control point first and its end point second, so 20 0 35 5 leaves the end's
    // y, 5, at index 3.
    EXPECT_EQ(stroked.commands[1].v[3], 5);

    // These cover what a paint or stroke must have and the ranges of its numbers. The fill rule
    // evenodd, valid after a fill, is an unknown element on a stroke.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"size 10 10\nfill linear stop 0 ff000000\n", "line 2: the paint needs its matrix"},
        {"size 10 10\nfill radial matrix 1 0 0 1 0 0\n", "line 2: a gradient has 1 to 15 stops"},
        {"size 10 10\nfill linear matrix 1 0 0 1 0 0 stop 9 ff000000 stop 3 ffffffff\n",
         "line 2: stops come in the order of their ratios"},
        {"size 10 10\nfill linear matrix 1 0 0 1 0 0 stop 256 ff000000\n",
         "line 2: a stop needs a ratio from 0 to 255 and a colour"},
        {"size 10 10\nfill focal focus 2 matrix 1 0 0 1 0 0 stop 0 ff000000\n", "line 2: the focus lies from -1 to 1"},
        {"size 10 10\nfill bitmap 3 matrix 1 0 0 1 0 0\n", "line 2: no bitmap 3"},
        {"size 10 10\nbitmap 1 checker 0 4 1 ff000000 ffffffff\n", "line 2: a bitmap's sides and cell are 1 to 4096"},
        {"size 10 10\nstroke 2 cap butt ff000000\n", "line 2: the cap is round, none or square"},
        {"size 10 10\nstroke 2 join sharp ff000000\n", "line 2: the join is round, bevel or miter"},
        {"size 10 10\nstroke 2 miter 0.5 ff000000\n", "line 2: the miter limit is 1 or more"},
        {"size 10 10\nstroke ff000000\n", "line 2: stroke needs a width"},
        {"size 10 10\nstroke 1 ff000000 evenodd\n", "line 2: unknown element evenodd"},
        {"size 10 10\nfill ff000000 cxform 256 256\n", "line 2: cxform needs 8 numbers"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        Scene scene;
        std::string reason;
        EXPECT_FALSE(parseScene(c.text, scene, reason));
        EXPECT_EQ(reason, c.error);
    }
}

TEST(SceneTest, GradientStepsFollowTheRatiosInTheirColourSpace)
{
    Paint paint;
    paint.kind = Paint::kGradient;
    paint.stops = {{0, 0xff000000}, {255, 0xffffffff}};
    std::vector<std::vector<double>> steps = gradientSteps(paint);
    // There is one entry for each ratio from 0 to 255 and one more at index 256 for what lies
    // beyond them.
    ASSERT_EQ(steps.size(), 257u);
    // With stops at 0 and 255 running from black to white, the grey value equals the index.
    EXPECT_DOUBLE_EQ(steps[128][0], 128);
    EXPECT_DOUBLE_EQ(steps[256][2], 255) << "past the last ratio, the last colour";
    EXPECT_EQ(rampStep(paint), 1);
    // Halfway in linear light is far lighter than halfway in the bytes.
    paint.linearRgb = true;
    steps = gradientSteps(paint);
    // Index 128 is 128/255, about 0.502 of full light, which the sRGB curve encodes as roughly
    // 188.
    EXPECT_NEAR(steps[128][1], 187.5, 1);
    EXPECT_DOUBLE_EQ(steps[0][1], 0);
    // The curve is steepest near black: 1/255 of full light already encodes to about 12.7, so
    // neighbouring entries differ far more here than in the plain byte gradient.
    EXPECT_GE(rampStep(paint), 12) << "the first step out of black";
    // Stops after the first ratio and translucent ones, transformed.
    paint.linearRgb = false;
    paint.stops = {{64, 0x00ff0000}, {192, 0xffff0000}};
    ColourTransform half;
    half.multipliers[0] = 128;
    paint.transform = half;
    steps = gradientSteps(paint);
    // Index 10 lies before the first ratio, 64, and takes the first colour. Its red of 255 times
    // 128/256 becomes 127, a whole number, so the transform is applied to the stops before the
    // steps between them are computed. The order is red, green, blue, alpha.
    EXPECT_EQ(steps[10], (std::vector<double>{127, 0, 0, 0}));
    // Index 128 is midway between the ratios 64 and 192, so alpha is midway between 0 and 255. The
    // step itself is not rounded.
    EXPECT_DOUBLE_EQ(steps[128][3], 127.5);
    // 255/128 is just under 2, and rampStep gives the next whole number.
    EXPECT_EQ(rampStep(paint), 2) << "alpha rises by 255 over 128 steps";
}

// At the right-angled corner of a stroke 8 pixels wide, pixel (21, 30)
// lies between the bevel and the cut of a miter limited to 1, pixel
// (23, 31) beyond the cut, inside the sharp corner.
TEST(SceneTest, CutMitersAreFilledUpToTheCutAsTheRasterizerCutsThem)
{
    // The stroke's outer corner is (24, 32). The bevel follows x + y = 52, which passes through
    // the centre of pixel (21, 30), hence about half coverage. A miter limited to 1 is cut 4
    // pixels from the path's corner (20, 28), at x + y of about 53.7: pixel (21, 30) is wholly
    // inside and pixel (23, 31), whose sums start at 54, wholly outside. A right angle needs a
    // miter of about 1.41, so the limit 3 leaves the corner sharp.
    const struct {
        const char* join;
        int32_t betweenBevelAndCut, beyondCut;
    } cases[] = {
        {"join bevel", 128, 0},
        {"join miter miter 1", 255, 0},
        {"join miter miter 3", 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.join);
        Scene described;
        std::string error;
        ASSERT_TRUE(parseScene(std::string("size 40 40\nstroke 8 ") + c.join + " ff000000\nmove 4 28\nline 20 28\nline 20 4\n",
                               described, error))
            << error;
        const Picture judged = paintCairo(described);
        // Pixels are stored row by row, so the index is y times the width plus x, and the top byte
        // is alpha. The wide tolerance leaves room for how the bevel's slanted edge is
        // antialiased.
        EXPECT_NEAR(int32_t(judged.pixels[30 * 40 + 21] >> 24), c.betweenBevelAndCut, 40);
        EXPECT_NEAR(int32_t(judged.pixels[31 * 40 + 23] >> 24), c.beyondCut, 2);
    }
}

TEST(SceneTest, TranslucentStrokesCoverTheirOverlapsOnceInBothPictures)
{
    // Both bars belong to one stroke, as two pieces with a move between them, and cross around
    // (10, 10). If each were composited separately, the crossing would reach an alpha of about 192
    // instead of 128.
    Scene described;
    std::string error;
    ASSERT_TRUE(parseScene("size 20 20\nstroke 4 cap none 80ff0000\nmove 2 10\nline 18 10\nmove 10 2\nline 10 18\n"
                           "stroke 0 ff0000ff\nmove 0 19.5\nline 20 19.5\n",
                           described, error))
        << error;
    const Picture judged = paintCairo(described);
    EXPECT_EQ(judged.pixels[10 * 20 + 10], judged.pixels[10 * 20 + 4]) << "the crossing as one bar";
    EXPECT_NEAR(int32_t(judged.pixels[10 * 20 + 4] >> 24), 128, 1);
    // A stroke of width 0 still draws. Centred on y = 19.5 it covers exactly row 19, so the opaque
    // colour comes through unmixed.
    EXPECT_EQ(judged.pixels[19 * 20 + 10], 0xff0000ffu) << "a hairline is a pixel wide";
    // The stroker's outlines fill by the non-zero rule: the crossing once too.
    const Picture ours = paintOurs(described);
    EXPECT_EQ(ours.pixels[10 * 20 + 10], ours.pixels[10 * 20 + 4]);
    EXPECT_NEAR(int32_t(ours.pixels[10 * 20 + 4] >> 24), 128, 1);
    EXPECT_EQ(ours.pixels[19 * 20 + 10], 0xff0000ffu);
}

// A hinted line of 1.5 pixels at x = 10.3 is drawn a pixel wide on pixel
// column 10 from the factor 2 up, and as described at factor 1.
TEST(SceneTest, HintedLinesAreJudgedOnThePixelGrid)
{
    for (int32_t factor : {1, 2, 8}) {
        SCOPED_TRACE(factor);
        // The factor is part of the description, so the scene is parsed again for each one.
        Scene described;
        std::string error;
        ASSERT_TRUE(parseScene("size 20 20\nfactor " + std::to_string(factor) +
                                   "\nstroke 1.5 cap none hinting ff000000\nmove 10.3 2\nline 10.3 18\n",
                               described, error))
            << error;
        const Picture judged = paintCairo(described);
        const int32_t left = int32_t(judged.pixels[10 * 20 + 9] >> 24);
        const int32_t middle = int32_t(judged.pixels[10 * 20 + 10] >> 24);
        const int32_t right = int32_t(judged.pixels[10 * 20 + 11] >> 24);
        // Unhinted, the line runs from 9.55 to 11.05. It fills column 10 and covers 0.45 of column
        // 9 and 0.05 of column 11, together half a pixel or about 128.
        if (factor == 1) {
            EXPECT_NEAR(middle, 255, 1);
            EXPECT_NEAR(left + right, 128, 2) << "half a pixel more, shared";
        } else {
            EXPECT_EQ(middle, 255);
            EXPECT_EQ(left + right, 0);
        }
    }
}

// A line from x = 2.3 to 3.3 covers 0.7 of pixel 2; sampled at factor 2,
// one of the pixel's two samples a row (at 2.25 and 2.75). A gradient from black
// at x = 0 to white at x = 256 is read at the pixels' left edges.
TEST(SceneTest, CairoCoversAsTheRasterizerSamplesWhenAsked)
{
    // The line runs from y = -1 to 5, past the picture's top and bottom, so its ends cannot affect
    // row 0. The gradient fill starts at x = 4, clear of pixel 2, and both parts can be judged in
    // one scene.
    Scene described;
    std::string error;
    ASSERT_TRUE(parseScene("size 8 4\nfactor 2\nstroke 1 cap none ff000000\nmove 2.8 -1\nline 2.8 5\n"
                           "fill linear matrix 128 0 0 128 128 0 stop 0 ff000000 stop 255 ffffffff\n"
                           "move 4 0\nline 8 0\nline 8 4\nline 4 4\nclose\n",
                           described, error))
        << error;
    // Cairo's own coverage is the exact share of the area: 0.7 of 255 is about 179.
    EXPECT_NEAR(int32_t(paintCairo(described).pixels[2] >> 24), 179, 2);
    const Picture sampled = paintCairo(described, CairoCoverage::kSampledAtFactor);
    // With sampling at the factor, only the sample at 2.75 lies within 2.3 to 3.3; the one at 2.25
    // misses. One of two gives 128.
    EXPECT_NEAR(int32_t(sampled.pixels[2] >> 24), 128, 1);
    // The matrix takes the gradient's span from -1 to 1 onto x = 0 to 256, so each pixel advances
    // the ramp by one step.
    EXPECT_NEAR(int32_t(paintCairo(described).pixels[6] & 0xff), 6, 1) << "ramp step 6 at x = 6";
}

TEST(SceneTest, GradientPaintsAgreeWithinARampStep)
{
    // The second paint has a radius of 24 around (32, 16), while the picture's corners are almost
    // 36 away, so the reflected part of the ramp is compared too.
    const char* const paints[] = {"linear matrix 32 0 0 32 32 16 stop 0 ff000000 stop 255 ffffffff",
                                  "radial reflect matrix 24 0 0 24 32 16 stop 0 ff2040e0 stop 255 ffe0c020",
                                  "linear linearrgb matrix 32 0 0 32 32 16 stop 0 ff000000 stop 255 ffffffff"};
    for (const char* paint : paints) {
        SCOPED_TRACE(paint);
        Scene described;
        std::string error;
        ASSERT_TRUE(parseScene(std::string("size 64 32\nfactor 4\nformat opaque\nfill ") + paint +
                                   "\nmove 0 0\nline 64 0\nline 64 32\nline 0 32\nclose\n",
                               described, error))
            << error;
        const Picture ours = paintOurs(described);
        const Picture judged = paintCairo(described);
        // The painters may choose neighbouring ramp entries for the same pixel, so the allowance
        // follows the steepest step of the paint. Black to white allows 1 + 2 = 3; the linear
        // light version allows at least 14, because of its first step out of black.
        const int32_t allowed = rampStep(described.shapes[0].paint) + 2;
        int32_t worst = 0;
        for (size_t i = 0; i < ours.pixels.size(); ++i) {
            // Only the three colour bytes are compared, as the shift stops before the alpha byte
            // of this opaque format.
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int32_t(ours.pixels[i] >> shift & 0xff) -
                                                 int32_t(judged.pixels[i] >> shift & 0xff)));
        }
        EXPECT_LE(worst, allowed);
    }
}

TEST(SceneTest, BitmapPaintsAgreeAwayFromEdges)
{
    // Scaled by 4 and moved by 2, the 4-pixel checker spans 2 to 18 of a 32-pixel picture, so
    // pixels beyond the bitmap's sides are compared as well. Its cell borders then fall on whole
    // pixels. The smooth paint uses 3.5 and 0.25 to put them between pixels, where interpolation
    // matters.
    const char* const paints[] = {"bitmap 1 matrix 4 0 0 4 2 2", "bitmap 1 clipped matrix 4 0 0 4 2 2",
                                  "bitmap 1 smooth matrix 3.5 0 0 3.5 0.25 0"};
    for (const char* paint : paints) {
        SCOPED_TRACE(paint);
        Scene described;
        std::string error;
        ASSERT_TRUE(parseScene(std::string("size 32 32\nfactor 4\nformat opaque\nbackground ffffff\n"
                                           "bitmap 1 checker 4 4 1 ffe03020 ff2040d0\nfill ") +
                                   paint + "\nmove 0 0\nline 32 0\nline 32 32\nline 0 32\nclose\n",
                               described, error))
            << error;
        const Picture ours = paintOurs(described);
        const Picture judged = paintCairo(described);
        int32_t worst = 0;
        for (size_t i = 0; i < ours.pixels.size(); ++i) {
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int32_t(ours.pixels[i] >> shift & 0xff) -
                                                 int32_t(judged.pixels[i] >> shift & 0xff)));
        }
        // The worst difference is gathered over the whole picture first, so a mismatch gives one
        // failure with its size and not one per pixel.
        EXPECT_LE(worst, 3);
    }
}

TEST(SceneTest, GroupsBlendLikeCairosOperators)
{
    // Two overlapping shapes composited together, then blended as one.
    const char* const modes[] = {"multiply", "screen", "difference", "hardlight"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        Scene described;
        std::string error;
        ASSERT_TRUE(parseScene(std::string("size 20 20\nfactor 4\nbackground 3080c0\nfill ffff8020\n"
                                           "move 2 2\nline 18 2\nline 18 18\nline 2 18\nclose\ngroup ") +
                                   mode +
                                   "\nfill 80ffffff\nmove 0 0\nline 12 0\nline 12 20\nline 0 20\nclose\n"
                                   "fill c0204080\nmove 8 0\nline 20 0\nline 20 20\nline 8 20\nclose\nend\n",
                               described, error))
            << error;
        // The shapes are listed flat: 0 is the backdrop and 1 and 2 are inside the group. The last
        // one must still carry its group, or the blend mode would not reach it.
        ASSERT_EQ(described.shapes[2].groups.size(), 1u);
        const Picture ours = paintOurs(described);
        const Picture judged = paintCairo(described);
        // On row 10 these columns meet each combination once: 1 is the first group shape without
        // the orange backdrop, 5 the same over it, 10 the overlap of both group shapes, 15 the
        // second over the backdrop and 19 the second without it. The shapes' edges are on whole
        // pixels, so none of these is partly covered.
        for (int32_t x : {1, 5, 10, 15, 19}) {
            const uint32_t a = ours.pixels[size_t(10 * 20 + x)];
            const uint32_t b = judged.pixels[size_t(10 * 20 + x)];
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int(a >> shift & 0xff), int(b >> shift & 0xff), 2)
                    << "x " << x << ": " << std::hex << a << " " << b;
        }
    }
}

// Reads the header alone through libpng's simplified interface. On failure it returns false and
// leaves width and height as they were.
bool readPngSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    png_image image;
    // The structure must be zeroed and given its version before the first call, as libpng
    // requires.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    width = image.width;
    height = image.height;
    // No pixels are read, so png_image_finish_read, which would release the reader's state, is
    // never called and it has to be freed here.
    png_image_free(&image);
    return true;
}

TEST(SceneTest, BothPaintersAgreeAwayFromEdgesAndTheComparisonIsWritten)
{
    Scene described;
    std::string error;
    ASSERT_TRUE(parseScene("size 24 16\nfactor 4\nfill ff0000ff\nmove 2.5 2\nline 20 2\nline 20 14\nline 2.5 14\n"
                           "close\nfill 80ff0000\nmove 8 0\nline 12 0\nline 12 16\nline 8 16\nclose\n",
                           described, error))
        << error;
    const Picture ours = paintOurs(described);
    const Picture judged = paintCairo(described);
    // Both pictures are indexed with the same positions below, so a difference in size must end
    // the test first.
    ASSERT_EQ(ours.pixels.size(), judged.pixels.size());
    // Nothing outside, blue inside, half red over blue, half red alone.
    const struct {
        int32_t x, y;
    } points[] = {{0, 0}, {5, 8}, {10, 8}, {10, 15}, {22, 8}};
    // In order, the points are the empty corner, blue alone, the red bar over blue, the red bar
    // below the blue rectangle's end at y = 14, and the empty area right of x = 20.
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const uint32_t a = ours.pixels[size_t(p.y * 24 + p.x)];
        const uint32_t b = judged.pixels[size_t(p.y * 24 + p.x)];
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int(a >> shift & 0xff), int(b >> shift & 0xff), 1) << std::hex << a << " " << b;
    }
    // The left edge at 2.5 covers half of column 2.
    EXPECT_NEAR(int(ours.pixels[8 * 24 + 2] >> 24), 128, 2) << std::hex << ours.pixels[8 * 24 + 2];

    // The process number keeps tests running at the same time from writing to the same files.
    const std::string base = testing::TempDir() + "scene-" + std::to_string(getpid());
    ASSERT_TRUE(writeComparison(base, ours, judged, error)) << error;
    for (const char* suffix : {"-ours.png", "-cairo.png", "-difference.png"}) {
        // The sizes start at zero, so a file that cannot be read also fails the two comparisons
        // below.
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(readPngSize(base + suffix, width, height)) << suffix;
        EXPECT_EQ(width, 24u);
        EXPECT_EQ(height, 16u);
        std::remove((base + suffix).c_str());
    }
    // A folder that does not exist makes the write fail, and the message must name the first file
    // it could not write.
    EXPECT_FALSE(writeComparison("/nonexistent-folder/scene", ours, judged, error));
    EXPECT_NE(error.find("/nonexistent-folder/scene-ours.png"), std::string::npos) << error;
}

} // namespace
} // namespace scene
