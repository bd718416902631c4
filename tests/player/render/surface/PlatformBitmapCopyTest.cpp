// Pixel copies between surfaces of the three formats: clipping, format
// conversion and dither, blending or replacing, alpha masks, copies within
// one surface, and the row bands of large copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/player/BackgroundWorkerPool.h"
#include "player/geom/ColorTransform.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PixelSource.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceLock.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"

namespace coreplayer {
namespace {

// A heap surface locked for the test's life, every pixel set to fill.
class CopySurface {
public:
    // The surface stays locked from here to the destructor, so its pixel address can be used
    // freely in between. The fill goes through fillRect, which ignores 1-5-5-5 surfaces, so tests
    // on that format must call fillAll afterwards.
    CopySurface(int32_t width, int32_t height, uint32_t format, uint32_t fill)
        : surface(std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), width, height, format, 0x100))
    {
        // These are EXPECT checks because the ASSERT macros return from the enclosing function,
        // which a constructor does not allow.
        EXPECT_TRUE(surface->createContext());
        EXPECT_TRUE(surface->lock(nullptr));
        PlatformBitmap::fillRect(surface.get(), SRECT{0, width, 0, height}, fill);
    }
    // The destructor's body runs before the members are destroyed, so the one lock taken in the
    // constructor is given back while the surface still exists.
    ~CopySurface() { surface->unlock(false); }

    // Steps by the surface's row length in bytes, not by its width, and indexes 32-bit words. On a
    // 1-5-5-5 surface x would count pairs of pixels, so those go through pixelAt. The coordinates
    // are not checked.
    uint32_t& at(int32_t x, int32_t y)
    {
        return reinterpret_cast<uint32_t*>(surface->getBits() + int64_t(y) * surface->getRowBytes())[x];
    }
    // Copies one row of 32-bit words out, so that a single comparison covers the whole row,
    // including the pixels a copy should have left alone.
    std::vector<uint32_t> row(int32_t y)
    {
        std::vector<uint32_t> out;
        for (int32_t x = 0; x < surface->width(); ++x)
            out.push_back(at(x, y));
        return out;
    }

    std::unique_ptr<HeapBitmapSurface> surface;
};

// An unmasked copy. Rectangles are written as xmin, xmax, ymin, ymax, and point is where the
// rectangle's upper left corner lands in the destination. changed may stay null when the test does
// not look at the written area.
void copyAt(CopySurface& from, CopySurface& to, const SRECT& rect, SPOINT point, bool replace,
            SRECT* changed = nullptr)
{
    PlatformBitmap::copyPixels(*from.surface, *to.surface, rect, point, nullptr, nullptr, replace, changed);
}

TEST(PlatformBitmapCopyTest, ASourcePartlyLeftOfZeroMovesTheDestinationStartRight)
{
    CopySurface from(4, 1, kPlatformOpaque32, 0);
    // Each source pixel has its own value, 1 to 4 in the low byte, so a copy shifted by one column
    // cannot pass.
    for (int32_t x = 0; x < 4; ++x)
        from.at(x, 0) = 0xff000001 + uint32_t(x);
    CopySurface to(6, 1, kPlatformOpaque32, 0xff000000);
    SRECT changed{};
    // Source columns -2 to 2 are asked for, and two of them lie left of the surface. Clipping them
    // moves the destination start from 0 to 2 as well, so columns 0 to 2 land on 2 to 4 and the
    // changed area is 2 to 5 with xmax exclusive.
    copyAt(from, to, SRECT{-2, 3, 0, 1}, SPOINT{0, 0}, false, &changed);
    EXPECT_EQ(to.row(0), (std::vector<uint32_t>{0xff000000, 0xff000000, 0xff000001, 0xff000002, 0xff000003,
                                                0xff000000}));
    EXPECT_EQ((std::vector<int32_t>{changed.xmin, changed.xmax, changed.ymin, changed.ymax}),
              (std::vector<int32_t>{2, 5, 0, 1}));
}

TEST(PlatformBitmapCopyTest, FormatsConvertAndPremultipliedPixelsBlendUnlessReplaced)
{
    struct Case {
        uint32_t sourceFormat;
        uint32_t destinationFormat;
        bool replace;
        uint32_t source;
        uint32_t destination;
        uint32_t result;
    };
    // The pairs with source 0x00000000 tell blending from replacing: blended, a transparent pixel
    // leaves green as it was; replacing, it writes its own zero. In the half red case red is 128 +
    // 127 = 255, and green and blue are 255 x 128 / 256 = 127, or 0x7f.
    const Case cases[] = {
        // Opaque sources carry no meaningful alpha.
        {kPlatformOpaque32, kPlatformPremultiplied32, false, 0x00123456, 0x00000000, 0xff123456},
        {kPlatformOpaque32, kPlatformOpaque32, false, 0xff123456, 0xff000000, 0xff123456},
        // Half red over white: the white keeps 128 / 256 of each channel.
        {kPlatformPremultiplied32, kPlatformOpaque32, false, 0x80800000, 0xffffffff, 0xffff7f7f},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, false, 0x00000000, 0xff00ff00, 0xff00ff00},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, true, 0x00000000, 0xff00ff00, 0x00000000},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, true, 0x80400000, 0xff00ff00, 0x80400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceFormat << " to " << c.destinationFormat << std::hex << " "
                                          << c.source << (c.replace ? " replacing" : ""));
        CopySurface from(2, 2, c.sourceFormat, c.source);
        CopySurface to(2, 2, c.destinationFormat, c.destination);
        copyAt(from, to, SRECT{0, 2, 0, 2}, SPOINT{0, 0}, c.replace);
        // The last pixel of the 2 x 2 surface is read, so the copy has to reach the second row and
        // the second column.
        EXPECT_EQ(to.at(1, 1), c.result);
    }
}

TEST(PlatformBitmapCopyTest, AMaskScalesEachPixelByItsAlpha)
{
    CopySurface from(3, 1, kPlatformOpaque32, 0xffff0000);
    // Mask pixel 0 lies in front of maskPoint and must not be used: its alpha 0 would clear the
    // first red pixel.
    CopySurface mask(4, 1, kPlatformPremultiplied32, 0);
    mask.at(1, 0) = 0xff000000;
    mask.at(2, 0) = 0x80000000;
    // White with alpha 0 shows that only the mask's alpha counts, not its colour.
    mask.at(3, 0) = 0x00ffffff;
    CopySurface to(3, 1, kPlatformPremultiplied32, 0);
    const SPOINT maskPoint{1, 0};
    PlatformBitmap::copyPixels(*from.surface, *to.surface, SRECT{0, 3, 0, 1}, SPOINT{0, 0}, mask.surface.get(),
                               &maskPoint, true, nullptr);
    // Full mask alpha must leave a pixel exact, although 255 x 255 / 256 would give 254. Alpha
    // 0x80 gives 255 x 128 / 256 = 127 in both alpha and red, hence 0x7f7f0000.
    EXPECT_EQ(to.row(0), (std::vector<uint32_t>{0xffff0000, 0x7f7f0000, 0x00000000}));
}

TEST(PlatformBitmapCopyTest, AMaskSmallerThanTheSourceShortensTheCopy)
{
    CopySurface from(4, 1, kPlatformOpaque32, 0xff0000ff);
    // Two opaque mask pixels stand against four source pixels. Where the mask has no pixel nothing
    // is copied, so columns 2 and 3 keep the destination's black.
    CopySurface mask(2, 1, kPlatformPremultiplied32, 0xff000000);
    CopySurface to(4, 1, kPlatformOpaque32, 0xff000000);
    const SPOINT maskPoint{0, 0};
    SRECT changed{};
    PlatformBitmap::copyPixels(*from.surface, *to.surface, SRECT{0, 4, 0, 1}, SPOINT{0, 0}, mask.surface.get(),
                               &maskPoint, false, &changed);
    EXPECT_EQ(to.row(0), (std::vector<uint32_t>{0xff0000ff, 0xff0000ff, 0xff000000, 0xff000000}));
}

// Rows and columns read front to back would copy what the copy itself just
// wrote when the content moves down or right.
TEST(PlatformBitmapCopyTest, ACopyWithinOneSurfaceReadsEachPixelBeforeOverwritingIt)
{
    CopySurface both(4, 4, kPlatformOpaque32, 0);
    // Numbers the pixels 0 to 15 in reading order, so every wrong source position gives a wrong
    // value.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            both.at(x, y) = 0xff000000 | uint32_t(y * 4 + x);
    // Moves the upper left 3 x 3 pixels down and right by one. Done front to back, pixel 0 would
    // be written to (1, 1) and then copied on from there to (2, 2), where 5 belongs.
    copyAt(both, both, SRECT{0, 3, 0, 3}, SPOINT{1, 1}, false);
    for (int32_t y = 1; y < 4; ++y)
        for (int32_t x = 1; x < 4; ++x)
            EXPECT_EQ(both.at(x, y), 0xff000000 | uint32_t((y - 1) * 4 + x - 1)) << x << "," << y;
    // The opposite direction needs the opposite order. Pixel 10 went from (2, 2) to (3, 3) in the
    // first copy and has to come back, so the nine pixels read as they did at the start.
    copyAt(both, both, SRECT{1, 4, 1, 4}, SPOINT{0, 0}, false);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(both.at(x, y), 0xff000000 | uint32_t(y * 4 + x)) << "back, " << x << "," << y;
}

// Large work is cut into row bands for background workers: every row is
// done exactly once, the last band up to the bottom.
TEST(PlatformBitmapCopyTest, BandedWorkCoversEveryRowOnce)
{
    // Three workers and a forced count of four processors make the split independent of the
    // machine the test runs on.
    InstalledWorkerPool pool(3);
    overrideCpuCount(4);
    // 301 x 299 is 89,999 pixels, enough for the workers to be used. The 299 rows do not divide by
    // four: 4 x 74 leaves three rows over, which would stay unwritten if the last band were no
    // longer than the others.
    CopySurface from(301, 299, kPlatformOpaque32, 0);
    // Each pixel holds its own position, y above bit 12 and x below it. The alpha byte stays 0,
    // which the opaque source format has to turn into 0xff in the destination.
    for (int32_t y = 0; y < 299; ++y)
        for (int32_t x = 0; x < 301; ++x)
            from.at(x, y) = uint32_t(y) << 12 | uint32_t(x);
    CopySurface to(320, 320, kPlatformPremultiplied32, 0x11111111);
    copyAt(from, to, SRECT{0, 301, 0, 299}, SPOINT{5, 7}, false);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            // Point (5, 7) puts 301 columns on 5 to 305 and 299 rows on 7 to 305. The frame around
            // them must keep the fill value.
            const bool inside = x >= 5 && x < 306 && y >= 7 && y < 306;
            const uint32_t expected = inside ? 0xff000000 | uint32_t(y - 7) << 12 | uint32_t(x - 5) : 0x11111111;
            // Mismatches are counted rather than asserted one by one, so a broken copy gives one
            // failure instead of up to 102,400.
            wrong += to.at(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);

    CopySurface faded(300, 300, kPlatformPremultiplied32, 0xff808080);
    ColorTransform half;
    // A transform with flags 0 leaves pixels unchanged, so flags has to be set for the multiplier
    // to count.
    half.flags = 1;
    half.alpha.multiplier = 128;
    // The rectangle starts at row 1, so bands must be counted from its top and not from the
    // surface's. Row 0 keeps 0xff808080; elsewhere alpha becomes 255 x 128 / 256 = 127 and each
    // colour 128 x 128 / 256 = 64, giving 0x7f404040.
    PlatformBitmap::colorTransform(faded.surface.get(), SRECT{0, 300, 1, 300}, half);
    wrong = 0;
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 300; ++x)
            wrong += faded.at(x, y) != (y == 0 ? 0xff808080 : 0x7f404040);
    EXPECT_EQ(wrong, 0);
    // The forced count would otherwise carry over into later tests of the same process. The checks
    // above are EXPECTs, which do not return, so this line runs after a mismatch too.
    overrideCpuCount(0);
}

// Pixels of every format, read as words.
uint32_t pixelAt(CopySurface& surface, int32_t x, int32_t y)
{
    if (surface.surface->format() != kPlatform555)
        return surface.at(x, y);
    // A 1-5-5-5 pixel takes two bytes. It is widened so that one expected type serves all three
    // formats.
    return reinterpret_cast<uint16_t*>(surface.surface->getBits() + int64_t(y) * surface.surface->getRowBytes())[x];
}

void setPixel(CopySurface& surface, int32_t x, int32_t y, uint32_t value)
{
    // For 1-5-5-5 only the low 16 bits of value are kept; the 32-bit formats take the word as it
    // is, with no conversion.
    if (surface.surface->format() != kPlatform555)
        surface.at(x, y) = value;
    else
        reinterpret_cast<uint16_t*>(surface.surface->getBits() + int64_t(y) * surface.surface->getRowBytes())[x] =
            uint16_t(value);
}

// fillRect leaves 1-5-5-5 surfaces alone.
void fillAll(CopySurface& surface, uint32_t value)
{
    // Writes pixel by pixel through setPixel, so it works for every format, and the value must
    // already be in the surface's own format.
    for (int32_t y = 0; y < surface.surface->height(); ++y)
        for (int32_t x = 0; x < surface.surface->width(); ++x)
            setPixel(surface, x, y, value);
}

// Pixel (0, 0) has dither 7. Sources: full red in 1-5-5-5, red with a
// meaningless alpha 0 in opaque, half red premultiplied; destinations are
// full blue. The mask halves the source before it is converted.
TEST(PlatformBitmapCopyTest, EveryFormatPairConvertsMaskedOrNot)
{
    // Both tables are indexed by the format constants themselves, so their order must follow the
    // values of 1-5-5-5, opaque and premultiplied.
    const uint32_t sourcePixel[] = {0x7c00, 0x00ff0000, 0x80800000};
    const uint32_t destinationPixel[] = {0x001f, 0xff0000ff, 0xff0000ff};
    struct Case {
        uint32_t sourceFormat;
        uint32_t destinationFormat;
        bool masked;
        bool replace;
        uint32_t result;
    };
    // Masked full red becomes 0x7f7f0000, so blue keeps 256 - 127 = 129 parts: 255 x 129 / 256 =
    // 128, giving 0xff7f0080. Masked half red has alpha 64, so blue is 255 x 192 / 256 = 191,
    // giving 0xff4000bf. In 1-5-5-5 that is (64 + 7) / 8 = 8 and (191 + 7) / 8 = 24, so 0x2018.
    // Opaque to opaque without a mask keeps the source word, alpha 0 included.
    const Case cases[] = {
        {kPlatform555, kPlatform555, false, false, 0x7c00},
        {kPlatformOpaque32, kPlatform555, false, false, 0x7c00},
        // Red 7 + 128, blue 7 + 255 x 128 / 256: both 16 of 31.
        {kPlatformPremultiplied32, kPlatform555, false, false, 0x4010},
        {kPlatform555, kPlatformOpaque32, false, false, 0xffff0000},
        {kPlatformOpaque32, kPlatformOpaque32, false, false, 0x00ff0000},
        {kPlatformPremultiplied32, kPlatformOpaque32, false, false, 0xff80007f},
        {kPlatform555, kPlatformPremultiplied32, false, false, 0xffff0000},
        {kPlatformOpaque32, kPlatformPremultiplied32, false, false, 0xffff0000},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, false, false, 0xff80007f},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, false, true, 0x80800000},
        {kPlatform555, kPlatform555, true, false, 0x4010},
        {kPlatformOpaque32, kPlatform555, true, false, 0x4010},
        {kPlatformPremultiplied32, kPlatform555, true, false, 0x2018},
        {kPlatform555, kPlatformOpaque32, true, false, 0xff7f0080},
        {kPlatformOpaque32, kPlatformOpaque32, true, false, 0xff7f0080},
        {kPlatformPremultiplied32, kPlatformOpaque32, true, false, 0xff4000bf},
        {kPlatform555, kPlatformPremultiplied32, true, false, 0xff7f0080},
        {kPlatformOpaque32, kPlatformPremultiplied32, true, true, 0x7f7f0000},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, true, false, 0xff4000bf},
        {kPlatformPremultiplied32, kPlatformPremultiplied32, true, true, 0x40400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceFormat << " to " << c.destinationFormat
                                          << (c.masked ? " masked" : "") << (c.replace ? " replacing" : ""));
        CopySurface from(2, 2, c.sourceFormat, 0);
        // The constructor's fill would not reach a 1-5-5-5 surface, so source and destination are
        // both filled here, each with the word of its format.
        fillAll(from, sourcePixel[c.sourceFormat]);
        CopySurface to(2, 2, c.destinationFormat, 0);
        fillAll(to, destinationPixel[c.destinationFormat]);
        CopySurface mask(2, 2, kPlatformPremultiplied32, 0x80000000);
        const SPOINT maskPoint{0, 0};
        // The mask and its point are passed together or are both null.
        PlatformBitmap::copyPixels(*from.surface, *to.surface, SRECT{0, 2, 0, 2}, SPOINT{0, 0},
                                   c.masked ? mask.surface.get() : nullptr, c.masked ? &maskPoint : nullptr,
                                   c.replace, nullptr);
        // Pixel (0, 0) is the one whose dither the expected 1-5-5-5 values are worked out for;
        // another pixel could round to a different level.
        EXPECT_EQ(pixelAt(to, 0, 0), c.result) << std::hex << pixelAt(to, 0, 0);
    }
}

// The dither follows the destination's pixel, not the source's: grey 121
// reaches level 16 only where the dither is 7.
TEST(PlatformBitmapCopyTest, SixteenBitResultsAreDitheredByDestinationPosition)
{
    // White tests the upper limit: 255 + 7 = 262, and 262 / 8 = 32 does not fit in five bits, so
    // the level must stop at 31.
    CopySurface white(1, 1, kPlatformOpaque32, 0xffffffff);
    CopySurface grey(1, 1, kPlatformOpaque32, 0xff797979);
    CopySurface to(4, 1, kPlatform555, 0);
    fillAll(to, 0);
    copyAt(white, to, SRECT{0, 1, 0, 1}, SPOINT{0, 0}, false);
    EXPECT_EQ(pixelAt(to, 0, 0), 0x7fffu);
    // The same single source pixel goes to columns 0 and 1, so only the destination can make a
    // difference. 121 + 7 = 128 gives level 16, while with any dither up to 6 the sum is at most
    // 127 and gives 15.
    copyAt(grey, to, SRECT{0, 1, 0, 1}, SPOINT{0, 0}, false);
    copyAt(grey, to, SRECT{0, 1, 0, 1}, SPOINT{1, 0}, false);
    EXPECT_EQ(pixelAt(to, 0, 0), 16u << 10 | 16u << 5 | 16u);
    EXPECT_EQ(pixelAt(to, 1, 0), 15u << 10 | 15u << 5 | 15u);
}

// A pool whose workers run their bands at once on the caller, counting
// them.
class CountingPool : public BackgroundWorkerPool {
public:
    // The vector is filled with copies of one worker, all pointing at this pool's m_started, so
    // the pool must stay at the address where it was built.
    explicit CountingPool(int32_t workers)
        : m_workers(size_t(workers), Worker{&m_started})
    {
    }

    // Hands out the first workers on every call without marking them busy: a job is finished when
    // startJob returns, so they are idle again. With a null out it only reports how many there
    // would be.
    int32_t acquireIdleThreads(int32_t wanted, BackgroundWorker** out, bool) override
    {
        const int32_t count = std::min(wanted, int32_t(m_workers.size()));
        for (int32_t i = 0; out && i < count; ++i)
            out[i] = &m_workers[size_t(i)];
        return count;
    }
    int32_t started() const { return m_started; }

private:
    struct Worker final : BackgroundWorker {
        explicit Worker(int32_t* started)
            : started(started)
        {
        }
        // data is cast without a check, so it must point to a RowBandRecord. The band runs to its
        // end inside this call.
        void startJob(int32_t, void* data) override
        {
            ++*started;
            static_cast<RowBandRecord*>(data)->run();
        }
        // Nothing is pending by the time anyone could wait, because startJob has already done the
        // work.
        void waitForJob() override {}
        int32_t* started;
    };

    int32_t m_started = 0;
    std::vector<Worker> m_workers;
};

// Returns how many bands a copy of this size gives to two workers with three processors. Both
// surfaces are filled while the pool is installed, so the expected counts hold only as long as
// fillRect starts no worker itself.
int32_t bandsStartedFor(int32_t width, int32_t height)
{
    CountingPool pool(2);
    BackgroundWorkerPool::install(&pool);
    overrideCpuCount(3);
    CopySurface from(width, height, kPlatformOpaque32, 0xff808080);
    CopySurface to(width, height, kPlatformOpaque32, 0);
    copyAt(from, to, SRECT{0, width, 0, height}, SPOINT{0, 0}, false);
    overrideCpuCount(0);
    // The pool is a local variable, so it has to be uninstalled before the function returns and
    // its address goes stale.
    BackgroundWorkerPool::install(nullptr);
    return pool.started();
}

TEST(PlatformBitmapCopyTest, OnlyCopiesAboveSixtyFiveThousandPixelsGoToTheWorkers)
{
    // 256 x 256 is 65,536 pixels and still runs on the caller alone. One more column makes 65,792,
    // cut into three bands: two for the workers and one for the caller.
    EXPECT_EQ(bandsStartedFor(256, 256), 0);
    EXPECT_EQ(bandsStartedFor(257, 256), 2);
}

// A gradient into 1-5-5-5 on two workers: bands of 85 rows, whose dither
// rows only come out right from the band's true position.
TEST(PlatformBitmapCopyTest, BandsOnTheWorkersEqualOneThread)
{
    // Runs the same copy with or without workers and returns all destination pixels, so the
    // single-threaded result serves as the expected one.
    const auto copyGradient = [](bool withWorkers, bool masked) {
        // Declared before the surfaces and therefore destroyed after them. It is null for the
        // single-threaded run, where the count is forced to 1 as well.
        std::unique_ptr<InstalledWorkerPool> pool = withWorkers ? std::make_unique<InstalledWorkerPool>(2) : nullptr;
        overrideCpuCount(withWorkers ? 3 : 1);
        CopySurface from(257, 256, kPlatformPremultiplied32, 0);
        // Alpha follows x, with column 256 wrapping to 0, red follows x + y and blue follows y.
        // Neighbouring rows differ, so a band that starts on the wrong source row shows.
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 257; ++x)
                from.at(x, y) = uint32_t(x & 0xff) * 0x01000000u + uint32_t((x + y) & 0xff) * 0x010000u / 2
                                + uint32_t(y) / 2;
        CopySurface mask(257, 256, kPlatformPremultiplied32, 0xc0000000);
        CopySurface to(257, 256, kPlatform555, 0);
        // A destination other than zero takes part in the blend, so the bands must also read the
        // destination at the right place.
        fillAll(to, 0x1234);
        const SPOINT maskPoint{0, 0};
        PlatformBitmap::copyPixels(*from.surface, *to.surface, SRECT{0, 257, 0, 256}, SPOINT{0, 0},
                                   masked ? mask.surface.get() : nullptr, masked ? &maskPoint : nullptr, false,
                                   nullptr);
        overrideCpuCount(0);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 257; ++x)
                pixels.push_back(pixelAt(to, x, y));
        return pixels;
    };
    for (bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "unmasked");
        // 256 rows in three bands are 85, 85 and 86, so the second band starts on an odd row,
        // where a dither counted from the band's own top would be out of step. The vectors are
        // compared as one bool, which keeps 65,792 values out of a failure message.
        EXPECT_TRUE(copyGradient(true, masked) == copyGradient(false, masked));
    }
}

// An overlapping copy within one surface large enough for bands still
// reads every pixel before it is overwritten.
TEST(PlatformBitmapCopyTest, ALargeCopyWithinOneSurfaceDoesNotSmear)
{
    InstalledWorkerPool pool(3);
    overrideCpuCount(4);
    // One shift moves the content right and down, the other left and up, so both copy orders are
    // needed.
    for (const SPOINT shift : {SPOINT{3, 2}, SPOINT{-2, -3}}) {
        SCOPED_TRACE(::testing::Message() << shift.x << "," << shift.y);
        CopySurface both(262, 261, kPlatformOpaque32, 0);
        for (int32_t y = 0; y < 261; ++y)
            for (int32_t x = 0; x < 262; ++x)
                both.at(x, y) = 0xff000000 | uint32_t(y) << 12 | uint32_t(x);
        // 257 x 256 pixels lie just above the size that brings in the workers. Shifted by (3, 2)
        // the area ends exactly at 262 and 261, and shifted by (-2, -3) it starts at (0, 0), so
        // neither copy is clipped.
        const SRECT area{2, 259, 3, 259};
        copyAt(both, both, area, SPOINT{area.xmin + shift.x, area.ymin + shift.y}, false);
        int32_t wrong = 0;
        // The expected value comes from the position formula and not from the surface, whose
        // source area has been partly overwritten by now.
        for (int32_t y = area.ymin; y < area.ymax; ++y)
            for (int32_t x = area.xmin; x < area.xmax; ++x)
                wrong += both.at(x + shift.x, y + shift.y) != (0xff000000 | uint32_t(y) << 12 | uint32_t(x));
        EXPECT_EQ(wrong, 0);
    }
    overrideCpuCount(0);
}

// A core source is locked while the source lives and converts by its own
// format: 1-5-5-5, opaque or premultiplied 32-bit; indices are not copied.
TEST(PlatformBitmapCopyTest, BitmapCoresAreCopiedFromByTheirFormat)
{
    struct Case {
        const char* name;
        uint32_t coreFormat;
        bool hasAlpha;
        uint32_t pixel;
        uint32_t copyFormat;
        uint32_t result; // on premultiplied blue
    };
    // Both 32-bit cores have the same core format, so only hasAlpha decides between opaque and
    // premultiplied. The indexed core gets kNoCopyFormat, and the copy leaves the blue destination
    // untouched.
    const Case cases[] = {
        {"16-bit", bmRgb555, false, 0x7c00, kPlatform555, 0xffff0000},
        {"32-bit without alpha", bmArgb32, false, 0x00ff0000, kPlatformOpaque32, 0xffff0000},
        {"32-bit with alpha", bmArgb32, true, 0x80800000, kPlatformPremultiplied32, 0xff80007f},
        {"indexed", bmIndexed8, false, 0, PixelSource::kNoCopyFormat, 0xff0000ff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(c.coreFormat, 2, 2, nullptr, false, true));
        core.setHasAlpha(c.hasAlpha);
        // This lock is only for writing the test pixels and is given back below, so the count of 1
        // seen later belongs to the source alone.
        core.lockBits();
        for (int32_t y = 0; y < 2; ++y) {
            uint8_t* row = core.pixels() + int64_t(y) * core.rowBytes();
            for (int32_t x = 0; x < 2; ++x) {
                // An indexed core matches neither branch and gets no pixel values, as none of them
                // is going to be copied.
                if (c.coreFormat == bmArgb32)
                    reinterpret_cast<uint32_t*>(row)[x] = c.pixel;
                else if (c.coreFormat == bmRgb555)
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(c.pixel);
            }
        }
        core.unlockBits();
        // The lock is taken and the size filled in even for the indexed core, so release is owed
        // in every case.
        PixelSource source = PixelSource::fromBitmapCore(core);
        EXPECT_EQ(core.lockCount(), 1);
        EXPECT_EQ(source.format, c.copyFormat);
        EXPECT_EQ((std::vector<int32_t>{source.width, source.height}), (std::vector<int32_t>{2, 2}));
        CopySurface to(3, 3, kPlatformPremultiplied32, 0xff0000ff);
        PlatformBitmap::copyPixels(source, *to.surface, SRECT{0, 2, 0, 2}, SPOINT{1, 1}, nullptr, nullptr, false,
                                   nullptr);
        // Released by hand, so that the core's lock count can be checked before source goes out of
        // scope.
        source.release();
        EXPECT_EQ(core.lockCount(), 0);
        // Point (1, 1) puts source pixel (1, 1) on (2, 2), the last pixel of the 3 x 3
        // destination. Pixel (0, 0) lies outside the copy and stays blue.
        EXPECT_EQ(to.at(2, 2), c.result) << std::hex << to.at(2, 2);
        EXPECT_EQ(to.at(0, 0), 0xff0000ffu);
    }
}

} // namespace
} // namespace coreplayer
