// The shader filter in software: programs written with the tests' assembler
// run over small surfaces, showing the pixels they read and the coordinates
// and passes they are run with, the bounds the extensions grow, and what a
// filter without a program or a clone does.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/NodeList.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceLock.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace coreplayer {
namespace shader_filter_test {

using shaderasm::Assembler;

constexpr uint8_t kOutput = 0;
constexpr uint8_t kSource = 1;
constexpr uint32_t kUntouched = 0x5a5a5a5a;

// Copies the source pixel under each output coordinate.
std::shared_ptr<const ShaderProgram> copyProgram()
{
    Assembler a(8);
    a.inputX(0, kOutput).inputY(1, kOutput).sample(2, kSource, 0, 1).store(2).advance();
    return ShaderProgram::make(a.bytes());
}

// Red 2 (x + 64) and green 2 (y + 64) of the output coordinate, opaque: a
// pixel centre n + 0.5 reads 2n + 129.
std::shared_ptr<const ShaderProgram> coordinateProgram()
{
    Assembler a(8);
    a.loadConstant(4, 64.0f).loadConstant(5, 2.0f / 255.0f).loadConstant(2, 0.0f);
    a.inputX(0, kOutput).inputY(1, kOutput);
    a.op(kShaderAdd, 0, 4, 0).op(kShaderMul, 0, 5, 0);
    a.op(kShaderAdd, 1, 4, 1).op(kShaderMul, 1, 5, 1);
    a.op(kShaderMov, 3, a.constant(3));
    a.store(0).advance();
    return ShaderProgram::make(a.bytes());
}

// Counts lane groups in a register that keeps its value from group to
// group and run to run: red is the count (mod 256) where a lane's pixel is
// written, green the pixel's column in the program's coordinates.
std::shared_ptr<const ShaderProgram> counterProgram()
{
    Assembler a(8);
    a.loadConstant(3, 0.0f);
    a.op(kShaderAdd, 0, a.constant(3), 0);
    a.op(kShaderMod, 1, a.constant(1), 0).op(kShaderMul, 1, a.constant(0), 1);
    a.inputX(2, kOutput).op(kShaderFloor, 2, 2).op(kShaderMul, 2, a.constant(0), 2);
    a.op(kShaderMov, 4, a.constant(3));
    a.store(1).advance();
    return ShaderProgram::make(a.bytes());
}

FilterRecord shaderRecord(std::shared_ptr<const ShaderProgram> program, int32_t left = 0, int32_t right = 0,
                          int32_t top = 0, int32_t bottom = 0)
{
    FilterRecord p;
    p.kind = FilterRecord::kShader;
    p.program = std::move(program);
    p.leftExtension = left;
    p.rightExtension = right;
    p.topExtension = top;
    p.bottomExtension = bottom;
    return p;
}

uint32_t channel(uint32_t argb, int32_t shift)
{
    return (argb >> shift) & 0xff;
}

// Premultiplied and different everywhere.
uint32_t sourcePixel(int32_t x, int32_t y)
{
    const uint32_t alpha = 0x80 + uint32_t(x * 7 + y * 3) % 0x80;
    return alpha << 24 | (uint32_t(x) % alpha) << 16 | (uint32_t(y) % alpha) << 8 | (uint32_t(x + y) % alpha);
}

class ShaderFilterTest : public PlayerFixture {
protected:
    struct Surface {
        std::unique_ptr<HeapBitmapSurface> bitmap;
        int32_t width, height;

        uint32_t at(int32_t x, int32_t y) const
        {
            EXPECT_TRUE(bitmap->lock(nullptr));
            const uint32_t word = *reinterpret_cast<const uint32_t*>(bitmap->mappedAddress(x, y));
            bitmap->unlock(true);
            return word;
        }
        std::vector<uint32_t> pixels() const
        {
            std::vector<uint32_t> out;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    out.push_back(at(x, y));
            return out;
        }
    };

    static Surface surface(int32_t width, int32_t height, uint32_t (*pixel)(int32_t, int32_t),
                           uint32_t format = kPlatformPremultiplied32)
    {
        Surface s{std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), width, height, format, 0x100), width,
                  height};
        EXPECT_TRUE(s.bitmap->createContext());
        if (format == kPlatform555)
            return s;
        EXPECT_TRUE(s.bitmap->lock(nullptr));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                *reinterpret_cast<uint32_t*>(s.bitmap->mappedAddress(x, y)) = pixel ? pixel(x, y) : kUntouched;
        s.bitmap->unlock();
        return s;
    }

    // The source filtered onto a destination its grown size, as a bitmap
    // cache's update does: the source lands where the extensions leave
    // room for.
    bool applyCached(BitmapFilter& filter, const Surface& source, Surface& destination)
    {
        const SRECT sourceRect{0, source.width, 0, source.height};
        const SRECT grown = filter.growBounds(sourceRect, sourceRect, 1, 1.0, 1.0);
        destination = surface(grown.xmax - grown.xmin, grown.ymax - grown.ymin, nullptr);
        const SRECT placed{-grown.xmin, source.width - grown.xmin, -grown.ymin, source.height - grown.ymin};
        return filter.apply(*player, *source.bitmap, sourceRect, *destination.bitmap, placed, sourceRect, 1.0, 1.0);
    }
};

TEST_F(ShaderFilterTest, ExtensionsGrowTheLimit)
{
    struct Case {
        const char* name;
        int32_t left, right, top, bottom, unit;
        SRECT grown;
    };
    const SRECT limit{10, 50, 20, 40};
    const Case cases[] = {
        {"none", 0, 0, 0, 0, 1, limit},
        {"left 10", 10, 0, 0, 0, 1, SRECT{0, 50, 20, 40}},
        {"each side its own", 1, 2, 3, 4, 1, SRECT{9, 52, 17, 44}},
        {"in twips", 1, 2, 3, 4, 20, SRECT{-10, 90, -40, 120}},
        {"past the coordinate range", 0x7fffffff, 0x7fffffff, 0, 0, 20, SRECT{INT32_MIN, INT32_MAX, 20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = BitmapFilter::create(shaderRecord(nullptr, c.left, c.right, c.top, c.bottom));
        // The limit grows, not the source rectangle.
        const SRECT grown = filter->growBounds(limit, SRECT{0, 1, 0, 1}, c.unit, 2.0, 2.0);
        EXPECT_EQ(grown.xmin, c.grown.xmin);
        EXPECT_EQ(grown.xmax, c.grown.xmax);
        EXPECT_EQ(grown.ymin, c.grown.ymin);
        EXPECT_EQ(grown.ymax, c.grown.ymax);
    }
}

TEST_F(ShaderFilterTest, TheProgramReadsTheSourceWithTransparencyAroundIt)
{
    const Surface source = surface(5, 3, sourcePixel);
    auto filter = BitmapFilter::create(shaderRecord(copyProgram(), 2, 3, 1, 2));
    Surface out;
    ASSERT_TRUE(applyCached(*filter, source, out));
    ASSERT_EQ(out.width, 10);
    ASSERT_EQ(out.height, 6);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 1 && y < 4;
            ASSERT_EQ(out.at(x, y), inside ? sourcePixel(x - 2, y - 1) : 0u) << x << ", " << y;
        }
}

TEST_F(ShaderFilterTest, TheProgramSeesTheCoordinatesOfTheUnextendedSource)
{
    const Surface source = surface(4, 2, sourcePixel);
    auto filter = BitmapFilter::create(shaderRecord(coordinateProgram(), 10, 0, 0, 1));
    Surface out;
    ASSERT_TRUE(applyCached(*filter, source, out));
    ASSERT_EQ(out.width, 14);
    ASSERT_EQ(out.height, 3);
    // Column 10 is the source's first: x 0.5.
    EXPECT_EQ(channel(out.at(10, 0), 16), 2 * 0 + 129u);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) {
            ASSERT_EQ(channel(out.at(x, y), 16), uint32_t(2 * (x - 10) + 129)) << x << ", " << y;
            ASSERT_EQ(channel(out.at(x, y), 8), uint32_t(2 * y + 129)) << x << ", " << y;
        }
}

TEST_F(ShaderFilterTest, ARectangleOfTheSourceReadsThePixelsThatLandThere)
{
    // Source rectangle (3, 1)-(6, 3) lands at (1, 2) of the destination:
    // each written pixel is the source pixel placed under it.
    const Surface source = surface(8, 4, sourcePixel);
    Surface out = surface(7, 6, nullptr);
    auto filter = BitmapFilter::create(shaderRecord(copyProgram(), 1, 0, 0, 1));
    const SRECT area{3, 6, 1, 3};
    ASSERT_TRUE(filter->apply(*player, *source.bitmap, area, *out.bitmap, SRECT{1, 4, 2, 4}, area, 1.0, 1.0));
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) {
            const bool written = x >= 0 && x < 4 && y >= 2 && y < 5;
            ASSERT_EQ(out.at(x, y), written ? sourcePixel(x + 2, y - 1) : kUntouched) << x << ", " << y;
        }
}

TEST_F(ShaderFilterTest, SixColumnsRunAsFourLanesThenTwo)
{
    const Surface source = surface(6, 3, sourcePixel);
    auto filter = BitmapFilter::create(shaderRecord(counterProgram()));
    Surface out;
    ASSERT_TRUE(applyCached(*filter, source, out));
    // One 4-lane group a row over all three rows, then one 2-lane group a
    // row: lanes 0 and 1 go on counting from where the first run left them.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const uint32_t count = x < 4 ? uint32_t(y + 1) : uint32_t(3 + y + 1);
            EXPECT_EQ(channel(out.at(x, y), 16), count) << x << ", " << y;
            EXPECT_EQ(channel(out.at(x, y), 8), uint32_t(x)) << x << ", " << y;
        }
}

TEST_F(ShaderFilterTest, EachBandRunsItsOwnInstanceAndDrawsWhatOneBandDraws)
{
    // 6 x 700 pixels: more than one band's worth.
    constexpr int32_t kRows = 700;
    const Surface source = surface(6, kRows, sourcePixel);
    auto copy = BitmapFilter::create(shaderRecord(copyProgram(), 1, 1, 1, 1));
    auto counter = BitmapFilter::create(shaderRecord(counterProgram()));
    Surface alone, banded, counted;
    ASSERT_TRUE(applyCached(*copy, source, alone));
    InstalledWorkerPool pool(4);
    ASSERT_TRUE(applyCached(*copy, source, banded));
    EXPECT_EQ(banded.pixels(), alone.pixels());

    ASSERT_TRUE(applyCached(*counter, source, counted));
    // Every band starts counting at 1 in an instance of its own; its last
    // two columns count on from the band's rows.
    // A count past 255 reads 0 before it reads 1 again; a band ends where 1
    // follows anything else.
    int32_t bandStart = 0, bands = 0;
    for (int32_t y = 0; y <= kRows; ++y) {
        const bool ends = y == kRows || (channel(counted.at(0, y), 16) == 1 && y > 0 &&
                                         channel(counted.at(0, y - 1), 16) != 0);
        if (y > 0 && ends) {
            const int32_t rows = y - bandStart;
            ++bands;
            for (int32_t row = bandStart; row < y; ++row) {
                ASSERT_EQ(channel(counted.at(0, row), 16), uint32_t(row - bandStart + 1) % 256) << row;
                ASSERT_EQ(channel(counted.at(5, row), 16), uint32_t(rows + row - bandStart + 1) % 256) << row;
            }
            bandStart = y;
        }
    }
    EXPECT_GT(bands, 1);
}

TEST_F(ShaderFilterTest, WithoutAProgramOrA32BitSurfaceNothingIsDrawn)
{
    const Surface source = surface(6, 2, sourcePixel);
    const SRECT whole{0, 6, 0, 2};
    {
        auto filter = BitmapFilter::create(shaderRecord(nullptr));
        Surface out = surface(6, 2, nullptr);
        EXPECT_FALSE(filter->apply(*player, *source.bitmap, whole, *out.bitmap, whole, whole, 1.0, 1.0));
        EXPECT_EQ(out.pixels(), std::vector<uint32_t>(12, kUntouched));
    }
    auto filter = BitmapFilter::create(shaderRecord(copyProgram()));
    const Surface sixteen = surface(6, 2, nullptr, kPlatform555);
    Surface out = surface(6, 2, nullptr);
    EXPECT_FALSE(filter->apply(*player, *sixteen.bitmap, whole, *out.bitmap, whole, whole, 1.0, 1.0));
    EXPECT_EQ(out.pixels(), std::vector<uint32_t>(12, kUntouched));
    Surface sixteenOut = surface(6, 2, nullptr, kPlatform555);
    EXPECT_FALSE(filter->apply(*player, *source.bitmap, whole, *sixteenOut.bitmap, whole, whole, 1.0, 1.0));
    // An opaque destination takes the program's pixels as they are.
    Surface opaque = surface(6, 2, nullptr, kPlatformOpaque32);
    EXPECT_TRUE(filter->apply(*player, *source.bitmap, whole, *opaque.bitmap, whole, whole, 1.0, 1.0));
    EXPECT_EQ(opaque.at(5, 1), sourcePixel(5, 1));
}

TEST_F(ShaderFilterTest, AClonedListSharesTheProgramAndDrawsTheSame)
{
    const Surface source = surface(5, 3, sourcePixel);
    const std::shared_ptr<const ShaderProgram> program = copyProgram();
    int marker = 0;
    FilterRecord record = shaderRecord(program, 1, 2, 0, 0);
    record.shader = &marker;
    NodeList original;
    original.append(BitmapFilter::create(record));
    record.program.reset();
    NodeList copies;
    copies.transferTo(original);
    ASSERT_EQ(copies.count(), 1);
    BitmapFilter& clone = *copies.head();
    EXPECT_EQ(clone.parameters().program, program);
    EXPECT_EQ(program.use_count(), 3);
    EXPECT_TRUE(clone.equals(*original.head()));
    Surface fromOriginal, fromClone;
    ASSERT_TRUE(applyCached(*original.head(), source, fromOriginal));
    ASSERT_TRUE(applyCached(clone, source, fromClone));
    EXPECT_EQ(fromClone.pixels(), fromOriginal.pixels());
    // The program goes with the last filter that holds it.
    original.clear();
    copies.clear();
    EXPECT_EQ(program.use_count(), 1);
}

TEST_F(ShaderFilterTest, FiltersAreEqualForOneShaderAndTheSameExtensions)
{
    int shader = 0, other = 0;
    FilterRecord base = shaderRecord(copyProgram(), 1, 2, 3, 4);
    base.shader = &shader;
    struct Case {
        const char* name;
        void (*change)(FilterRecord&, const void* other);
        bool equal;
    };
    const Case cases[] = {
        {"the same", [](FilterRecord&, const void*) {}, true},
        // A program built again for the same shader is the same filter.
        {"another program", [](FilterRecord& r, const void*) { r.program = counterProgram(); }, true},
        {"another shader", [](FilterRecord& r, const void* o) { r.shader = o; }, false},
        {"left", [](FilterRecord& r, const void*) { r.leftExtension = 0; }, false},
        {"right", [](FilterRecord& r, const void*) { r.rightExtension = 0; }, false},
        {"top", [](FilterRecord& r, const void*) { r.topExtension = 0; }, false},
        {"bottom", [](FilterRecord& r, const void*) { r.bottomExtension = 0; }, false},
    };
    auto filter = BitmapFilter::create(base);
    for (const Case& c : cases) {
        FilterRecord changed = base;
        c.change(changed, &other);
        EXPECT_EQ(filter->equals(*BitmapFilter::create(changed)), c.equal) << c.name;
    }
}

} // namespace shader_filter_test
} // namespace coreplayer
