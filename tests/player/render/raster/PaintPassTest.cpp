// A paint pass over a 32-bit destination: the background, clear and bitmap
// rectangles, what fills read below them, and flushing part of a pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"
#include "tests/player/render/raster/TestEdgeLists.h"
#include "vm/gc/TelemetrySpan.h"
#include "vm/gc/TelemetryTarget.h"

namespace coreplayer {
namespace {

// Runs paint passes on small 32-bit destinations and reads the pixels back. Work is queued on a
// context from the bottom up, such as a background, rectangles and solid shapes, and
// paintDirtyBits or flush then paints it. Most tests share a helper that owns the pixel memory,
// the context and the edges together and releases the context's background and rectangle fills at
// the end. The remaining ones use a context of their own to check a locked surface, clip
// rectangles, point scaling, the busy flag and timing.
constexpr int32_t kPassSide = 40;

// Member order matters: the pixels are built before the context and destroyed after it, so the
// memory attached to the context outlasts it. The constructor leaves the context ready for
// queuing, with no edges and bounds over the full square.
struct PassTarget {
    // The starting value is one a test can recognise, which shows whether a pass wrote a pixel or
    // left it.
    explicit PassTarget(int32_t factor, uint32_t garbage = 0x5a5a5a5a) : pixels(kPassSide * kPassSide, garbage)
    {
        context.beginPaint(nullptr, nullptr, factor);
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kPassSide * 4, kPassSide,
                                  kDestinationAlpha32);
        context.setPaintBounds(SRECT{0, kPassSide, 0, kPassSide});
        context.resetEdges();
    }
    // Runs while the context and the pixels are still whole, and also for tests that queued no
    // background or bitmap rectangles.
    ~PassTarget()
    {
        context.releaseBackground();
        context.freeRectFills();
    }
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y * kPassSide + x)]; }
    // A rectangle of one solid fill, queued above what came before.
    void addRect(RColor& fill, const SRECT& rect, uint32_t argb)
    {
        // Splits the colour into channels: 0x80000000 is black with an alpha of 128.
        fill.setSolid(nullptr, int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff), int32_t(argb & 0xff),
                      int32_t(argb >> 24));
        fill.prepare(&context);
        // A closed outline, clockwise on screen, in whole pixels; the factor is applied when the
        // pieces are made.
        const std::vector<TestSegment> path{testLine(rect.xmin, rect.ymin, rect.xmax, rect.ymin),
                                            testLine(rect.xmax, rect.ymin, rect.xmax, rect.ymax),
                                            testLine(rect.xmax, rect.ymax, rect.xmin, rect.ymax),
                                            testLine(rect.xmin, rect.ymax, rect.xmin, rect.ymin)};
        // The list is stored because the edges are used later, when the pass paints. Growing the
        // outer vector moves the inner ones without moving their elements, so pointers queued
        // earlier stay valid. The fill belongs to the caller and must also last until painting.
        edgeLists.push_back(testEdgesFromPieces(testMonotonePieces(path, context.factor()), &fill, REdge::kNonZero));
        context.addEdges(edgeLists.back().data(), &fill, nullptr, nullptr);
    }

    std::vector<uint32_t> pixels;
    RasterContext context;
    std::vector<std::vector<REdge>> edgeLists;
};

TEST(PaintPassTest, BackgroundWithClearRectanglesBelowLaterShapes)
{
    for (int32_t factor : {1, 4}) {
        SCOPED_TRACE(factor);
        PassTarget target(factor);
        // Rectangles are written xmin, xmax, ymin, ymax, so the second one has no width.
        const SRECT clears[] = {{2, 10, 2, 10}, {5, 5, 0, 40}, {30, 38, 30, 38}};
        target.context.addBackground(0x336699, false, clears, 3);
        RColor above;
        // Overlaps the first clear rectangle in columns and rows 8 and 9, which is where the order
        // of the layers can be seen.
        target.addRect(above, SRECT{8, 20, 8, 20}, 0xffff0000);
        target.context.paintDirtyBits();
        EXPECT_EQ(target.at(0, 0), 0xff336699u);
        EXPECT_EQ(target.at(39, 39), 0xff336699u);
        // Cleared pixels become 0, neither the background colour nor the starting garbage.
        EXPECT_EQ(target.at(3, 3), 0u) << "cleared";
        EXPECT_EQ(target.at(35, 35), 0u);
        EXPECT_EQ(target.at(5, 20), 0xff336699u) << "a rectangle without width clears nothing";
        EXPECT_EQ(target.at(9, 9), 0xffff0000u) << "later shapes lie above the clear rectangles";
    }
    PassTarget transparent(2);
    const SRECT clear{2, 10, 2, 10};
    // With the second argument true the colour is not painted, yet the pass still writes: the
    // garbage has to turn into 0 everywhere, inside the clear rectangle and outside it.
    transparent.context.addBackground(0x336699, true, &clear, 1);
    transparent.context.paintDirtyBits();
    for (uint32_t pixel : transparent.pixels)
        EXPECT_EQ(pixel, 0u);
}

TEST(PaintPassTest, BitmapRectanglesWithoutBitmapsAreBlackAndAnyNumberFit)
{
    PassTarget target(2);
    target.context.addBackground(0xffffff, false, nullptr, 0);
    std::vector<RasterContext::BitmapRect> entries;
    // Entry i is one pixel wide at column 2 * i and two rows high from row i. Odd columns stay
    // free, so a rectangle drawn too wide would blacken a pixel that should be white.
    for (int32_t i = 0; i < 20; ++i)
        entries.push_back({SRECT{i * 2, i * 2 + 1, i, i + 2}, SRECT{0, 4, 0, 4}});
    entries.push_back({SRECT{30, 30, 0, 10}, SRECT{0, 4, 0, 4}});
    // No bitmaps are passed, and each non-empty destination rectangle is expected to come out
    // opaque black.
    target.context.addBitmapRects(entries.data(), nullptr, int32_t(entries.size()), false);
    target.context.paintDirtyBits();
    for (int32_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(target.at(i * 2, i), 0xff000000u);
        EXPECT_EQ(target.at(i * 2, i + 1), 0xff000000u);
        EXPECT_EQ(target.at(i * 2 + 1, i), 0xffffffffu);
    }
    // Column 30 is otherwise covered in rows 15 and 16 alone, so a black pixel in row 5 could come
    // only from the rectangle without width.
    EXPECT_EQ(target.at(30, 5), 0xffffffffu) << "an empty destination adds nothing";
}

TEST(PaintPassTest, FillsSeeWhiteBelowThemUntilAFlushThenTheSurface)
{
    // No background: a half-transparent fill reads opaque white below it,
    // whatever the surface held.
    PassTarget target(1, 0x00000000);
    RColor first;
    target.addRect(first, SRECT{0, 10, 0, 10}, 0x80000000);
    // False during the first step, when fills assume white below them, and true once a flush has
    // put real pixels on the surface.
    EXPECT_FALSE(target.context.blendWithDestination());
    target.context.flush();
    EXPECT_TRUE(target.context.blendWithDestination());
    const uint32_t overWhite = target.at(5, 5);
    EXPECT_EQ(overWhite >> 24, 0xffu);
    // Black at alpha 128 over white leaves 255 * 127 / 255 = 127; the tolerance of one allows for
    // rounding.
    EXPECT_NEAR(int(overWhite & 0xff), 127, 1);
    EXPECT_EQ(target.at(15, 15), 0u) << "outside the queued edges nothing is painted";

    // After the flush the same fill blends over what the first step painted.
    RColor second;
    target.addRect(second, SRECT{0, 10, 0, 10}, 0x80000000);
    target.context.flush();
    // The second layer halves what the first left, 127 * 127 / 255 being about 63. Reading white
    // again would give 127.
    EXPECT_NEAR(int(target.at(5, 5) & 0xff), 63, 1);
    EXPECT_EQ(target.at(5, 5) >> 24, 0xffu);
    // Nothing queued: a flush paints nothing.
    target.context.flush();
    // Had the earlier edges stayed queued, this flush would have darkened the pixel again to about
    // 31.
    EXPECT_NEAR(int(target.at(5, 5) & 0xff), 63, 1);
}

TEST(PaintPassTest, AClipFillHidesNothingBelowItAndShowsWhatItClipsInsideIt)
{
    struct Case {
        int32_t factor;
        uint8_t clipRule;
    } const cases[] = {{1, REdge::kEvenOdd}, {4, REdge::kEvenOdd}, {1, REdge::kNonZero}, {4, REdge::kNonZero}};
    for (const Case& c : cases) {
        const int32_t factor = c.factor;
        const uint8_t clipRule = c.clipRule;
        SCOPED_TRACE(std::to_string(factor) + " rule " + std::to_string(clipRule));
        PassTarget target(factor);
        target.context.addBackground(0xffffff, false, nullptr, 0);
        RColor below;
        // Blue over the full width of rows 0 to 19, queued first so that the clip and the clipped
        // shape lie above it.
        target.addRect(below, SRECT{0, 40, 0, 20}, 0xff0000ff);
        // Like addRect, but for a fill that is already prepared and with the clip to apply, which
        // is null for the clip shape itself.
        const auto queue = [&](RColor& fill, const SRECT& r, RColor* clip, uint8_t rule = REdge::kNonZero) {
            const std::vector<TestSegment> path{testLine(r.xmin, r.ymin, r.xmax, r.ymin), testLine(r.xmax, r.ymin, r.xmax, r.ymax),
                                                testLine(r.xmax, r.ymax, r.xmin, r.ymax), testLine(r.xmin, r.ymax, r.xmin, r.ymin)};
            target.edgeLists.push_back(testEdgesFromPieces(testMonotonePieces(path, factor), &fill, rule));
            target.context.addEdges(target.edgeLists.back().data(), &fill, clip, nullptr);
        };
        RColor clip;
        // A clip fill has no colour; its edges mark the area in which fills that name it may show.
        clip.setKind(RColor::kClip);
        clip.prepare(&target.context);
        // Leaving a non-zero clip paints what it showed before its mark drops.
        queue(clip, SRECT{10, 30, 0, 40}, nullptr, clipRule);
        RColor clipped;
        clipped.setSolid(nullptr, 255, 0, 0, 255);
        clipped.prepare(&target.context);
        // Red spans the full width of rows 10 to 39 but names the clip, so it can appear in
        // columns 10 to 29 alone.
        queue(clipped, SRECT{0, 40, 10, 40}, &clip);
        target.context.paintDirtyBits();
        EXPECT_EQ(target.at(20, 5), 0xff0000ffu) << "the clip area alone hides nothing";
        EXPECT_EQ(target.at(20, 15), 0xffff0000u);
        EXPECT_EQ(target.at(20, 30), 0xffff0000u);
        EXPECT_EQ(target.at(5, 15), 0xff0000ffu) << "clipped away";
        // Outside the clip and below the blue rectangle, so the white background is what remains.
        EXPECT_EQ(target.at(35, 30), 0xffffffffu);
    }
}

} // namespace
} // namespace coreplayer

namespace coreplayer {
namespace {

// The base class constructor takes a lock by reference; at namespace scope it outlives any surface
// made here.
TVgc::SpinLock g_paintPassLock;

// A 32-bit surface over heap pixels that counts the notices of painting.
class PaintPassSurface : public PlatformBitmap {
public:
    // The base is built before the memory member, so no pixel pointer can be passed up at this
    // point; mapBits supplies it later.
    PaintPassSurface(int32_t width, int32_t height)
        : PlatformBitmap(g_paintPassLock, width, height, kPlatformPremultiplied32, 0)
        , memory(size_t(width * height), 0x77777777)
    {
    }
    bool isValid() const override { return true; }
    bool mapBits() override
    {
        // The vector is never resized, so the pointer stays good for the life of the surface. The
        // pitch is in bytes.
        setPixels(reinterpret_cast<uint8_t*>(memory.data()), width() * 4);
        return true;
    }
    void willPaint() override { ++paints; }

    std::vector<uint32_t> memory;
    int paints = 0;
};

TEST(PaintPassTest, APassOverALockedSurfaceKeepsToItsClip)
{
    PaintPassSurface surface(30, 20);
    // The lock is held from before beginPaint until the background has been released, and the
    // memory is examined after unlocking.
    ASSERT_TRUE(surface.lock(nullptr));
    RasterContext context;
    const SRECT clip{5, 25, 4, 16};
    context.beginPaint(&surface, &clip, 4);
    context.resetEdges();
    context.addBackground(0xff8000, false, nullptr, 0);
    context.paintDirtyBits();
    // Done by hand, as this test does not use the helper whose destructor would do it.
    context.releaseBackground();
    surface.unlock();
    // The surface is told once for the whole pass, not once for each row or sub-row.
    EXPECT_EQ(surface.paints, 1);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            // The clip includes its left and top sides and leaves out its right and bottom ones:
            // column 24 is painted and column 25 keeps the filler.
            const bool inside = x >= 5 && x < 25 && y >= 4 && y < 16;
            EXPECT_EQ(surface.memory[size_t(y * 30 + x)], inside ? 0xffff8000u : 0x77777777u) << x << "," << y;
        }
    }
}

} // namespace
} // namespace coreplayer

namespace coreplayer {
namespace {

TEST(PaintPassTest, ClipRectanglesPointsAndTheBusyFlag)
{
    RasterContext context;
    context.beginPaint(nullptr, nullptr, 4);
    context.setPaintBounds(SRECT{0, 100, 0, 100});
    // Bounds set without a list of rectangles count as one clip rectangle.
    EXPECT_EQ(context.clipRectCount(), 1);
    // Tested in sub-pixels: at factor 4 the right bound of 100 lies at 400, so a rectangle
    // starting at 396 still overlaps.
    EXPECT_TRUE(context.intersectsClip(SRECT{396, 420, 0, 8}));
    const SRECT dirty[] = {{0, 10, 0, 10}, {50, 60, 50, 60}, SRECT{}, {90, 95, 0, 5}};
    // The empty third rectangle takes up a slot, so the fourth is the one dropped.
    context.setClipRects(dirty, 4);
    EXPECT_EQ(context.clipRectCount(), 3) << "three at most";
    struct Case {
        // In sub-pixels, unlike the list above: {50, 60, 50, 60} becomes 200 to 240 both ways, and
        // the dropped rectangle would have been 360 to 380 across.
        SRECT rect;
        bool meets;
    } const cases[] = {
        {{0, 4, 0, 4}, true},
        {{39, 41, 39, 41}, true},
        {{40, 44, 0, 40}, false}, // touches the first rectangle's right side only
        {{200, 240, 200, 240}, true},
        {{360, 380, 0, 20}, false}, // the fourth rectangle was not kept
        {SRECT{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.xmin << "," << c.rect.ymin);
        EXPECT_EQ(context.intersectsClip(c.rect), c.meets);
    }

    SPOINT point{-3, 5};
    context.scalePoint(point);
    EXPECT_EQ(point.x, -12);
    EXPECT_EQ(point.y, 20);
    point = {-3, 5};
    // Shifting -3 right by two gives -1, where a division would give 0; 5 gives 1 either way.
    context.unscalePoint(point);
    EXPECT_EQ(point.x, -1) << "arithmetic shifts round down";
    EXPECT_EQ(point.y, 1);

    EXPECT_TRUE(context.tryAcquire());
    // The flag is not re-entrant: a second attempt fails even on the same thread, until release.
    EXPECT_FALSE(context.tryAcquire());
    context.release();
    EXPECT_TRUE(context.tryAcquire());
}

} // namespace
} // namespace coreplayer

namespace coreplayer {
namespace {

// Reports itself active, keeps the span names as copies and ticks once per clock reading, so no
// test depends on real time.
class PaintPassTelemetry : public TVgc::TelemetryTarget {
public:
    bool isActive() const override { return true; }
    uint64_t clock() override { return ++ticks; }
    void reportSpan(const char* name, uint64_t, uint8_t, uint64_t) override { names.push_back(name); }

    uint64_t ticks = 0;
    std::vector<std::string> names;
};

TEST(PaintPassTest, EachPassWithPixelsIsTimed)
{
    // Declared before the target, so it is still there when the context that points to it is
    // destroyed.
    PaintPassTelemetry telemetry;
    PassTarget target(2);
    target.context.setTelemetry(&telemetry);
    target.context.addBackground(0x010203, false, nullptr, 0);
    target.context.paintDirtyBits();
    EXPECT_EQ(telemetry.names, std::vector<std::string>{".rend.paintbits"});
    // The span must be closed by the time the pass returns, not merely reported.
    EXPECT_EQ(telemetry.openSpans(), 0);

    // Neither beginPaint nor attachDestination is called, so this context has nothing to paint
    // into and the call must return without opening a span.
    RasterContext detached;
    detached.setTelemetry(&telemetry);
    detached.paintDirtyBits();
    EXPECT_EQ(telemetry.names.size(), 1u) << "no pixels, no pass";
}

} // namespace
} // namespace coreplayer
