// The render pass's frame operations and the display code's GPU drawing,
// served by a GL renderer on Mesa's OpenGL ES: what they paint, read back.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/display/GraphicsCommandList.h"
#include "player/display/RenderTransform.h"
#include "player/gpu/GpuResourceList.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GLRendererDrawing.h"
#include "player/gpu/renderer/GLRendererFrames.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"

namespace coreplayer {
namespace {
namespace seams {

// Drives the renderer through its two outer faces, GLRendererFrames for a render pass and
// GLRendererDrawing for fills, masks and meshes, and checks single pixels of a 64 x 64 screen
// layer. Set-up paints the layer a stale colour, so a pixel that still shows it was not touched by
// the frame. A frame is begun, drawn into and ended before pixels are read, and a log shared with
// the display double records what the renderer asked of its host.
class GLRendererSeamsTest : public GlslContextFixture {
protected:
    static constexpr int32_t kSize = 64;

    void SetUp() override
    {
        GlslContextFixture::SetUp();
        // GoogleTest does not leave this function when the base set-up skips or fails, and the
        // lines below need its context.
        if (IsSkipped() || HasFatalFailure())
            return;
        screen.emplace(context->gl(), kSize, kSize);
        display.layer = &*screen;
        renderer = std::make_unique<GLRenderer>(display);
        ASSERT_TRUE(renderer->initialize());
        // Painted after initialize(), and the log emptied after that, so each test starts from a
        // known screen and sees only its own host calls.
        paintStale();
        log.clear();
    }
    void TearDown() override
    {
        // The renderer goes first because its display holds a pointer to the screen; both go
        // before the base teardown.
        renderer.reset();
        screen.reset();
        GlslContextFixture::TearDown();
    }

    void paintStale()
    {
        const host::GlApi& api = gl();
        screen->bind();
        // glClear obeys the scissor box and the colour mask, so both are reset or part of the
        // layer could keep old pixels.
        api.glDisable(GL_SCISSOR_TEST);
        api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        api.glClearColor(0, 1, 0, 1);
        api.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Column x, row y from the top.
    uint32_t at(int32_t x, int32_t y) const { return screen->pixel(x, kSize - 1 - y); }

    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    std::optional<ScreenLayer> screen;
    std::unique_ptr<GLRenderer> renderer;
};

TEST_F(GLRendererSeamsTest, TheRenderPassPaintsItsRectanglesAndOutlinesInOneFrame)
{
    GLRendererFrames frames(*renderer);
    frames.beginCalculation();
    frames.beginRender();
    frames.setAntialiasFactor(2);
    EXPECT_EQ(renderer->superSampling(), 2);
    // Given as left, right, top, bottom in pixels, not device units: the first covers columns and
    // rows 0 to 31, the second 40 to 63, with a gap between them.
    const SRECT rects[2] = {{0, 32, 0, 32}, {40, 64, 40, 64}};
    ASSERT_TRUE(frames.beginFrame(nullptr, rects, 2, kBlueArgb));
    // In device units: pixels 4 to 28, two device units (one pixel) wide.
    frames.drawRectOutline(SRECT{8, 56, 8, 56}, kRedArgb, 2);
    frames.endRender(nullptr);
    EXPECT_FALSE(renderer->inFrame());
    EXPECT_EQ(log.back(), "unlock");

    struct Probe {
        int32_t x;
        int32_t y;
        uint32_t pixel;
    };
    // (27, 16) lies on the outline's last column and (28, 28) just past its corner; (5, 5) is just
    // inside the one-pixel line. (36, 16) falls in the gap between the rectangles and (60, 8)
    // outside both, so they stay stale.
    const Probe probes[] = {
        {4, 4, kRedPixel},     {27, 16, kRedPixel},  {16, 27, kRedPixel},  {5, 5, kBluePixel},  {16, 16, kBluePixel},
        {50, 50, kBluePixel}, {36, 16, kStalePixel}, {60, 8, kStalePixel}, {28, 28, kBluePixel},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.pixel) << p.x << ", " << p.y;
}

TEST_F(GLRendererSeamsTest, ARefusedFrameIsNotEndedAndATransparentStageClearsToNothing)
{
    GLRendererFrames frames(*renderer);
    frames.setAntialiasFactor(1);
    const SRECT empty[1];
    frames.beginRender();
    // An empty rectangle gives the frame nothing to clear, so it is refused.
    EXPECT_FALSE(frames.beginFrame(nullptr, empty, 1, kBlueArgb));
    frames.endRender(nullptr);
    // The log holds the antialias setting alone: ending a pass whose frame was refused asks
    // nothing more of the host, not even an unlock.
    EXPECT_EQ(log, (std::vector<std::string>{"antiAlias 1"}));

    const SRECT rect{0, 16, 0, 16};
    frames.beginRender();
    ASSERT_TRUE(frames.beginFrame(nullptr, &rect, 1, 0));
    frames.endRender(nullptr);
    // The clear writes zero alpha over the opaque stale colour instead of skipping it, and only
    // inside the rectangle.
    EXPECT_EQ(at(8, 8), 0u);
    EXPECT_EQ(at(20, 8), kStalePixel);
}

TEST_F(GLRendererSeamsTest, ARefreshLetsGoOfWhatTheRendererKeeps)
{
    GLRendererFrames frames(*renderer);
    frames.setAntialiasFactor(1);
    const SRECT rect{0, kSize, 0, kSize};
    ASSERT_TRUE(frames.beginFrame(nullptr, &rect, 1, kBlueArgb));
    GLRendererDrawing drawing(*renderer);
    GpuFill ramp;
    // A gradient fill is used so that the renderer has both a program and a gradient texture to
    // let go of.
    ramp.kind = GpuFill::kGradient;
    ramp.stopCount = 2;
    ramp.colors[0] = kRedArgb;
    ramp.colors[1] = kBlueArgb;
    ramp.ratios[1] = 255;
    ASSERT_TRUE(drawing.fillRectangle(ramp, RenderTransform{}, nullptr));
    drawing.emitRectangle(0, 0, 8, 8);
    // Inside a frame it waits.
    frames.refresh();
    EXPECT_GT(renderer->programCache().size(), 0);
    frames.endRender(nullptr);
    // The same call outside a frame takes effect at once, emptying the program cache and each
    // gradient slot.
    frames.refresh();
    EXPECT_EQ(renderer->programCache().size(), 0);
    for (int32_t i = 0; i < GradientTextureTable::kSlots; ++i)
        EXPECT_EQ(renderer->gradientTable().slot(i), nullptr);
}

TEST_F(GLRendererSeamsTest, FilledRectanglesTakeTheTransformAndAreRefusedWhenTheyCouldNotShow)
{
    GLRendererDrawing drawing(*renderer);
    renderer->setSuperSampling(1);
    const SRECT all{0, kSize, 0, kSize};
    struct Case {
        const char* name;
        uint32_t argb;
        int32_t alphaMultiplier;
        bool accepted;
        uint32_t pixel;
    };
    // A multiplier of 256 stands for 1, so the first two cases differ only in the fill's own
    // alpha; the third has an opaque fill that its transform reduces to nothing.
    const Case cases[] = {
        {"opaque", kRedArgb, 256, true, kRedPixel},
        {"transparent", 0x00ff0000, 256, false, kBluePixel},
        {"faded out by its transform", kRedArgb, 0, false, kBluePixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(renderer->beginFrameAndClear(&all, 1, kBlueArgb));
        GpuFill fill;
        fill.argb = c.argb;
        RenderTransform transform;
        // Twips to pixels, then 8 pixels right.
        MATRIX::setScaleFixed(MATRIX::kOne / 20, MATRIX::kOne / 20, transform.matrix);
        transform.matrix.tx = 8;
        // At 256 the colour transform is left at its default, without a flag set.
        if (c.alphaMultiplier != 256) {
            transform.colorTransform.flags = 1;
            transform.colorTransform.alpha.multiplier = int16_t(c.alphaMultiplier);
        }
        // The return value decides whether a rectangle may follow: emitRectangle is called only
        // after an accepted fill.
        EXPECT_EQ(drawing.fillRectangle(fill, transform, nullptr), c.accepted);
        if (c.accepted)
            drawing.emitRectangle(0, 0, 320, 320);
        renderer->endFrame();
        // 320 twips become 16 pixels, moved right by 8, so columns 8 to 23 and rows 0 to 15 are
        // painted. The probes take pixels at the edges of that span, then the columns on either
        // side, 7 and 24.
        EXPECT_EQ(at(8, 8), c.pixel);
        EXPECT_EQ(at(23, 15), c.pixel);
        EXPECT_EQ(at(7, 8), kBluePixel);
        EXPECT_EQ(at(24, 8), kBluePixel);
    }
}

TEST_F(GLRendererSeamsTest, AMaskLevelLimitsTheContentUntilItIsPopped)
{
    GLRendererDrawing drawing(*renderer);
    renderer->setSuperSampling(1);
    const SRECT all{0, kSize, 0, kSize};
    ASSERT_TRUE(renderer->beginFrameAndClear(&all, 1, kBlueArgb));
    GpuFill white;
    white.argb = kWhiteArgb;
    GpuFill red;
    red.argb = kRedArgb;

    drawing.setMaskMode(true, 1, 0);
    EXPECT_TRUE(drawing.drawingIntoMask());
    // The level's bounds reach column 48, wider than the shape drawn below, so that a limit taken
    // from the bounds alone would show at column 40.
    drawing.beginMaskLevel(SRECT{0, 48, 0, kSize});
    EXPECT_EQ(drawing.maskDepth(), 1);
    // The mask's shape: the left half. Its colour is not drawn.
    ASSERT_TRUE(drawing.fillRectangle(white, RenderTransform{}, nullptr));
    drawing.emitRectangle(0, 0, 32, kSize);
    // Ends the shape; what is drawn from here until the pop is content limited by it.
    drawing.closeMaskLevel();
    drawing.setMaskMode(false, 0, 0);
    EXPECT_FALSE(drawing.drawingIntoMask());
    ASSERT_TRUE(drawing.fillRectangle(red, RenderTransform{}, nullptr));
    // The red strip spans the full width, so the mask alone keeps it out of the right half.
    drawing.emitRectangle(0, 0, kSize, 16);
    drawing.popMaskLevel();
    EXPECT_EQ(drawing.maskDepth(), 0);
    ASSERT_TRUE(drawing.fillRectangle(white, RenderTransform{}, nullptr));
    // Drawn after the pop across the full width, to show that the limit is gone.
    drawing.emitRectangle(0, 48, kSize, kSize);
    renderer->endFrame();

    EXPECT_EQ(at(8, 8), kRedPixel);
    EXPECT_EQ(at(40, 8), kBluePixel);
    // Inside the mask's shape but below the red strip: blue here shows that the white mask fill
    // left no colour.
    EXPECT_EQ(at(8, 30), kBluePixel);
    EXPECT_EQ(at(40, 56), kWhitePixel);
    EXPECT_EQ(drawing.meshList().count(), 0);
}

// A drawing of a red square, 16 pixels a side at (8, 8), and a red
// triangle below it.
void drawRedShapes(GraphicsCommandList& list)
{
    // Neither outline draws its last side, so the fill has to close each path back to its starting
    // point.
    list.appendFill(nullptr, 0xff0000, false, 100);
    list.appendMoveTo(nullptr, 8, 8);
    list.appendLineTo(nullptr, 24, 8);
    list.appendLineTo(nullptr, 24, 24);
    list.appendLineTo(nullptr, 8, 24);
    list.appendEndFill(nullptr);
    list.appendFill(nullptr, 0xff0000, false, 100);
    list.appendMoveTo(nullptr, 8, 32);
    list.appendLineTo(nullptr, 40, 32);
    list.appendLineTo(nullptr, 8, 48);
    list.appendEndFill(nullptr);
}

TEST_F(GLRendererSeamsTest, ADrawingIsTessellatedOnceAndDrawnWhereItsPathsAreAtAnyScale)
{
    GraphicsCommandList list{10};
    drawRedShapes(list);
    GLRendererDrawing drawing(*renderer);
    renderer->setSuperSampling(1);
    // The test owns the returned mesh, which is drawn again for each case below.
    std::unique_ptr<GpuMesh> mesh(drawing.tessellateDrawing(list));
    // The commands are dropped before any drawing, so the mesh has to stand without the list it
    // came from.
    list.clear(nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->byteSize(), 0u);
    struct Case {
        const char* name;
        int32_t divisor;
        // Inside and outside, pixels.
        int32_t inX, inY, outX, outY;
    };
    // The triangle's slanted edge runs from (40, 32) to (8, 48); at column 30 it is at row 37, so
    // (30, 44) is outside. With a divisor of 10 the square covers 16 to 48, so (46, 46) is inside
    // it only at the doubled scale.
    const Case cases[] = {
        {"at scale 1: the square", 20, 16, 16, 26, 16},
        {"at scale 1: the triangle", 20, 10, 34, 30, 44},
        {"at scale 2", 10, 46, 46, 56, 10},
    };
    const SRECT all{0, kSize, 0, kSize};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(renderer->beginFrameAndClear(&all, 1, kBlueArgb));
        RenderTransform transform;
        // Mesh coordinates are in twips: a divisor of 20 gives one screen pixel for each pixel of
        // the drawing, and 10 gives two.
        MATRIX::setScaleFixed(MATRIX::kOne / c.divisor, MATRIX::kOne / c.divisor, transform.matrix);
        drawing.drawMesh(*mesh, transform, nullptr, 0);
        renderer->endFrame();
        EXPECT_EQ(at(c.inX, c.inY), kRedPixel);
        EXPECT_EQ(at(c.outX, c.outY), kBluePixel);
    }
}

TEST_F(GLRendererSeamsTest, ADrawingTessellatedForAMaskLimitsTheContentToItsShapes)
{
    GraphicsCommandList list{10};
    drawRedShapes(list);
    GLRendererDrawing drawing(*renderer);
    renderer->setSuperSampling(1);
    const SRECT all{0, kSize, 0, kSize};
    ASSERT_TRUE(renderer->beginFrameAndClear(&all, 1, kBlueArgb));
    drawing.setMaskMode(true, 1, 0);
    drawing.beginMaskLevel(all);
    // Tessellated with mask mode on and the level open, then drawn before the level is closed, so
    // that the mesh becomes the level's shape.
    std::unique_ptr<GpuMesh> mask(drawing.tessellateDrawing(list));
    list.clear(nullptr);
    ASSERT_NE(mask, nullptr);
    RenderTransform toPixels;
    MATRIX::setScaleFixed(MATRIX::kOne / 20, MATRIX::kOne / 20, toPixels.matrix);
    drawing.drawMesh(*mask, toPixels, nullptr, 0);
    drawing.closeMaskLevel();
    drawing.setMaskMode(false, 0, 0);
    GpuFill white;
    white.argb = kWhiteArgb;
    ASSERT_TRUE(drawing.fillRectangle(white, RenderTransform{}, nullptr));
    // White is laid over the whole screen, so any blue left afterwards is the mask's doing.
    drawing.emitRectangle(0, 0, kSize, kSize);
    drawing.popMaskLevel();
    renderer->endFrame();

    // The first two probes lie in the square and the triangle; the others lie right of the square
    // and beyond the triangle's slanted edge.
    EXPECT_EQ(at(16, 16), kWhitePixel);
    EXPECT_EQ(at(10, 34), kWhitePixel);
    EXPECT_EQ(at(30, 16), kBluePixel);
    EXPECT_EQ(at(30, 44), kBluePixel);
}

TEST_F(GLRendererSeamsTest, CachedMeshesGoWithTheDrawingAndTheirOwnersHearOfIt)
{
    struct Owner : GpuResourceNode {
        bool evicted = false;
    };
    // Declared outside the inner block so that it outlives the drawing and its list, and can be
    // examined after both are gone.
    Owner owner;
    owner.size = 100;
    // The cast down is valid because the callback is set on an Owner and is called with that same
    // node.
    owner.removalCallback = [](GpuResourceNode& node, void*) { static_cast<Owner&>(node).evicted = true; };
    {
        GLRendererDrawing drawing(*renderer);
        // The limit is 20 x 1024 x 1024, far above the owner's size of 100, so its eviction comes
        // from the drawing's end and not from a full list.
        EXPECT_EQ(drawing.meshList().limit(), 0x1400000u);
        drawing.meshList().addToFront(owner);
    }
    EXPECT_TRUE(owner.evicted);
    // The node has been detached too, so it keeps no pointer to the destroyed list.
    EXPECT_EQ(owner.list(), nullptr);
}

} // namespace seams
} // namespace
} // namespace coreplayer
