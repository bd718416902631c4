// Bitmap fills over platform-backed cores, whose pixels a live source
// serves: painted through the source, its rows read once per band.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/bitmap/LivePixelSource.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"

namespace coreplayer {
namespace {

// Paints repeating bitmap fills whose pixels come from a fake live source, then compares the
// destination with the colours that source computes for the mapped positions. The source is
// attached to a core, the core goes into a fill, and the fill lies between two vertical edges that
// span the destination. The mapping is written into the fill's record after setBitmap and before
// prepare, and painting follows once the edges are queued. The source also counts its reads and
// can refuse them, so the tests can check how the rows were fetched as well as what was painted.
// The core's pointer to the source is cleared at the end of a test or case, while both still
// exist.
constexpr int32_t kLiveSide = 16;
// Opaque and unlike transparent black, so a pixel left alone can be told from one painted with 0.
constexpr uint32_t kLiveBackground = 0xff406080;

// Answers each pixel's position as its colour (or the colour its row
// and column parity pick), and counts the reads.
class GridSource : public LivePixelSource {
public:
    void attach() override {}
    void detach() override {}
    // The colour is stored even when the result is false, so a painter that ignored the result
    // would show grid colours where the missing-frame case expects 0.
    bool readPixel32(int32_t x, int32_t y, uint32_t& out) override
    {
        ++pixelReads;
        out = colourAt(x, y);
        return hasFrame;
    }
    // Counts one read per call, however many pixels are asked for. The buffer must have room for
    // count words, and they are filled even when the result is false.
    bool readRow32(int32_t x, int32_t y, int32_t count, uint32_t* out) override
    {
        ++rowReads;
        for (int32_t i = 0; i < count; ++i)
            out[i] = colourAt(x + i, y);
        return hasFrame;
    }
    bool readableInSoftware() const override { return readable; }

    // Depends only on the position and the stripes flag, so the tests call it for expected values
    // without disturbing the read counters.
    uint32_t colourAt(int32_t x, int32_t y) const
    {
        if (stripes)
            return x % 2 ? 0xffffffff : 0xff000000;
        // Column goes into red and row into green: (3, 2) gives 0xff030200. Both must stay in 0 to
        // 255 or they spill into the next channel; the largest core here is 64 by 64.
        return 0xff000000u | uint32_t(x) << 16 | uint32_t(y) << 8;
    }

    // Result of both read functions; false stands for a source that has no frame to show.
    bool hasFrame = true;
    bool readable = true;
    bool stripes = false;
    // Bands read at once.
    std::atomic<int32_t> pixelReads{0};
    std::atomic<int32_t> rowReads{0};
};

// Maps destination pixels to source positions in 16.16 fixed point. With a = 0x4000 and tx =
// 0x10000, destination column 5 lands at 0x24000, which is source column 2.
struct LiveMapping {
    int32_t a, b, c, d, tx, ty;
};

// The fill painted over the whole destination at factor 1.
std::vector<uint32_t> paintLive(SBitmapCore& core, const LiveMapping& m, const ColorTransform* transform)
{
    std::vector<uint32_t> pixels(size_t(kLiveSide) * kLiveSide, kLiveBackground);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, 1);
    // The row pitch is in bytes, hence four for each 32-bit pixel.
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kLiveSide * 4, kLiveSide,
                              kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kLiveSide, 0, kLiveSide});
    context.setSwfVersion(10);
    context.resetEdges();
    RColor fill;
    // The matrix passed here is empty; the real mapping is written field by field into the record
    // below, which has to happen before prepare.
    fill.setBitmap(transform, &core, MATRIX{}, false, true);
    BitmapFill& record = *fill.bitmapFill();
    record.a = m.a;
    record.b = m.b;
    record.c = m.c;
    record.d = m.d;
    record.tx = m.tx;
    record.ty = m.ty;
    fill.prepare(&context);
    REdge edges[2];
    for (int32_t i = 0; i < 2; ++i) {
        // Two upright edges at the left and right sides. Under the even-odd rule the fill is on
        // between them, so it covers the full width of each row.
        edges[i].x1 = edges[i].x2 = i == 0 ? 0 : kLiveSide;
        edges[i].y1 = 0;
        edges[i].y2 = kLiveSide;
        edges[i].rule = REdge::kEvenOdd;
        edges[i].fill0 = &fill;
    }
    // The edges are handed over as a list linked through next, starting at the first one. They and
    // the fill stay in scope until renderRuns has returned.
    edges[0].next = &edges[1];
    context.addEdges(edges, &fill, nullptr, nullptr);
    context.renderRuns(0, kLiveSide);
    return pixels;
}

void makeLiveCore(SBitmapCore& core, GridSource& source, int32_t width, int32_t height)
{
    // ASSERT_TRUE needs a function returning void and leaves just this helper, so no source is
    // attached when creation fails.
    ASSERT_TRUE(core.createBits(bmPlatform32, width, height, nullptr, false, true));
    core.setPixelSource(&source);
}

// Destination pixel (x, y) shows source pixel column(x, y), row(x, y);
// drawn opaque straight into the row, or through a colour transform.
TEST(LiveSourceFillTest, FillsShowTheSourcesPixels)
{
    ColorTransform dim;
    // A multiplier of 128 halves red, as 256 stands for one; the other channels keep their values.
    dim.red.multiplier = 128;
    dim.flags = 1;
    struct Case {
        const char* name;
        LiveMapping mapping;
        const ColorTransform* transform;
        // Gives the source column a destination pixel should show. In the mirrored case tx is 7.5,
        // so x = 0 reads column 7 and x = 7 reads column 0, while x = 8 falls at -0.5 and wraps
        // round to column 7 again.
        int32_t (*column)(int32_t x, int32_t y);
        int32_t (*row)(int32_t x, int32_t y);
    } const cases[] = {
        {"unscaled, repeated", {0x10000, 0, 0, 0x10000, 0, 0}, nullptr, [](int32_t x, int32_t) { return x % 8; },
         [](int32_t, int32_t y) { return y % 4; }},
        {"magnified four times", {0x4000, 0, 0, 0x4000, 0x10000, 0}, nullptr,
         [](int32_t x, int32_t) { return 1 + x / 4; }, [](int32_t, int32_t y) { return y / 4; }},
        {"mirrored, read pixel by pixel", {-0x10000, 0, 0, 0x10000, 0x78000, 0}, nullptr,
         [](int32_t x, int32_t) { return (7 - x % 8 + 8) % 8; }, [](int32_t, int32_t y) { return y % 4; }},
        {"transposed, read pixel by pixel", {0, 0x10000, 0x10000, 0, 0, 0}, nullptr,
         [](int32_t, int32_t y) { return y % 8; }, [](int32_t x, int32_t) { return x % 4; }},
        {"through a colour transform", {0x10000, 0, 0, 0x10000, 0, 0}, &dim, [](int32_t x, int32_t) { return x % 8; },
         [](int32_t, int32_t y) { return y % 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSource source;
        SBitmapCore core;
        makeLiveCore(core, source, 8, 4);
        const std::vector<uint32_t> pixels = paintLive(core, c.mapping, c.transform);
        // The destination is larger than the 8 by 4 core, so the unscaled cases also check the
        // repeat: row 5 shows source row 1.
        for (int32_t y = 0; y < kLiveSide; ++y) {
            for (int32_t x = 0; x < kLiveSide; ++x) {
                uint32_t expected = source.colourAt(c.column(x, y), c.row(x, y));
                // The same arithmetic on red alone: column 5 becomes 5 * 128 >> 8 = 2, with alpha,
                // green and blue passed through.
                if (c.transform)
                    expected = (expected & 0xff00ffff) | ((expected >> 16 & 0xff) * 128 >> 8) << 16;
                ASSERT_EQ(pixels[size_t(y * kLiveSide + x)], expected) << x << "," << y;
            }
        }
        core.setPixelSource(nullptr);
    }
}

// A 1-5-5-5 destination keeps the top five bits of each channel.
TEST(LiveSourceFillTest, SixteenBitDestinationsTakeTheTopFiveBits)
{
    GridSource source;
    SBitmapCore core;
    makeLiveCore(core, source, 8, 4);
    // The filler is a word the grid's colours never reduce to, so a pixel the fill missed fails
    // the comparison.
    std::vector<uint16_t> pixels(size_t(kLiveSide) * 4, 0x1234);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, 1);
    // Two bytes a pixel here, and four rows, which is the height of the core, so rows do not
    // repeat while columns do.
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kLiveSide * 2, 4, kDestination555);
    context.setPaintBounds(SRECT{0, kLiveSide, 0, 4});
    context.setSwfVersion(10);
    context.resetEdges();
    RColor fill;
    fill.setBitmap(nullptr, &core, MATRIX{}, false, true);
    BitmapFill& record = *fill.bitmapFill();
    // One source pixel for each destination pixel, with no offset.
    record.a = record.d = 0x10000;
    record.b = record.c = record.tx = record.ty = 0;
    fill.prepare(&context);
    REdge edges[2];
    for (int32_t i = 0; i < 2; ++i) {
        edges[i].x1 = edges[i].x2 = i == 0 ? 0 : kLiveSide;
        edges[i].y1 = 0;
        edges[i].y2 = 4;
        edges[i].rule = REdge::kEvenOdd;
        edges[i].fill0 = &fill;
    }
    edges[0].next = &edges[1];
    context.addEdges(edges, &fill, nullptr, nullptr);
    context.renderRuns(0, 4);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < kLiveSide; ++x) {
            const uint32_t word = source.colourAt(x % 8, y);
            // Red's bits 19 to 23 move to 10 to 14, green's 11 to 15 to 5 to 9, and blue's 3 to 7
            // to 0 to 4. The top bit stays clear.
            const auto expected =
                uint16_t((word >> 19 & 31) << 10 | (word >> 11 & 31) << 5 | (word >> 3 & 31));
            ASSERT_EQ(pixels[size_t(y * kLiveSide + x)], expected) << x << "," << y;
        }
    }
    core.setPixelSource(nullptr);
}

// Four destination rows share each source row: a band reads it once.
TEST(LiveSourceFillTest, EachSourceRowIsReadOncePerBand)
{
    GridSource source;
    SBitmapCore core;
    makeLiveCore(core, source, 8, 8);
    paintLive(core, {0x4000, 0, 0, 0x4000, 0, 0}, nullptr);
    // Sixteen destination rows at a quarter step cover source rows 0 to 3. Reading again for each
    // destination row would give 16.
    EXPECT_EQ(source.rowReads.load(), 4);
    EXPECT_EQ(source.pixelReads.load(), 0);
    core.setPixelSource(nullptr);
}

// Band threads keep rows of their own: each band shows the rows it maps.
TEST(LiveSourceFillTest, BandsPaintTheRowsTheyMap)
{
    // Not a multiple of four, so the bands cannot all be the same height. The last position maps
    // to 240 / 4 = 60, inside the 64 by 64 core, so nothing repeats.
    constexpr int32_t kSide = 241;
    GridSource source;
    SBitmapCore core;
    makeLiveCore(core, source, 64, 64);
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0);
    InstalledWorkerPool pool(4);
    // The pool and the CPU count must be in place before the pass, which is expected to split into
    // four bands.
    overrideCpuCount(4);
    {
        RasterContext context;
        context.beginPaint(nullptr, nullptr, 4);
        context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kSide * 4, kSide, kDestinationAlpha32);
        context.setPaintBounds(SRECT{0, kSide, 0, kSide});
        context.setSwfVersion(10);
        context.resetEdges();
        RColor fill;
        fill.setBitmap(nullptr, &core, MATRIX{}, false, true);
        BitmapFill& record = *fill.bitmapFill();
        // The mapping counts whole destination pixels even at factor 4, whereas the edges below
        // are in sub-pixels and so are multiplied by four.
        record.a = record.d = 0x4000;
        record.b = record.c = record.tx = record.ty = 0;
        fill.prepare(&context);
        REdge edges[2];
        for (int32_t i = 0; i < 2; ++i) {
            edges[i].x1 = edges[i].x2 = i == 0 ? 0 : kSide * 4;
            edges[i].y1 = 0;
            edges[i].y2 = kSide * 4;
            edges[i].rule = REdge::kEvenOdd;
            edges[i].fill0 = &fill;
        }
        edges[0].next = &edges[1];
        context.addEdges(edges, &fill, nullptr, nullptr);
        // Goes through the full pass instead of calling renderRuns, since this is the call whose
        // band count is checked next.
        context.paintDirtyBits();
        EXPECT_EQ(context.lastBandCount(), 4);
        // Empties the queue while the edges and the fill still exist; both are declared after the
        // context and so are destroyed before it.
        context.resetEdges();
    }
    // Ends the forced count of four, so that it does not reach tests run later in the same
    // process.
    overrideCpuCount(0);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x)
            ASSERT_EQ(pixels[size_t(y * kSide + x)], source.colourAt(x / 4, y / 4)) << x << "," << y;
    }
    core.setPixelSource(nullptr);
}

// Black and white columns at a quarter of their size: an opaque fill
// averages each four into grey, one through a transform picks the nearest.
TEST(LiveSourceFillTest, OpaqueRowsDrawnSmallerAreAveraged)
{
    ColorTransform keep;
    // Changes green alone, so the fill goes through a transform while red, the channel examined
    // below, keeps the sampled value.
    keep.green.multiplier = 255;
    keep.flags = 1;
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "opaque, straight into the row" : "through a transform");
        GridSource source;
        source.stripes = true;
        SBitmapCore core;
        makeLiveCore(core, source, 64, 4);
        // A step of 0x40000 takes four source columns per destination pixel, so 16 pixels span the
        // 64 columns.
        const std::vector<uint32_t> pixels =
            paintLive(core, {0x40000, 0, 0, 0x10000, 0, 0}, direct ? nullptr : &keep);
        for (int32_t x = 0; x < kLiveSide; ++x) {
            // Looks at destination row 1. Averaging 0, 255, 0, 255 gives 127, or 0x7f; the nearest
            // column is 4 * x, which is even and therefore black.
            const uint32_t red = pixels[size_t(kLiveSide + x)] >> 16 & 0xff;
            if (direct)
                EXPECT_EQ(red, 0x7fu) << x;
            else
                EXPECT_EQ(red, 0u) << x;
        }
        core.setPixelSource(nullptr);
    }
}

TEST(LiveSourceFillTest, UnreadableSourcesPaintNothingAndMissingFramesTransparentBlack)
{
    struct Case {
        const char* name;
        bool readable;
        bool hasFrame;
        // An unreadable source leaves the background as it was, but a readable one without a frame
        // overwrites it with 0.
        uint32_t expected;
    } const cases[] = {
        {"frames software cannot read", false, true, kLiveBackground},
        {"no frame", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSource source;
        source.readable = c.readable;
        source.hasFrame = c.hasFrame;
        SBitmapCore core;
        makeLiveCore(core, source, 8, 4);
        const std::vector<uint32_t> pixels = paintLive(core, {0x10000, 0, 0, 0x10000, 0, 0}, nullptr);
        for (const uint32_t pixel : pixels)
            ASSERT_EQ(pixel, c.expected);
        core.setPixelSource(nullptr);
    }
}

} // namespace
} // namespace coreplayer
