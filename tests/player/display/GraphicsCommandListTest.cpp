/*
 * Checks how drawing commands are packed into a list's byte buffer and what the list keeps beside
 * it. An accepted append call writes a record whose first byte is its type and whose second is its
 * length in 4-byte words. Matrices, gradient ramps and bitmap bindings sit outside the record
 * behind pointers, and path data goes to a shared store. While appending, the list also tracks the
 * pen, the line style and the fill and stroke bounds. The tests read records back through two
 * small helpers or ask the list for its state, and also cover clearing, growth, copying and bitmap
 * reference counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/PathStorage.h"
#include "player/render/bitmap/BitmapFillBinding.h"
#include "tests/player/display/HeldBitmapData.h"

namespace coreplayer {
namespace {

// Copies the bytes out instead of casting the pointer: records advance in 4-byte steps, so a
// pointer field at offset 8 or 16 may not be aligned for its type. The caller has to name the type
// that was stored there.
template <typename T>
T gclField(const uint8_t* record, int32_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// The length byte counts 4-byte words, header included, so times 4 it spans the whole record.
std::vector<uint8_t> gclBytes(const GraphicsCommandList& list, int32_t index)
{
    const uint8_t* at = list.record(index);
    return std::vector<uint8_t>(at, at + at[1] * 4);
}

TEST(GraphicsCommandList, RecordLayoutsByteByByte)
{
    GraphicsCommandList list(10);
    list.appendFill(nullptr, 0x123456, false, 50);
    list.appendMoveTo(nullptr, 1, 2);
    list.appendLineTo(nullptr, -1, 0.5);
    list.appendCurveTo(nullptr, 1, 1, 2, 2);
    list.appendCubicTo(nullptr, 1, 1, 2, 2, 3, 3);
    list.appendLineStyle(nullptr, 2, 0xaabbcc, false, 0x20, 512, 100);
    list.appendEndFill(nullptr);
    ASSERT_EQ(list.recordCount(), 7);

    // Numbers are little-endian. In the fill, 50 percent is 50 * 255 = 12750 = 0x31ce, stored as
    // ce 31 at offset 6, ahead of the colour at 8. The line's -1 pixel is -20 twips, or ec ff ff
    // ff, and its 0.5 pixel is 10. The line style has the miter limit 512 at offset 4, the flags
    // at 6, the width 40 at 8 and the alpha 25500 at 10.
    const std::vector<std::vector<uint8_t>> expected = {
        {0, 3, 0, 0, 0, 0, 0xce, 0x31, 0x56, 0x34, 0x12, 0},
        {2, 3, 0, 0, 20, 0, 0, 0, 40, 0, 0, 0},
        {3, 3, 0, 1, 0xec, 0xff, 0xff, 0xff, 10, 0, 0, 0},
        {4, 5, 0, 0, 20, 0, 0, 0, 20, 0, 0, 0, 40, 0, 0, 0, 40, 0, 0, 0},
        {5, 7, 0, 0, 20, 0, 0, 0, 20, 0, 0, 0, 40, 0, 0, 0, 40, 0, 0, 0, 60, 0, 0, 0, 60, 0, 0, 0},
        {6, 4, 0, 0, 0, 2, 0x20, 0, 40, 0, 0x9c, 0x63, 0xcc, 0xbb, 0xaa, 0},
        {7, 1, 0, 0},
    };
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(gclBytes(list, i), expected[i]) << "record " << i;
}

TEST(GraphicsCommandList, RecordLengthsOfEveryType)
{
    // Indexed by record type. The lengths of records with pointers count on 8-byte pointers: the
    // gradient's 8 words have the matrix at offset 8, the ramp at 16 and the flags at 24.
    const uint8_t lengths[] = {3, 8, 3, 3, 5, 7, 4, 1, 6, 8, 7, 8, 1};
    for (int32_t type = 0; type < GraphicsCommandList::kRecordTypeCount; ++type)
        EXPECT_EQ(GraphicsCommandList::kRecordWords[type], lengths[type]);

    GraphicsCommandList list(10);
    const uint32_t colors[2] = {0xff0000, 0x0000ff};
    const double alphas[2] = {100, 50};
    const int32_t ratios[2] = {0, 255};
    list.appendGradientFill(nullptr, true, 2, colors, alphas, ratios, MATRIX(), 1u << 11, true);
    const int32_t commands[2] = {1, 2};
    const double xy[4] = {0, 0, 5, 5};
    list.appendPath(nullptr, commands, 2, xy, 4, 0);
    list.appendTriangles(nullptr, xy, 4, nullptr, 0, nullptr, 0, 1);
    // Three calls make five records, since the list puts a move before the path and another before
    // the triangles. The path is therefore record 2 and the triangles record 4.
    ASSERT_EQ(list.recordCount(), 5);
    EXPECT_EQ(list.record(0)[1], 8);
    EXPECT_EQ(list.record(2)[1], 7);
    EXPECT_EQ(list.record(4)[1], 8);
    const uint8_t* gradient = list.record(0);
    EXPECT_EQ(gradient[5], 1);
    EXPECT_EQ(gclField<uint16_t>(gradient, 6), 1);
    EXPECT_EQ(gclField<uint32_t>(gradient, 24), 1u << 11);
    // Ramp colours carry alpha in the top byte: 100 percent gives 0xff, and 50 percent gives
    // 127.5, cut to 0x7f.
    const GradientRamp* ramp = gclField<const GradientRamp*>(gradient, 16);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->count, 2);
    EXPECT_EQ(ramp->colors[0], 0xffff0000u);
    EXPECT_EQ(ramp->colors[1], 0x7f0000ffu);
    EXPECT_EQ(ramp->ratios[1], 255);
}

// The colour -1 is replaced by white at full alpha, so the flag at offset 4 is what tells this
// record from a real white fill. Code that reads a fill has to test that flag before it uses the
// colour.
TEST(GraphicsCommandList, NoFillStoresWhite)
{
    GraphicsCommandList list(10);
    list.appendFill(nullptr, -1, true, 100);
    const uint8_t* at = list.record(0);
    EXPECT_EQ(at[4], 1);
    EXPECT_EQ(gclField<uint32_t>(at, 8), 0xffffffu);
    EXPECT_EQ(gclField<uint16_t>(at, 6), 25500);
}

TEST(GraphicsCommandList, LineStyleThicknessAndMiter)
{
    struct Case {
        double thickness;
        uint32_t flags;
        int32_t miter;
        uint8_t noLine;
        uint16_t width;
        uint16_t storedMiter;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN means no line and stores 0 for width and miter limit. 300 is held to 255 pixels, 5100
    // twips, and a negative width becomes 0. With flag 0x20 the miter limit is kept between 256
    // and 65535, so 128 is raised and 70000 lowered; in the rows without that flag 0 is stored.
    // 1.26 pixels are 25.2 twips, rounded to 25.
    const Case cases[] = {
        {nan, 0, 768, 1, 0, 0},
        {300, 0, 768, 0, 5100, 0},
        {-4, 0, 768, 0, 0, 0},
        {1, 0x20, 128, 0, 20, 256},
        {1, 0x20, 70000, 0, 20, 65535},
        {1, 0x10, 768, 0, 20, 0},
        {1.26, 0, 768, 0, 25, 0},
    };
    for (const Case& c : cases) {
        GraphicsCommandList list(10);
        list.appendLineStyle(nullptr, c.thickness, 0, false, c.flags, c.miter, 100);
        const uint8_t* at = list.record(0);
        EXPECT_EQ(at[2], c.noLine) << c.thickness;
        EXPECT_EQ(gclField<uint16_t>(at, 8), c.width) << c.thickness;
        EXPECT_EQ(gclField<uint16_t>(at, 4), c.storedMiter) << c.miter;
        // The list's current line state has to agree with the record just written, because the
        // bounds of later segments are widened by it.
        EXPECT_EQ(list.lineWidth(), c.width);
        EXPECT_EQ(list.miterLimit(), c.storedMiter);
    }
}

TEST(GraphicsCommandList, LinePaddingByVersion)
{
    struct Case {
        int32_t version;
        SRECT stroke;
        SRECT fill;
    };
    // A 2-pixel line from (0, 0) to (100, 0) pixels.
    const Case cases[] = {
        {7, {-40, 2040, -40, 40}, {-40, 2040, -40, 40}},
        {8, {-20, 2020, -20, 20}, {0, 2000, 0, 0}},
    };
    for (const Case& c : cases) {
        GraphicsCommandList list(c.version);
        list.appendLineStyle(nullptr, 2, 0, false, 0, 768, 100);
        list.appendLineTo(nullptr, 100, 0);
        const SRECT& s = list.strokeBounds();
        const SRECT& f = list.fillBounds();
        EXPECT_EQ((std::vector<int32_t>{s.xmin, s.xmax, s.ymin, s.ymax}),
                  (std::vector<int32_t>{c.stroke.xmin, c.stroke.xmax, c.stroke.ymin, c.stroke.ymax}))
            << c.version;
        EXPECT_EQ((std::vector<int32_t>{f.xmin, f.xmax, f.ymin, f.ymax}),
                  (std::vector<int32_t>{c.fill.xmin, c.fill.xmax, c.fill.ymin, c.fill.ymax}))
            << c.version;
    }
}

// Pixels to twips rounds ties to even and holds what lies beyond the 32-bit
// range at its ends, where a plain conversion would wrap.
TEST(GraphicsCommandList, TwipsRoundTiesToEvenAndSaturate)
{
    constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
    constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // 0.125 pixels are 2.5 twips and go to the even 2; 0.075 are 1.5 and go to 2 as well; 0.225
    // are 4.5 and go to 4. NaN gives 0. The last two rows sit exactly on the ends of the range:
    // 107374182.35 * 20 = 2147483647 and -107374182.4 * 20 = -2147483648.
    const struct {
        double pixels;
        int32_t twips;
    } cases[] = {
        {0.125, 2},   {0.025, 0},   {0.075, 2},        {-0.125, -2},       {0.225, 4},   {std::nan(""), 0},
        {1e10, kHigh}, {-1e10, kLow}, {kInfinity, kHigh}, {-kInfinity, kLow}, {107374182.35, kHigh},
        {-107374182.4, kLow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphicsCommandList::toTwips(c.pixels), c.twips) << c.pixels;
}

// A stroked line out to infinity keeps its bounds at the range's end, and a
// path's pen lands there too.
TEST(GraphicsCommandList, BoundsOfSaturatedCoordinatesStayInRange)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    GraphicsCommandList list(10);
    list.appendLineStyle(nullptr, 10, 0, false, 0, 768, 100);
    list.appendLineTo(nullptr, kInfinity, -kInfinity);
    EXPECT_EQ(list.penX(), std::numeric_limits<int32_t>::max());
    // Half the 200-twip width would push this past the largest int32_t, so the widening has to
    // stop at the limit too. On the left there is room, and xmin goes from 0 to -100.
    EXPECT_EQ(list.strokeBounds().xmax, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(list.strokeBounds().ymin, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(list.strokeBounds().xmin, -100);
    const int32_t commands[2] = {1, 2};
    const double xy[4] = {0, 0, -kInfinity, 1e12};
    list.appendPath(nullptr, commands, 2, xy, 4, 1);
    EXPECT_EQ(list.penX(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(list.penY(), std::numeric_limits<int32_t>::max());
}

// The quadratic rises to half its control height, 5 of 10 pixels or 100 twips, and the cubic to
// three quarters, 7.5 pixels or 150 twips. Bounds taken from the control points would give 200 for
// both.
TEST(GraphicsCommandList, CurveBoundsTakeTheExtremes)
{
    GraphicsCommandList list(10);
    list.appendCurveTo(nullptr, 5, 10, 10, 0);
    EXPECT_EQ(list.fillBounds().ymax, 100);
    EXPECT_EQ(list.fillBounds().xmax, 200);
    GraphicsCommandList cubic(10);
    cubic.appendCubicTo(nullptr, 0, 10, 10, 10, 10, 0);
    EXPECT_EQ(cubic.fillBounds().ymax, 150);
    EXPECT_EQ(cubic.penX(), 200);
}

// A stored path is measured as it draws: its curves by their extremes, and
// nothing after a command that ends it; the stroke widens by its half width.
TEST(GraphicsCommandList, PathBoundsCoverWhatThePathDraws)
{
    GraphicsCommandList list(10);
    list.appendLineStyle(nullptr, 2, 0, false, 0, 0, 100);
    // A move, a curve, then 7, which ends the path. The line to (50, 50) behind it must not count,
    // or xmax would be 1000. The curve peaks at 5 pixels, 100 twips, and half of the 40-twip line
    // brings the stroke bounds to 120.
    const int32_t commands[4] = {1, 3, 7, 2};
    const double xy[8] = {0, 0, 5, 10, 10, 0, 50, 50};
    list.appendPath(nullptr, commands, 4, xy, 8, 0);
    EXPECT_EQ(list.fillBounds().ymax, 100);
    EXPECT_EQ(list.fillBounds().xmax, 200);
    EXPECT_EQ(list.strokeBounds().ymax, 120);
    EXPECT_EQ(list.strokeBounds().xmin, -20);
}

TEST(GraphicsCommandList, ClearKeepsTheBuffer)
{
    GraphicsCommandList list(10);
    // Style, move and line first give the width, pen and bounds values other than 0, so the checks
    // below show a real reset.
    list.appendLineStyle(nullptr, 1, 0, false, 0x24, 512, 100);
    list.appendMoveTo(nullptr, 5, 5);
    list.appendLineTo(nullptr, 10, 10);
    const uint8_t* before = list.buffer();
    list.clear(nullptr);
    // The same address means that the memory is kept for reuse. A record pointer taken before the
    // clear no longer points at a valid record.
    EXPECT_EQ(list.buffer(), before);
    EXPECT_EQ(list.recordCount(), 0);
    EXPECT_TRUE(list.strokeBounds().isEmpty());
    EXPECT_TRUE(list.fillBounds().isEmpty());
    EXPECT_EQ(list.penX(), 0);
    EXPECT_EQ(list.penY(), 0);
    EXPECT_EQ(list.lineWidth(), 0);
    EXPECT_EQ(list.maxMiterLimit(), 0);
    EXPECT_FALSE(list.hasNonScalingLine());
    EXPECT_FALSE(list.strokeBoundsInexact());
}

TEST(GraphicsCommandList, PathsShareOneMoveTrianglesEachTheirOwn)
{
    GraphicsCommandList list(10);
    const int32_t commands[2] = {1, 2};
    const double xy[4] = {1, 2, 3, 4};
    list.appendPath(nullptr, commands, 2, xy, 4, 1);
    list.appendPath(nullptr, commands, 2, xy, 4, 1);
    ASSERT_EQ(list.recordCount(), 3);
    EXPECT_EQ(list.record(0)[0], GraphicsCommandList::kMoveTo);
    // The move put in for a path has 1 in this byte, where the ordinary move in the layout test
    // has 0.
    EXPECT_EQ(list.record(0)[2], 1);
    EXPECT_EQ(list.record(1)[24], 0);
    // Both calls had the same arguments, so this byte depends on position: 0 for the first path
    // and 1 for the one that follows it directly.
    EXPECT_EQ(list.record(2)[24], 1);
    // The pen stays at the last point given, (3, 4) pixels, although the stored path ends with a
    // move to (0, 0).
    EXPECT_EQ(list.penX(), 60);
    EXPECT_EQ(list.penY(), 80);
    // Both paths go into one store, one behind the other and in twips. Each gets a final command 1
    // with the point (0, 0), so two commands become three and four numbers become six.
    const PathStorage* store = list.geometryStore();
    EXPECT_EQ(std::vector<int32_t>(store->commands(), store->commands() + store->commandCount()),
              (std::vector<int32_t>{1, 2, 1, 1, 2, 1}));
    EXPECT_EQ(std::vector<float>(store->data(), store->data() + store->dataCount()),
              (std::vector<float>{20, 40, 60, 80, 0, 0, 20, 40, 60, 80, 0, 0}));
    EXPECT_EQ(gclField<int32_t>(list.record(2), 12), 6);
    EXPECT_EQ(gclField<int32_t>(list.record(2), 16), 12);

    // A path without commands, or with too few numbers for its first command, adds no record.
    list.appendPath(nullptr, commands, 0, xy, 4, 1);
    list.appendPath(nullptr, commands, 2, xy, 1, 1);
    EXPECT_EQ(list.recordCount(), 3);

    GraphicsCommandList triangles(10);
    const double vertices[6] = {0, 0, 10, 0, 0, 10};
    triangles.appendTriangles(nullptr, vertices, 6, nullptr, 0, nullptr, 0, 0);
    triangles.appendTriangles(nullptr, vertices, 6, nullptr, 0, nullptr, 0, 0);
    // Triangles in a row don't share a move as paths do: each call adds a move and then its own
    // record.
    ASSERT_EQ(triangles.recordCount(), 4);
    EXPECT_EQ(triangles.record(0)[0], GraphicsCommandList::kMoveTo);
    EXPECT_EQ(triangles.record(2)[0], GraphicsCommandList::kMoveTo);
    EXPECT_EQ(triangles.fillBounds().xmax, 200);
}

TEST(GraphicsCommandList, GradientsOverSixteenStopsOrRatio255AreIgnored)
{
    uint32_t colors[17] = {};
    double alphas[17] = {};
    int32_t ratios[17] = {};
    GraphicsCommandList list(10);
    list.appendGradientFill(nullptr, false, 17, colors, alphas, ratios, MATRIX(), 0, false);
    // Now the stop count is within the limit, so this ratio alone causes the refusal. Both
    // refusals are silent and leave the list without a record.
    ratios[3] = 256;
    list.appendGradientFill(nullptr, false, 16, colors, alphas, ratios, MATRIX(), 0, false);
    EXPECT_EQ(list.recordCount(), 0);
    // Both limits are inclusive: sixteen stops with a ratio of 255 are stored.
    ratios[3] = 255;
    list.appendGradientFill(nullptr, false, 16, colors, alphas, ratios, MATRIX(), 0, false);
    EXPECT_EQ(list.recordCount(), 1);
}

TEST(GraphicsCommandList, GrowthIs280WordsThenHalfAgain)
{
    GraphicsCommandList list(10);
    EXPECT_EQ(list.capacityWords(), 0);
    // An end-fill record is one word long, so records and words count alike here. The first one
    // takes the capacity from 0 to 280, the 280th fills it exactly without growth, and the 281st
    // raises it to 280 + 140 = 420.
    list.appendEndFill(nullptr);
    EXPECT_EQ(list.capacityWords(), 280);
    for (int32_t i = 1; i < 280; ++i)
        list.appendEndFill(nullptr);
    EXPECT_EQ(list.capacityWords(), 280);
    list.appendEndFill(nullptr);
    EXPECT_EQ(list.capacityWords(), 420);
    EXPECT_EQ(list.recordCount(), 281);
    EXPECT_EQ(list.usedWords(), 281);
}

TEST(GraphicsCommandList, CopyDuplicatesOwnedData)
{
    GraphicsCommandList list(10);
    const uint32_t colors[1] = {0x00ff00};
    const double alphas[1] = {100};
    const int32_t ratios[1] = {128};
    list.appendGradientFill(nullptr, true, 1, colors, alphas, ratios, MATRIX(), 0, false);
    const int32_t commands[1] = {2};
    const double xy[2] = {7, 8};
    list.appendPath(nullptr, commands, 1, xy, 2, 0);
    // copy hands back a raw pointer that the caller has to own.
    std::unique_ptr<GraphicsCommandList> copied(list.copy(nullptr));
    ASSERT_EQ(copied->recordCount(), list.recordCount());
    const auto* sourceRamp = gclField<const GradientRamp*>(list.record(0), 16);
    const auto* copiedRamp = gclField<const GradientRamp*>(copied->record(0), 16);
    // Ramp, matrix and path store must each have a new address in the copy. If they were shared,
    // clearing one list would take the data away from the other.
    EXPECT_NE(sourceRamp, copiedRamp);
    EXPECT_EQ(copiedRamp->colors[0], sourceRamp->colors[0]);
    EXPECT_NE(gclField<const MATRIX*>(list.record(0), 8), gclField<const MATRIX*>(copied->record(0), 8));
    EXPECT_NE(copied->geometryStore(), list.geometryStore());
    ASSERT_EQ(copied->geometryStore()->dataCount(), list.geometryStore()->dataCount());
    EXPECT_EQ(copied->geometryStore()->data()[1], list.geometryStore()->data()[1]);
    // Record 2 is the path, after the gradient and the move. Its bytes can be equal although the
    // two stores differ, because it holds no pointer to its store; the gradient records differ in
    // their pointers.
    EXPECT_EQ(gclBytes(*copied, 2), gclBytes(list, 2));
    EXPECT_EQ(copied->penX(), 140);
    // Clearing the source must leave the copy's ramp readable. sourceRamp may not be used from
    // here on.
    list.clear(nullptr);
    EXPECT_EQ(copiedRamp->count, 1);
}

// Bitmap fills bind script bitmap data, which lives on a player.
class GraphicsCommandListBitmapTest : public PlayerFixture {};

TEST_F(GraphicsCommandListBitmapTest, BitmapFillBindsItsBitmapDataWhileARecordNamesIt)
{
    const test::HeldBitmapData bitmap(*player, 0, 0);
    MATRIX matrix;
    matrix.tx = 60;
    {
        // The block ends the life of both lists, so their references are gone before the last
        // count is checked.
        GraphicsCommandList list(10);
        list.appendBitmapFill(nullptr, *bitmap, matrix, true, false, true);
        ASSERT_EQ(list.recordCount(), 1);
        const uint8_t* record = list.record(0);
        EXPECT_EQ(record[0], GraphicsCommandList::kBitmapFill);
        EXPECT_EQ(record[1], 6);
        EXPECT_EQ(std::vector<uint8_t>(record + 4, record + 8), (std::vector<uint8_t>{1, 1, 1, 0}));
        EXPECT_EQ(gclField<const MATRIX*>(record, 8)->tx, 60);
        EXPECT_EQ(GraphicsCommandList::recordBitmap(record), bitmap.get());
        EXPECT_EQ(bitmap->refCount(), 2) << "the holder and the record";

        // The copied record gets a matrix and a binding of its own, and the new binding adds a
        // reference: holder, record and copied record make 3.
        std::unique_ptr<GraphicsCommandList> copied(list.copy(nullptr));
        EXPECT_EQ(bitmap->refCount(), 3);
        EXPECT_NE(gclField<const MATRIX*>(copied->record(0), 8), gclField<const MATRIX*>(record, 8));
        EXPECT_NE(gclField<const BitmapFillBinding*>(copied->record(0), 16),
                  gclField<const BitmapFillBinding*>(record, 16));
        // Clearing gives up this list's reference at once, without waiting for its destructor. The
        // holder and the copy remain, and record must not be read any more.
        list.clear(nullptr);
        EXPECT_EQ(bitmap->refCount(), 2);
    }
    EXPECT_EQ(bitmap->refCount(), 1) << "the lists let go; the bitmap data outlives them";
}

} // namespace
} // namespace coreplayer
