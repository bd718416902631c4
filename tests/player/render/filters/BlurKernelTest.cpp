// The software box blur: the kernel plan, the transposing passes and the
// blur of a bitmap region, judged against PIL's box blur.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "player/render/filters/BlurPlan.h"
#include "player/render/filters/BoxBlur.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceLock.h"

namespace coreplayer {
namespace blur_kernel_test {

using Pixels = std::vector<uint32_t>;

// `pixels` holds width * height words in row order, and each one is copied as four bytes, so the
// format has to be a 32-bit one. The checks are EXPECT because an ASSERT can't stand in a function
// that returns a value.
std::unique_ptr<HeapBitmapSurface> surfaceOf(int32_t width, int32_t height, uint32_t format, const Pixels& pixels)
{
    auto surface = std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), width, height, format, 0x100);
    EXPECT_TRUE(surface->createContext());
    EXPECT_TRUE(surface->lock(nullptr));
    // Each pixel's address is asked for between lock and unlock, so nothing here depends on the
    // surface's own stride.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(surface->mappedAddress(x, y), &pixels[size_t(y) * width + x], 4);
    surface->unlock();
    return surface;
}

// Reads the words back in the order surfaceOf() wrote them, so that two surfaces, or a surface and
// its source image, compare as plain vectors.
Pixels pixelsOf(PlatformBitmap& surface)
{
    Pixels out(size_t(surface.width()) * surface.height());
    EXPECT_TRUE(surface.lock(nullptr));
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x)
            std::memcpy(&out[size_t(y) * surface.width() + x], surface.mappedAddress(x, y), 4);
    surface.unlock(true);
    return out;
}

// No channel exceeds its pixel's alpha, as premultiplied words require: alpha 128 draws each
// channel from 0 to 128. A fixed seed gives the same image on each run, so a failure repeats.
Pixels randomPremultiplied(int32_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    Pixels out(static_cast<size_t>(count));
    for (uint32_t& p : out) {
        const uint32_t alpha = random() % 256;
        auto channel = [&] { return alpha == 0 ? 0u : uint32_t(random() % (alpha + 1)); };
        p = alpha << 24 | channel() << 16 | channel() << 8 | channel();
    }
    return out;
}

// Blurs a square image of `side` pixels both ways, `passes` times.
Pixels blurSquare(const Pixels& image, uint32_t side, uint32_t passes, double width)
{
    Pixels transposed(image.size());
    Pixels out(image.size());
    const int32_t stride = int32_t(side * 4);
    // The first call blurs the rows and writes each one down a column. The second therefore runs
    // along the image's columns, and its own transposition turns the result upright again. Because
    // the image is square, one stride and one length serve both calls.
    boxBlurPass32(reinterpret_cast<const uint8_t*>(image.data()), stride,
                  reinterpret_cast<uint8_t*>(transposed.data()), stride, side, side, passes, width);
    boxBlurPass32(reinterpret_cast<const uint8_t*>(transposed.data()), stride, reinterpret_cast<uint8_t*>(out.data()),
                  stride, side, side, passes, width);
    return out;
}

TEST(BlurKernelTest, PlanTakesTheWidthClampedToHalfTheRow)
{
    struct Case {
        uint32_t len;
        double width;
        bool blurs;
        // shiftE is the base-2 logarithm of e where e is a power of two and 0 elsewhere: 64 gives
        // 6, 96 gives 0.
        uint32_t s, b, c, e, shiftE;
    };
    const Case cases[] = {
        {100, 2.0, true, 5, 0, 16, 64, 6},
        // 8 = 7 full taps of 8 and two edge taps of 4: e a power of two.
        {100, 8.0, true, 3, 3, 4, 64, 6},
        // A 3-pixel row blurs with width 1.5.
        {3, 10.0, true, 6, 0, 16, 96, 0},
        {100, 2.5, true, 5, 0, 24, 80, 0},
        // Widths above 254 blur with 254; from 64 up there are no fractions.
        {1000, 300.0, true, 0, 126, 0, 253, 0},
        {1000, 64.7, true, 0, 31, 0, 63, 0},
        {100, 1.0, false, 0, 0, 0, 0, 0},
        {100, 0.5, false, 0, 0, 0, 0, 0},
        // Half of a 2-pixel row is 1.
        {2, 10.0, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "len " << c.len << " width " << c.width);
        BlurPlan plan;
        ASSERT_EQ(BlurPlan::compute(c.len, plan, c.width), c.blurs);
        // Where nothing blurs, only the return value counts; the zeros in the table just fill the
        // fields.
        if (!c.blurs)
            continue;
        EXPECT_EQ(plan.s, c.s);
        EXPECT_EQ(plan.b(), c.b);
        EXPECT_EQ(plan.c, c.c);
        EXPECT_EQ(plan.e(), c.e);
        EXPECT_EQ(plan.shiftE, c.shiftE);
        // This is 2^24 / e in whole numbers, plus one: 174763 for e = 96. The result lies just
        // above the exact quotient, so a sum of e * v scaled by R / 2^24 doesn't fall below v when
        // truncated.
        EXPECT_EQ(plan.R, 16777216u / c.e + 1);
        EXPECT_EQ(plan.headWeight, 2 * plan.n * plan.a());
        // The middle is what the row has left after n elements at each end, so 2 * n has to stay
        // within len.
        EXPECT_EQ(plan.middleCount, c.len - 2 * plan.n);
    }
}

TEST(BlurKernelTest, PassWritesEachRowDownAColumn)
{
    // Width 2 weighs 16, 32, 16 of 64: an impulse of 64 spreads to 16 32 16.
    const uint8_t rows[2][7] = {{0, 0, 0, 64, 0, 0, 0}, {0, 64, 0, 0, 0, 0, 128}};
    uint8_t columns[7][2] = {};
    // The source stride is 7 and the destination stride 2: destination row k holds element k of
    // both source rows.
    boxBlurPass8(&rows[0][0], 7, &columns[0][0], 2, 7, 2, 1, 2.0);
    // The last element shows the edge rule. The 128 at the end of the second row counts for itself
    // and for the place beyond it: (32 + 16) * 128 / 64 = 96.
    const uint8_t expected[7][2] = {{0, 16}, {0, 32}, {16, 16}, {32, 0}, {16, 0}, {0, 32}, {0, 96}};
    for (int k = 0; k < 7; ++k)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(columns[k][r], expected[k][r]) << "row " << r << " element " << k;

    // A width that blurs nothing copies, transposed all the same; no pass
    // writes nothing.
    uint8_t copied[7][2] = {};
    boxBlurPass8(&rows[0][0], 7, &copied[0][0], 2, 7, 2, 3, 1.0);
    for (int k = 0; k < 7; ++k)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(copied[k][r], rows[r][k]);
    uint8_t untouched[7][2] = {};
    // Width 8 would blur this row, so the zeros can only survive because the pass count is 0.
    boxBlurPass8(&rows[0][0], 7, &untouched[0][0], 2, 7, 2, 0, 8.0);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(untouched[k][0] | untouched[k][1], 0);
}

// The results must agree byte for byte, so a call with three passes has to cut to 8 bits after
// each one, as three single calls do. Extra precision carried from pass to pass would show up
// here.
TEST(BlurKernelTest, SeveralPassesEachReadThePreviousOne)
{
    std::mt19937 random(7);
    std::vector<uint8_t> row(50);
    for (uint8_t& v : row)
        v = uint8_t(random());
    for (double width : {2.0, 5.3, 17.0}) {
        std::vector<uint8_t> once = row;
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<uint8_t> next(row.size());
            // With one row and a destination stride of 1 the transposed column is contiguous, so
            // it can serve as the source row of the next pass.
            boxBlurPass8(once.data(), 50, next.data(), 1, 50, 1, 1, width);
            once = next;
        }
        std::vector<uint8_t> thrice(row.size());
        boxBlurPass8(row.data(), 50, thrice.data(), 1, 50, 1, 3, width);
        EXPECT_EQ(thrice, once) << width;
    }
}

// Equality is exact, so the truncating division may not lose a level on a flat image, and the
// borders may not fade. Width 80 is clamped to 20, half of the side. The bytes of 0x80402010 all
// differ, so mixed-up channels would show too.
TEST(BlurKernelTest, TransparentStaysZeroAndConstantStaysConstant)
{
    const uint32_t side = 40;
    const uint32_t constants[] = {0, 0xffffffff, 0xff336699, 0x80402010};
    for (uint32_t value : constants)
        for (double width : {1.5, 2.0, 3.7, 9.0, 20.0, 80.0})
            for (uint32_t passes : {1u, 3u}) {
                const Pixels image(side * side, value);
                EXPECT_EQ(blurSquare(image, side, passes, width), image)
                    << std::hex << value << std::dec << " width " << width << " passes " << passes;
            }
}

TEST(BlurKernelTest, RegionInPlaceAndIntoAnotherBitmapAgree)
{
    const int32_t w = 37;
    const int32_t h = 23;
    const Pixels image = randomPremultiplied(w * h, 11);
    // The x bounds come first, then the y bounds, with the maxima excluded: 27 columns by 18 rows,
    // clear of every border of the bitmap.
    const SRECT part{3, 30, 2, 20};
    // Unequal widths would expose swapped axes. The 40 is also more than half of the part's 18
    // rows, so it can't be used in full.
    const BlurAmount amounts[] = {{6.0, 3.5, 1}, {12.0, 12.0, 3}, {2.0, 40.0, 2}};
    for (const BlurAmount& amount : amounts) {
        auto inPlace = surfaceOf(w, h, kPlatformPremultiplied32, image);
        ASSERT_TRUE(blurRegion(amount, *inPlace, part, *inPlace, SPOINT{part.xmin, part.ymin}, 1.0, 1.0));
        auto source = surfaceOf(w, h, kPlatformPremultiplied32, image);
        // The destination starts as the same image because whole bitmaps are compared: the pixels
        // around the part have to match as well.
        auto other = surfaceOf(w, h, kPlatformPremultiplied32, image);
        ASSERT_TRUE(blurRegion(amount, *source, part, *other, SPOINT{part.xmin, part.ymin}, 1.0, 1.0));
        EXPECT_EQ(pixelsOf(*inPlace), pixelsOf(*other)) << amount.blurX << " " << amount.quality;
        EXPECT_EQ(pixelsOf(*source), image);
    }
}

TEST(BlurKernelTest, OpaqueSourceIsBlurredThroughATemporaryOfTheDestinationFormat)
{
    const int32_t side = 24;
    Pixels image = randomPremultiplied(side * side, 5);
    // With alpha 255 a word means the same colour in the opaque and the premultiplied format, so
    // both routes below must end in equal pixels.
    for (uint32_t& p : image)
        p |= 0xff000000;
    const BlurAmount amount{5.0, 7.0, 2};
    auto opaque = surfaceOf(side, side, kPlatformOpaque32, image);
    auto viaTemporary = surfaceOf(side, side, kPlatformPremultiplied32, Pixels(side * side, 0));
    ASSERT_TRUE(blurRegion(amount, *opaque, SRECT{0, side, 0, side}, *viaTemporary, SPOINT{0, 0}, 1.0, 1.0));
    auto premultiplied = surfaceOf(side, side, kPlatformPremultiplied32, image);
    ASSERT_TRUE(blurRegion(amount, *premultiplied, SRECT{0, side, 0, side}, *premultiplied, SPOINT{0, 0}, 1.0, 1.0));
    EXPECT_EQ(pixelsOf(*viaTemporary), pixelsOf(*premultiplied));
}

// Having nothing to blur still counts as success: blurRegion returns true and the destination
// receives the source pixels. It starts zeroed, so a skipped copy would be noticed.
TEST(BlurKernelTest, RegionCopiesWhatBlursNothing)
{
    const int32_t side = 16;
    const Pixels image = randomPremultiplied(side * side, 3);
    struct Case {
        BlurAmount amount;
        double scale;
        const char* why;
    };
    const Case cases[] = {
        {{50.0, 50.0, 0}, 1.0, "quality 0"},
        {{1.0, 1.0, 3}, 1.0, "width 1"},
        {{5.0, 5.0, 1}, 0.0, "scaled to nothing"},
    };
    for (const Case& c : cases) {
        auto source = surfaceOf(side, side, kPlatformPremultiplied32, image);
        auto destination = surfaceOf(side, side, kPlatformPremultiplied32, Pixels(side * side, 0));
        ASSERT_TRUE(blurRegion(c.amount, *source, SRECT{0, side, 0, side}, *destination, SPOINT{0, 0}, c.scale,
                               c.scale));
        EXPECT_EQ(pixelsOf(*destination), image) << c.why;
    }
    // A 16-bit destination is not blurred into.
    auto source = surfaceOf(side, side, kPlatformPremultiplied32, image);
    HeapBitmapSurface narrow(sharedSurfaceLock(), side, side, kPlatform555, 0x100);
    ASSERT_TRUE(narrow.createContext());
    // The amount itself would blur, so the refusal comes from the destination's format.
    EXPECT_FALSE(blurRegion({4.0, 4.0, 1}, *source, SRECT{0, side, 0, side}, narrow, SPOINT{0, 0}, 1.0, 1.0));
}

// The radius of the box the plan realises: b full taps each side and the
// edge taps' fraction c / a.
double realisedRadius(uint32_t side, double width)
{
    BlurPlan plan;
    // Radius 0 makes PIL's box blur leave the image alone, which matches the plain copy the passes
    // make in this case.
    if (!BlurPlan::compute(side, plan, width))
        return 0.0;
    // Width 8 gives 3 + 4 / 8 = 3.5. The judge needs this figure and not (width - 1) / 2, because
    // the plan may have clamped the width or dropped its fraction: 64.7 realises 31, not 31.85.
    return double(plan.b()) + double(plan.c) / double(plan.a());
}

// Each job leaves an input image and a line in the list; a single judge process then answers all
// of them with .out files, which are compared with the blurs computed here.
TEST(BlurKernelTest, MatchesPilBoxBlurOverRandomImages)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("vyr-box-blur-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Job {
        uint32_t side;
        double width;
        uint32_t quality;
        Pixels ours;
    };
    std::vector<Job> jobs;
    const double widths[] = {1.0, 1.5, 2.0, 2.5, 3.3, 7.9, 8.0, 15.2, 31.0, 47.5, 63.9, 64.0, 100.7, 255.0};
    uint32_t seed = 1;
    std::ofstream list(dir / "jobs.txt");
    for (double width : widths)
        for (uint32_t quality = 1; quality <= 3; ++quality) {
            // Half the side exceeds the width in each case: 48.5 for widths up to 47.5, 105 up to
            // 100.7 and 260 for 255. Only the limit of 254 can therefore cut a width here.
            const uint32_t side = width > 101.0 ? 520 : width > 48.0 ? 210 : 97;
            const Pixels image = randomPremultiplied(int32_t(side * side), seed);
            // Files are named by seed, counted from 1, so the job at index j owns the files named
            // j + 1. The image has to be drawn before the increment.
            const std::string name = std::to_string(seed++);
            std::ofstream(dir / (name + ".in"), std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size() * 4));
            char radius[32];
            std::snprintf(radius, sizeof radius, "%.9f", realisedRadius(side, width));
            list << (dir / (name + ".in")).string() << ' ' << (dir / (name + ".out")).string() << ' ' << side << ' '
                 << radius << ' ' << quality << '\n';
            jobs.push_back({side, width, quality, blurSquare(image, side, quality, width)});
        }
    // The judge is a separate process, so the list must be flushed to disk before it starts.
    list.close();
    const std::string command =
        std::string("'") + VYR_PIL_PYTHON + "' '" + VYR_BOX_BLUR_JUDGE + "' '" + (dir / "jobs.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        Pixels judged(job.ours.size());
        std::ifstream(dir / (std::to_string(j + 1) + ".out"), std::ios::binary)
            .read(reinterpret_cast<char*>(judged.data()), std::streamsize(judged.size() * 4));
        // Each pass truncates where PIL rounds: one level per pass either way.
        const int32_t bound = int32_t(2 * job.quality);
        int32_t worst = 0;
        for (size_t i = 0; i < judged.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int32_t(job.ours[i] >> shift & 0xff) -
                                                 int32_t(judged[i] >> shift & 0xff)));
        EXPECT_LE(worst, bound) << "width " << job.width << " quality " << job.quality;
    }
    fs::remove_all(dir);
}

} // namespace blur_kernel_test
} // namespace coreplayer
