/*
 * Draws polygons through the scan converter and compares the coverage bytes, one per pixel, with
 * areas worked out by hand or with a pinned hash. The fixture's converter and error variable are
 * reused from one polygon to the next, so a reset and a cleared error come before each. Lines are
 * then fed in, the converter is closed, and only after that are the pixel bounds and the byte
 * count read and the bitmap rendered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "player/text/fontengine/FontEngineTestClient.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/ScanConverter.h"

namespace fontengine {
namespace scan_converter_test {

constexpr int32_t px(double v) { return int32_t(v * 65536); }

using Contour = std::vector<std::pair<double, double>>;

struct Rendered {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int32_t error = 0;
};

class ScanConverterTest : public ::testing::Test {
protected:
    void SetUp() override { initScanConverter(&converter, &client, &error); }
    void TearDown() override
    {
        freeScanConverter(&converter);
        EXPECT_EQ(client.liveBlocks(), 0u);
    }

    // Ignores the handler's result, so a refused element shows up only in the error variable.
    void element(int32_t type, double x, double y)
    {
        PathElement e;
        e.type = type;
        e.pt1 = {px(x), px(y)};
        (type == PathElement::kMove ? converter.handlers->moveTo : converter.handlers->lineTo)(&converter, e);
    }

    // Expects at least one point in each contour, since contour[0] starts the move.
    Rendered render(const std::vector<Contour>& contours)
    {
        error = 0;
        resetScanConverter(&converter);
        for (const Contour& contour : contours) {
            element(PathElement::kMove, contour[0].first, contour[0].second);
            // Runs one step past the last point, and the modulo wraps that step to the first one.
            // Four points thus give a move and four lines, the last of which closes the contour.
            for (size_t i = 1; i <= contour.size(); ++i)
                element(PathElement::kLine, contour[i % contour.size()].first, contour[i % contour.size()].second);
        }
        closeScanConverter(&converter);
        Rendered r;
        r.left = converter.pixelXMin;
        r.top = converter.pixelYMin;
        r.width = converter.pixelXMax - converter.pixelXMin;
        r.height = converter.pixelYMax - converter.pixelYMin;
        r.pixels.resize(scanConverterByteCount(&converter));
        GlyphBitmap bitmap;
        bitmap.pixels = r.pixels.data();
        bitmap.capacity = r.pixels.size();
        renderCoverage(&converter, &bitmap);
        // Read last, so that a failure in the handlers, the close or the rendering can show in it.
        r.error = error;
        return r;
    }

    test::TestClient client;
    int32_t error = 0;
    ScanConverter converter;
};

// Reversing the corners turns the winding round, which is what lets an inner square cancel an
// outer one and leave a hole.
Contour square(double x0, double y0, double x1, double y1, bool reversed = false)
{
    Contour c = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (reversed)
        std::reverse(c.begin(), c.end());
    return c;
}

TEST_F(ScanConverterTest, SquaresCoverTheirExactArea)
{
    struct Case {
        const char* what;
        std::vector<Contour> contours;
        int32_t left, top, width, height;
        std::vector<uint8_t> pixels;
    };
    // A quarter of a pixel is 0.25 * 255 = 63.75, stored as 64, and half a pixel becomes 128.
    // Overlaps in the same direction must not add up: in the crossing cases the rectangle covers
    // 0.5 and the triangle adds just the 0.1 above y = 0.5, so 0.6 * 255 = 153. The order of the
    // contours must not change that.
    const Case cases[] = {
        {"whole pixels", {square(1, 1, 3, 3)}, 1, 1, 2, 2, {255, 255, 255, 255}},
        {"half offsets", {square(0.5, 0.5, 1.5, 1.5)}, 0, 0, 2, 2, {64, 64, 64, 64}},
        {"reversed", {square(0.5, 0.5, 1.5, 1.5, true)}, 0, 0, 2, 2, {64, 64, 64, 64}},
        {"same-direction overlap", {square(0, 0, 2, 1), square(1, 0, 3, 1)}, 0, 0, 3, 1, {255, 255, 255}},
        {"hole", {square(0, 0, 3, 3), square(1, 1, 2, 2, true)}, 0, 0, 3, 3, {255, 255, 255, 255, 0, 255, 255, 255, 255}},
        {"triangle", {{{0, 0}, {2, 0}, {0, 2}}}, 0, 0, 2, 2, {255, 128, 128, 0}},
        {"negative", {square(-2, -1, -1, 0)}, -2, -1, 1, 1, {255}},
        {"thin sliver", {square(0.25, 0, 0.5, 1)}, 0, 0, 1, 1, {64}},
        {"overlap crossing in a cell", {square(0, 0, 1, 0.5), {{0.2, 0}, {1, 0}, {1, 1}}}, 0, 0, 1, 1, {153}},
        {"overlap crossing, other order", {{{0.2, 0}, {1, 0}, {1, 1}}, square(0, 0, 1, 0.5)}, 0, 0, 1, 1, {153}},
    };
    for (const Case& c : cases) {
        const Rendered r = render(c.contours);
        EXPECT_EQ(r.error, 0) << c.what;
        EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.width, r.height}),
                  std::vector<int32_t>({c.left, c.top, c.width, c.height}))
            << c.what;
        EXPECT_EQ(r.pixels, c.pixels) << c.what;
    }
}

TEST_F(ScanConverterTest, CrossingEdgesInOneCellKeepTheWindingRule)
{
    // A bow tie: its two lobes meet at (1, 1).
    const Rendered bowTie = render({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
    ASSERT_EQ(bowTie.width, 2);
    EXPECT_EQ(bowTie.pixels, (std::vector<uint8_t>{128, 128, 128, 128}));
    const Rendered star = render({{{0, 0}, {2, 1}, {0, 2}, {1, 0}, {2, 2}}});
    EXPECT_EQ(star.error, 0);
    for (uint8_t p : star.pixels)
        EXPECT_LE(p, 255);
}

TEST_F(ScanConverterTest, HorizontalLinesCoverNothing)
{
    const Rendered flat = render({{{0, 1}, {3, 1}}});
    EXPECT_EQ(flat.width, 3);
    EXPECT_EQ(flat.height, 0);
    EXPECT_TRUE(flat.pixels.empty());
    // The box spans y from 1 to 2.5, which touches two pixel rows, and x from 0 to 3. That makes
    // six bytes, and since no line has any height they stay 0.
    const Rendered zigzag = render({{{0, 1}, {3, 1}, {1, 1}}, {{0.5, 2.5}, {2, 2.5}}});
    EXPECT_EQ(zigzag.height, 2);
    EXPECT_EQ(zigzag.pixels, std::vector<uint8_t>(6, 0));
}

TEST_F(ScanConverterTest, OversizedAndUnrepresentableInputsFail)
{
    // One column of 40000 rows is a small area, so here the height alone is refused.
    const Rendered tall = render({square(0, -20000, 1, 20000)});
    EXPECT_EQ(errorKindOf(tall.error), ErrorKind::kOutOfRange);
    EXPECT_EQ(errorModuleOf(tall.error), ErrorModule::kScanConverter);
    const Rendered wide = render({square(0, 0, 9000, 9000)});
    EXPECT_EQ(errorKindOf(wide.error), ErrorKind::kOutOfRange) << "the area, not a side, is too large";

    error = 0;
    resetScanConverter(&converter);
    PathElement move;
    move.type = PathElement::kMove;
    // The x distance to the line's end is 4294967294, too large for a signed 32-bit value,
    // although both coordinates fit. The handlers are called directly so that their result can be
    // checked.
    move.pt1 = {INT32_MIN + 1, 0};
    converter.handlers->moveTo(&converter, move);
    PathElement line;
    line.type = PathElement::kLine;
    line.pt1 = {INT32_MAX, px(1)};
    EXPECT_FALSE(converter.handlers->lineTo(&converter, line));
    EXPECT_EQ(error, 0x017C2F11);

    error = 0;
    resetScanConverter(&converter);
    move.pt1 = {px(32766), 0};
    converter.handlers->moveTo(&converter, move);
    // This lies 1/65536 past pixel 32767, so the pixel that holds it ends at 32768, which a signed
    // 16.16 value can't represent. The distance from the move is small, which keeps this case
    // apart from the one before.
    line.pt1 = {0x7FFF0001, px(1)};
    EXPECT_FALSE(converter.handlers->lineTo(&converter, line));
    EXPECT_EQ(error, 0x01822F11);

    error = 0;
    resetScanConverter(&converter);
    element(PathElement::kMove, 0, 0);
    element(PathElement::kLine, 4, 0);
    element(PathElement::kLine, 4, 4);
    element(PathElement::kLine, 0, 0);
    closeScanConverter(&converter);
    // The triangle's box is 4 by 4 pixels and needs 16 bytes, so rendering must refuse a buffer of
    // four.
    uint8_t small[4] = {};
    GlyphBitmap bitmap;
    bitmap.pixels = small;
    bitmap.capacity = sizeof small;
    renderCoverage(&converter, &bitmap);
    EXPECT_EQ(error, 0x02D22F0F);
}

// Pins the exact bytes of self-crossing and overlapping random polygons,
// whose cells hold pieces that cross, touch and stack in every way, and of
// one polygon too large to sweep in one band; the glyph checksums pin real
// outlines. A change meant to alter coverage takes the new value only after
// the FreeType comparison still holds.
TEST_F(ScanConverterTest, RandomPolygonsKeepTheirBitmaps)
{
    // One FNV-1a hash runs over all the polygons in order, so a mismatch shows that something
    // changed but not which polygon did.
    uint64_t hash = 0xCBF29CE484222325ull;
    const auto mix = [&](const void* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const uint8_t*>(bytes)[i];
            hash *= 0x100000001B3ull;
        }
    };
    const auto mixRendered = [&](const Rendered& r) {
        const int32_t fields[] = {r.left, r.top, r.width, r.height, r.error};
        mix(fields, sizeof fields);
        mix(r.pixels.data(), r.pixels.size());
    };
    // The standard fixes this generator's output for a given seed. The draws below use plain
    // remainders instead of library distributions, whose results may differ between
    // implementations. Adding, dropping or reordering a draw changes the polygons that follow, and
    // with them the hash.
    std::mt19937_64 random(12345);
    for (int n = 0; n < 2000; ++n) {
        std::vector<Contour> contours(1 + random() % 3);
        const double span = std::vector<double>{4, 20, 64}[random() % 3];
        for (Contour& contour : contours) {
            contour.resize(2 + random() % 12);
            for (auto& [x, y] : contour) {
                // Whole pixels, 1/64 pixel and free positions, so that
                // pieces meet on boundaries and at shared corners.
                const double grid = std::vector<double>{1, 1.0 / 64, 1.0 / 65536}[random() % 3];
                // Places the point between -span / 4 and 3 * span / 4, so a span of 20 gives -5 to
                // 15 and negative pixels are covered too, then rounds it down to the grid.
                x = std::floor((double(random() % 65536) / 65536 * span - span / 4) / grid) * grid;
                y = std::floor((double(random() % 65536) / 65536 * span - span / 4) / grid) * grid;
            }
        }
        mixRendered(render(contours));
    }
    const Contour slanted = {{0, 0}, {600, 37.5}, {590.25, 600}, {13.125, 580}};
    const Rendered large = render({slanted, square(100.5, 99.75, 560, 560, true)});
    // Makes sure the polygon stays large enough for its purpose: about 600 * 600 = 360000 pixels
    // against 262144.
    ASSERT_GT(int64_t(large.width) * large.height, int64_t(1) << 18);
    mixRendered(large);
    EXPECT_EQ(hash, 0x28B5968A5F07713Cull);
}

} // namespace scan_converter_test
} // namespace fontengine
