// The render update: scenes painted in software against cairo's picture of
// them, what is built and marked, blend layers (on the GPU, the offscreen
// layers of blend groups), scale-9 children, cached nodes' children and
// the composition pre-pass.

#include <gtest/gtest.h>

#include <algorithm>

#include "player/display/CacheSurface.h"
#include "player/display/PlatformCompositor.h"
#include "player/display/RenderTarget.h"
#include "player/render/raster/LayerStack.h"
#include "tests/player/display/RecordingRichEdit.h"
#include "tests/player/display/RenderScene.h"

namespace coreplayer {
namespace {

using test::CairoScene;
using test::RecordingGpuDrawing;

// Twips of a pixel.
constexpr int32_t kPx = 20;

// Translucent colours are premultiplied by (alpha + 1) / 256 here and by
// alpha / 255 by cairo: a channel may differ by one.
testing::AssertionResult nearColor(uint32_t actual, uint32_t expected)
{
    // Channels are compared one by one. At alpha 128 a channel of 255 becomes 255 x 129 / 256 =
    // 128.5 here and 255 x 128 / 255 = 128 in cairo, so rounding can set them one apart.
    for (int32_t shift : {0, 8, 16, 24}) {
        const int32_t a = int32_t(actual >> shift & 0xff), e = int32_t(expected >> shift & 0xff);
        if (a - e > 1 || e - a > 1)
            return testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    }
    return testing::AssertionSuccess();
}

class RenderUpdateTest : public test::RenderScene {
protected:
    // A sprite gets no record bytes and empty bounds; what it shows comes from the child nodes
    // added to it.
    SCharacter* sprite() { return record(SCharacter::kSprite, 39, SRECT(), {}); }
    // Takes pixels and passes twips in SRECT's order: square(2, 2, 20) becomes 40, 440, 40, 440.
    SCharacter* square(int32_t x, int32_t y, int32_t side, uint32_t argb)
    {
        return rectShape(SRECT{x * kPx, (x + side) * kPx, y * kPx, (y + side) * kPx}, argb);
    }
    static ColorTransform colorTransform(int16_t alphaMul, int16_t redMul, int16_t redAdd)
    {
        // A multiplier of 256 is one, so 128 halves. Green, blue and the alpha offset keep their
        // defaults. The flags have to be non-zero, or the recording GPU would note 256 whatever
        // alpha is given.
        ColorTransform t;
        t.alpha.multiplier = alphaMul;
        t.red.multiplier = redMul;
        t.red.offset = redAdd;
        t.flags = 3;
        return t;
    }
};

// The blue square covers 2..22 and the moved orange one 10..30. The points checked exactly are
// blue alone, the overlap and bare background; 25,25 is translucent orange over white, where one
// step of rounding is allowed.
TEST_F(RenderUpdateTest, NestedShapesWithTransformsPaintAsCairoDoes)
{
    add(root(), square(2, 2, 20, 0xff2040c0), 1);
    SObject* holder = add(root(), sprite(), 2, 10 * kPx, 10 * kPx);
    holder->setColorTransform(colorTransform(128, 256, 0));
    add(holder, square(0, 0, 20, 0xffe08020), 1);
    paint();

    CairoScene cairo;
    cairo.rect(2, 2, 20, 20, 0xff2040c0);
    cairo.rect(10, 10, 20, 20, 0x80e08020);
    for (auto [x, y] : {std::pair{5, 5}, {15, 15}, {35, 35}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(at(x, y), cairo.at(x, y));
    }
    EXPECT_TRUE(nearColor(at(25, 25), cairo.at(25, 25)));
}

TEST_F(RenderUpdateTest, ColourTransformsCombineInnerFirst)
{
    // Inner: red + 100; outer: red x 0.5. (64 + 100) / 2 = 82; the other
    // way round it would be 132.
    SObject* outer = add(root(), sprite(), 1);
    outer->setColorTransform(colorTransform(256, 128, 0));
    SObject* inner = add(outer, sprite(), 1);
    inner->setColorTransform(colorTransform(256, 256, 100));
    add(inner, square(0, 0, 10, 0xff400000), 1);
    paint();
    // 82 is 0x52. Green and blue start at 0 and get no offset, so they stay 0.
    EXPECT_EQ(at(5, 5), 0xff520000u);
}

TEST_F(RenderUpdateTest, OnlyNodesMeetingADirtyRectangleAreBuiltAndPainted)
{
    SObject* left = add(root(), square(0, 0, 10, 0xffff0000), 1);
    SObject* right = add(root(), square(30, 30, 10, 0xff00ff00), 2);
    // The dirty area ends at 12: the left square at 0..10 meets it, the right one at 30..40 does
    // not. Missing edges then show that the right square was never built, which is more than not
    // being visible.
    paint({SRECT{0, 12, 0, 12}});
    EXPECT_NE(left->edges(), nullptr);
    EXPECT_TRUE(left->hasFlags(SObject::kDrawn));
    EXPECT_EQ(right->edges(), nullptr);
    EXPECT_FALSE(right->hasFlags(SObject::kDrawn));
    EXPECT_EQ(at(5, 5), 0xffff0000u);
    // The buffer starts as zeros, so white here needs the background to have been painted at this
    // pixel and the green square to have been left out.
    EXPECT_EQ(at(35, 35), 0xffffffffu) << "not queued outside the dirty area";
}

TEST_F(RenderUpdateTest, FullyTransparentNodesAreNotDrawnAndMarkedUnlessVideo)
{
    SObject* shape = add(root(), square(0, 0, 10, 0xffff0000), 1);
    SObject* video = add(root(), record(SCharacter::kVideo, 60, SRECT{0, 200, 0, 200}, {}), 2);
    // Both nodes get an alpha multiplier of 0, yet only the shape is expected to carry the mark.
    for (SObject* node : {shape, video})
        node->setColorTransform(colorTransform(0, 256, 0));
    paint();
    // Missing edges show that the shape was skipped before anything was built for it, not painted
    // with no effect.
    EXPECT_EQ(shape->edges(), nullptr);
    EXPECT_FALSE(shape->hasFlags(SObject::kDrawn));
    EXPECT_TRUE(shape->aux().auxFlags & SObject::kAuxNotHandedOver);
    EXPECT_FALSE(video->aux().auxFlags & SObject::kAuxNotHandedOver);
    EXPECT_EQ(at(5, 5), 0xffffffffu);

    // The mark is cleared at the next update.
    shape->setColorTransform(ColorTransform());
    // add marked the node as changed, but a paint has run since then, so the new transform needs a
    // fresh mark.
    shape->setDirty(SObject::kChanged);
    paint();
    EXPECT_FALSE(shape->aux().auxFlags & SObject::kAuxNotHandedOver);
    EXPECT_EQ(at(5, 5), 0xffff0000u);
}

TEST_F(RenderUpdateTest, ALayerBlendGroupsItsChildren)
{
    // Two overlapping halves in a half-transparent layer: the layer's alpha
    // applies once to the group, so the overlap shows the top child alone.
    SObject* layer = add(root(), sprite(), 1);
    layer->setBlendModeCode(2);
    layer->setColorTransform(colorTransform(128, 256, 0));
    add(layer, square(0, 0, 20, 0xffff0000), 1);
    add(layer, square(10, 0, 20, 0xff0000ff), 2);
    paint();
    CairoScene cairo;
    cairo.rect(10, 0, 20, 20, 0x800000ff);
    // As a group, blue hides red and is then halved over white, giving about 0xff7f7fff. Blended
    // one by one, the red would show through and give about 0xff7f3fff, far beyond the tolerance
    // of one.
    EXPECT_TRUE(nearColor(at(15, 5), cairo.at(15, 5)));
    EXPECT_TRUE(nearColor(at(5, 5), 0xffff7f7f)) << "the red half alone";
    // nodes.back() is the blue square, the last node added, so this reads the layer stack kept
    // with its own fills.
    ASSERT_NE(nodes.back()->fills()->layerStack(), nullptr);
    EXPECT_EQ(nodes.back()->fills()->layerStack()->count, 2);
}

// Runs scenes with the recording GPU installed, so the checks read its lists and not the pixel
// buffer. The recorder is a member of the fixture and so is still there while TearDown runs.
class GpuUpdateTest : public RenderUpdateTest {
protected:
    void SetUp() override
    {
        RenderUpdateTest::SetUp();
        player->gpu().drawing = &gpu;
    }
    void TearDown() override
    {
        // The base TearDown clears the player's drawing, so the characters give up their cached
        // resources first, while the recorder is still installed.
        for (auto& c : characters)
            c->releaseCachedResources();
        RenderUpdateTest::TearDown();
    }
    RecordingGpuDrawing gpu;
};

TEST_F(GpuUpdateTest, AlphaLayersDrawOnlyInsideALayerAndNestingStopsAt24)
{
    struct Case {
        const char* what;
        // The modes of the nested sprites, outermost first; the leaf goes into the last one.
        std::vector<uint8_t> modes;
        // The size of the blend stack at each mesh drawn, in order. Empty means that the leaf must
        // not be drawn at all.
        std::vector<int32_t> drawn;
    } const cases[] = {
        {"alpha under a normal parent", {1, 11}, {}},
        // The group's coverage is drawn first, outside its own layer.
        {"alpha inside a layer", {2, 11}, {1, 3}},
        {"three layers", {2, 2, 2}, {4}},
        {"twenty-five layers", std::vector<uint8_t>(25, 2), {24}},
    };
    // Each container adds an entry and the leaf one more, so three layers give 4. Twenty-five
    // would give 26, but the stack is expected to stop at 24 with the leaf still drawn. Alpha
    // inside a layer draws the leaf twice: under the outer entry alone for the coverage, then with
    // 2 + 1 = 3 entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder lives through all the cases, so the counts of the case before have to go.
        gpu.blendCounts.clear();
        SObject* parent = root();
        for (uint8_t mode : c.modes) {
            parent = add(parent, sprite(), 1);
            parent->setBlendModeCode(mode);
        }
        SObject* leaf = add(parent, square(0, 0, 10, 0xffff0000), 1);
        paint();
        EXPECT_EQ(gpu.blendCounts, c.drawn);
        EXPECT_EQ(leaf->hasFlags(SObject::kDrawn), !c.drawn.empty());
        // Detaching the first child empties the stage for the next case. The nodes stay in the
        // fixture's own list, so TearDown still reaches them.
        root()->setFirstChild(nullptr);
    }
}

// A field on the GPU is drawn through the renderer at every update, and
// keeps nothing for the software renderer; the glyphs a text object sent
// are drawn when it ends, shapes ending nothing.
TEST_F(GpuUpdateTest, AFieldIsDrawnThroughTheRendererAndEndsItsTextObject)
{
    SCharacter* text = record(SCharacter::kEditText, 37, SRECT{0, 40 * kPx, 0, 20 * kPx}, {});
    test::RecordingRichEdit field(SRECT{0, 40 * kPx, 0, 20 * kPx});
    SObject* node = add(root(), text, 1);
    node->setTextField(&field);
    // Drawn after the field, this square would bring a second "end text" if shapes ended a text
    // object.
    add(root(), square(0, 0, 10, 0xffff0000), 2);
    for (int32_t frame = 1; frame <= 2; ++frame) {
        // Clearing here makes the "end text" count one per paint, while the field's own counter
        // runs on and so equals the frame number.
        gpu.calls.clear();
        paint();
        EXPECT_EQ(field.gpuDrawings, frame);
        EXPECT_EQ(field.drawings, 0);
        EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "end text"), 1) << "frame " << frame;
        EXPECT_EQ(node->edges(), nullptr);
    }
    // The field is a local that is gone by the time TearDown visits the node, so the node has to
    // let go of it here.
    node->setTextField(nullptr);
}

// The layers and composes of the walk, with the blend stack (tag:mode per
// entry) and alpha multiplier of every mesh drawn.
// Stencil levels are listed too, a mesh drawn into one as "cover".
std::vector<std::string> layerJournal(const RecordingGpuDrawing& gpu)
{
    std::vector<std::string> journal;
    size_t drawn = 0;
    bool intoMask = false;
    for (const std::string& call : gpu.calls) {
        // Calls of other kinds, such as tessellations and fills, are left out of the journal.
        if (call.rfind("layer", 0) == 0 || call.rfind("compose", 0) == 0 || call.rfind("begin", 0) == 0
            || call == "close" || call == "pop") {
            journal.push_back(call);
            // A begin sets the flag and a close clears it. A pop leaves it alone, so meshes drawn
            // between close and pop are listed as "draw", not "cover".
            if (call.rfind("begin", 0) == 0 || call == "close")
                intoMask = call != "close";
        } else if (call.rfind("draw", 0) == 0) {
            // drawn steps through the mesh lists along with the draw entries. A caller that clears
            // calls must clear those lists as well, or the stacks of an earlier paint would be
            // paired with the new draws.
            journal.push_back(std::string(intoMask ? "cover" : "draw") + " [" + gpu.blendStacks[drawn] + "] "
                              + std::to_string(gpu.drawnAlphas[drawn]));
            ++drawn;
        }
    }
    return journal;
}

TEST_F(GpuUpdateTest, AContainerWithABlendModeDrawsIntoALayerComposedWithTheMode)
{
    struct Case {
        const char* what;
        // Outermost first: the containers' modes and alpha multipliers.
        std::vector<std::pair<uint8_t, int16_t>> containers;
        // False makes beginLayer refuse: the journal then shows the attempt with no compose, and
        // each child carries the container's mode and alpha itself.
        bool layersOpen;
        // Where the children sit (pixels); past the stage nothing shows.
        int32_t x;
        // Layer rectangles are the children's pixel bounds with one pixel added on each side, so
        // 0..20 becomes -1..21. Inside an opened layer the container's own entry has mode 2, and
        // its real mode appears in the compose: multiply gives [1:2 1:1], then "compose 3".
        std::vector<std::string> journal;
        // Mask levels open around the scene.
        int32_t masksAround = 0;
    } const cases[] = {
        {"multiply", {{3, 256}}, true, 0,
         {"layer -1,-1 21,21", "draw [1:2 1:1] 256", "draw [1:2 1:1] 256", "compose 3"}},
        {"a translucent layer keeps the alpha for the compose", {{2, 128}}, true, 0,
         {"layer -1,-1 21,21", "draw [1:2 1:1] 256", "draw [1:2 1:1] 256", "compose 2 alpha 128"}},
        {"erase inside a layer", {{2, 256}, {12, 256}}, true, 0,
         {"layer -1,-1 21,21", "layer -1,-1 21,21", "draw [1:2 2:2 2:1] 256", "draw [1:2 2:2 2:1] 256",
          "compose 12", "compose 2"}},
        {"alpha inside a layer composes only where its children fill", {{2, 256}, {11, 256}}, true, 0,
         {"layer -1,-1 21,21", "begin -1,-1 21,21", "cover [1:2] 256", "cover [1:2] 256", "close",
          "layer -1,-1 21,21", "draw [1:2 2:2 2:1] 256", "draw [1:2 2:2 2:1] 256", "compose 11", "pop",
          "compose 2"}},
        {"alpha past the stencil's levels blends each child in the layer", {{2, 256}, {11, 256}}, true, 0,
         {"layer -1,-1 21,21", "draw [1:2 1:11 1:1] 256", "draw [1:2 1:11 1:1] 256", "compose 2"}, 7},
        {"alpha under a normal parent draws nothing", {{1, 256}, {11, 256}}, true, 0, {}},
        {"shader blends stay the software's", {{15, 256}}, true, 0,
         {"draw [0:15 0:1] 256", "draw [0:15 0:1] 256"}},
        {"no layer to be had: each child blends alone", {{3, 128}}, false, 0,
         {"layer -1,-1 21,21", "draw [0:3 0:1] 128", "draw [0:3 0:1] 128"}},
        {"off the painted area", {{3, 256}}, true, 60, {}},
    };
    // Alpha inside a layer draws the children twice: into a stencil level as coverage, then into a
    // second layer composed with mode 11 before the level is popped. With 7 levels already open no
    // further one is begun, and mode 11 sits in each child's stack instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The journal reads these three lists in step, so they are emptied together.
        gpu.calls.clear();
        gpu.blendStacks.clear();
        gpu.drawnAlphas.clear();
        gpu.openLayers = c.layersOpen;
        SObject* parent = root();
        for (auto [mode, alpha] : c.containers) {
            parent = add(parent, sprite(), 1);
            parent->setBlendModeCode(mode);
            // An alpha of 256 leaves the node's default transform in place and does not set one
            // that multiplies by one.
            if (alpha != 256)
                parent->setColorTransform(colorTransform(alpha, 256, 0));
        }
        // The two children together span x to x + 20, so an x of 60 puts them wholly past the
        // 40-pixel stage.
        add(parent, square(c.x, 0, 20, 0xffff0000), 1);
        add(parent, square(c.x + 10, 0, 10, 0xff0000ff), 2);
        // Set before the paint, so the update finds these levels already open. Afterwards the
        // depth must be the same and no layer may be left open, which fails if a begin lacks its
        // end.
        gpu.depth = c.masksAround;
        paint();
        EXPECT_EQ(layerJournal(gpu), c.journal);
        EXPECT_EQ(gpu.layers, 0);
        EXPECT_EQ(gpu.depth, c.masksAround);
        root()->setFirstChild(nullptr);
    }
}

TEST_F(GpuUpdateTest, ALeafWithABlendModeBlendsEachFillWithoutALayer)
{
    SObject* leaf = add(root(), square(0, 0, 20, 0xffff0000), 1);
    leaf->setBlendModeCode(3);
    paint();
    // One entry with the leaf's own mode, and no layer or compose: a single shape has no siblings
    // to be grouped with.
    EXPECT_EQ(layerJournal(gpu), std::vector<std::string>{"draw [0:3] 256"});
}

TEST_F(RenderUpdateTest, AScale9ChildIsDrawnWhereItsMappedBoundsMeetTheDirtyArea)
{
    // The sprite's content is 10 pixels square, stretched four times across
    // with 2-pixel margins: the middle column (2..8) becomes 2..38, so a
    // child at 2..3 drawn unmapped at 8..12 is mapped onto 2..8.
    SObject* grid = add(root(), sprite(), 1);
    MATRIX stretch;
    // The factors are 16.16 fixed point, 4 across and 1 down. The margins keep their 2 pixels, so
    // the middle 6 pixels fill 40 - 4 = 36, six times their width, and the child's single pixel
    // becomes 6, from 2 to 8.
    MATRIX::setScaleFixed(4 << 16, 1 << 16, stretch);
    grid->setMatrixField(stretch);
    grid->setScale9Grid(SRECT{2 * kPx, 8 * kPx, 2 * kPx, 8 * kPx});
    add(grid, square(0, 0, 10, 0xff00ff00), 1);
    SObject* child = add(grid, rectShape(SRECT{2 * kPx, 3 * kPx, 0, 2 * kPx}, 0xffff0000), 2);
    test::RecordingRegionTelemetry telemetry;
    list->setTelemetry(&telemetry);
    // The area ends at 6, short of the unmapped 8..12 but inside the mapped 2..8. A check against
    // the unmapped bounds would skip the child.
    paint({SRECT{0, 6, 0, 2}});
    EXPECT_TRUE(child->hasFlags(SObject::kDrawn));
    // Children report before their parent, so the grid sprite follows its two children and the
    // root comes last.
    ASSERT_EQ(telemetry.regions.size(), 4u) << "backdrop, child, grid sprite, root";
    // This is 2..3 times 4, before the grid's mapping is applied.
    EXPECT_EQ(telemetry.regions[1], ".rend.update.object.scale9 8,0 12,2") << "the child's own bounds";
    EXPECT_EQ(telemetry.regions[0].rfind(".rend.update.object ", 0), 0u);
    EXPECT_EQ(at(3, 1), 0xffff0000u);
    EXPECT_EQ(at(1, 1), 0xff00ff00u) << "the stretched backdrop, drawn once";
}

// A cache's surface whose redraw state a test sets; the rest is unused.
class UpdateTestCacheSurface : public CacheSurface {
public:
    bool holdsProjection() const override { return false; }
    bool active() const override { return true; }
    bool redrawInProgress() const override { return redrawing; }
    const MATRIX& matrix() const override { return m_matrix; }
    const MATRIX& matrix3D() const override { return m_matrix; }
    int32_t antialiasFactor() const override { return 4; }
    SPOINT origin() const override { return SPOINT(); }
    SRECT area() const override { return SRECT(); }
    SPOINT offset() const override { return SPOINT(); }
    SRECT scrollRect() const override { return SRECT(); }
    void stageToNode(SPOINT&) const override {}
    SRECT projectedBounds() const override { return SRECT(); }
    SRECT unprojectedBounds() const override { return SRECT(); }
    bool projectThroughPerspective(SRECT&) const override { return false; }
    MATRIX keptCacheAsBitmapMatrix() const override { return m_matrix; }
    void mapIntoSurface(MATRIX&) const override {}

    bool redrawing = false;

private:
    // matrix() and matrix3D() return references, so the matrix has to live as long as the surface.
    MATRIX m_matrix;
};

TEST_F(RenderUpdateTest, ACachedNodesChildrenFollowTheCachesRedrawState)
{
    UpdateTestCacheSurface surface, childSurface;
    auto cacheOf = [&](SObject* node, const CacheSurface* s) {
        // Gives a node a cache target that reads its state from the test's surface. The reference
        // from create is released once the node has the target.
        RenderTarget* target = RenderTarget::create(list, RenderTarget::kCacheAsBitmap);
        target->setCacheSurface(s);
        node->setCacheTarget(target);
        target->release();
    };
    SObject* cached = add(root(), sprite(), 1);
    // This has to come before the children are added, because add reads the parent's child target
    // just once.
    cacheOf(cached, &surface);
    SObject* plain = add(cached, square(0, 0, 10, 0xffff0000), 1);
    SObject* own = add(cached, square(20, 0, 10, 0xff00ff00), 2);
    cacheOf(own, &childSurface);
    for (bool redrawing : {false, true}) {
        SCOPED_TRACE(redrawing);
        surface.redrawing = redrawing;
        // A flag left over from the paint before would hide that a node was not drawn this time.
        for (SObject* node : {plain, own})
            node->clearFlags(SObject::kDrawn);
        paint();
        EXPECT_EQ(plain->hasFlags(SObject::kDrawn), redrawing) << "drawn into the cache while it is redrawn";
        EXPECT_EQ(own->hasFlags(SObject::kDrawn), !redrawing) << "a cached child draws itself otherwise";
    }
    // The targets point at surfaces that are locals of this test, so the nodes drop them before
    // the surfaces go.
    for (SObject* node : {cached, own})
        node->setCacheTarget(nullptr);
}

class RecordingCompositor : public PlatformCompositor {
public:
    // Notes each question and gives the preset answer. The red multiplier is enough to tell which
    // colour transforms were combined.
    bool compose(const SObject&, uint8_t blendMode, const ColorTransform& transform) override
    {
        modes.push_back(blendMode);
        redMultipliers.push_back(transform.red.multiplier);
        return answer;
    }
    bool answer = true;
    std::vector<uint8_t> modes;
    std::vector<int16_t> redMultipliers;
};

TEST_F(RenderUpdateTest, CompositionPrePassAsksTheCompositorForWhatItCanShow)
{
    struct Case {
        const char* what;
        uint8_t blendMode;
        uint16_t clipDepth;
        bool visible;
        bool expected;
        // Whether the compositor is consulted at all. An invisible node is accepted without
        // asking; a clip layer and the modes from overlay to shader listed here are turned down
        // without asking.
        bool asked;
    } const cases[] = {
        {"normal", 1, 0, true, true, true},     {"clip layer", 1, 5, true, false, false},
        {"invisible", 1, 0, false, true, false}, {"overlay", 9, 0, true, false, false},
        {"hard light", 10, 0, true, false, false}, {"alpha", 11, 0, true, false, false},
        {"erase", 12, 0, true, false, false},    {"shader", 15, 0, true, false, false},
        {"multiply", 3, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SObject* node = add(root(), square(0, 0, 10, 0xffff0000), 1);
        node->setBlendModeCode(c.blendMode);
        node->setClipDepth(c.clipDepth);
        if (!c.visible)
            node->clearFlags(SObject::kVisible);
        RecordingCompositor compositor;
        // Starts as true so that a false afterwards proves that the call wrote it.
        bool needsLayer = true;
        EXPECT_EQ(node->checkPlatformComposition(needsLayer, compositor, ColorTransform()), c.expected);
        EXPECT_EQ(bool(node->aux().auxFlags & SObject::kAuxComposable), c.expected);
        EXPECT_EQ(!compositor.modes.empty(), c.asked);
        // True only for a mode above normal that reached the compositor: multiply leaves it true,
        // while normal and the modes turned down unasked leave it false.
        EXPECT_EQ(needsLayer, c.asked && c.blendMode > 1);
    }

    // A child the compositor refuses makes its parent refused; the child is
    // asked with the colour transform combined so far.
    SObject* parent = add(root(), sprite(), 1);
    parent->setColorTransform(colorTransform(256, 128, 0));
    SObject* child = add(parent, square(0, 0, 10, 0xffff0000), 1);
    child->setColorTransform(colorTransform(256, 128, 0));
    RecordingCompositor compositor;
    compositor.answer = false;
    bool needsLayer = false;
    EXPECT_FALSE(parent->checkPlatformComposition(needsLayer, compositor, ColorTransform()));
    // The child is asked first, with 128 x 128 / 256 = 64, and then the parent with its own 128.
    // The parent is asked even though its child was already refused.
    EXPECT_EQ(compositor.redMultipliers, (std::vector<int16_t>{64, 128}));
}

} // namespace
} // namespace coreplayer
