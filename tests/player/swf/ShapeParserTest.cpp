/*
 * Feeds hand-packed shape data to ShapeParser and checks the styles, edges and errors that come
 * out. Bytes are written with ShapeBits, copied into a harness that owns them beside the parser,
 * and read first by a style array call and then, where edges matter, record by record. Parser
 * settings such as lenientIndices, lineStyleMode, hasAlpha, morphRatio and colorTransform have to
 * be set before that first call, because they shape how the styles are read. The last test uses a
 * real movie instead, since it watches the player's abort flag.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/swf/MovieTestSupport.h"
#include "tests/player/swf/ShapeBits.h"

namespace coreplayer {
namespace {

using test::ShapeBits;

// Keeps a private copy of the data for as long as the parser reads it. bytes must stay declared
// before parser: members are initialised in declaration order, and the parser's constructor takes
// bytes.data() and bytes.size().
struct ShapeParserHarness {
    explicit ShapeParserHarness(const ShapeBits& bits, int32_t start = 0)
        : bytes(bits.bytes), parser(nullptr, nullptr, bytes.data(), start, static_cast<int32_t>(bytes.size()), MATRIX())
    {
    }
    std::vector<uint8_t> bytes;
    ShapeParser parser;
};

// Writes only the fill list; callers append the line count and the index widths. Counts from 255
// up need the 0xff marker and a 16-bit count. A count of 3 gives 03 and then three times 00 10 20
// 30.
ShapeBits shapeWithFills(int32_t count)
{
    ShapeBits bits;
    if (count >= 255)
        bits.u8(0xff).u16(count);
    else
        bits.u8(count);
    for (int32_t i = 0; i < count; ++i)
        bits.solid(0x102030);
    return bits;
}

TEST(ShapeParser, ExtendedFillCounts)
{
    // 10 would fit in one byte but is written in the long form too, so the marker alone must
    // select the 16-bit count. 300 is stored as 2c 01, and reading only its low byte would give
    // 44.
    for (int32_t count : {10, 300}) {
        ShapeBits bits;
        bits.u8(0xff).u16(count);
        for (int32_t i = 0; i < count; ++i)
            bits.solid(0x102030);
        // No lines, then the index widths: 1 bit for fills and 0 bits for lines.
        bits.u8(0).ub(4, 1).ub(4, 0);
        ShapeParserHarness h(bits);
        ASSERT_EQ(h.parser.readStyleArrays(), 1);
        EXPECT_FALSE(h.parser.error());
        EXPECT_EQ(h.parser.fillCount(), count);
        // Style indices start at 1, so fill(count) is the last fill. Its colour is right only if
        // all the fills before it were read at their full length.
        EXPECT_EQ(h.parser.fill(count)->color().red, 0x10);
        EXPECT_EQ(h.parser.fillBits, 1u);
    }
}

TEST(ShapeParser, LineCountByteAbove127IsACount)
{
    ShapeBits bits;
    bits.u8(0).u8(200);
    for (int32_t i = 0; i < 200; ++i)
        bits.u16(20).u8(1).u8(2).u8(3);
    bits.u8(0x00);
    ShapeParserHarness h(bits);
    ASSERT_EQ(h.parser.readStyleArrays(), 1);
    EXPECT_EQ(h.parser.lineCount(), 200);
    EXPECT_EQ(h.parser.line(200).width, 20);
    EXPECT_EQ(h.parser.line(200).miterLimit, ShapeParser::kDefaultMiterLimit);
}

TEST(ShapeParser, EdgesMovesAndTheEnd)
{
    ShapeBits bits;
    // Both style lists are empty and both index widths are 0, so the shape records start at the
    // third byte.
    bits.u8(0).u8(0).ub(4, 0).ub(4, 0);
    // Move to (100, 200), a vertical line of -50, a curve, the end, then
    // bytes that must not be read.
    bits.ub(1, 0).ub(5, ShapeParser::kMoveTo).ub(5, 10).sb(10, 100).sb(10, 200);
    // A straight edge stores its bit width less 2, so 6 means 8 bits. The next two bits say that
    // the edge is not general and is vertical, which leaves only the y delta.
    bits.ub(1, 1).ub(1, 1).ub(4, 6).ub(1, 0).ub(1, 1).sb(8, -50);
    // A curved edge with a width of 4 + 2 = 6 bits: the control point's delta (10, 10), then the
    // anchor's delta (10, -10) counted from the control point.
    bits.ub(1, 1).ub(1, 0).ub(4, 4).sb(6, 10).sb(6, 10).sb(6, 10).sb(6, -10);
    bits.ub(1, 0).ub(5, ShapeParser::kMoveTo).ub(5, 4).sb(4, 3).sb(4, 4);
    // The end record stops inside a byte, and u8 aligns first, so 0xff is a whole byte of its own
    // that the position check can tell apart.
    bits.endRecord().u8(0xff);
    ShapeParserHarness h(bits);
    ASSERT_EQ(h.parser.readStyleArrays(), 1);
    CURVE curve;
    EXPECT_EQ(h.parser.readShapeRecord(curve), static_cast<int>(ShapeParser::kMoveTo));
    // Edges return 0 and fill in the curve, while style changes return their flags. The line runs
    // from (100, 200) to y 200 - 50 = 150, and its control point is the midpoint, y 175.
    EXPECT_EQ(h.parser.readShapeRecord(curve), 0);
    EXPECT_EQ(curve.isLine, 1);
    EXPECT_EQ(curve.anchor1.x, 100);
    EXPECT_EQ(curve.anchor1.y, 200);
    EXPECT_EQ(curve.anchor2.x, 100);
    EXPECT_EQ(curve.anchor2.y, 150);
    EXPECT_EQ(curve.control.x, 100);
    EXPECT_EQ(curve.control.y, 175);
    // The curve starts where the line ended: (100, 150) + (10, 10) gives the control point (110,
    // 160), and adding (10, -10) gives the anchor (120, 150).
    EXPECT_EQ(h.parser.readShapeRecord(curve), 0);
    EXPECT_EQ(curve.isLine, 0);
    EXPECT_EQ(curve.control.x, 110);
    EXPECT_EQ(curve.control.y, 160);
    EXPECT_EQ(curve.anchor2.x, 120);
    EXPECT_EQ(curve.anchor2.y, 150);
    // A move is absolute, not relative to the pen.
    EXPECT_EQ(h.parser.readShapeRecord(curve), static_cast<int>(ShapeParser::kMoveTo));
    EXPECT_EQ(h.parser.penX(), 3);
    EXPECT_EQ(h.parser.penY(), 4);
    EXPECT_EQ(h.parser.readShapeRecord(curve), ShapeParser::kEndOfShape);
    // Bits come in words: what the end record took shows once aligned.
    h.parser.stream().alignToByte();
    EXPECT_EQ(h.parser.stream().position(), static_cast<int32_t>(h.bytes.size()) - 1) << "the byte after the end stays unread";
    EXPECT_EQ(h.parser.penX(), 3);
    EXPECT_FALSE(h.parser.error());
}

TEST(ShapeParser, IndicesAfterNewStyles)
{
    struct Case {
        uint32_t index;
        bool lenient;
        int32_t kept;
        bool error;
    };
    // Index 2 was valid in the first list of three fills but not in the new list of one. In both
    // modes such an index is kept as 0; lenientIndices decides only whether it is also an error.
    const Case cases[] = {
        {1, false, 1, false},
        {2, false, 0, true},
        {2, true, 0, false},
        {3, true, 0, false},
    };
    for (const Case& c : cases) {
        ShapeBits bits = shapeWithFills(3);
        bits.u8(0).ub(4, 2).ub(4, 0);
        // New styles with one fill, then fill 0 selected.
        bits.ub(1, 0).ub(5, ShapeParser::kNewStyles).align();
        // This list brings its own index widths, so the fill index after it is read with the 2
        // bits given here. Two bits are enough for the largest case, 3.
        bits.u8(1).solid(0).u8(0).ub(4, 2).ub(4, 0);
        bits.ub(1, 0).ub(5, ShapeParser::kFill0).ub(2, c.index);
        bits.endRecord();
        ShapeParserHarness h(bits);
        h.parser.lenientIndices = c.lenient;
        ASSERT_EQ(h.parser.readStyleArrays(), 1);
        CURVE curve;
        EXPECT_EQ(h.parser.readShapeRecord(curve), static_cast<int>(ShapeParser::kNewStyles));
        EXPECT_EQ(h.parser.fillCount(), 1);
        // The replaced fills took keys 1 to 3, and the count goes on with 4 instead of starting
        // again.
        EXPECT_EQ(h.parser.fill(1)->depthKey(), 4);
        EXPECT_EQ(h.parser.readShapeRecord(curve), static_cast<int>(ShapeParser::kFill0));
        EXPECT_EQ(h.parser.fill0Index(), c.kept) << c.index;
        EXPECT_EQ(h.parser.error(), c.error) << c.index;
    }
}

TEST(ShapeParser, OrderNumbersRunThroughTheShape)
{
    ShapeBits bits = shapeWithFills(2);
    bits.u8(1).u16(20).u8(0).u8(0).u8(0).ub(4, 2).ub(4, 1);
    bits.ub(1, 0).ub(5, ShapeParser::kNewStyles).align();
    bits.u8(1).solid(0).u8(1).u16(20).u8(0).u8(0).u8(0).ub(4, 1).ub(4, 1);
    ShapeParserHarness h(bits);
    ASSERT_EQ(h.parser.readStyleArrays(), 1);
    EXPECT_EQ(h.parser.fill(1)->depthKey(), 1);
    EXPECT_EQ(h.parser.fill(2)->depthKey(), 2);
    EXPECT_EQ(h.parser.line(1).fill->depthKey(), 3);
    CURVE curve;
    h.parser.readShapeRecord(curve);
    EXPECT_EQ(h.parser.fill(1)->depthKey(), 4);
    EXPECT_EQ(h.parser.line(1).fill->depthKey(), 5);
    EXPECT_FALSE(h.parser.error());
}

TEST(ShapeParser, LineStyle2MiterAndNoScaleWidths)
{
    struct Case {
        bool morph;
        uint16_t flags;
        uint16_t expectedWidth;
        uint16_t expectedMiter;
    };
    // A miter limit of 100 is raised to 256, which is 1.0 in 8.8 fixed point; joins without a
    // stored limit get 768, or 3.0. With both no-scale bits set (0x06), the width 40 becomes 8 in
    // a static shape and 10 in a morph.
    const Case cases[] = {
        {false, 0x20, 40, 256},
        {false, 0x10, 40, 768},
        {false, 0x06, 8, 768},
        {true, 0x06, 10, 768},
    };
    for (const Case& c : cases) {
        ShapeBits bits;
        bits.u8(0).u8(1).u16(40);
        if (c.morph)
            bits.u16(40);
        bits.u16(c.flags);
        // The limit is in the data only when the join bits hold 2 (0x20). Written for another
        // join, it would be read as the start of the colour.
        if ((c.flags & 0x30) == 0x20)
            bits.u16(100);
        bits.u8(9).u8(9).u8(9);
        if (c.morph)
            bits.u8(9).u8(9).u8(9);
        // A marker behind the line style. A static shape reads it as index widths, so fillBits
        // must be 0xe; morph style arrays have no widths and must stop in front of it. Either way
        // a field of the wrong length shows up.
        bits.u8(0xee);
        ShapeParserHarness h(bits);
        h.parser.lineStyleMode = 2;
        const int ok = c.morph ? h.parser.readMorphStyleArrays(static_cast<int32_t>(h.bytes.size()))
                               : h.parser.readStyleArrays();
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(h.parser.line(1).width, c.expectedWidth) << c.flags;
        EXPECT_EQ(h.parser.line(1).miterLimit, c.expectedMiter) << c.flags;
        EXPECT_EQ(h.parser.line(1).fill->color().blue, 9);
        EXPECT_FALSE(h.parser.error());
        if (c.morph)
            EXPECT_EQ(h.parser.stream().position(), static_cast<int32_t>(h.bytes.size()) - 1);
        else
            EXPECT_EQ(h.parser.fillBits, 0xeu) << c.flags;
    }
}

TEST(ShapeParser, AlphaIsPremultiplied)
{
    struct Case {
        uint8_t alpha;
        uint8_t red;
        uint16_t storedRed;
        uint8_t blend;
    };
    // Colours are stored as channel times alpha over 255: 255 at alpha 128 stays 128, and 100
    // becomes 50. An alpha of 255 leaves the channel alone and the fill opaque.
    const Case cases[] = {
        {128, 255, 128, RColor::kTransparent},
        {128, 100, 50, RColor::kTransparent},
        {255, 100, 100, RColor::kOpaque},
    };
    for (const Case& c : cases) {
        ShapeBits bits;
        bits.u8(1).u8(0).u8(c.red).u8(0).u8(0).u8(c.alpha);
        bits.u8(1).u16(20).u8(c.red).u8(0).u8(0).u8(c.alpha).u8(0);
        ShapeParserHarness h(bits);
        h.parser.hasAlpha = true;
        ASSERT_EQ(h.parser.readStyleArrays(), 1);
        // The line's colour is an RColor as well, so it must come out premultiplied just like the
        // fill's.
        for (RColor* fill : {h.parser.fill(1), h.parser.line(1).fill}) {
            EXPECT_EQ(fill->color().red, c.storedRed) << int(c.red);
            EXPECT_EQ(fill->blend(), c.blend);
        }
    }
}

TEST(ShapeParser, MorphRatiosGiveStartAndEnd)
{
    struct Case {
        int32_t ratio;
        uint16_t width;
        uint16_t red;
        uint16_t fillGreen;
    };
    // Ratio 0 is the start and 65535 the end. At 32768, about half way, width 20 to 100 gives 60,
    // red 10 to 200 gives 105 and green 40 to 240 gives 140. The colours are allowed to be 1 off
    // for rounding.
    const Case cases[] = {{0, 20, 10, 40}, {65535, 100, 200, 240}, {32768, 60, 105, 140}};
    for (const Case& c : cases) {
        ShapeBits bits;
        bits.u8(1).u8(0).u8(0).u8(40).u8(0).u8(0).u8(240).u8(0);
        bits.u8(1).u16(20).u16(100).u8(10).u8(0).u8(0).u8(200).u8(0).u8(0);
        ShapeParserHarness h(bits);
        h.parser.morphRatio = c.ratio;
        ASSERT_EQ(h.parser.readMorphStyleArrays(static_cast<int32_t>(h.bytes.size())), 1);
        EXPECT_EQ(h.parser.line(1).width, c.width) << c.ratio;
        EXPECT_NEAR(h.parser.line(1).fill->color().red, c.red, 1) << c.ratio;
        EXPECT_NEAR(h.parser.fill(1)->color().green, c.fillGreen, 1) << c.ratio;
    }
}

TEST(ShapeParser, MorphStyleAtTheLimitFails)
{
    ShapeBits bits;
    bits.u8(2).u8(0).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(0).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6).u8(0);
    ShapeParserHarness h(bits);
    // The count takes one byte and a morph's solid fill seven, so the second fill would begin at
    // offset 8, exactly the limit. The buffer goes on behind it, so the limit and not the end of
    // the data causes the failure.
    EXPECT_EQ(h.parser.readMorphStyleArrays(8), 0);
    EXPECT_TRUE(h.parser.error());
}

TEST(ShapeParser, FillTypes)
{
    // Type 0x20 fails a static shape, but a morph takes it as a solid fill and reads a start and
    // an end colour.
    ShapeBits bad;
    bad.u8(1).u8(0x20).u8(1).u8(2).u8(3).u8(0);
    ShapeParserHarness staticShape(bad);
    EXPECT_EQ(staticShape.parser.readStyleArrays(), 0);
    EXPECT_TRUE(staticShape.parser.error());

    ShapeBits morph;
    morph.u8(1).u8(0x20).u8(1).u8(2).u8(3).u8(1).u8(2).u8(3).u8(0);
    ShapeParserHarness morphShape(morph);
    EXPECT_EQ(morphShape.parser.readMorphStyleArrays(static_cast<int32_t>(morph.bytes.size())), 1);
    EXPECT_EQ(morphShape.parser.fill(1)->kind(), RColor::kSolid);

    struct Case {
        uint8_t spread;
        int32_t type;
    };
    // The top two bits of the byte before the stops hold the spread and the low bits the stop
    // count, so spread 1 writes 0x41. With fill type 0x12 that spread yields a focal gradient,
    // whose focal point is 0 because the data has none.
    for (const Case& c : {Case{0, GradientFill::kRadial}, Case{1, GradientFill::kFocalRadial}}) {
        ShapeBits bits;
        bits.u8(1).u8(0x12).identityMatrix().u8(static_cast<uint32_t>(c.spread << 6 | 1)).u8(0).u8(1).u8(2).u8(3);
        bits.u8(0).u8(0);
        ShapeParserHarness h(bits);
        ASSERT_EQ(h.parser.readStyleArrays(), 1);
        const GradientFill* gradient = h.parser.fill(1)->gradient();
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(gradient->type, c.type);
        EXPECT_EQ(gradient->focalPoint, 0);
        EXPECT_EQ(gradient->stops.count, 1);
    }
}

TEST(ShapeParser, GradientUnderAlphaMultiplierIsTransparent)
{
    ShapeBits bits;
    bits.u8(1).u8(0x10).identityMatrix().u8(2).u8(0).u8(1).u8(2).u8(3).u8(255).u8(4).u8(5).u8(6).u8(0).u8(0);
    ShapeParserHarness h(bits);
    h.parser.colorTransform.flags = 1;
    h.parser.colorTransform.alpha.multiplier = 200;
    ASSERT_EQ(h.parser.readStyleArrays(), 1);
    EXPECT_EQ(h.parser.fill(1)->blend(), RColor::kTransparent);
    // The stops carry no alpha and count as 255. The multiplier 200 makes that 255 * 200 >> 8 =
    // 199 in the top byte of the stored colour, so a gradient of opaque stops still needs
    // blending.
    EXPECT_EQ(h.parser.fill(1)->gradient()->stops.colors[0] >> 24, 255u * 200 >> 8);
}

TEST(ShapeParser, MorphFocalRatios)
{
    struct Case {
        int32_t ratio;
        int16_t focal;
    };
    // The focal point goes from -32768 (0x8000) to 32767 (0x7fff). At the full ratio the result is
    // 32766, one short of the stored end, and at 32768 it is 0.
    for (const Case& c : {Case{0, -32768}, Case{65535, 32766}, Case{32768, 0}}) {
        ShapeBits bits;
        bits.u8(1).u8(0x13).identityMatrix().identityMatrix().u8(1).u8(0).u8(1).u8(2).u8(3).u8(255).u8(4).u8(5).u8(6);
        bits.u16(0x8000).u16(0x7fff).u8(0);
        ShapeParserHarness h(bits);
        h.parser.morphRatio = c.ratio;
        ASSERT_EQ(h.parser.readMorphStyleArrays(static_cast<int32_t>(h.bytes.size())), 1);
        EXPECT_EQ(h.parser.fill(1)->gradient()->type, GradientFill::kFocalRadial);
        EXPECT_EQ(h.parser.fill(1)->gradient()->focalPoint, c.focal) << c.ratio;
    }
}

class ShapeParserMovieTest : public test::MovieFixture {};

TEST_F(ShapeParserMovieTest, StartBeyondTheDataAborts)
{
    ScriptPlayer* movie = newMovie();
    const uint8_t bytes[4] = {};
    // A start equal to the length is allowed and only leaves nothing to read; 5 of 4 is beyond it.
    // The flag is checked between the two because both parsers report to the same player.
    ShapeParser inside(movie, nullptr, bytes, 4, 4, MATRIX());
    EXPECT_FALSE(player->life().aborting);
    ShapeParser beyond(movie, nullptr, bytes, 5, 4, MATRIX());
    EXPECT_TRUE(player->life().aborting);
    // The style call still returns 1 here, so its result alone does not show that there was data;
    // error() does.
    EXPECT_EQ(beyond.readStyleArrays(), 1);
    EXPECT_TRUE(beyond.error());
}

} // namespace
} // namespace coreplayer
