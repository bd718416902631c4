// The raster context's edges: the clip in sub-pixels and its buckets,
// queueing (invisible shapes, edges above the clip, edges without a fill),
// activation at a scan line, stepping and dropping, sorting by x, and the
// layer stacks fills receive when queued.

#include <gtest/gtest.h>

#include <vector>

#include "host/FaultyVirtualMemory.h"
#include "player/geom/Matrix.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {
namespace {

// Drives a RasterContext by hand through the stages of a paint and reads its state after each. The
// fixture begins a paint at factor 4 over a small in-memory surface and prepares one opaque red
// fill. Tests then link REdge objects through next and queue them with addEdges. Those that follow
// scan lines set the current y, activate that line's bucket, then advance and sort. The context
// keeps pointers to the queued edges, so the edges must outlive every later call that walks them.
TVgc::SpinLock g_edgesTestLock;

class EdgesTestSurface : public PlatformBitmap {
public:
    EdgesTestSurface(int32_t width, int32_t height)
        : PlatformBitmap(g_edgesTestLock, width, height, kPlatformPremultiplied32, 0), memory(size_t(width * height))
    {
        // Locking waits for the constructor body because mapBits hands out the address of memory,
        // which is constructed after the base class.
        lock(nullptr);
    }
    // Unlocks while memory still exists; members are destroyed only after this body.
    ~EdgesTestSurface() override { unlock(); }
    bool isValid() const override { return true; }
    bool mapBits() override
    {
        // The stride is in bytes: 32 pixels of 4 bytes give 128 per row.
        setPixels(reinterpret_cast<uint8_t*>(memory.data()), width() * 4);
        return true;
    }
    std::vector<uint32_t> memory;
};

REdge edgeFor(RColor* fill, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    REdge edge;
    edge.fill0 = fill;
    edge.x1 = x1;
    edge.y1 = y1;
    edge.x2 = x2;
    edge.y2 = y2;
    return edge;
}

std::vector<int32_t> activeXs(const RasterContext& context)
{
    std::vector<int32_t> xs;
    // Follows the context's own links without sorting, so comparisons check the order of the list
    // as well as its contents.
    for (RActiveEdge* edge = context.activeEdges(); edge; edge = edge->next)
        xs.push_back(edge->x);
    return xs;
}

class RasterContextEdgesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The order is xmin, xmax, ymin, ymax in whole pixels. At factor 4 the rows 4 to 20 become
        // sub-pixel rows 16 to 80.
        const SRECT clip{2, 30, 4, 20};
        context.beginPaint(&surface, &clip, 4);
        context.resetEdges();
        fill.setSolid(nullptr, 255, 0, 0, 255);
        fill.prepare(&context);
    }

    EdgesTestSurface surface{32, 24};
    RasterContext context;
    RColor fill;
};

TEST_F(RasterContextEdgesTest, TheClipIsInSubPixelsWithABucketPerScanLine)
{
    EXPECT_EQ(context.bounds().xmin, 2);
    EXPECT_EQ(context.bounds().ymax, 20);
    EXPECT_EQ(context.clip().xmin, 8);
    EXPECT_EQ(context.clip().ymin, 16);
    EXPECT_EQ(context.clip().ymax, 80);
    // 80 - 16 + 1: one bucket more than the 64 sub-pixel rows between the clip's limits.
    EXPECT_EQ(context.bucketCount(), 65);
    EXPECT_TRUE(context.hasDestination());
    EXPECT_TRUE(context.nothingToPaint());
}

TEST_F(RasterContextEdgesTest, EdgesAreBucketedByTheirFirstScanLineWithinTheClip)
{
    REdge above = edgeFor(&fill, 20, 0, 20, 40);
    REdge inside = edgeFor(&fill, 30, 30, 50, 31);
    REdge below = edgeFor(&fill, 30, 81, 30, 90);
    // y2 is exclusive, so an edge ending at 16 covers no row of a clip that starts there.
    REdge ended = edgeFor(&fill, 30, 0, 30, 16);
    above.next = &inside;
    inside.next = &below;
    below.next = &ended;
    ASSERT_TRUE(context.addEdges(&above, &fill, nullptr, nullptr));
    // Row 0 lies above the clip and is clamped to its first bucket. The ended edge was queued
    // later and would stand in front here had it been kept.
    EXPECT_EQ(context.bucket(0), &above);
    // Buckets count from the clip's top: 30 - 16 = 14.
    EXPECT_EQ(context.bucket(14), &inside);
    EXPECT_FALSE(context.nothingToPaint());
    // The bounds keep the edge's real top, 0, although its bucket was clamped to row 16.
    EXPECT_EQ(context.edgeBounds().ymin, 0);
    EXPECT_EQ(context.edgeBounds().xmax, 50);
    EXPECT_EQ(context.depthCounter(), 0x10000);

    // Activated at the clip's first scan line, the edge from above starts
    // there.
    context.setCurrentY(16);
    context.activateEdges(16);
    EXPECT_EQ(activeXs(context), std::vector<int32_t>{20});
}

TEST_F(RasterContextEdgesTest, AOneScanLineEdgeIsActiveForExactlyOne)
{
    REdge single = edgeFor(&fill, 30, 30, 34, 31);
    REdge vanished = edgeFor(&fill, 40, 30, 40, 30);
    single.next = &vanished;
    ASSERT_TRUE(context.addEdges(&single, &fill, nullptr, nullptr));
    context.setCurrentY(30);
    context.activateEdges(30);
    EXPECT_EQ(activeXs(context), std::vector<int32_t>{30}) << "an edge ending at its first line is skipped";
    EXPECT_EQ(context.classCount(2), 1);
    // Stepping from row 30 reaches 31, the edge's y2, so it is dropped and its class count must
    // fall with it.
    context.advanceActiveEdges(30);
    EXPECT_EQ(context.activeEdges(), nullptr);
    EXPECT_EQ(context.classCount(2), 0);
}

TEST_F(RasterContextEdgesTest, ActiveEdgesStayOrderedByX)
{
    // The slopes are +1, -1 and 0 per row, so all three edges meet at x 35 on row 35 and leave in
    // the opposite order.
    REdge left = edgeFor(&fill, 20, 20, 60, 60);
    REdge right = edgeFor(&fill, 50, 20, 10, 60);
    REdge middle = edgeFor(&fill, 35, 20, 35, 60);
    left.next = &right;
    right.next = &middle;
    ASSERT_TRUE(context.addEdges(&left, &fill, nullptr, nullptr));
    context.setCurrentY(20);
    context.activateEdges(20);
    EXPECT_EQ(activeXs(context), (std::vector<int32_t>{20, 35, 50}));
    for (int32_t y = 20; y < 40; ++y) {
        context.advanceActiveEdges(y);
        context.sortActiveEdges();
    }
    // After 20 steps left is at 20 + 20 = 40 and right at 50 - 20 = 30, so the two have changed
    // places around middle.
    EXPECT_EQ(activeXs(context), (std::vector<int32_t>{30, 35, 40}));
    for (int32_t y = 40; y < 50; ++y) {
        context.advanceActiveEdges(y);
        context.sortActiveEdges();
    }
    EXPECT_EQ(activeXs(context), (std::vector<int32_t>{20, 35, 50}));
    EXPECT_FALSE(context.needsSort());
}

// One block holds 819 active edges: with the second block refused, the
// edges of the bucket after the 819th stay unpainted, and the process goes on.
TEST_F(RasterContextEdgesTest, ARefusedActiveEdgeBlockLeavesTheRestOfTheBucket)
{
    constexpr int32_t kBlockEdges = 819;
    std::vector<REdge> crowded;
    // The bound is inclusive: 820 edges with x from 8 to 827, one more than a block holds.
    for (int32_t i = 0; i <= kBlockEdges; ++i)
        crowded.push_back(edgeFor(&fill, 8 + i, 20, 8 + i, 40));
    // Linked only once the vector is full, since growing it would move the edges and leave the
    // pointers dangling.
    for (size_t i = 0; i + 1 < crowded.size(); ++i)
        crowded[i].next = &crowded[i + 1];
    REdge later = edgeFor(&fill, 50, 21, 50, 40);
    ASSERT_TRUE(context.addEdges(crowded.data(), &fill, nullptr, nullptr));
    ASSERT_TRUE(context.addEdges(&later, &fill, nullptr, nullptr));
    {
        host::FaultyVirtualMemory refusing;
        refusing.commitsBeforeFailure = 1;
        context.setCurrentY(20);
        context.activateEdges(20);
        // The count includes the refused attempt: one commit succeeds and the second fails.
        EXPECT_EQ(refusing.commits, 2);
    }
    // A bucket is pushed in front: the list's first edge comes last.
    const std::vector<int32_t> xs = activeXs(context);
    ASSERT_EQ(xs.size(), size_t(kBlockEdges));
    // The bucket runs from x 827 down to 8, so the 819 edges that fit end at 9 and the edge at 8
    // is left out.
    EXPECT_EQ(xs.front(), 9);
    EXPECT_EQ(context.classCount(0) + context.classCount(1) + context.classCount(2), kBlockEdges);

    context.setCurrentY(21);
    context.activateEdges(21);
    // 819 plus the later edge; the one refused on row 20 is not tried again.
    EXPECT_EQ(activeXs(context).size(), size_t(kBlockEdges + 1)) << "the next scan line gets a block again";
}

TEST_F(RasterContextEdgesTest, InvisibleShapesAndEdgesWithoutFills)
{
    RColor clear;
    clear.setSolid(nullptr, 9, 9, 9, 0);
    REdge edge = edgeFor(&clear, 20, 20, 20, 30);
    EXPECT_FALSE(context.addEdges(&edge, &clear, nullptr, nullptr)) << "every fill fully transparent";
    EXPECT_EQ(context.bucket(4), nullptr);

    REdge orphan = edgeFor(nullptr, 20, 20, 20, 30);
    // The visible fill in the argument gets the list past the transparency check, so the edge's
    // own missing fill is what requests the abort.
    context.addEdges(&orphan, &fill, nullptr, nullptr);
    EXPECT_TRUE(context.abortRequested());
}

TEST_F(RasterContextEdgesTest, QueuedFillsTakeTheirGroupAndClipChain)
{
    LayerStack stack;
    stack.pushLevel(0, 3, nullptr);
    RColor clipFill;
    clipFill.setKind(RColor::kClip);
    REdge first = edgeFor(&fill, 20, 20, 20, 30);
    REdge second = edgeFor(&fill, 24, 20, 24, 30);
    context.addEdges(&first, nullptr, nullptr, nullptr);
    ASSERT_TRUE(context.addEdges(&second, &fill, &clipFill, &stack));
    ASSERT_NE(fill.layerStack(), nullptr);
    EXPECT_EQ(fill.layerStack()->count, 2) << "a normal level inside the blending group";
    EXPECT_EQ(fill.layerStack()->groupIds[0], 1);
    EXPECT_EQ(fill.layerStack()->modes[1], 1);
    // The fill's alpha is 255, yet inside a blending group it must be painted as transparent.
    EXPECT_EQ(fill.blend(), RColor::kTransparent);
    EXPECT_EQ(fill.clipChain(), &clipFill);
    // Only the upper 16 bits are compared; the mask leaves the lower half of the key open.
    EXPECT_EQ(fill.depthKey() & 0xffff0000, 0x10000);
    EXPECT_TRUE(context.opaqueDestination());
}

TEST_F(RasterContextEdgesTest, QueuedEdgesAreFoundAndEdgesBelowTheClipAreNot)
{
    REdge queued = edgeFor(&fill, 10, 20, 12, 40);
    REdge below = edgeFor(&fill, 10, 100, 12, 140);
    queued.next = &below;
    ASSERT_TRUE(context.addEdges(&queued, &fill, nullptr, nullptr));
    EXPECT_TRUE(context.containsEdge(queued));
    EXPECT_FALSE(context.containsEdge(below));
}

// A matrix into sub-pixels at factor 4 becomes one into pixels, in its own
// form.
TEST_F(RasterContextEdgesTest, MatricesAreUnscaledByTheFactor)
{
    MATRIX fixed;
    // 2.0 in 16.16 fixed point; a quarter of it is 0x8000, or 0.5. The translation is divided as a
    // plain integer, 40 / 4 = 10.
    fixed.a = 0x20000;
    fixed.c = 0x8000;
    fixed.tx = 40;
    fixed.ty = -80;
    MATRIX out;
    context.unscaleMatrix(fixed, out);
    EXPECT_FALSE(out.isFloat());
    EXPECT_EQ(out.a, 0x8000);
    EXPECT_EQ(out.c, 0x2000);
    // d was never set, so this is the identity's 0x10000 divided by 4.
    EXPECT_EQ(out.d, 0x4000);
    EXPECT_EQ(out.tx, 10);
    EXPECT_EQ(out.ty, -20);

    MATRIX floats;
    floats.setFloats(2.0f, 0.0f, 0.0f, 3.0f);
    context.unscaleMatrixInPlace(floats);
    EXPECT_TRUE(floats.isFloat());
    EXPECT_FLOAT_EQ(floats.fa(), 0.5f);
    EXPECT_FLOAT_EQ(floats.fd(), 0.75f);
}

} // namespace
} // namespace coreplayer
