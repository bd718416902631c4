// Masks and clip brackets in the render update: which mask applies, masked
// and clipped scenes painted in software against cairo's clipped picture,
// brackets skipped or left unclipped, GPU stencil levels and scissors, and
// the region records of the walk.

#include <gtest/gtest.h>

#include "tests/player/display/RenderScene.h"

namespace coreplayer {
namespace {

using test::CairoScene;
using test::RecordingGpuDrawing;

// Twips of a pixel.
constexpr int32_t kPixel = 20;
// Opaque ARGB words with alpha in the top byte, the form in which painted pixels are read back, so
// the two can be compared directly.
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kBlue = 0xff0000ff;

class MaskRenderTest : public test::RenderScene {
protected:
    // Corners are given in pixels, but SRECT takes xmin, xmax, ymin, ymax: box(0, 30, 10, 40, c)
    // becomes SRECT{0, 200, 600, 800}. The cairo scenes take x, y, width and height instead, so
    // the same box is rect(0, 30, 10, 10, c) there.
    SCharacter* box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb)
    {
        return rectShape(SRECT{x0 * kPixel, x1 * kPixel, y0 * kPixel, y1 * kPixel}, argb);
    }
    SCharacter* container() { return record(SCharacter::kSprite, 39, SRECT(), {}); }
    // The layer clips later siblings whose depth is at most clipDepth, that depth included: at
    // depth 1 with clip depth 3 it reaches depths 2 and 3 and leaves depth 4 alone.
    SObject* clipLayer(SCharacter* character, int32_t depth, int32_t clipDepth)
    {
        SObject* layer = add(root(), character, depth);
        layer->setClipDepth(uint16_t(clipDepth));
        return layer;
    }
};

TEST_F(MaskRenderTest, AMaskAppliesUnlessItSitsInsideAMaskOrMasksItsOwnAncestor)
{
    SObject* masked = add(root(), box(0, 0, 10, 10, kRed), 1);
    SObject* mask = add(root(), box(0, 0, 5, 5, kRed), 2);
    ASSERT_TRUE(masked->setMask(mask));
    EXPECT_EQ(masked->getActiveMask(), mask);
    EXPECT_EQ(mask->getActiveMask(), masked) << "a mask answers what it masks";

    // A mask inside a container that is itself a mask does not apply.
    SObject* outerMask = add(root(), container(), 3);
    // Being a child of outerMask puts inner inside a mask once outerMask is set on outerMasked
    // below.
    SObject* inner = add(outerMask, box(0, 0, 5, 5, kRed), 1);
    SObject* other = add(root(), box(0, 0, 10, 10, kRed), 4);
    SObject* outerMasked = add(root(), box(0, 0, 10, 10, kRed), 5);
    ASSERT_TRUE(outerMasked->setMask(outerMask));
    // setMask still succeeds, here and for the ancestor below: the link is made, and getActiveMask
    // alone decides that it does not apply.
    ASSERT_TRUE(other->setMask(inner));
    EXPECT_EQ(other->getActiveMask(), nullptr);

    // Nor does a mask that is an ancestor of what it masks.
    SObject* parent = add(root(), container(), 6);
    SObject* child = add(parent, box(0, 0, 10, 10, kRed), 1);
    ASSERT_TRUE(child->setMask(parent));
    EXPECT_EQ(child->getActiveMask(), nullptr);
}

TEST_F(MaskRenderTest, AMaskedShapeShowsOnlyInsideItsMaskOverWhatLiesBelow)
{
    add(root(), box(0, 0, 40, 40, kBlue), 1);
    SObject* masked = add(root(), box(5, 5, 15, 15, kRed), 2);
    SObject* mask = add(root(), box(10, 10, 20, 20, kGreen), 3);
    ASSERT_TRUE(masked->setMask(mask));
    add(root(), box(30, 30, 40, 40, kGreen), 4);
    paint();

    CairoScene cairo;
    cairo.rect(0, 0, 40, 40, kBlue);
    // Red 5..15 met with the mask's 10..20 leaves 10..15. So (12, 12) is red, while (7, 7) and
    // (17, 17) show the blue below; the mask's own green is not painted at (17, 17) either.
    cairo.rect(5, 5, 10, 10, kRed, {{10, 10, 10, 10}});
    cairo.rect(30, 30, 10, 10, kGreen);
    for (auto [x, y] : {std::pair{7, 7}, {12, 12}, {17, 17}, {25, 25}, {35, 35}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(at(x, y), cairo.at(x, y));
    }
    EXPECT_EQ(mask->fills()->kind(), RColor::kClip) << "a mask's colours give way to its clip colour";

    // The next frame masks again with a new clip colour.
    masked->setDirty(SObject::kChanged);
    paint();
    EXPECT_EQ(at(12, 12), kRed);
    EXPECT_EQ(at(7, 7), kBlue);
}

TEST_F(MaskRenderTest, AClipLayerClipsTheSiblingsUpToItsClipDepth)
{
    SObject* layer = clipLayer(box(10, 10, 30, 30, kGreen), 1, 3);
    add(root(), box(0, 0, 20, 20, kRed), 2);
    // A nested bracket: clipped by both.
    clipLayer(box(15, 15, 40, 40, kGreen), 3, 5);
    add(root(), box(0, 0, 40, 40, kBlue), 4);
    add(root(), box(0, 30, 10, 40, kGreen), 6);
    test::RecordingRegionTelemetry telemetry;
    list->setTelemetry(&telemetry);
    paint();

    CairoScene cairo;
    cairo.rect(0, 0, 20, 20, kRed, {{10, 10, 20, 20}});
    // Blue covers 0..40, but 10..30 met with 15..40 leaves 15..30. (17, 17) and (25, 25) are blue;
    // (12, 12) keeps the red, which only the outer bracket clips; (35, 35) and (12, 25) stay
    // background.
    cairo.rect(0, 0, 40, 40, kBlue, {{10, 10, 20, 20}, {15, 15, 25, 25}});
    cairo.rect(0, 30, 10, 10, kGreen);
    for (auto [x, y] : {std::pair{5, 5}, {12, 12}, {17, 17}, {25, 25}, {35, 35}, {5, 35}, {12, 25}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(at(x, y), cairo.at(x, y));
    }
    EXPECT_TRUE(layer->hasFlags(SObject::kDrawn));
    // Nested brackets report inside out; the root, without bounds of its
    // own, last.
    const std::string empty = std::to_string(SRECT::kEmpty);
    // Objects report their whole bounds rather than the clipped part: red gives 0,0 20,20 although
    // only 10..20 of it shows. A bracket reports once the siblings it clips are done, so blue
    // comes before the nested bracket and that one before the outer.
    const std::vector<std::string> expected{
        ".rend.update.object 0,0 20,20",
        ".rend.update.object 0,0 40,40",
        ".rend.update.object.clipbracket 15,15 40,40",
        ".rend.update.object.clipbracket 10,10 30,30",
        ".rend.update.object 0,30 10,40",
        ".rend.update.object " + empty + "," + empty + " " + empty + "," + empty,
    };
    EXPECT_EQ(telemetry.regions, expected);
}

TEST_F(MaskRenderTest, ABracketOutsideTheDirtyAreaSkipsItsSiblings)
{
    clipLayer(box(30, 30, 40, 40, kGreen), 1, 3);
    // This box lies wholly within the dirty area, so it is skipped on account of its bracket and
    // not of its own place. The next one, at depth 4, is past clip depth 3 and is drawn.
    SObject* clipped = add(root(), box(0, 0, 10, 10, kRed), 2);
    SObject* after = add(root(), box(0, 0, 10, 10, kBlue), 4);
    paint({SRECT{0, 10, 0, 10}});
    EXPECT_EQ(clipped->edges(), nullptr) << "not built";
    EXPECT_FALSE(clipped->hasFlags(SObject::kDrawn));
    EXPECT_TRUE(after->hasFlags(SObject::kDrawn));
    EXPECT_EQ(at(5, 5), kBlue);
}

TEST_F(MaskRenderTest, AClipLayerWithoutAClipAreaLeavesItsSiblingsUnclipped)
{
    // A video draws nothing here, as a text field without outlines would.
    SObject* layer = clipLayer(record(SCharacter::kVideo, 60, SRECT{0, 5 * kPixel, 0, 5 * kPixel}, {}), 1, 3);
    SObject* sibling = add(root(), box(0, 0, 20, 20, kRed), 2);
    paint();
    EXPECT_EQ(layer->fills(), nullptr);
    EXPECT_TRUE(sibling->hasFlags(SObject::kDrawn));
    // The pixel (15, 15) is outside the video's own 0..5 bounds, so red here shows that those
    // bounds are not taken as a clip in place of the absent area.
    EXPECT_EQ(at(15, 15), kRed);
}

// Runs the same scenes with a recording GPU drawing set on the player, so that the calls made to
// the renderer are judged instead of pixels.
class GpuMaskTest : public MaskRenderTest {
protected:
    void SetUp() override
    {
        MaskRenderTest::SetUp();
        player->gpu().drawing = &gpu;
    }
    void TearDown() override
    {
        // The characters cache meshes made through gpu, so these are let go before the scene
        // itself is taken down.
        for (auto& c : characters)
            c->releaseCachedResources();
        MaskRenderTest::TearDown();
    }
    // Drops tessellations and draws, leaving the calls that open, close and pop stencil levels, in
    // their order.
    std::vector<std::string> levelCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& call : gpu.calls) {
            // rfind with position 0 can match only at the start of the string, so this tests for a
            // prefix.
            if (call.rfind("tessellate", 0) != 0 && call.rfind("draw", 0) != 0)
                out.push_back(call);
        }
        return out;
    }
    RecordingGpuDrawing gpu;
};

TEST_F(GpuMaskTest, ClipBracketsAreStencilLevelsScissoredToTheirContent)
{
    clipLayer(box(10, 10, 30, 30, kGreen), 1, 4);
    add(root(), box(0, 0, 20, 20, kRed), 2);
    clipLayer(box(15, 15, 40, 40, kGreen), 3, 4);
    add(root(), box(12, 12, 16, 16, kBlue), 4);
    add(root(), box(0, 0, 5, 5, kBlue), 5);
    paint();
    // The outer scissor: the siblings' union (0..20) met with the layer
    // (10..30); the nested one: its one sibling met with it.
    const std::vector<std::string> expected{"mask on 0,0", "begin 10,10 20,20", "close", "mask off",
                                            "mask on 0,0", "begin 15,15 16,16", "close", "mask off",
                                            "pop",         "pop"};
    // Each level is written between mask on and mask off and stays open for its content until its
    // pop. The nested level therefore opens before the outer one pops, and both pops come last.
    // The box at depth 5 is past both clip depths and adds no level.
    EXPECT_EQ(levelCalls(), expected);
    EXPECT_EQ(gpu.depth, 0);
}

TEST_F(GpuMaskTest, AMaskThatMissesItsObjectLeavesAnEmptyScissor)
{
    SObject* masked = add(root(), box(0, 0, 10, 10, kRed), 1);
    SObject* mask = add(root(), box(20, 20, 30, 30, kGreen), 2);
    ASSERT_TRUE(masked->setMask(mask));
    SObject* meeting = add(root(), box(0, 0, 10, 10, kRed), 3);
    SObject* meetingMask = add(root(), box(5, 5, 30, 30, kGreen), 4);
    ASSERT_TRUE(meeting->setMask(meetingMask));
    paint();
    const std::vector<std::string> levels = levelCalls();
    // Each mask gives five calls: mask on, begin, close, mask off, pop. The indices below rely on
    // this, so a wrong count ends the test here.
    ASSERT_EQ(levels.size(), 10u);
    // Masks given by setMask record 1 as the first number, where the clip layers of the test above
    // record 0.
    EXPECT_EQ(levels[0], "mask on 1,0");
    const std::string emptyScissor = "begin " + std::to_string(SRECT::kEmpty) + "," + std::to_string(SRECT::kEmpty) + " " +
                                     std::to_string(SRECT::kEmpty) + "," + std::to_string(SRECT::kEmpty);
    // The mask at 20..30 does not meet the object at 0..10. The level is still opened and popped,
    // with an empty scissor, so begins and pops stay paired.
    EXPECT_EQ(levels[1], emptyScissor);
    EXPECT_EQ(levels[4], "pop");
    // 0..10 met with 5..30.
    EXPECT_EQ(levels[6], "begin 5,5 10,10");
    EXPECT_EQ(levels[9], "pop");
}

} // namespace
} // namespace coreplayer
