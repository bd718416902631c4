// Shape meshes drawn by the GL renderer on Mesa's OpenGL ES: the vertex
// build follows the on-screen scale only past a factor of two, positions
// and triangles stay in GL buffers between draws and are made again after
// the context lost them, strokes are GL lines up to two pixels and
// triangles beyond, a no-scale stroke keeps its width, and the pixels land
// where the shape is.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/display/Scale9Mapping.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/GpuMeshGroup.h"
#include "player/gpu/renderer/GpuMorphLineStyle.h"
#include "player/gpu/renderer/GpuMorphMeshGroup.h"
#include "player/gpu/renderer/GpuMorphSolidFill.h"
#include "player/gpu/renderer/GpuScale9.h"
#include "player/gpu/renderer/GpuShapeMeshRenderer.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/tess/GpuMorphRecorder.h"
#include "player/gpu/tess/GpuShapeBuilder.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"

namespace coreplayer {
namespace {

constexpr int32_t kMeshShapeScreen = 64;
// Fills take ARGB, while pixels are read back as RGBA. The same number therefore means two
// colours: 0xff0000ff is blue as a fill and red as a pixel, and a blue fill reads back as
// 0x0000ffff.
constexpr uint32_t kMeshRed = 0xffff0000;
constexpr uint32_t kMeshRedPixel = 0xff0000ff;
// The colour a frame starts from, so a green pixel is one that nothing was drawn over.
constexpr uint32_t kMeshGreenPixel = 0x00ff00ff;

// Adds an edge to the mesh and to the path, split into monotone pieces first. The path stores
// indices into the mesh's edge list, not edges of its own.
void addMeshFillEdge(GpuShapeMesh& mesh, GpuFillPath& path, const GpuEdge& edge)
{
    GpuEdge pieces[GpuEdge::kMaxMonotonePieces];
    const int n = edge.monotonePieces(false, pieces);
    for (int i = 0; i < n; ++i) {
        // The count is taken before the piece is appended, which makes it the index the piece is
        // about to get. Swapping the two lines would point the path one edge too far.
        path.edges().append(mesh.edges().count());
        mesh.edges().append(pieces[i]);
    }
}

// A solid red rectangle, twips.
std::unique_ptr<GpuShapeMesh> filledRectangleMesh(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    auto mesh = std::make_unique<GpuShapeMesh>();
    // The steps go in this order: add the path, give it a closed outline, sweep it, then set the
    // style under the path's number, here 1.
    GpuFillPath& path = mesh->addFillPath(1, true);
    addMeshFillEdge(*mesh, path, GpuEdge::line(x0, y0, x1, y0));
    addMeshFillEdge(*mesh, path, GpuEdge::line(x1, y0, x1, y1));
    addMeshFillEdge(*mesh, path, GpuEdge::line(x1, y1, x0, y1));
    addMeshFillEdge(*mesh, path, GpuEdge::line(x0, y1, x0, y0));
    EXPECT_TRUE(path.sweep());
    mesh->setFill(1, new GpuSolidFill(kMeshRed));
    return mesh;
}

// A solid red disc of four quadratic quarters around (r, r), twips: its
// flattening, and so its vertex count, follows the tolerance.
std::unique_ptr<GpuShapeMesh> filledDiscMesh(int32_t r)
{
    auto mesh = std::make_unique<GpuShapeMesh>();
    GpuFillPath& path = mesh->addFillPath(1, true);
    // c is the centre and e the far side of the square around the disc, whose corners are the
    // control points. With r = 400 the first quarter's middle is (700, 100), about 424 from the
    // centre, so the outline bulges some 6% past a true circle.
    const int32_t c = r, e = 2 * r;
    addMeshFillEdge(*mesh, path, GpuEdge::curve(c, 0, e, 0, e, c));
    addMeshFillEdge(*mesh, path, GpuEdge::curve(e, c, e, e, c, e));
    addMeshFillEdge(*mesh, path, GpuEdge::curve(c, e, 0, e, 0, c));
    addMeshFillEdge(*mesh, path, GpuEdge::curve(0, c, 0, 0, c, 0));
    EXPECT_TRUE(path.sweep());
    mesh->setFill(1, new GpuSolidFill(kMeshRed));
    return mesh;
}

// One open horizontal red stroke at height y, twips, with flat ends.
std::unique_ptr<GpuShapeMesh> strokedLineMesh(int32_t x0, int32_t x1, int32_t y, uint32_t width, int32_t noScale)
{
    auto mesh = std::make_unique<GpuShapeMesh>();
    // The one edge both opens and ends its subpath, so each of its ends is a stroke end.
    GpuEdge edge =
        GpuEdge::line(x0, y, x1, y, GpuEdge::kStroked | GpuEdge::kOpensSubpath | GpuEdge::kEndsSubpath);
    edge.orient();
    mesh->edges().append(edge);
    // Edge 0 is the one just appended, the first in this mesh.
    mesh->linePathFor(1).addEdge(0);
    auto* style = new GpuLineStyle();
    style->setFill(std::make_unique<GpuSolidFill>(kMeshRed));
    style->setWidth(width);
    // Without caps the stroke stops at x0 and x1.
    style->startCap = style->endCap = GpuLineStyle::kNoCap;
    // The tests pass 0 for a stroke that scales with the shape and 6 for one that keeps its width.
    style->noScale = noScale;
    mesh->setLine(1, style);
    return mesh;
}

std::unique_ptr<GpuShapeMeshRenderer> drawnMesh(std::unique_ptr<GpuShapeMesh> mesh)
{
    return std::make_unique<GpuShapeMeshRenderer>(std::move(mesh));
}

// Scales both axes alike and moves nothing, so a shape's twips times the scale give its position
// on screen.
GpuDrawState meshStateScaledBy(float scale)
{
    GpuDrawState state;
    MATRIX::setScaleFloat(state.matrix, scale, scale);
    return state;
}

class GpuShapeMeshRendererTest : public GlslContextFixture {
protected:
    void SetUp() override
    {
        GlslContextFixture::SetUp();
        // The base SetUp may have skipped or failed, and a return there does not end this method.
        // Going on would use a context that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        screen.emplace(context->gl(), kMeshShapeScreen, kMeshShapeScreen);
        // Points into the optional, so it holds only until screen is reset. TearDown drops the
        // renderer before that.
        display.layer = &*screen;
        renderer = std::make_unique<GLRenderer>(display);
        ASSERT_TRUE(renderer->initialize());
        // One unit a pixel. The tests that keep this setting scale by 0.05 to turn 20 twips into a
        // pixel.
        renderer->setSuperSampling(1);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the renderer, the screen it draws to, then the
        // context that both use. The resets do nothing if SetUp returned early.
        renderer.reset();
        screen.reset();
        GlslContextFixture::TearDown();
    }

    // The mesh drawn in one frame over a screen painted green.
    bool drawFrame(GpuShapeMeshRenderer& mesh, const GpuDrawState& state)
    {
        paintStale();
        // The rectangle lists xmin, xmax, ymin, ymax. A frame that does not begin is not ended
        // either.
        if (!renderer->beginFrame(SRECT{0, kMeshShapeScreen, 0, kMeshShapeScreen}, false))
            return false;
        const bool drawn = mesh.drawDefault(renderer.get(), state, nullptr);
        // Ended even when the draw failed, so the next drawFrame can begin a new frame.
        renderer->endFrame();
        return drawn;
    }
    void paintStale()
    {
        const host::GlApi& api = gl();
        screen->bind();
        // glClear obeys the scissor test and the colour mask. A frame drawn earlier may have left
        // either one set, and parts of the old picture would then survive the clear.
        api.glDisable(GL_SCISSOR_TEST);
        api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        api.glClearColor(0, 1, 0, 1);
        api.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Column x, row y from the top, 0xRRGGBBAA.
    uint32_t at(int32_t x, int32_t y) const
    {
        // The renderer may draw upside down. In that case row 15 from the top is read at 64 - 1 -
        // 15 = 48.
        return screen->pixel(x, renderer->flipY() ? kMeshShapeScreen - 1 - y : y);
    }
    // Red pixels down the column.
    int32_t redRowsAt(int32_t x) const
    {
        int32_t rows = 0;
        for (int32_t y = 0; y < kMeshShapeScreen; ++y)
            rows += at(x, y) == kMeshRedPixel ? 1 : 0;
        return rows;
    }

    // Comes before display, which keeps a reference to it.
    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    std::optional<ScreenLayer> screen;
    std::unique_ptr<GLRenderer> renderer;
};

TEST_F(GpuShapeMeshRendererTest, TheToleranceIsHalfAPixelSquaredInShapeUnits)
{
    struct Case {
        const char* name;
        float a, b, c, d;
        int32_t superSampling;
        int32_t tolerance;
    };
    // Half a pixel in shape units, squared and cut to a whole number. At 20 units a pixel, scale 1
    // gives 10 * 10 = 100 and scale 2 gives 5 * 5 = 25. A column of length 4 gives 2.5 * 2.5 =
    // 6.25, so 6. One unit a pixel gives 0.25, so 0.
    const Case cases[] = {
        {"scale 1, 20 units a pixel", 1, 0, 0, 1, 20, 100},
        {"scale 2", 2, 0, 0, 2, 20, 25},
        {"the longer column decides", 1, 0, 0, 4, 20, 6},
        {"rotated by a quarter turn", 0, 1, -1, 0, 20, 100},
        {"one unit a pixel at scale 1", 1, 0, 0, 1, 1, 0},
        {"all zero: the coarsest", 0, 0, 0, 0, 20, GpuShapeMeshRenderer::kCoarsestTolerance},
        {"nearly zero stops at the coarsest", 1e-6f, 0, 0, 1e-6f, 20, GpuShapeMeshRenderer::kCoarsestTolerance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MATRIX m;
        m.setFloats(c.a, c.b, c.c, c.d);
        EXPECT_EQ(GpuShapeMeshRenderer::toleranceFor(m, c.superSampling), c.tolerance);
    }
}

TEST_F(GpuShapeMeshRendererTest, VerticesAreBuiltAgainOnlyPastAFactorOfTwoInScale)
{
    renderer->setSuperSampling(20);
    std::unique_ptr<GpuShapeMeshRenderer> mesh = drawnMesh(filledDiscMesh(400));
    host::GlApiWrapper wrapper(*context);
    struct Step {
        float scale;
        int32_t buffersFilled;
    };
    // The position buffer is filled at each vertex build, the fill's
    // indices with it.
    const Step steps[] = {{1, 2}, {1.5f, 2}, {1.9f, 2}, {2.1f, 4}, {1.9f, 4}, {0.9f, 6}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scale);
        ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(step.scale)));
        EXPECT_EQ(wrapper.calls("glBufferData"), step.buffersFilled);
    }
    EXPECT_EQ(wrapper.calls("glGenBuffers"), 2) << "the buffers are filled again, not made again";
    // The tolerance of the last build, at scale 0.9: 10 / 0.9 is about 11.1, and its square is cut
    // to 123.
    EXPECT_EQ(mesh->lastTolerance(), 123);
}

TEST_F(GpuShapeMeshRendererTest, AnAllZeroMatrixFlattensAtTheCoarsestTolerance)
{
    std::unique_ptr<GpuShapeMeshRenderer> mesh = drawnMesh(filledDiscMesh(400));
    // A zero scale would mean dividing by zero to find the tolerance. The draw must still succeed,
    // though it has nothing to show.
    ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(0)));
    EXPECT_EQ(mesh->lastTolerance(), GpuShapeMeshRenderer::kCoarsestTolerance);
    for (const GpuEdge& edge : mesh->mesh().edges())
        EXPECT_EQ(edge.pointCount, 2) << "each quarter flattens to its two anchors";
}

TEST_F(GpuShapeMeshRendererTest, BuffersStayBetweenDrawsAndAreMadeAgainAfterTheContextLostThem)
{
    std::unique_ptr<GpuShapeMeshRenderer> mesh = drawnMesh(filledRectangleMesh(200, 200, 600, 400));
    host::GlApiWrapper wrapper(*context);
    ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(0.05f)));
    ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(0.05f)));
    // One buffer for positions and one for the fill's indices. The counts are read after two equal
    // draws, so the second draw added nothing.
    EXPECT_EQ(wrapper.calls("glGenBuffers"), 2);
    EXPECT_EQ(wrapper.calls("glBufferData"), 2);
    EXPECT_EQ(renderer->bufferCount(), 2u);

    // Stands for a lost context: the mesh keeps its buffer object, but the GL buffer behind it is
    // gone. The next draw has to notice this and upload again, although the scale has not changed.
    renderer->releaseResources();
    ASSERT_NE(mesh->positionBuffer(), nullptr);
    EXPECT_FALSE(mesh->positionBuffer()->hasBuffer());
    ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(0.05f)));
    EXPECT_TRUE(mesh->positionBuffer()->hasBuffer());
    // Counted since the start of the test: two from the first draw and two after the loss.
    EXPECT_EQ(wrapper.calls("glBufferData"), 4) << "positions and indices uploaded again";
    EXPECT_EQ(at(20, 15), kMeshRedPixel);

    // Drops the position buffer at once. The counters are then reset, so the zeros below speak for
    // the immediate draw alone.
    mesh->setImmediate();
    EXPECT_EQ(mesh->positionBuffer(), nullptr);
    wrapper.resetCalls();
    ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(0.05f)));
    EXPECT_EQ(wrapper.calls("glGenBuffers"), 0) << "an immediate mesh draws from client memory";
    EXPECT_EQ(wrapper.calls("glBufferData"), 0);
    EXPECT_EQ(at(20, 15), kMeshRedPixel);
}

TEST_F(GpuShapeMeshRendererTest, FillsCoverTheirShapeAndNothingElse)
{
    struct Case {
        const char* name;
        std::unique_ptr<GpuShapeMeshRenderer> mesh;
        float scale;
        // Inside and outside, pixels.
        int32_t inX, inY, outX, outY;
    };
    // At 0.05 the rectangle covers pixels 10 to 30 by 10 to 20, and at 0.1 it covers 20 to 60 by
    // 20 to 40. The disc is centred on (20, 20) with a radius of 20, and (2, 2) lies about 25
    // pixels from that centre.
    Case cases[] = {
        {"a rectangle at scale 1", drawnMesh(filledRectangleMesh(200, 200, 600, 400)), 0.05f, 20, 15, 35, 15},
        {"the same rectangle at scale 2", drawnMesh(filledRectangleMesh(200, 200, 600, 400)), 0.1f, 50, 30, 62, 30},
        {"a disc", drawnMesh(filledDiscMesh(400)), 0.05f, 20, 20, 2, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(drawFrame(*c.mesh, meshStateScaledBy(c.scale)));
        EXPECT_EQ(at(c.inX, c.inY), kMeshRedPixel);
        EXPECT_EQ(at(c.outX, c.outY), kMeshGreenPixel);
    }
}

TEST_F(GpuShapeMeshRendererTest, StrokesUpToTwoPixelsAreHairlinesAndWiderOnesTriangles)
{
    struct Case {
        const char* name;
        int32_t superSampling;
        float scale;
        uint32_t width;
        int32_t noScale;
        bool hairline;
    };
    // A scaling stroke is width * scale / 20 pixels wide: 20 twips give 2 pixels at scale 2, still
    // a hairline, and 2.5 at scale 2.5. Without scaling the width is 20 / 20 = 1 pixel and 60 / 20
    // = 3, whatever the matrix says.
    const Case cases[] = {
        {"20 twips at scale 1, 20 units a pixel", 20, 1, 20, 0, true},
        {"the same at scale 2", 20, 2, 20, 0, true},
        {"the same at scale 2.5", 20, 2.5f, 20, 0, false},
        {"no scale keeps 20 twips at scale 4", 20, 4, 20, 6, true},
        {"no scale keeps 60 twips at scale 0.1", 20, 0.1f, 60, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->setSuperSampling(c.superSampling);
        std::unique_ptr<GpuShapeMeshRenderer> mesh = drawnMesh(strokedLineMesh(100, 600, 300, c.width, c.noScale));
        ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(c.scale)));
        const GpuLinePath& path = *mesh->mesh().linePaths()[1];
        // Exactly one of the two index lists may be filled. Both lists are made by the draw, so
        // they are read after it.
        EXPECT_EQ(path.hairlineIndices().empty(), !c.hairline);
        EXPECT_EQ(path.triangleIndices().empty(), c.hairline);
    }
}

TEST_F(GpuShapeMeshRendererTest, ANoScaleStrokeKeepsItsWidthOnScreen)
{
    struct Case {
        const char* name;
        float scale;
        int32_t noScale;
        int32_t rows;
    };
    // 100 twips: 5 pixels at scale 1.
    const Case cases[] = {
        {"scaled at 1", 0.05f, 0, 5},
        {"scaled at 2", 0.1f, 0, 10},
        {"no scale at 1", 0.05f, 6, 5},
        {"no scale at 2", 0.1f, 6, 5},
        {"no scale at 0.6", 0.03f, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GpuShapeMeshRenderer> mesh = drawnMesh(strokedLineMesh(100, 600, 300, 100, c.noScale));
        ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(c.scale)));
        // The column is at the middle of the line, which runs from 100 to 600 twips, away from
        // both ends. One row of difference is allowed for how the stroke's borders fall on pixel
        // centres.
        EXPECT_NEAR(redRowsAt(int32_t(350 * c.scale)), c.rows, 1);
    }
}

TEST_F(GpuShapeMeshRendererTest, GLOutOfMemoryForTheBuffersEndsTheDraw)
{
    std::unique_ptr<GpuShapeMeshRenderer> mesh = drawnMesh(filledRectangleMesh(200, 200, 600, 400));
    // The host double now reports this error to the renderer, although Mesa itself has not run out
    // of memory.
    display.glError = GL_OUT_OF_MEMORY;
    EXPECT_FALSE(drawFrame(*mesh, meshStateScaledBy(0.05f)));
    // The stale green shows that the failed draw painted nothing. The failure must not stick to
    // the mesh either, as the repeat after clearing the error proves.
    EXPECT_EQ(at(20, 15), kMeshGreenPixel);
    display.glError = GL_NO_ERROR;
    EXPECT_TRUE(drawFrame(*mesh, meshStateScaledBy(0.05f))) << "the next draw tries again";
    EXPECT_EQ(at(20, 15), kMeshRedPixel);
}

TEST_F(GpuShapeMeshRendererTest, AnOverrideFillPaintsEveryPathAndNoStroke)
{
    std::unique_ptr<GpuShapeMeshRenderer> mesh = drawnMesh(filledRectangleMesh(200, 200, 600, 400));
    // Replacing a style leaves the old object to its owner.
    delete mesh->mesh().fill(1);
    mesh->mesh().setFill(1, nullptr);
    GpuSolidFill blue(0xff0000ff);
    paintStale();
    ASSERT_TRUE(renderer->beginFrame(SRECT{0, kMeshShapeScreen, 0, kMeshShapeScreen}, false));
    // The path has no style of its own at this point, so the blue can come only from the override.
    EXPECT_TRUE(mesh->draw(renderer.get(), meshStateScaledBy(0.05f), nullptr, &blue));
    renderer->endFrame();
    EXPECT_EQ(at(20, 15), 0x0000ffffu);

    // Without the override nothing is painted, yet the draw still counts as a success.
    ASSERT_TRUE(drawFrame(*mesh, meshStateScaledBy(0.05f)));
    EXPECT_EQ(at(20, 15), kMeshGreenPixel) << "a path without a style is skipped";
}

TEST_F(GpuShapeMeshRendererTest, AFailedVertexBuildLeavesTheMeshUnusable)
{
    // Curves far longer than a pixel flatten to many points at a fine
    // tolerance: 600 of them pass 65,535 vertices.
    auto built = std::make_unique<GpuShapeMesh>();
    GpuFillPath& path = built->addFillPath(1, true);
    for (int32_t i = 0; i < 600; ++i)
        addMeshFillEdge(*built, path, GpuEdge::curve(0, 100 * i, 20000, 100 * i + 50, 0, 100 * i + 100));
    // The curves are chained, each starting where the last one ended, and the 600th ends at y =
    // 60000. This line closes the outline back to the start.
    addMeshFillEdge(*built, path, GpuEdge::line(0, 60000, 0, 0));
    ASSERT_TRUE(path.sweep());
    built->setFill(1, new GpuSolidFill(kMeshRed));
    auto mesh = std::make_unique<GpuShapeMeshRenderer>(std::move(built));
    // At scale 100 and one unit a pixel the tolerance is 0, the finest there is. 65,535 / 600 is
    // about 109, so more than that many points a curve is enough to pass the limit.
    EXPECT_FALSE(drawFrame(*mesh, meshStateScaledBy(100)));
    EXPECT_FALSE(mesh->valid());
    EXPECT_FALSE(drawFrame(*mesh, meshStateScaledBy(0.05f))) << "not even at a coarse tolerance";
    // A mesh that failed refuses the draw even with a null renderer.
    EXPECT_FALSE(mesh->drawDefault(nullptr, meshStateScaledBy(1), nullptr));
}

TEST_F(GpuShapeMeshRendererTest, AGroupDrawsItsMeshesInOrderAndCountsTheirBytes)
{
    GpuMeshGroup group;
    // Measured on a separate mesh of the same shape. Neither the place nor the colour of a
    // rectangle changes its size in bytes, so the group's two must come to exactly twice this.
    const uint64_t rectangleBytes = drawnMesh(filledRectangleMesh(0, 0, 400, 400))->memorySize();
    EXPECT_GT(rectangleBytes, 216u + 32u * 4u + 1000u) << "a mesh, its edges and its fill path at least";
    std::unique_ptr<GpuShapeMesh> right = filledRectangleMesh(600, 0, 1000, 400);
    // The red style is deleted before it is replaced, as setFill would leave it behind.
    delete right->fill(1);
    right->setFill(1, new GpuSolidFill(0xff0000ff));
    group.add(filledRectangleMesh(0, 0, 400, 400));
    group.add(std::move(right));
    EXPECT_EQ(group.byteSize(), 2 * rectangleBytes);

    paintStale();
    ASSERT_TRUE(renderer->beginFrame(SRECT{0, kMeshShapeScreen, 0, kMeshShapeScreen}, false));
    group.draw(*renderer, meshStateScaledBy(0.05f), nullptr, 0);
    renderer->endFrame();
    // The rectangles cover columns 0 to 20 and 30 to 50, so the two points lie in the middle of
    // each. Their colours show that both meshes were drawn with their own fills.
    EXPECT_EQ(at(10, 10), kMeshRedPixel);
    EXPECT_EQ(at(40, 10), 0x0000ffffu);
}

// A square growing from 400 to 800 twips while its fill turns from red
// to blue.
std::unique_ptr<GpuMorphShapeMesh> growingSquare(GLRenderer& renderer)
{
    // The recorder belongs to the renderer and is shared by the morphs made here, so each
    // recording opens with begin.
    GpuMorphRecorder& recorder = renderer.tessellatorCompanion();
    // Room for one fill style and no line style.
    recorder.begin(1, 0);
    recorder.setFill1(1);
    // Each call takes two points, the start shape's and the end shape's. Both outlines must have
    // the same edges in the same order.
    recorder.moveTo({0, 0}, {0, 0});
    recorder.lineTo({400, 0}, {800, 0});
    recorder.lineTo({400, 400}, {800, 800});
    recorder.lineTo({0, 400}, {0, 800});
    recorder.lineTo({0, 0}, {0, 0});
    auto morph = std::make_unique<GpuMorphShapeMesh>(recorder.builder(), recorder.take());
    morph->setFill(1, new GpuMorphSolidFill(kMeshRed, 0xff0000ff));
    return morph;
}

TEST_F(GpuShapeMeshRendererTest, AMorphIsBuiltOncePerRatioWithItsStylesMovedAlong)
{
    GpuMorphMeshGroup group;
    group.add(growingSquare(*renderer));
    const GpuMorphShapeMesh& morph = *group.meshes()[0];
    EXPECT_EQ(group.byteSize(), morph.memorySize());
    struct Step {
        float ratio;
        int32_t builds;
        // At (10, 10) and (30, 30), pixels.
        uint32_t inside, grown;
    };
    // At ratio 0 the square is 400 twips, 20 pixels, and leaves (30, 30) green. At ratio 1 it is
    // 40 pixels and covers both points. Repeating a ratio costs no build, but going back to 0
    // does, because only the last ratio's mesh is kept.
    const Step steps[] = {
        {0, 1, kMeshRedPixel, kMeshGreenPixel},
        {0, 1, kMeshRedPixel, kMeshGreenPixel},
        {1, 2, 0x0000ffffu, 0x0000ffffu},
        {1, 2, 0x0000ffffu, 0x0000ffffu},
        {0, 3, kMeshRedPixel, kMeshGreenPixel},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ratio);
        paintStale();
        ASSERT_TRUE(renderer->beginFrame(SRECT{0, kMeshShapeScreen, 0, kMeshShapeScreen}, false));
        group.draw(*renderer, meshStateScaledBy(0.05f), nullptr, step.ratio);
        renderer->endFrame();
        EXPECT_EQ(morph.builds(), step.builds);
        EXPECT_EQ(at(10, 10), step.inside);
        EXPECT_EQ(at(30, 30), step.grown);
    }
    ASSERT_NE(morph.built(), nullptr);
    EXPECT_EQ(morph.built()->positionBuffer(), nullptr) << "a morph's meshes draw from client memory";
    // The tessellator is shared through the renderer, so a build left open would get in the way of
    // the next one.
    EXPECT_FALSE(renderer->tessellator().building());
}

// Two squares side by side, red and blue, sharing an edge, both outlined;
// the pair grows from 400 to 800 twips.
std::unique_ptr<GpuMorphShapeMesh> twoFilledOutlinedSquares(GLRenderer& renderer, bool mask)
{
    GpuMorphRecorder& recorder = renderer.tessellatorCompanion();
    // Two fill styles and one line style. The styles set at the end use the same numbers, 1 and 2
    // for the fills and 1 for the line.
    recorder.begin(2, 1);
    recorder.setLine(1);
    recorder.setFill1(1);
    recorder.moveTo({0, 0}, {0, 0});
    recorder.lineTo({200, 0}, {400, 0});
    // The edge between the squares is recorded with a fill on both sides, 1 and 2. Fill 0 is
    // cleared again right after it, as the rest of the first square borders on nothing.
    recorder.setFill0(2);
    recorder.lineTo({200, 400}, {400, 800});
    recorder.setFill0(0);
    recorder.lineTo({0, 400}, {0, 800});
    recorder.lineTo({0, 0}, {0, 0});
    recorder.setFill1(0);
    recorder.setFill0(2);
    recorder.moveTo({200, 0}, {400, 0});
    recorder.lineTo({400, 0}, {800, 0});
    recorder.lineTo({400, 400}, {800, 800});
    recorder.lineTo({200, 400}, {400, 800});
    auto morph = std::make_unique<GpuMorphShapeMesh>(recorder.builder(), recorder.take(), mask);
    morph->setFill(1, new GpuMorphSolidFill(kMeshRed, kMeshRed));
    morph->setFill(2, new GpuMorphSolidFill(0xff0000ff, 0xff0000ff));
    // 40 twips wide at both ends of the morph, so the outline does not grow with the squares.
    auto* line = new GpuMorphLineStyle(40, 40);
    line->setFill(std::make_unique<GpuMorphSolidFill>(0xff000000, 0xff000000));
    morph->setLine(1, line);
    return morph;
}

// A morph in a mask's slot replays each ratio as the shapes' mask meshes
// are built: its fills are one and its lines are left out; the builder
// builds as before once it is done.
TEST_F(GpuShapeMeshRendererTest, AMorphBuiltForAMaskReplaysAsOneFillWithoutLines)
{
    for (const bool mask : {false, true}) {
        SCOPED_TRACE(mask);
        std::unique_ptr<GpuMorphShapeMesh> morph = twoFilledOutlinedSquares(*renderer, mask);
        ASSERT_TRUE(renderer->beginFrame(SRECT{0, kMeshShapeScreen, 0, kMeshShapeScreen}, false));
        // Halfway, so the mesh is neither of the two recorded shapes.
        morph->draw(*renderer, meshStateScaledBy(0.05f), nullptr, 0.5f);
        renderer->endFrame();
        ASSERT_NE(morph->built(), nullptr);
        const GpuShapeMesh& built = morph->built()->mesh();
        EXPECT_EQ(built.fillPaths().count(), mask ? 1u : 2u);
        uint32_t lines = 0;
        // The list can hold null slots, so its length is not the number of lines.
        for (const GpuLinePath* path : built.linePaths())
            lines += path != nullptr;
        EXPECT_EQ(lines, mask ? 0u : 1u);
    }
    // The mask round came last, and this morph uses the same renderer. Two fills here show that
    // the mask setting did not stay behind in the shared builder.
    std::unique_ptr<GpuMorphShapeMesh> after = twoFilledOutlinedSquares(*renderer, false);
    ASSERT_TRUE(renderer->beginFrame(SRECT{0, kMeshShapeScreen, 0, kMeshShapeScreen}, false));
    after->draw(*renderer, meshStateScaledBy(0.05f), nullptr, 0);
    renderer->endFrame();
    ASSERT_NE(after->built(), nullptr);
    EXPECT_EQ(after->built()->mesh().fillPaths().count(), 2u);
}

// The grid's placement of the bounds carried onto the matrix's: the corners
// that decide each matrix land within a twip of where the object's matrix
// puts them.
TEST(GpuShapeMeshScale9, PaintFollowsTheGridsPlacementOntoTheMatrixs)
{
    // Grid space: inner rectangle 200..600 on both axes; the centre column
    // stretched three times along x, everything then doubled.
    GpuScale9 stretched;
    stretched.innerXmin = stretched.innerYmin = 200;
    stretched.innerXmax = stretched.innerYmax = 600;
    for (MATRIX& cell : stretched.slices)
        cell = MATRIX{};
    // The nine cells are stored row by row, so 3 * row + 1 is the centre column. It maps x to 3x -
    // 400, which keeps 200 in place and sends 600 to 1400. The right column's shift of 800 also
    // sends 600 to 1400, so the cells meet without a gap.
    for (int32_t row = 0; row < 3; ++row) {
        stretched.slices[3 * row + 1].setFloats(3, 0, 0, 1);
        stretched.slices[3 * row + 1].tx = -400;
        stretched.slices[3 * row + 2].tx = 800;
    }
    MATRIX::setScaleFloat(stretched.composite, 2, 2);
    // As constructed, a grid leaves points where they are.
    const GpuScale9 identity;
    MATRIX doubled;
    MATRIX::setScaleFloat(doubled, 2, 2);
    // What the stretched centre column does: x 6x - 800, y 2y.
    MATRIX tripledAcross;
    MATRIX::setScaleFloat(tripledAcross, 6, 2);
    tripledAcross.tx = -800;
    struct Case {
        const char* name;
        const GpuScale9* grid;
        MATRIX matrix;
        SRECT bounds;
        bool mapped;
    };
    // With bounds 0 to 800 the stretched grid puts the sides at 0 and 3200, while the matrix wants
    // -800 and 4000. The result must therefore map x to 1.5x - 800. Bounds 300 to 500 lie inside
    // the centre column, where grid and matrix agree, so no mapping is needed.
    const Case cases[] = {
        {"a grid that changes nothing", &identity, MATRIX{}, SRECT{0, 800, 0, 800}, false},
        {"the matrix doubles what the grid leaves", &identity, doubled, SRECT{0, 800, 0, 800}, true},
        {"the grid stretches as the matrix does", &stretched, tripledAcross, SRECT{300, 500, 0, 800}, false},
        {"the grid keeps the corners, the matrix does not", &stretched, tripledAcross, SRECT{0, 800, 0, 800}, true},
        {"empty bounds", &stretched, tripledAcross, SRECT{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MATRIX fill;
        const bool fillMapped = GpuShapeMeshRenderer::scale9FillMatrix(c.bounds, c.matrix, *c.grid, fill);
        MATRIX stroke;
        const bool strokeMapped = GpuShapeMeshRenderer::scale9StrokeMatrix(c.bounds, c.matrix, *c.grid, stroke);
        EXPECT_EQ(fillMapped, c.mapped);
        EXPECT_EQ(strokeMapped, c.mapped);
        // When false is returned the matrices are not looked at.
        if (!c.mapped)
            continue;
        // Rebuilds the grid as a mapping of single points, an independent way to find where each
        // corner lands.
        Scale9Mapping mapping;
        mapping.grid = SRECT{c.grid->innerXmin, c.grid->innerXmax, c.grid->innerYmin, c.grid->innerYmax};
        std::copy_n(c.grid->slices, Scale9Mapping::kCellCount, mapping.cells);
        mapping.inner = c.grid->toRoot;
        mapping.outer = c.grid->composite;
        const SPOINT corners[] = {{c.bounds.xmin, c.bounds.ymin}, {c.bounds.xmax, c.bounds.ymin},
                                  {c.bounds.xmin, c.bounds.ymax}, {c.bounds.xmax, c.bounds.ymax}};
        for (const SPOINT& corner : corners) {
            SPOINT byGrid, byMatrix, byFill, byStroke;
            mapping.mapPoint(corner, byGrid);
            MATRIX::transformPoint(c.matrix, corner, byMatrix);
            // The matrices apply after the grid's placement, not instead of it: a corner goes
            // through the grid first, then through the fill or stroke matrix.
            MATRIX::transformPoint(fill, byGrid, byFill);
            MATRIX::transformPoint(stroke, byGrid, byStroke);
            // Points are whole twips and are rounded at more than one step, hence the allowance of
            // one.
            EXPECT_NEAR(byFill.x, byMatrix.x, 1);
            EXPECT_NEAR(byFill.y, byMatrix.y, 1);
            EXPECT_NEAR(byStroke.x, byMatrix.x, 1);
            EXPECT_NEAR(byStroke.y, byMatrix.y, 1);
        }
    }
}

} // namespace
} // namespace coreplayer
