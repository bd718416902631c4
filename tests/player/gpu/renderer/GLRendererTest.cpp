// The renderer object on Mesa's OpenGL ES: frames over dirty rectangles
// (what they take, where they draw, what they clear), super-sampling, the
// texture list, its format answers and the GL state it resets, with its
// display context and its draw half played by doubles.

#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "player/gpu/renderer/GLBufferObject.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/gpu/renderer/OffscreenPool.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"

namespace coreplayer {
namespace {

using Log = std::vector<std::string>;

// Runs the renderer against a real GL context and checks two things side by side: the pixels left
// on a 64 by 64 screen, and the log in which the display and drawing doubles write down the calls
// they receive. A test first sets the display's capabilities, then makes the renderer, which reads
// them as it starts, and then opens a frame, draws and ends it. Tests of this class draw through
// the double; those of the derived class use the renderer's own operations. The stale colour
// painted beforehand shows which pixels a frame left alone. The last test needs no GL and tries
// the pool of off-screen targets with plain sizes.
class GLRendererTest : public GlslContextFixture {
protected:
    static constexpr int32_t kSize = 64;

    void SetUp() override
    {
        GlslContextFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The screen is made here but not given to the display: a test that leaves display.layer
        // unset has a renderer with nothing to draw on.
        screen.emplace(context->gl(), kSize, kSize);
    }
    void TearDown() override
    {
        // The renderer must go while the context is still there, since it deletes its GL objects
        // as it is destroyed.
        renderer.reset();
        screen.reset();
        GlslContextFixture::TearDown();
    }

    // Makes a fresh renderer, replacing an earlier one, so a test can call it again after changing
    // a capability. The log is emptied last, which lets tests compare it from their own first call
    // on.
    GLRenderer& make()
    {
        renderer = std::make_unique<GLRenderer>(display, draw);
        // The double paints with the renderer's state, so it needs the way back to it before the
        // first frame.
        draw.renderer = renderer.get();
        EXPECT_TRUE(renderer->initialize());
        renderer->setSuperSampling(1);
        log.clear();
        return *renderer;
    }
    // The screen filled with a colour no frame paints.
    void paintStale()
    {
        const host::GlApi& api = gl();
        screen->bind();
        // glClear obeys the scissor and the colour mask, and an earlier frame may have left either
        // one set; both are opened so that the whole screen is painted.
        api.glDisable(GL_SCISSOR_TEST);
        api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        api.glClearColor(0, 1, 0, 1);
        api.glClear(GL_COLOR_BUFFER_BIT);
    }
    void paintAll(uint32_t argb)
    {
        // Covers the whole target on purpose: whatever stays unpainted was kept out by the
        // renderer's scissor or stencil.
        MATRIX identity;
        ASSERT_TRUE(draw.paint(SRECT{0, kSize, 0, kSize}, identity, argb));
    }
    // The pixel at column x, row y from the top.
    uint32_t at(int32_t x, int32_t y) const { return screen->pixel(x, renderer->flipY() ? kSize - 1 - y : y); }
    // Asks GL itself, not the renderer, so it tells what is really in force.
    bool stencilTestOn() { return gl().glIsEnabled(GL_STENCIL_TEST); }

    Log log;
    RecordingRendererHost display{*this, log};
    PaintingDrawHalf draw{*this, log};
    std::optional<ScreenLayer> screen;
    std::unique_ptr<GLRenderer> renderer;
};

TEST_F(GLRendererTest, AFrameWhoseRectanglesAreAllEmptyTakesNothing)
{
    display.layer = &*screen;
    GLRenderer& r = make();
    paintStale();
    // A default SRECT is empty.
    const SRECT empty[2];
    EXPECT_FALSE(r.beginFrameAndClear(empty, 2, kBlueArgb));
    EXPECT_FALSE(r.beginFrame(empty[0], false));
    // An empty log means that not even the display's lock was taken, so there is none to give
    // back.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(r.inFrame());
    EXPECT_EQ(at(5, 5), kStalePixel);
}

// Goes through the frame twice, once with nothing drawn, to show that the clear still happens by
// the time the frame ends, and once with a drawing that must end up on top of the clear.
TEST_F(GLRendererTest, OneRectangleIsLimitedByTheScissorAloneAndClearedWhenTheFrameEnds)
{
    display.layer = &*screen;
    display.capabilities.stencilBuffer = true;
    GLRenderer& r = make();
    const SRECT rect{8, 24, 8, 24};
    for (bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn over" : "only cleared");
        paintStale();
        ASSERT_TRUE(r.beginFrameAndClear(&rect, 1, kBlueArgb));
        EXPECT_TRUE(r.inFrame());
        // A stencil buffer is on offer, but one rectangle can be kept by the scissor and needs no
        // mask.
        EXPECT_FALSE(stencilTestOn());
        EXPECT_TRUE(gl().glIsEnabled(GL_SCISSOR_TEST));
        if (drawn)
            paintAll(kRedArgb);
        r.endFrame();
        EXPECT_FALSE(r.inFrame());
        // The right and lower bounds are not part of the rectangle: for 8 to 24, pixel 23 is
        // painted and 24 is not.
        EXPECT_EQ(at(8, 8), drawn ? kRedPixel : kBluePixel);
        EXPECT_EQ(at(23, 23), drawn ? kRedPixel : kBluePixel);
        EXPECT_EQ(at(24, 24), kStalePixel);
        EXPECT_EQ(at(7, 30), kStalePixel);
    }
    EXPECT_EQ(log.front(), "lock 1");
    EXPECT_EQ(log.back(), "unlock");
}

TEST_F(GLRendererTest, SeveralRectanglesDrawOnlyInsideThemUntilTheFrameEnds)
{
    display.layer = &*screen;
    GLRenderer& r = make();
    paintStale();
    // The union of the three runs from 0 to 48 across and 0 to 56 down. A scissor around it would
    // also let through the gaps between them, hence the stencil.
    const SRECT rects[3] = {{0, 16, 0, 16}, {32, 48, 0, 16}, {16, 32, 40, 56}};
    ASSERT_TRUE(r.beginFrameAndClear(rects, 3, kBlueArgb));
    EXPECT_TRUE(stencilTestOn());
    struct Probe {
        int32_t x;
        int32_t y;
        uint32_t cleared;
        uint32_t drawn;
    };
    // Inside each rectangle; between them inside their union; outside it.
    const Probe probes[] = {{2, 2, kBluePixel, kRedPixel},    {40, 10, kBluePixel, kRedPixel},   {20, 50, kBluePixel, kRedPixel},
                            {20, 8, kStalePixel, kStalePixel}, {8, 30, kStalePixel, kStalePixel}, {60, 60, kStalePixel, kStalePixel}};
    // Read while the frame is still open: with several rectangles the clear has already been done
    // when beginFrameAndClear returns.
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.cleared) << p.x << ", " << p.y;
    paintAll(kRedArgb);
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.drawn) << p.x << ", " << p.y;
    r.endFrame();
    EXPECT_FALSE(stencilTestOn());

    // The mask went with the frame.
    ASSERT_TRUE(r.beginFrame(SRECT{0, kSize, 0, kSize}, true));
    // (20, 8) lay between the rectangles, so blue there shows that nothing of the old mask limits
    // the new frame.
    paintAll(kBlueArgb);
    r.endFrame();
    EXPECT_EQ(at(20, 8), kBluePixel);
}

TEST_F(GLRendererTest, AScreenTheContextClearsIsClearedDirectly)
{
    // The layer and the display's capabilities both have to allow the direct way, so both are set.
    screen->direct = true;
    display.layer = &*screen;
    display.capabilities.directClear = true;
    GLRenderer& r = make();
    paintStale();
    const SRECT rects[2] = {{0, 8, 0, 8}, {16, 24, 0, 8}};
    ASSERT_TRUE(r.beginFrameAndClear(rects, 2, kBlueArgb));
    EXPECT_FALSE(stencilTestOn());
    r.endFrame();
    // The pixel is outside both rectangles and still blue: a direct clear takes the whole screen,
    // which is why no stencil mask is set up for it.
    EXPECT_EQ(at(60, 60), kBluePixel);
    EXPECT_EQ(log, (Log{"lock 1", "forgetDrawState", "clearBuffers", "unlock"}));
}

// Fails a frame at three later and later points. Whatever had been reached, the lock taken at the
// start must be given back, or the display would stay locked.
TEST_F(GLRendererTest, AFrameThatCannotDrawGivesTheLockBack)
{
    // No layer has been set, so the lock is taken and there is nothing to bind.
    GLRenderer& r = make();
    const SRECT rect{0, 10, 0, 10};
    EXPECT_FALSE(r.beginFrame(rect, false));
    EXPECT_EQ(log, (Log{"lock 1", "unlock"}));

    log.clear();
    display.layer = &*screen;
    screen->refuseBind = true;
    EXPECT_FALSE(r.beginFrame(rect, false));
    EXPECT_EQ(log, (Log{"lock 1", "unlock"}));

    log.clear();
    screen->refuseBind = false;
    // With two rectangles the renderer has to draw a mask before the frame can begin. The double
    // refuses that drawing, and the stencil test must not stay on.
    draw.fillable = false;
    const SRECT rects[2] = {{0, 10, 0, 10}, {20, 30, 0, 10}};
    EXPECT_FALSE(r.beginFrameAndClear(rects, 2, kBlueArgb));
    EXPECT_FALSE(r.inFrame());
    EXPECT_FALSE(stencilTestOn());
    // More is logged on the way to this failure than in the first two, so the last entry alone is
    // compared.
    EXPECT_EQ(log.back(), "unlock");
}

TEST_F(GLRendererTest, AnOffscreenLayerCompositesWhatWasDrawnAndGoesBackToItsPool)
{
    display.layer = &*screen;
    GLRenderer& r = make();
    ASSERT_TRUE(r.beginFrame(SRECT{0, kSize, 0, kSize}, true));
    const SRECT clip{8, 24, 8, 24};
    // The order of the passes matters: the first finds the pool empty and has a target made, the
    // second takes that same target back out, so makeTextureTarget is logged once and then not
    // again.
    for (bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn into" : "untouched");
        log.clear();
        ASSERT_TRUE(r.pushOffscreen(clip));
        // A target in use is out of the pool, and popOffscreen puts it back.
        EXPECT_EQ(r.pooledTargets(GLRenderer::kLayerPool), 0u);
        if (drawn)
            paintAll(kRedArgb);
        EXPECT_TRUE(r.popOffscreen(3));
        EXPECT_EQ(r.pooledTargets(GLRenderer::kLayerPool), 1u);
        // The layer lands where its clip was, at the same size, with the 3 given to popOffscreen
        // at the end. A layer nobody drew into is not composited at all.
        const std::string composite = "drawTextureRect 8 24 8 24 / 8 24 8 24 3";
        EXPECT_EQ(std::count(log.begin(), log.end(), composite), drawn ? 1 : 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "makeTextureTarget"), drawn ? 0 : 1);
    }
    r.endFrame();
}

TEST_F(GLRendererTest, TheFrameKeepsItsRectanglesInTheTargetsRows)
{
    display.layer = &*screen;
    GLRenderer& r = make();
    const SRECT rects[2] = {{10, 50, 0, 30}, {0, 64, 54, 64}};
    // GL counts rows from the bottom. Flipped in a 64-row target, rows 0 to 30 become 34 to 64 and
    // 54 to 64 become 0 to 10, so top and bottom change places; the columns stay as they are.
    for (bool flip : {true, false}) {
        r.setFlipY(flip);
        ASSERT_TRUE(r.beginFrameAndClear(rects, 2, kBlueArgb));
        ASSERT_EQ(r.clipRectCount(), 2);
        EXPECT_EQ(rectText(r.clipRects()[0]), flip ? "10 50 34 64" : "10 50 0 30");
        EXPECT_EQ(rectText(r.clipRects()[1]), flip ? "0 64 0 10" : "0 64 54 64");
        r.endFrame();
    }
}

TEST_F(GLRendererTest, ASharedContextIsMarkedDirtyAtTheFramesFirstLayer)
{
    display.layer = &*screen;
    display.capabilities.sharedState = true;
    GLRenderer& r = make();
    ASSERT_TRUE(r.beginFrame(SRECT{0, kSize, 0, kSize}, true));
    // Compared before the frame ends, so the mark is shown to come with the first layer and not
    // with the unlock.
    EXPECT_EQ(log, (Log{"lock 1", "dirty", "forgetDrawState"}));
    r.endFrame();
}

TEST_F(GLRendererTest, SuperSamplingGivesTheShiftAndTheCappedLevel)
{
    struct Case {
        int32_t factor;
        int32_t highestLevel;
        int32_t shift;
        int32_t level;
    };
    // The shift is the whole part of the factor's base-two logarithm, with 0 for a factor of 0.
    // The level is capped by what the display allows: factor 16 gives shift 4, but level 0 where
    // the highest is 0. Factor 3 gives shift 1 and level 2, so the level is not just the shift
    // with a cap.
    const Case cases[] = {{4, 2, 2, 2}, {4, 1, 2, 1}, {1, 2, 0, 0}, {0, 2, 0, 0},
                          {2, 2, 1, 1}, {3, 2, 1, 2}, {8, 2, 3, 2}, {16, 0, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        // Set before make(), so that each case has a renderer started under its own limit.
        display.capabilities.maxAntiAliasLevel = c.highestLevel;
        GLRenderer& r = make();
        r.setSuperSampling(c.factor);
        EXPECT_EQ(r.superSampling(), c.factor);
        EXPECT_EQ(r.superSamplingShift(), c.shift);
        EXPECT_EQ(r.antiAliasLevel(), c.level);
        EXPECT_EQ(log, (Log{"antiAlias " + std::to_string(c.factor)}));
    }
}

// A texture source that says when it is told to let its texture go, and
// may leave the renderer's list while it is told.
class ListedSource : public GPUTextureSource {
public:
    ListedSource(const char* name, Log& log) : m_name(name), m_log(log) {}
    // A null renderer means that the renderer is going away, so the source has nobody to leave;
    // the log tells the two situations apart.
    void releaseTexture(IGPURenderInterface* renderer, bool keep) override
    {
        m_log.push_back(std::string("release ") + m_name + (renderer ? " by renderer" : " alone") +
                        (keep ? " kept" : ""));
        // Changes the renderer's list in the middle of the renderer's walk over it, which that
        // walk has to bear.
        if (leaveWhenReleased && renderer)
            renderer->unregisterTexture(this);
    }
    int32_t textureWidth() const override { return 1; }
    int32_t textureHeight() const override { return 1; }

    bool leaveWhenReleased = false;

private:
    const char* m_name;
    Log& m_log;
};

TEST_F(GLRendererTest, RegisteredSourcesReleaseLastFirstOncePerRegistration)
{
    // The sources are locals and would be gone before TearDown, while a destroyed renderer still
    // calls those on its list. This is why the test destroys the renderer itself.
    ListedSource a("a", log), b("b", log), c("c", log);
    GLRenderer& r = make();
    r.registerTexture(&a);
    r.registerTexture(&b);
    // a is registered a second time, yet it is told once in each log below.
    r.registerTexture(&a);
    r.registerTexture(&c);
    r.unregisterTexture(&b);
    EXPECT_TRUE(r.isTextureRegistered(&a));
    EXPECT_FALSE(r.isTextureRegistered(&b));
    c.leaveWhenReleased = true;

    log.clear();
    r.releaseResources();
    // c was registered last and is told first. It leaves the list while being told, and a is still
    // reached after it.
    EXPECT_EQ(log, (Log{"forgetDrawState", "release c by renderer", "release a by renderer"}));
    EXPECT_FALSE(r.isTextureRegistered(&c));

    log.clear();
    renderer.reset();
    // releaseResources left a on the list, so the destructor tells it again, now without a
    // renderer. c had taken itself off and hears nothing.
    EXPECT_EQ(log, (Log{"forgetDrawState", "release a alone"}));
}

TEST_F(GLRendererTest, InitializeAdjustsTheFormatsAndReadsTheTextureSize)
{
    for (bool bgra : {false, true}) {
        display.capabilities.bgraTextures = bgra;
        display.capabilities.maxTextureSize = 2048;
        GLRenderer& r = make();
        // Where the display has no BGRA textures, row 11 is uploaded as RGBA and its bytes must be
        // swapped first.
        EXPECT_EQ(r.formatNeedsSwizzle(11), !bgra);
        EXPECT_EQ(r.textureFormats().row(11).format, bgra ? TextureFormatTable::kBgraExt : uint32_t(GL_RGBA));
        // One side above the limit of 2048 and one below it: the width is cut, and the height is
        // neither raised nor scaled along with it.
        int32_t width = 4096, height = 100;
        r.clampTextureSize(width, height);
        EXPECT_EQ(width, 2048);
        EXPECT_EQ(height, 100);
    }
}

TEST_F(GLRendererTest, APlatformPreferring16BitTexturesUploadsPalettesAndAlphaPixelsAs4444)
{
    using Table = TextureFormatTable;
    const int32_t as4444[] = {Table::kPalette1, 1, 2, 3, Table::kBgra8888, Table::kBgra8888Other};
    for (bool sixteen : {false, true}) {
        SCOPED_TRACE(sixteen ? "16-bit" : "32-bit");
        display.capabilities.prefer16BitTextures = sixteen;
        GLRenderer& r = make();
        // Compares two truths, so it checks both directions: these rows go to 4444 when 16 bits
        // are preferred and do not when they are not.
        for (int32_t row : as4444)
            EXPECT_EQ(r.textureFormats().row(row).uploadRow == uint32_t(Table::kRgba4444), sixteen) << row;
        // This row keeps its own format under either preference.
        EXPECT_EQ(r.textureFormats().row(Table::kBgrx8888).uploadRow, uint32_t(Table::kBgrx8888));
    }
}

TEST_F(GLRendererTest, ResetStateLeavesBlendingOffAndNoBuffersBound)
{
    GLRenderer& r = make();
    const host::GlApi& api = gl();
    GLuint buffers[2];
    api.glGenBuffers(2, buffers);
    // Buffers, blending and blend factors are first set to something other than the expected
    // result, so that a reset which did nothing would be noticed.
    api.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    api.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    api.glEnable(GL_BLEND);
    api.glBlendFunc(GL_ZERO, GL_ONE);

    r.resetState();
    GLint value = -1;
    EXPECT_FALSE(api.glIsEnabled(GL_BLEND));
    api.glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    // The expected factors, one and one minus source alpha, are those for colours already
    // multiplied by their alpha.
    EXPECT_EQ(value, GL_ONE);
    api.glGetIntegerv(GL_BLEND_DST_ALPHA, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    api.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    api.glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    // GL was changed behind the draw half, so what it remembers of the state has to be dropped as
    // well.
    EXPECT_EQ(log, (Log{"forgetDrawState"}));
    api.glDeleteBuffers(2, buffers);
}

// The renderer drawing through its own prepare and draw operations.
class GLRendererDrawTest : public GLRendererTest {
protected:
    // Makes the renderer without the drawing double, so that its own shaders and buffers do the
    // work. With setFactor false no super-sampling factor is ever set.
    GLRenderer& makeOwn(bool setFactor = true)
    {
        renderer = std::make_unique<GLRenderer>(display);
        EXPECT_TRUE(renderer->initialize());
        if (setFactor)
            renderer->setSuperSampling(1);
        log.clear();
        return *renderer;
    }
    // rect in the screen's pixels, rows from the top.
    bool fill(GpuFillStyle& style, const SRECT& rect)
    {
        // A draw uses what the last prepare set up, so drawRect is not reached when the prepare
        // fails.
        GLRenderer& r = *renderer;
        return r.prepareFill(GpuDrawState{}, nullptr, 0, &style, nullptr, kBlendNormal, nullptr) &&
               r.drawRect(float(rect.xmin), float(rect.ymin), float(rect.xmax), float(rect.ymax));
    }
    // 0xRRGGBBAA within a step of rounding per channel.
    static bool near(uint32_t actual, uint32_t expected)
    {
        for (int32_t shift = 0; shift < 32; shift += 8) {
            // The channels are made signed before they are subtracted; unsigned, a small negative
            // difference would wrap to a huge one.
            if (std::abs(int32_t((actual >> shift) & 0xff) - int32_t((expected >> shift) & 0xff)) > 3)
                return false;
        }
        return true;
    }
};

TEST_F(GLRendererDrawTest, SolidAndGradientRectanglesAreDrawnThroughTheRenderer)
{
    display.layer = &*screen;
    GLRenderer& r = makeOwn();
    paintStale();
    ASSERT_TRUE(r.beginFrame(SRECT{0, kSize, 0, kSize}, false));
    GpuSolidFill solid(kRedArgb);
    ASSERT_TRUE(fill(solid, SRECT{0, 32, 0, 16}));
    // Red to blue across the right half.
    GpuGradientFill ramp(GpuGradientFill::kLinear);
    const uint32_t colours[2] = {kRedArgb, kBlueArgb};
    const uint8_t ratios[2] = {0, 255};
    ramp.setStops(2, colours, ratios);
    // Scales the gradient's unit width to 32 pixels and moves it to x = 32, so it runs over just
    // the rectangle it fills.
    const float matrix[6] = {32, 0, 0, 32, 32, 0};
    std::copy_n(matrix, 6, ramp.matrix);
    ASSERT_TRUE(fill(ramp, SRECT{32, 64, 0, 16}));
    r.endFrame();

    EXPECT_EQ(at(0, 0), kRedPixel);
    EXPECT_EQ(at(31, 15), kRedPixel);
    EXPECT_EQ(at(10, 20), kStalePixel);
    for (int32_t x : {32, 48, 63}) {
        // Works out where the pixel's centre falls in a ramp of 256 entries, whose own centres are
        // half an entry in. For x = 48 that is 16.5 / 32 x 256 - 0.5 = 131.5, and over 255 about
        // 0.516: slightly more blue than red. The clamp holds the ends to the pure colours.
        const float t = std::clamp(((float(x - 32) + 0.5f) / 32 * 256 - 0.5f) / 255, 0.0f, 1.0f);
        const uint32_t red = uint32_t(std::lround(255 * (1 - t)));
        const uint32_t blue = uint32_t(std::lround(255 * t));
        EXPECT_TRUE(near(at(x, 8), red << 24 | blue << 8 | 0xff)) << x << ": " << std::hex << at(x, 8);
    }
    EXPECT_EQ(at(40, 20), kStalePixel);
    // The ramp is the renderer's, kept for the next draw.
    int32_t ramps = 0;
    for (int32_t i = 0; i < GradientTextureTable::kSlots; ++i)
        ramps += r.gradientTable().slot(i) ? 1 : 0;
    // The solid fill takes no slot; the one in use is the gradient's.
    EXPECT_EQ(ramps, 1);
}

TEST_F(GLRendererDrawTest, AnOffscreenLayerCompositesItsClipInPlaceThroughAColourTransform)
{
    display.layer = &*screen;
    GLRenderer& r = makeOwn();
    paintStale();
    const SRECT whole{0, kSize, 0, kSize};
    ASSERT_TRUE(r.beginFrameAndClear(&whole, 1, kBlueArgb));
    // A red square straddling the layer's clip, composed at half alpha:
    // only the clip's part lands, where it was drawn, half over the blue.
    ASSERT_TRUE(r.pushOffscreen(SRECT{8, 40, 4, 28}));
    GpuSolidFill solid(kRedArgb);
    // The square covers 16 to 48 by 12 to 44 and the layer 8 to 40 by 4 to 28, so 16 to 40 by 12
    // to 28 is what can land.
    ASSERT_TRUE(fill(solid, SRECT{16, 48, 12, 44}));
    ColorTransform half;
    // 128 is half: the red comes out at 0x80 and lets half of the blue below it through.
    half.alpha.multiplier = 128;
    half.flags = 1;
    ASSERT_TRUE(r.popOffscreen(kBlendNormal, &half));
    r.endFrame();
    const uint32_t mixed = 0x800080ff;
    // The first two are opposite corners of the part that lands. The next list steps one pixel
    // over each of its four sides and ends with a point that the square covers but the clip does
    // not.
    for (auto [x, y] : {std::pair{16, 12}, {39, 27}, {30, 20}})
        EXPECT_TRUE(near(at(x, y), mixed)) << x << "," << y << ": " << std::hex << at(x, y);
    for (auto [x, y] : {std::pair{15, 20}, {30, 11}, {40, 20}, {30, 28}, {45, 40}})
        EXPECT_EQ(at(x, y), kBluePixel) << x << "," << y;
}

TEST_F(GLRendererDrawTest, FramesClearAndCompositeThroughTheRenderersOwnDraws)
{
    display.layer = &*screen;
    GLRenderer& r = makeOwn();
    paintStale();
    const SRECT rects[2] = {{0, 16, 0, 16}, {32, 48, 0, 16}};
    ASSERT_TRUE(r.beginFrameAndClear(rects, 2, kBlueArgb));
    EXPECT_EQ(at(8, 8), kBluePixel);
    EXPECT_EQ(at(40, 8), kBluePixel);
    EXPECT_EQ(at(24, 8), kStalePixel);
    // An off-screen layer drawn red over the first rectangle lands there
    // and only there.
    ASSERT_TRUE(r.pushOffscreen(SRECT{0, kSize, 0, kSize}));
    GpuSolidFill solid(kRedArgb);
    // The red also covers the gap between the frame's rectangles. The layer itself holds it there,
    // but the composite passes through the frame's mask, so (24, 8) stays stale while both
    // rectangles turn red.
    ASSERT_TRUE(fill(solid, SRECT{0, 64, 0, 16}));
    ASSERT_TRUE(r.popOffscreen(kBlendNormal));
    r.endFrame();
    EXPECT_EQ(at(8, 8), kRedPixel);
    EXPECT_EQ(at(40, 8), kRedPixel);
    EXPECT_EQ(at(24, 8), kStalePixel);
    EXPECT_EQ(at(8, 30), kStalePixel);
}

TEST_F(GLRendererDrawTest, APolygonOutsideThreeToSixteenPointsDrawsNothing)
{
    display.layer = &*screen;
    GLRenderer& r = makeOwn();
    ASSERT_TRUE(r.beginFrame(SRECT{0, kSize, 0, kSize}, true));
    ListedSource texture("t", log);
    // Room for 17 points of four floats, so that the count just over the limit still has real
    // points behind it.
    const float points[4 * 17] = {};
    float textureMatrix[16];
    FillPreparer::setIdentity4x4(textureMatrix);
    for (int32_t count : {2, 17, 0, -1})
        EXPECT_FALSE(r.drawPolygon(&texture, GpuDrawState{}, count, points, textureMatrix)) << count;
    r.endFrame();
}

TEST_F(GLRendererDrawTest, ABlendStackNeedsALayerForModesFixedBlendingCannotGive)
{
    GLRenderer& r = makeOwn();
    struct Case {
        uint8_t mode;
        bool forced;
        bool needsLayer;
    };
    // Normal, layer, alpha and erase can be drawn straight onto the target; multiply, add and hard
    // light cannot. The last case shows that forced asks for a layer even where the mode would
    // not.
    const Case cases[] = {{kBlendNormal, false, false}, {kBlendLayer, false, false}, {kBlendAlpha, false, false},
                          {kBlendErase, false, false},  {kBlendMultiply, false, true}, {kBlendAdd, false, true},
                          {kBlendHardLight, false, true}, {kBlendNormal, true, true}};
    for (const Case& c : cases) {
        GpuBlendModes stack;
        stack.count = 1;
        stack.modes[0] = c.mode;
        EXPECT_EQ(r.blendNeedsLayer(&stack, c.forced), c.needsLayer) << int(c.mode) << (c.forced ? " forced" : "");
    }
    // No stack means nothing to blend, and so no layer.
    EXPECT_FALSE(r.blendNeedsLayer(nullptr, false));
}

TEST_F(GLRendererDrawTest, APrepareBeforeAnyFactorWasSetDrawsAtOnePixelAUnit)
{
    GLRenderer& r = makeOwn(false);
    EXPECT_EQ(r.superSampling(), 1);
    paintStale();
    // There is no frame here: the screen is attached and pushed as a layer by hand, so the prepare
    // is the first thing that could need the factor.
    ASSERT_TRUE(screen->attach(0) && r.layers().pushLayer(*screen));
    r.layers().requestDepthClear(true);
    GpuSolidFill solid(kRedArgb);
    ASSERT_TRUE(fill(solid, SRECT{0, 16, 0, 16}));
    r.layers().popLayer();
    // A 16-unit square reaching pixel 8 but not pixel 20 fits one pixel to a unit.
    EXPECT_EQ(at(8, 8), kRedPixel);
    EXPECT_EQ(at(20, 8), kStalePixel);
}

// Every GL object by kind, as names GL says it knows. The renderer's table
// has no use for two of the questions: they are asked of the driver.
std::set<std::pair<int32_t, GLuint>> liveObjects(const host::GlApi& gl)
{
    using IsObject = GLboolean (*)(GLuint);
    // Looked up once and kept. The pointers are good for the later calls, which, like the first,
    // need a current context.
    static const auto isBuffer = reinterpret_cast<IsObject>(eglGetProcAddress("glIsBuffer"));
    static const auto isShader = reinterpret_cast<IsObject>(eglGetProcAddress("glIsShader"));
    std::set<std::pair<int32_t, GLuint>> live;
    // Tries the names one after another, as GL has no way to list its objects. This relies on the
    // driver handing out small names: one of 256 or more would not be seen.
    for (GLuint name = 1; name < 256; ++name) {
        const GLboolean known[] = {gl.glIsTexture(name), isBuffer(name),           gl.glIsProgram(name),
                                   isShader(name),       gl.glIsFramebuffer(name), gl.glIsRenderbuffer(name)};
        // The kind is the place in known. It is kept with the name because kinds such as textures
        // and buffers number their objects separately, and the same name can stand for one of
        // each.
        for (int32_t kind = 0; kind < 6; ++kind) {
            if (known[kind])
                live.insert({kind, name});
        }
    }
    return live;
}

TEST_F(GLRendererDrawTest, ReleasingOrTearingDownLeavesNoGLObjectOfTheRenderers)
{
    display.layer = &*screen;
    for (bool tearDown : {false, true}) {
        SCOPED_TRACE(tearDown ? "torn down" : "resources released");
        // Taken before the renderer exists, so that the screen and the context's own objects count
        // as there from the start.
        const auto before = liveObjects(gl());
        GLRenderer& r = makeOwn();
        ASSERT_TRUE(r.beginFrame(SRECT{0, kSize, 0, kSize}, false));
        GpuSolidFill solid(kRedArgb);
        GpuGradientFill ramp(GpuGradientFill::kRadial);
        const uint32_t colours[2] = {kRedArgb, kBlueArgb};
        const uint8_t ratios[2] = {0, 255};
        ramp.setStops(2, colours, ratios);
        ASSERT_TRUE(fill(solid, SRECT{0, 8, 0, 8}));
        // The gradient makes a ramp texture and the off-screen layer below a target that stays in
        // the pool, so more than shaders and buffers has to be given back.
        ASSERT_TRUE(fill(ramp, SRECT{8, 16, 0, 8}));
        ASSERT_TRUE(r.pushOffscreen(SRECT{0, 16, 0, 16}));
        ASSERT_TRUE(fill(solid, SRECT{0, 8, 0, 8}));
        ASSERT_TRUE(r.popOffscreen(kBlendNormal));
        r.endFrame();
        const float vertices[4] = {0, 0, 1, 1};
        std::unique_ptr<GLBufferObject> kept = r.createBuffer();
        // Two vertices of two floats each; the upload is what gives the buffer a GL object.
        ASSERT_TRUE(kept->setVertices(2, 2, sizeof(float), vertices));
        // Its name waits among the unused ones.
        r.createBuffer().reset();
        // Counts the buffer still held. The dropped one's name is not counted, but it has to be
        // gone at the end too.
        EXPECT_EQ(r.bufferCount(), 1u);
        // Makes sure that there was something to give back, as the comparison below would
        // otherwise prove nothing.
        EXPECT_GT(liveObjects(gl()).size(), before.size());

        if (tearDown) {
            kept.reset();
            renderer.reset();
        } else {
            r.releaseResources();
            // The holder still has its object, but the GL buffer has been taken from it.
            EXPECT_FALSE(kept->hasBuffer());
            EXPECT_EQ(r.bufferCount(), 0u);
        }
        EXPECT_EQ(liveObjects(gl()), before);
        // In the released pass the buffer object and the renderer still exist here, and they go
        // now so that the next pass starts without them.
        kept.reset();
        renderer.reset();
    }
}

// A shape's cached mesh may keep its buffers past the renderer (the
// renderer goes with its display context, the shape with the collector):
// such a buffer has no name and lets itself go without the renderer.
TEST_F(GLRendererDrawTest, ABufferThatOutlivesItsRendererGoesWithoutIt)
{
    display.layer = &*screen;
    const auto before = liveObjects(gl());
    GLRenderer& r = makeOwn();
    const float vertices[4] = {0, 0, 1, 1};
    std::unique_ptr<GLBufferObject> kept = r.createBuffer();
    ASSERT_TRUE(kept->setVertices(2, 2, sizeof(float), vertices));
    renderer.reset();
    // Compared while kept still exists: the renderer takes the GL buffer with it and does not wait
    // for the holder.
    EXPECT_EQ(liveObjects(gl()), before);
    EXPECT_FALSE(kept->hasBuffer());
    // Without a renderer there is nothing to upload through, so the call reports failure.
    EXPECT_FALSE(kept->setVertices(2, 2, sizeof(float), vertices));
    // These have no result to compare. They and the reset after them must simply get through with
    // the renderer gone.
    kept->bind();
    kept->unbind();
    kept.reset();
}

// Has the two size questions that the pool asks of a target and no GL behind them, so the pool can
// be tested without a context.
struct PooledTarget {
    int32_t width;
    int32_t height;
    int32_t framebufferWidth() const { return width; }
    int32_t framebufferHeight() const { return height; }
};

TEST(OffscreenPoolTest, TheTargetThatWastesLeastIsTakenAndTheLastFillsItsPlace)
{
    struct Case {
        int32_t width;
        int32_t height;
        int32_t takenWidth; // 0: none fits
        std::vector<int32_t> left;
    };
    // The pool holds 100, 300 and 50, in that order. Taking the 100 moves the last one, 50, into
    // its place and leaves 50, 300; taking the 50, itself the last, moves nothing. Where none is
    // large enough the pool stays as it was.
    const Case cases[] = {
        {90, 90, 100, {50, 300}},
        {200, 200, 300, {100, 50}},
        {100, 100, 100, {50, 300}},
        {20, 20, 50, {100, 300}},
        {20000, 20000, 0, {100, 300, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        OffscreenPool<PooledTarget> pool;
        for (int32_t side : {100, 300, 50})
            pool.give(std::make_unique<PooledTarget>(PooledTarget{side, side}));
        std::unique_ptr<PooledTarget> taken = pool.takeBestFit(c.width, c.height);
        EXPECT_EQ(taken ? taken->width : 0, c.takenWidth);
        std::vector<int32_t> left;
        for (size_t i = 0; i < pool.size(); ++i)
            left.push_back(pool.at(i).width);
        EXPECT_EQ(left, c.left);
    }
    OffscreenPool<PooledTarget> empty;
    EXPECT_EQ(empty.takeBestFit(1, 1), nullptr);
}

} // namespace
} // namespace coreplayer
