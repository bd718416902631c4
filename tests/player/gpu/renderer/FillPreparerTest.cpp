// Fills prepared and drawn on Mesa, read back against the premultiplied
// colours they must leave: solids under blend modes and colour transforms,
// bitmaps repeated, clamped, smoothed and inset, gradients under each
// spread, textured rectangles, video planes; and the uniforms that no
// picture shows plainly.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuLineStyle.h"
#include "player/gpu/renderer/GpuScale9.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/renderer/DrawFixture.h"

namespace coreplayer {
namespace {

// Channels in the RGBA order that pixel() returns, while the fills below take 0xAARRGGBB words.
constexpr Rgba kRed = {255, 0, 0, 255};
constexpr Rgba kGreen = {0, 255, 0, 255};
constexpr Rgba kBlue = {0, 0, 255, 255};
constexpr Rgba kWhite = {255, 255, 255, 255};
constexpr Rgba kClear = {0, 0, 0, 0};

// A multiplier of 256 leaves a channel as it is, and offsets are in steps of 0 to 255: red 255
// under multiplier 128 and offset 0 becomes 127.5. The flags are set even when the values change
// nothing.
ColorTransform transformOf(Rgba multipliers, Rgba offsets)
{
    ColorTransform t;
    t.flags = 3;
    t.red = {int16_t(multipliers[0]), int16_t(offsets[0])};
    t.green = {int16_t(multipliers[1]), int16_t(offsets[1])};
    t.blue = {int16_t(multipliers[2]), int16_t(offsets[2])};
    t.alpha = {int16_t(multipliers[3]), int16_t(offsets[3])};
    return t;
}

// The four coefficients are floats, but the translation stays in integers.
MATRIX floatMatrix(float a, float b, float c, float d, int32_t tx = 0, int32_t ty = 0)
{
    MATRIX m;
    m.setFloats(a, b, c, d);
    m.form = MATRIX::kFloat;
    m.tx = tx;
    m.ty = ty;
    return m;
}

// The current program's uniform, as floats.
std::vector<float> uniformValues(const host::GlApi& gl, const char* name, size_t count)
{
    // Asks GL for the program, so it must be called while the one that a prepare call made current
    // is still in use.
    GLint program = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // A uniform the program lacks leaves NaN, which equals nothing, so the comparison fails
    // instead of passing on zeros. The count must cover the whole uniform, 16 for a 4 x 4 matrix,
    // as GL writes all its components.
    std::vector<float> values(count, NAN);
    const GLint location = gl.glGetUniformLocation(GLuint(program), name);
    if (location >= 0)
        gl.glGetUniformfv(GLuint(program), location, values.data());
    return values;
}

class FillPreparerTest : public DrawFixture {
protected:
    // Red, green over blue, white: the first row is GL's row 0.
    TestTexture& quarters() { return makeTexture(2, 2, {kRed, kGreen, kBlue, kWhite}); }
};

// A refused fill must return false, submit no draw and leave the background; an accepted one must
// draw exactly once, even where alpha 0 under add changes no pixel.
TEST_F(FillPreparerTest, SolidFillsDrawOrAreRefusedByTheirAlphaAndBlend)
{
    struct Case {
        const char* name;
        uint32_t argb;
        int32_t defaultBlend;
        ColorTransform transform;
        Rgba background;
        bool prepared;
        Rgba expected;
    };
    const ColorTransform none;
    // Half red over blue keeps 255 - 128 = 127 of the blue and adds up to alpha 255. The last
    // transform gives red 255 * 128 / 256 = 127.5 and blue 0 + 64. In the case before it alpha
    // becomes 255 * 0 / 256 + 0 = 0, so an opaque colour is refused like a transparent one.
    const Case cases[] = {
        {"opaque under normal", 0xffff0000, kBlendNormal, none, kClear, true, kRed},
        {"half red premultiplied", 0x80ff0000, kBlendNormal, none, kClear, true, {128, 0, 0, 128}},
        {"a translucent fill blends even where none was asked", 0x80ff0000, kBlendNone, none, kBlue,
         true, {128, 0, 127, 255}},
        {"alpha 0 under normal is refused", 0x00ff0000, kBlendNormal, none, kBlue, false, kBlue},
        {"alpha 0 under add is drawn", 0x00ff0000, kBlendAdd, none, kBlue, true, kBlue},
        {"a transform's alpha multiplier and offset 0 hide it", 0xffff0000, kBlendNormal,
         transformOf({256, 256, 256, 0}, {0, 0, 0, 0}), kBlue, false, kBlue},
        {"the transform applies to the colour", 0xffff0000, kBlendNormal,
         transformOf({128, 256, 256, 256}, {0, 0, 64, 0}), kClear, true, {128, 0, 64, 255}},
    };
    for (const Case& c : cases) {
        // Each case starts from its own background, since a refused or translucent fill lets the
        // former content show.
        layer->clearTo(c.background);
        GpuSolidFill fill(c.argb);
        GpuDrawState state;
        state.colorTransform = c.transform;
        // A wrapper for each case, so the draw count starts from 0 every time.
        host::GlApiWrapper wrapper(*context);
        EXPECT_EQ(fillLayer(fill, state, c.defaultBlend), c.prepared) << c.name;
        EXPECT_EQ(wrapper.calls("glDrawArrays"), c.prepared ? 1 : 0) << c.name;
        EXPECT_TRUE(near(layer->pixel(5, 5), c.expected)) << c.name;
    }
}

// An empty scissor is not a refusal: preparing and drawing both report success, yet no program is
// set, nothing is drawn and the pending clears are not run.
TEST_F(FillPreparerTest, NothingReachesGlWhileTheScissorIsEmpty)
{
    host->emptyScissor = true;
    GpuSolidFill fill(0xffff0000);
    host::GlApiWrapper wrapper(*context);
    EXPECT_TRUE(fillLayer(fill));
    EXPECT_TRUE(submitter->drawUnitQuad());
    // Counts cannot be negative, so a sum of 0 proves both are 0.
    EXPECT_EQ(wrapper.calls("glUseProgram") + wrapper.calls("glDrawArrays"), 0);
    EXPECT_EQ(host->pendingClearRuns, 0);
    EXPECT_TRUE(near(layer->pixel(5, 5), kClear));
}

// The matrix maps texels to pixels: at scale 8 the 2 x 2 texture just covers the 16 pixel layer,
// at scale 4 it covers a quarter and the rest shows clamping or repeating.
TEST_F(FillPreparerTest, BitmapFillsRepeatClampAndSmooth)
{
    struct Case {
        const char* name;
        float scale;
        int32_t repeat;
        uint8_t smooth;
        int32_t x, y;
        Rgba expected;
    };
    // Pixels are sampled at their centres. At scale 4, x = 10 lies at 10.5 / 4 = 2.625 texels:
    // clamped, that is the last column, green; repeated, it is 0.625, the first column, red.
    // Likewise 14.5 / 4 = 3.625 repeats to 1.625 on both axes, which is white. The smoothed pixel
    // has y = 2.5 / 8 = 0.3125, above the first row's centre, so clamping keeps blue and white out
    // of the mix.
    const Case cases[] = {
        {"clamped, each texel 8 pixels", 8, 0, 0, 2, 2, kRed},
        {"clamped, second column", 8, 0, 0, 12, 2, kGreen},
        {"clamped, second row", 8, 0, 0, 2, 12, kBlue},
        {"clamped past the texture", 4, 0, 0, 10, 2, kGreen},
        {"repeated past the texture", 4, 1, 0, 10, 2, kRed},
        {"repeated, second row again", 4, 1, 0, 14, 14, kWhite},
        // 7.5 / 8 texels: 0.4375 of the way from red's centre to green's.
        {"smoothed", 8, 0, 1, 7, 2, {143, 112, 0, 255}},
    };
    TestTexture& texture = quarters();
    for (const Case& c : cases) {
        GpuBitmapFill fill;
        fill.bitmap = &texture;
        fill.repeat = c.repeat;
        fill.smooth = c.smooth;
        const float matrix[6] = {c.scale, 0, 0, c.scale, 0, 0};
        fill.setFloatMatrix(matrix);
        // No clear is needed between cases, as each opaque fill covers the whole layer.
        ASSERT_TRUE(fillLayer(fill)) << c.name;
        EXPECT_TRUE(near(layer->pixel(c.x, c.y), c.expected, 3)) << c.name;
        // The picture alone would not tell the filters apart everywhere: pixel (2, 2) at scale 8
        // lies nearer the corner than the first texel's centre and is red under both.
        EXPECT_EQ(texture.lastFilter, c.smooth ? FillPreparer::kSmoothFilter : FillPreparer::kNearestFilter);
    }
}

TEST_F(FillPreparerTest, ContentSmallerThanItsTextureIsSampledHalfATexelInside)
{
    // Red and green content, blue beyond it.
    TestTexture& texture = makeTexture(4, 1, {kRed, kGreen, kBlue, kBlue});
    // The content is the left half of the texture, so a linear sample near its right edge can pick
    // up blue.
    texture.contentW = 2;
    texture.contentH = 1;
    for (const uint32_t flags : {0u, uint32_t(FillPreparer::kContentInset)}) {
        texture.flags = flags;
        layer->clearTo(kClear);
        ASSERT_TRUE(submitter->drawTexture(&texture, GpuDrawState{}, 8, false));
        // Without the inset the last column lies at 15.5 / 16 * 2 = 1.9375 texels, 0.4375 of the
        // way from green's centre to blue's, so blue is about 112. With it the position is 1.453,
        // short of green's centre at 1.5. The texture has one row, so the pixel's y does not
        // matter.
        const Rgba last = layer->pixel(15, 2);
        if (flags) {
            // 15.5 / 16 of 1.5 texels: nearly all green, no blue.
            EXPECT_TRUE(near(last, {12, 243, 0, 255}, 3));
        } else {
            // Without the inset the last column reads into the blue beyond.
            EXPECT_GT(last[2], 64);
        }
    }
}

TEST_F(FillPreparerTest, GradientsFollowTheirSpreadAndKind)
{
    struct Case {
        const char* name;
        GpuGradientFill::Type type;
        int32_t spread;
        float focal;
        int32_t x, y;
        // Where in the ramp the pixel lands, before the spread.
        float ramp;
    };
    // The centre of pixel (8, 8) is half a pixel from the gradient's centre on both axes: 0.707
    // pixels, or 0.088 of the radius.
    const float centre = std::sqrt(0.5f * 0.5f * 2) / 8;
    // The focal point half way to the edge: the centre pixel (0.0625, 0.0625)
    // of the unit circle lies this far along its ray from the focus.
    const float fx = 0.0625f - 0.5f;
    // Solves for the share of the way from the focus (0.5, 0) through the pixel to the unit
    // circle. The 0.75 is 1 - 0.5 * 0.5, and fx = -0.4375 gives about 0.296. A focus on the rim
    // would make the divisor 0.
    const float focalRamp = (fx * 0.5f + std::sqrt(fx * fx + 0.0625f * 0.0625f * 0.75f)) / 0.75f;
    const Case cases[] = {
        {"linear inside", GpuGradientFill::kLinear, GpuGradientFill::kPad, 0, 2, 5, 2.5f / 8},
        {"linear padded", GpuGradientFill::kLinear, GpuGradientFill::kPad, 0, 12, 5, 12.5f / 8},
        {"linear repeated", GpuGradientFill::kLinear, GpuGradientFill::kRepeat, 0, 10, 5, 10.5f / 8},
        {"linear reflected", GpuGradientFill::kLinear, GpuGradientFill::kReflect, 0, 10, 5, 10.5f / 8},
        {"radial at the centre", GpuGradientFill::kRadial, GpuGradientFill::kPad, 0, 8, 8, centre},
        {"radial near the rim", GpuGradientFill::kRadial, GpuGradientFill::kPad, 0, 15, 8,
         std::sqrt(7.5f * 7.5f + 0.25f) / 8},
        {"focal at the centre", GpuGradientFill::kFocal, GpuGradientFill::kPad, 0.5f, 8, 8, focalRamp},
    };
    for (const Case& c : cases) {
        GpuGradientFill fill(c.type);
        // Two stops at the very ends make the ramp a single straight blend, so the expected colour
        // follows from one number.
        const uint32_t colours[2] = {0xffff0000, 0xff0000ff};
        const uint8_t ratios[2] = {0, 255};
        fill.setStops(2, colours, ratios);
        fill.setSpread(c.spread);
        fill.setFocal(c.focal);
        // Linear: 0..1 over pixels 0..8; radial: the unit circle at (8, 8), radius 8.
        const float matrix[6] = {8, 0, 0, 8, c.type == GpuGradientFill::kLinear ? 0.0f : 8.0f,
                                 c.type == GpuGradientFill::kLinear ? 0.0f : 8.0f};
        std::copy_n(matrix, 6, fill.matrix);
        ASSERT_TRUE(fillLayer(fill)) << c.name;

        // Repeating keeps the fraction, 1.3125 to 0.3125; reflecting folds back at 1, 1.3125 to
        // 0.6875. Padding needs no step here, because the clamp below holds the end colours.
        float u = c.ramp;
        if (c.spread == GpuGradientFill::kRepeat)
            u -= std::floor(u);
        else if (c.spread == GpuGradientFill::kReflect)
            u = 1 - std::fabs(std::fmod(u, 2.0f) - 1);
        // Texel j of the 256 has its centre at (j + 0.5) / 256 and holds the blend j / 255, which
        // this inverts. For u = 0.3125 it gives 79.5 / 255, so red is about 175 and blue about 80.
        // The padded 12.5 / 8 clamps to 1, all blue.
        const float t = std::clamp((u * 256 - 0.5f) / 255, 0.0f, 1.0f);
        const Rgba expected = {int32_t(std::lround(255 * (1 - t))), 0, int32_t(std::lround(255 * t)), 255};
        EXPECT_TRUE(near(layer->pixel(c.x, c.y), expected, 3)) << c.name;
    }
}

// A matrix with no vertical scale has determinant 0 and no inverse of its own; the fill must still
// be prepared, with a tiny height in place of 0.
TEST_F(FillPreparerTest, ARadialGradientOfNoHeightStillInverts)
{
    GpuGradientFill fill(GpuGradientFill::kRadial);
    const uint32_t colours[2] = {0xffff0000, 0xff0000ff};
    const uint8_t ratios[2] = {0, 255};
    fill.setStops(2, colours, ratios);
    const float matrix[6] = {8, 0, 0, 0, 8, 8};
    std::copy_n(matrix, 6, fill.matrix);
    ASSERT_TRUE(fillLayer(fill));
    // Read after the draw, while the fill's program is still current. Element 0 is 1 / 8, and
    // element 5, the vertical scale of the 4 x 4 matrix, is 1 / 0.000001. The latter gets a
    // tolerance because a float cannot hold 0.000001 exactly.
    const std::vector<float> inverse = uniformValues(context->gl(), "u_textureMatrix", 16);
    EXPECT_FLOAT_EQ(inverse[0], 0.125f);
    EXPECT_NEAR(inverse[5], 1e6f, 1.0f) << "0.000001 stands for the missing height";
    // Every row but the centre line lies beyond the ring.
    EXPECT_TRUE(near(layer->pixel(8, 2), kBlue, 3));
}

// One source texel is stretched over the whole layer. With flipped rows the source rectangle
// counts from the top while GL stores the bottom row first, so source row 0 reads GL's row 1.
TEST_F(FillPreparerTest, TexturedRectanglesTakeTheirSourceRowsAsTheTargetStoresThem)
{
    struct Case {
        const char* name;
        bool flipY;
        SRECT source;
        Rgba expected;
    };
    // The rectangles list xmin, xmax, ymin, ymax: {1, 2, 0, 1} is the second column of the first
    // row.
    const Case cases[] = {
        {"top-down rows: texel (1, 0)", false, SRECT{1, 2, 0, 1}, kGreen},
        {"bottom-up rows: the top row is GL's last", true, SRECT{1, 2, 0, 1}, kWhite},
        {"bottom-up rows: texel (0, 1)", true, SRECT{0, 1, 1, 2}, kRed},
    };
    TestTexture& texture = quarters();
    for (const Case& c : cases) {
        // Set before preparing, and by each case, since the host keeps the value from one case to
        // the next.
        host->flip = c.flipY;
        ASSERT_TRUE(preparer->prepareTextureRect(&texture, c.source, SRECT{0, kSize, 0, kSize}, nullptr, 1))
            << c.name;
        ASSERT_TRUE(submitter->drawUnitQuad());
        EXPECT_TRUE(near(layer->pixel(3, 3), c.expected)) << c.name;
        // A second pixel, far from the first, shows that the neighbouring texels do not come in at
        // the other end.
        EXPECT_TRUE(near(layer->pixel(12, 12), c.expected)) << c.name;
        EXPECT_EQ(texture.lastFilter, FillPreparer::kTextureRectFilter);
    }
}

TEST_F(FillPreparerTest, TexturedRectanglesLandOnTheirDestination)
{
    TestTexture& texture = quarters();
    // Two texels over 8 pixels make each 4 pixels wide. Pixel 5 lies at (5.5 - 4) / 4 = 0.375
    // texels and pixel 10 at 1.625, so the two probes hit opposite corners of the texture. Pixels
    // 2 and 13 are outside 4..12 and keep the clear colour from SetUp.
    ASSERT_TRUE(preparer->prepareTextureRect(&texture, SRECT{0, 2, 0, 2}, SRECT{4, 12, 4, 12}, nullptr, 1));
    ASSERT_TRUE(submitter->drawUnitQuad());
    EXPECT_TRUE(near(layer->pixel(5, 5), kRed));
    EXPECT_TRUE(near(layer->pixel(10, 10), kWhite));
    EXPECT_TRUE(near(layer->pixel(2, 2), kClear));
    EXPECT_TRUE(near(layer->pixel(13, 13), kClear));
}

// The same transform goes through both ways of drawing a texture and must leave the same colour.
TEST_F(FillPreparerTest, ColourTransformsOfBitmapsAndTexturedRectangles)
{
    struct Case {
        const char* name;
        ColorTransform transform;
        Rgba expected;
    };
    // The full transform gives red 200 * 128 / 256 = 100 and green 100 + 20 = 120. Halving alpha
    // alone has to scale the colour channels too, since the target is premultiplied: 200, 100, 50
    // become 100, 50, 25.
    const Case cases[] = {
        {"full: red halved, green raised", transformOf({128, 256, 256, 256}, {0, 20, 0, 0}), {100, 120, 50, 255}},
        {"alpha only: premultiplied by half", transformOf({256, 256, 256, 128}, {0, 0, 0, 0}), {100, 50, 25, 128}},
        {"none", ColorTransform{}, {200, 100, 50, 255}},
    };
    TestTexture& texture = makeTexture(1, 1, {{200, 100, 50, 255}});
    for (const Case& c : cases) {
        GpuDrawState state;
        state.colorTransform = c.transform;
        GpuBitmapFill fill;
        fill.bitmap = &texture;
        const float matrix[6] = {16, 0, 0, 16, 0, 0};
        fill.setFloatMatrix(matrix);
        layer->clearTo(kClear);
        ASSERT_TRUE(fillLayer(fill, state)) << c.name;
        EXPECT_TRUE(near(layer->pixel(5, 5), c.expected)) << c.name << ", bitmap fill";

        // Cleared again because the half transparent case would otherwise blend over the bitmap
        // fill's result.
        layer->clearTo(kClear);
        ASSERT_TRUE(preparer->prepareTextureRect(&texture, SRECT{0, 1, 0, 1}, SRECT{0, kSize, 0, kSize}, &state, 1))
            << c.name;
        ASSERT_TRUE(submitter->drawUnitQuad());
        EXPECT_TRUE(near(layer->pixel(5, 5), c.expected)) << c.name << ", textured rectangle";
    }
}

// U is at its middle, 128, so blue shows the scaled luma alone: (128 - 16) * 255 / 219, about 130,
// in video range and about 128 in full range. V is 72 above the middle, which raises red and
// lowers green.
TEST_F(FillPreparerTest, VideoPlanesConvertThroughTheirRangeAndMatrix)
{
    struct Case {
        const char* name;
        uint32_t flags;
        Rgba expected;
    };
    // Y 128, U 128, V 200.
    const Case cases[] = {
        {"video range", FillPreparer::kVideoPlanes, {246, 71, 131, 255}},
        {"full range", FillPreparer::kVideoPlanes | FillPreparer::kVideoFullRange, {244, 69, 129, 255}},
        {"the first alternative matrix", FillPreparer::kVideoPlanes | FillPreparer::kYuvMatrixA, {255, 92, 131, 255}},
    };
    for (const Case& c : cases) {
        // Luma is a texture of its own on the first unit, and U and V share the second plane as
        // luminance and alpha. The texture belongs to the loop body, not to the fixture, and must
        // live until the draw is done.
        TestTexture texture(*this, 1, 1, {128}, GL_LUMINANCE);
        texture.addChromaPlane(1, 1, {128, 200});
        texture.flags = c.flags;
        GpuBitmapFill fill;
        fill.bitmap = &texture;
        const float matrix[6] = {16, 0, 0, 16, 0, 0};
        fill.setFloatMatrix(matrix);
        ASSERT_TRUE(fillLayer(fill)) << c.name;
        EXPECT_TRUE(near(layer->pixel(5, 5), c.expected)) << c.name;
    }
}

// The expected width is the twips over 20, with 1 as the least. The sampling cancels out: 60 twips
// at 2x measure 60 * 2 / 20 = 6 target pixels, and dividing by the sampling gives 3. For 10 twips
// the result is 0.5, which is raised to 1.
TEST_F(FillPreparerTest, HairlinesAreNeverThinnerThanOnePixel)
{
    struct Case {
        const char* name;
        float widthTwips;
        int32_t sampling;
        float expected;
    };
    const Case cases[] = {
        {"half a pixel on a 2x target", 10, 2, 1.0f},
        {"three pixels on a 2x target", 60, 2, 3.0f},
        {"two pixels on a 1x target", 40, 1, 2.0f},
    };
    for (const Case& c : cases) {
        host->sampling = c.sampling;
        const float toPixels = float(c.sampling) / 20;
        GpuDrawState state;
        state.matrix = floatMatrix(toPixels, 0, 0, toPixels);
        GpuLineStyle stroke;
        stroke.width = c.widthTwips;
        GpuSolidFill fill(0xff000000);
        // Nothing is drawn: preparing alone sets the line width in GL.
        ASSERT_TRUE(preparer->prepareFill(state, nullptr, ProgramKey::kWideHairline, &fill, &stroke, 1, nullptr))
            << c.name;
        GLfloat width = 0;
        // GL returns the width it was given, even where it would draw a narrower line, so the
        // check does not depend on the widths the driver supports.
        context->gl().glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_FLOAT_EQ(width, c.expected) << c.name;
    }
}

TEST_F(FillPreparerTest, JoinsUnderScale9TakeTheModelTransform)
{
    GpuScale9 grid;
    grid.innerXmin = 2;
    grid.innerYmin = 2;
    grid.innerXmax = 14;
    grid.innerYmax = 14;
    GpuDrawState state;
    // The off-diagonal coefficients differ in sign, so a transposed matrix would fail the
    // comparison below.
    state.matrix = floatMatrix(0.5f, 0.25f, -0.25f, 0.5f);
    GpuLineStyle stroke;
    stroke.width = 40;
    GpuSolidFill fill(0xff000000);
    for (const int32_t kind : {int32_t(ProgramKey::kMiterJoins), int32_t(ProgramKey::kRoundJoins),
                               int32_t(ProgramKey::kSquareCaps)}) {
        // Only prepared, not drawn: the uniform is read from the program this call made current. A
        // program without it would yield NaN and fail.
        ASSERT_TRUE(preparer->prepareFill(state, &grid, kind, &fill, &stroke, 1, nullptr)) << kind;
        EXPECT_EQ(uniformValues(context->gl(), "u_modelTransform", 4), (std::vector<float>{0.5f, 0.25f, -0.25f, 0.5f}))
            << kind;
    }
}

TEST_F(FillPreparerTest, BlendFunctionsAndAttributePointersGoToGlOnlyWhenTheyChange)
{
    GpuSolidFill fill(0xffff0000);
    // One wrapper for the whole test, so the counts below are running totals and not calls per
    // step.
    host::GlApiWrapper wrapper(*context);
    struct Step {
        int32_t blend;
        int32_t blendCalls;
    };
    // Screen and add share their factors.
    const Step steps[] = {{kBlendNormal, 1}, {kBlendNormal, 1}, {kBlendAdd, 2}, {kBlendScreen, 2},
                          {kBlendSubtract, 3}, {kBlendHardLight, 4}, {kBlendLayer, 4}};
    for (const Step& step : steps) {
        ASSERT_TRUE(fillLayer(fill, GpuDrawState{}, step.blend));
        EXPECT_EQ(wrapper.calls("glBlendFuncSeparate"), step.blendCalls) << "mode " << step.blend;
        EXPECT_EQ(wrapper.calls("glBlendEquationSeparate"), step.blendCalls) << "mode " << step.blend;
    }
    // Blending is switched on by the first fill and stays on, and the seven rectangles share one
    // attribute setup.
    EXPECT_EQ(wrapper.calls("glEnable"), 1);
    EXPECT_EQ(wrapper.calls("glVertexAttribPointer"), 1);
    EXPECT_EQ(wrapper.calls("glEnableVertexAttribArray"), 1);
    EXPECT_EQ(wrapper.calls("glDrawArrays"), 7);

    // Normals come and go with their draw; positions stay.
    ASSERT_TRUE(fillLayer(fill, GpuDrawState{}, kBlendNone));
    // The lines use the program left by the fill before them. The first sets pointers for
    // positions and normals, 1 + 2 = 3 in all; the second reuses them. Each line enables the
    // normals and disables them afterwards, which gives 1 + 2 enables and 2 disables.
    ASSERT_TRUE(submitter->drawLine(0, 0, 16, 16, false));
    ASSERT_TRUE(submitter->drawLine(0, 0, 16, 16, false));
    EXPECT_EQ(wrapper.calls("glDisable"), 1) << "blending off once";
    EXPECT_EQ(wrapper.calls("glVertexAttribPointer"), 3) << "line positions and normals, once each";
    EXPECT_EQ(wrapper.calls("glEnableVertexAttribArray"), 3) << "normals each line, positions once";
    EXPECT_EQ(wrapper.calls("glDisableVertexAttribArray"), 2);
}

// The sign picks the face to drop: -1 the front, 1 the back, 0 neither. Front means
// counter-clockwise with y growing upwards, as in GL.
TEST_F(FillPreparerTest, UvtTrianglesCullTheFacesTheirSignNames)
{
    struct Case {
        const char* name;
        bool counterClockwise;
        int32_t cull;
        bool drawn;
    };
    const Case cases[] = {
        {"front face, no culling", true, 0, true},   {"front face, front culled", true, -1, false},
        {"front face, back culled", true, 1, true},  {"back face, front culled", false, -1, true},
        {"back face, back culled", false, 1, false},
    };
    for (const Case& c : cases) {
        // The triangles of all cases cover the same pixels, so an earlier one would hide that a
        // later one was culled.
        layer->clearTo(kClear);
        // x, y, u, v, t.
        const float ccw[15] = {0, 0, 0, 0, 1, 16, 0, 1, 0, 1, 0, 16, 0, 1, 1};
        // The same three corners with the last two swapped, which turns the winding round and
        // leaves the covered area as it was.
        const float cw[15] = {0, 0, 0, 0, 1, 0, 16, 0, 1, 1, 16, 0, 1, 0, 1};
        GpuSolidFill fill(0xff00ff00);
        ASSERT_TRUE(preparer->prepareFill(GpuDrawState{}, nullptr, 0, &fill, nullptr, 1, nullptr));
        ASSERT_TRUE(submitter->drawUVTTriangles(c.counterClockwise ? ccw : cw, 3, nullptr, 0, c.cull));
        // Pixel (2, 2) lies well inside the half of the layer where x + y is below 16, for either
        // winding.
        EXPECT_TRUE(near(layer->pixel(2, 2), c.drawn ? kGreen : kClear)) << c.name;
        // Culling must be off again after each draw, or it would drop faces of later draws that
        // never asked for it.
        EXPECT_FALSE(context->gl().glIsEnabled(GL_CULL_FACE)) << c.name;
    }
}

TEST_F(FillPreparerTest, PolygonsTakeThreeToSixteenPoints)
{
    TestTexture& texture = quarters();
    // Pixels to texels over 8, the third row the divisor.
    const float toTexture[16] = {0.0625f, 0, 0, 0, 0, 0.0625f, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
    std::vector<float> points;
    // Seventeen points on a circle, one more than is taken; the call with 2 reads just the first
    // two of them.
    for (int32_t i = 0; i < 17; ++i) {
        const float angle = float(i) * 2 * 3.14159265f / 17;
        points.insert(points.end(), {8 + 8 * std::cos(angle), 8 + 8 * std::sin(angle), 0, 1});
    }
    host::GlApiWrapper wrapper(*context);
    // The counts just outside the range are refused before anything is drawn, as the zero count of
    // draws confirms.
    EXPECT_FALSE(submitter->drawPolygon(&texture, GpuDrawState{}, 2, points.data(), toTexture));
    EXPECT_FALSE(submitter->drawPolygon(&texture, GpuDrawState{}, 17, points.data(), toTexture));
    EXPECT_EQ(wrapper.calls("glDrawArrays"), 0);
    // Four floats a point, x, y, z and w, going round the whole layer.
    const float square[16] = {0, 0, 0, 1, 16, 0, 0, 1, 16, 16, 0, 1, 0, 16, 0, 1};
    ASSERT_TRUE(submitter->drawPolygon(&texture, GpuDrawState{}, 4, square, toTexture));
    EXPECT_TRUE(near(layer->pixel(2, 2), kRed, 3));
    EXPECT_TRUE(near(layer->pixel(13, 13), kWhite, 3));
}

} // namespace
} // namespace coreplayer
