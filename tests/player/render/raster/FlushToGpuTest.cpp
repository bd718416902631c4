// Flushing a pass into a surface drawn on the GPU: the queued rectangle is
// painted over the surface's memory while it is locked, and the surface's
// GPU drawing hears of the rectangle, also when the lock failed.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/BitmapGpuDrawing.h"
#include "player/render/surface/PlatformBitmap.h"
#include "tests/player/render/raster/TestEdgeLists.h"

namespace coreplayer {
namespace {

TVgc::SpinLock g_gpuFlushLock;

struct ChangedRect {
    SRECT rect;
    int32_t flags;
};

class GpuDrawingRecorder : public BitmapGpuDrawing {
public:
    void cpuChangedRect(const SRECT& rect, int32_t uploadFlags) override { changes.push_back({rect, uploadFlags}); }
    bool fillRect(const SRECT*, uint32_t) override { return false; }
    bool scrollContents(int32_t, int32_t, int32_t, int32_t) override { return false; }
    bool readPixels(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }

    std::vector<ChangedRect> changes;
};

// Memory mapped only while locked, like a texture's; mapping can be refused.
// Queueing refuses edges while a surface offers GPU drawing, so the double
// offers it only once the shapes are queued.
class GpuDrawnSurface : public PlatformBitmap {
public:
    GpuDrawnSurface(int32_t side, bool withGpuDrawing)
        : PlatformBitmap(g_gpuFlushLock, side, side, kPlatformPremultiplied32, 0)
        , memory(size_t(side) * size_t(side), 0xff0000ffu)
        , m_withGpuDrawing(withGpuDrawing)
    {
    }
    bool isValid() const override { return true; }
    bool mapBits() override
    {
        if (refuseMap)
            return false;
        setPixels(reinterpret_cast<uint8_t*>(memory.data()), width() * 4);
        return true;
    }
    void flushBits(bool) override { setPixels(nullptr, 0); }
    BitmapGpuDrawing* gpuDrawing() override { return m_withGpuDrawing && offersGpuDrawing ? &recorder : nullptr; }

    std::vector<uint32_t> memory;
    GpuDrawingRecorder recorder;
    bool refuseMap = false;
    bool offersGpuDrawing = false;

private:
    bool m_withGpuDrawing;
};

constexpr int32_t kGpuSide = 32;

struct GpuFlushRig {
    explicit GpuFlushRig(bool withGpuDrawing) : surface(kGpuSide, withGpuDrawing)
    {
        context.beginPaint(&surface, nullptr, 4);
        context.resetEdges();
        context.setGpuUploadFlags(3);
        // Half-alpha red, premultiplied, over x 8..20 and y 6..18.
        fill.setSolid(nullptr, 255, 0, 0, 128);
        fill.prepare(&context);
        const std::vector<TestSegment> path{testLine(8, 6, 20, 6), testLine(20, 6, 20, 18), testLine(20, 18, 8, 18),
                                            testLine(8, 18, 8, 6)};
        edges = testEdgesFromPieces(testMonotonePieces(path, 4), &fill, REdge::kNonZero);
        // The queued bounds take in control points: a line's lies on it.
        for (REdge& edge : edges) {
            edge.cx = edge.x1;
            edge.cy = edge.y1;
        }
        context.addEdges(edges.data(), &fill, nullptr, nullptr);
        surface.offersGpuDrawing = true;
    }
    uint32_t at(int32_t x, int32_t y) const { return surface.memory[size_t(y * kGpuSide + x)]; }

    GpuDrawnSurface surface;
    RasterContext context;
    RColor fill;
    std::vector<REdge> edges;
};

TEST(FlushToGpuTest, PaintsOverTheLockedMemoryAndReportsTheRectangle)
{
    GpuFlushRig rig(true);
    const bool blendedBefore = rig.context.blendWithDestination();
    rig.context.flushToGpu();

    ASSERT_EQ(rig.surface.recorder.changes.size(), 1u);
    const ChangedRect& change = rig.surface.recorder.changes[0];
    EXPECT_TRUE(SRECT::nearlyEqual(change.rect, SRECT{8, 20, 6, 18}, 0));
    EXPECT_EQ(change.flags, 3);
    // Blended over the blue the memory held, not over white.
    const uint32_t inside = rig.at(10, 10);
    EXPECT_NEAR(int(inside >> 16 & 0xff), 128, 1);
    EXPECT_NEAR(int(inside & 0xff), 127, 1);
    EXPECT_EQ(inside >> 24, 0xffu);
    EXPECT_EQ(rig.at(4, 4), 0xff0000ffu);
    EXPECT_EQ(rig.at(20, 10), 0xff0000ffu);
    EXPECT_EQ(rig.surface.lockCount(), 0);
    EXPECT_FALSE(rig.context.hasDestination()) << "the memory is not kept past the unlock";
    EXPECT_EQ(rig.context.blendWithDestination(), blendedBefore);
    EXPECT_FALSE(rig.context.hasEdges());
    EXPECT_TRUE(rig.context.topLevelAlphaErase());

    // Nothing queued since: nothing reported.
    rig.context.flushToGpu();
    EXPECT_EQ(rig.surface.recorder.changes.size(), 1u);
}

TEST(FlushToGpuTest, AFailedLockPaintsNothingButStillReportsTheRectangle)
{
    GpuFlushRig rig(true);
    rig.surface.refuseMap = true;
    rig.context.flushToGpu();
    ASSERT_EQ(rig.surface.recorder.changes.size(), 1u);
    EXPECT_TRUE(SRECT::nearlyEqual(rig.surface.recorder.changes[0].rect, SRECT{8, 20, 6, 18}, 0));
    for (uint32_t pixel : rig.surface.memory)
        ASSERT_EQ(pixel, 0xff0000ffu);
    EXPECT_FALSE(rig.context.hasEdges());
}

TEST(FlushToGpuTest, ASurfaceWithoutGpuDrawingKeepsItsEdges)
{
    GpuFlushRig rig(false);
    rig.context.flushToGpu();
    EXPECT_TRUE(rig.context.hasEdges());
    EXPECT_EQ(rig.at(10, 10), 0xff0000ffu);
}

} // namespace
} // namespace coreplayer
