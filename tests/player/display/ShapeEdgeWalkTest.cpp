// Shape and morph records walked into edges and fills: which fills the
// edges take, clipping masks, strokes handed to the line stroker, morphs
// interpolated between their start and end records, broken morph offsets,
// solid fills added for text.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"
#include "player/display/Scale9Mapping.h"
#include "player/display/ShapeEdgeWalk.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/swf/ShapeBits.h"

namespace coreplayer {
namespace {

using test::ShapeBits;

// A move record stores this width as it is in 5 bits, while an edge record stores the width less
// two in 4 bits, so 16 is written once as 16 and once as 14.
constexpr int32_t kWalkBits = 16;

// Shape records with every coordinate field 16 bits wide.
struct WalkRecords {
    ShapeBits bits;
    // Two bits hold the indices 0 to 3, where 0 means no style and the styles count from 1.
    uint32_t fillBits = 2;
    uint32_t lineBits = 2;

    WalkRecords() = default;
    // Records whose shape indices take so many bits.
    WalkRecords(uint32_t fill, uint32_t line) : fillBits(fill), lineBits(line) {}

    // Has to be written before any record, because the parser takes the width of every later style
    // index from these two fields.
    WalkRecords& indexSizes()
    {
        bits.ub(4, fillBits).ub(4, lineBits);
        return *this;
    }
    // Negative indices are left unchanged.
    WalkRecords& change(int32_t moveX, int32_t moveY, bool move, int32_t fill0, int32_t fill1, int32_t line)
    {
        // The flags announce which fields follow, and the fields then come in a fixed order: move,
        // fill 0, fill 1, line. A negative index leaves its flag clear and writes no field,
        // whereas 0 is written and switches the style off.
        uint32_t flags = move ? ShapeParser::kMoveTo : 0;
        flags |= fill0 >= 0 ? ShapeParser::kFill0 : 0;
        flags |= fill1 >= 0 ? ShapeParser::kFill1 : 0;
        flags |= line >= 0 ? ShapeParser::kLine : 0;
        bits.ub(1, 0).ub(5, flags);
        if (move)
            bits.ub(5, kWalkBits).sb(kWalkBits, moveX).sb(kWalkBits, moveY);
        if (fill0 >= 0)
            bits.ub(fillBits, fill0);
        if (fill1 >= 0)
            bits.ub(fillBits, fill1);
        if (line >= 0)
            bits.ub(lineBits, line);
        return *this;
    }
    WalkRecords& moveTo(int32_t x, int32_t y) { return change(x, y, true, -1, -1, -1); }
    WalkRecords& line(int32_t dx, int32_t dy)
    {
        // Uses the general form with both deltas even for flat and upright lines, so every
        // straight edge has the same layout.
        bits.ub(1, 1).ub(1, 1).ub(4, kWalkBits - 2).ub(1, 1).sb(kWalkBits, dx).sb(kWalkBits, dy);
        return *this;
    }
    // The control point is given relative to the pen and the end point relative to the control
    // point. From the origin, curve(100, 100, -100, 100) has its control at (100, 100) and ends at
    // (0, 200).
    WalkRecords& curve(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady)
    {
        bits.ub(1, 1).ub(1, 0).ub(4, kWalkBits - 2);
        bits.sb(kWalkBits, cdx).sb(kWalkBits, cdy).sb(kWalkBits, adx).sb(kWalkBits, ady);
        return *this;
    }
    // A 100-twip square from (x, y), clockwise on screen.
    WalkRecords& square(int32_t x, int32_t y)
    {
        // The last line returns the pen to (x, y), so the outline is closed without an extra edge.
        return moveTo(x, y).line(100, 0).line(0, 100).line(-100, 0).line(0, -100);
    }
    WalkRecords& end()
    {
        bits.endRecord();
        return *this;
    }
};

// Two solid fills (red, green) and one 40-twip blue line.
ShapeBits walkStyles()
{
    // Colours here are plain RGB without an alpha byte. The morph styles further down do carry
    // alpha, and their reader has to be told so.
    ShapeBits bits;
    bits.u8(2).solid(0xff0000).solid(0x00ff00);
    bits.u8(1).u16(40).u8(0).u8(0).u8(0xff);
    return bits;
}

// Writes each call down as text in the order it arrives, so a test can compare the whole sequence.
// The fill pointers are kept as they come and are not owned here; they belong to the fixture's
// chain.
class WalkRecordingStroker : public LineStroker {
public:
    void setLineFlags(uint32_t flags, int32_t miterLimit) override
    {
        calls.push_back("flags " + std::to_string(flags) + " " + std::to_string(miterLimit));
    }
    void setLineStyle(int32_t width, RColor* fill) override
    {
        calls.push_back("style " + std::to_string(width));
        fills.push_back(fill);
    }
    void addSegment(const CURVE& s) override
    {
        calls.push_back((s.isLine ? "line " : "curve ") + std::to_string(s.anchor1.x) + "," +
                        std::to_string(s.anchor1.y) + " " + std::to_string(s.anchor2.x) + "," +
                        std::to_string(s.anchor2.y));
    }
    void finishStroke() override { calls.push_back("finish"); }

    std::vector<std::string> calls;
    std::vector<RColor*> fills;
};

// Owns the edge chain and the fill chain that the walks add to. Both chains live on across several
// walks in one test, so a test that counts edges per walk frees them in between.
class ShapeEdgeWalkTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 13;
    }
    void TearDown() override
    {
        // Edges go back through the player, so this has to happen before the base TearDown. The
        // fills are deleted one by one, with the next pointer read before its record is gone.
        EdgeBuilder::freeEdges(*player, edges);
        while (fills) {
            RColor* next = fills->nextInList();
            delete fills;
            fills = next;
        }
        PlayerFixture::TearDown();
    }

    // The edges in build order.
    std::vector<REdge> edgeList() const
    {
        // New edges are put at the head of the chain, so the copy is reversed to give build order.
        // The copies stay usable after the chain itself has been freed, as long as their next
        // pointers are not followed.
        std::vector<REdge> out;
        for (const REdge* e = edges; e; e = e->next)
            out.push_back(*e);
        std::reverse(out.begin(), out.end());
        return out;
    }
    int32_t fillCount() const
    {
        int32_t n = 0;
        for (const RColor* f = fills; f; f = f->nextInList())
            ++n;
        return n;
    }

    bool walkShape(const ShapeBits& bits, ShapeEdgeWalk& walk, bool noStrokes = false)
    {
        // The parser reads through a raw pointer, so the bytes are first copied into a member
        // instead of relying on the caller's buffer.
        bytes = bits.bytes;
        ShapeParser reader(nullptr, nullptr, bytes.data(), 0, static_cast<int32_t>(bytes.size()), MATRIX());
        const bool ok = walk.buildShape(reader, true, noStrokes);
        // The reader goes away with this call, but its fill records pass to the fixture's chain,
        // so these two pointers stay good until TearDown. The counts are checked first because a
        // style block that failed to parse may have no such fills.
        lastFill1 = reader.fillCount() >= 1 ? reader.fill(1) : nullptr;
        lastFill2 = reader.fillCount() >= 2 ? reader.fill(2) : nullptr;
        return ok;
    }

    REdge* edges = nullptr;
    RColor* fills = nullptr;
    std::vector<uint8_t> bytes;
    RColor* lastFill1 = nullptr;
    RColor* lastFill2 = nullptr;
    WalkRecordingStroker stroker;
};

// The right side of a clockwise 100-twip square at the origin, downwards,
// then its left side, drawn upwards.
void expectRectSides(const std::vector<REdge>& built)
{
    // Edges are stored with the upper end first, and direction keeps the way they were drawn: 1
    // for down and 255, which is -1 in a byte, for up. The caller must have checked that there are
    // two edges.
    EXPECT_EQ(built[0].x1, 100);
    EXPECT_EQ(built[0].y1, 0);
    EXPECT_EQ(built[0].y2, 100);
    EXPECT_EQ(built[0].direction, 1);
    EXPECT_EQ(built[1].x1, 0);
    EXPECT_EQ(built[1].y1, 0);
    EXPECT_EQ(built[1].y2, 100);
    EXPECT_EQ(built[1].direction, 255);
}

// Expects the stored order, upper end first, which for an edge drawn upwards is the reverse of the
// drawing order.
void expectEdgeEnds(const REdge& e, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    EXPECT_EQ(e.x1, x1);
    EXPECT_EQ(e.y1, y1);
    EXPECT_EQ(e.x2, x2);
    EXPECT_EQ(e.y2, y2);
}

ShapeBits shapeOf(WalkRecords& records)
{
    // The two byte strings can simply be joined because the style block ends on a whole byte and
    // the records start on one.
    ShapeBits out = walkStyles();
    out.bytes.insert(out.bytes.end(), records.bits.bytes.begin(), records.bits.bytes.end());
    return out;
}

TEST_F(ShapeEdgeWalkTest, FillChangesChooseTheEdgesFillsAndRule)
{
    struct Case {
        const char* what;
        int32_t fill0, fill1;
        bool glyphs;
        // 1 and 2 name the style's fills, 0 none.
        int32_t edgeFill0, edgeFill1;
        uint8_t rule;
    };
    // A lone fill ends up in the edge's fill0 whichever side it was given on, so "fill 1 only"
    // expects fill 1 in that slot. Two fills keep their sides and get their own rule, and glyph
    // outlines trade even-odd for non-zero.
    const std::vector<Case> cases{
        {"fill 1 only", 0, 1, false, 1, 0, REdge::kEvenOdd},
        {"fill 0 only", 2, 0, false, 2, 0, REdge::kEvenOdd},
        {"both", 1, 2, false, 1, 2, REdge::kTwoFill},
        {"glyph outline", 0, 1, true, 1, 0, REdge::kNonZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the edges of the round before, so the count of two holds for this case alone. The
        // fills are left to pile up for the total checked after the loop.
        EdgeBuilder::freeEdges(*player, edges);
        WalkRecords records;
        records.indexSizes().change(0, 0, false, c.fill0, c.fill1, -1).square(0, 0).end();
        ShapeEdgeWalk walk(player, &edges, &fills);
        walk.glyphOutlines = c.glyphs;
        ASSERT_TRUE(walkShape(shapeOf(records), walk));
        const std::vector<REdge> built = edgeList();
        // The two vertical sides; the horizontal ones make no edge.
        ASSERT_EQ(built.size(), 2u);
        // Turns the case's small index into the record it stands for, with slot 0 for no fill.
        RColor* named[3] = {nullptr, lastFill1, lastFill2};
        for (const REdge& e : built) {
            EXPECT_EQ(e.fill0, named[c.edgeFill0]);
            EXPECT_EQ(e.fill1, named[c.edgeFill1]);
            EXPECT_EQ(e.rule, c.rule);
            EXPECT_EQ(e.tag, 0);
        }
        expectRectSides(built);
    }
    // The style's three records (two fills, the line's) went to the chain.
    EXPECT_EQ(fillCount(), 3 * int32_t(cases.size()));
}

TEST_F(ShapeEdgeWalkTest, EdgesWithoutFillAreNotBuilt)
{
    WalkRecords records;
    // The first square comes before any fill is chosen and leaves no edges. The second runs from
    // 200 to 300, so its right side at 300 is built first and its left side at 200 after it.
    records.indexSizes().square(0, 0).change(0, 0, false, 1, -1, -1).square(200, 0).end();
    ShapeEdgeWalk walk(player, &edges, &fills);
    ASSERT_TRUE(walkShape(shapeOf(records), walk));
    const std::vector<REdge> built = edgeList();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].x1, 300);
    EXPECT_EQ(built[1].x1, 200);
}

TEST_F(ShapeEdgeWalkTest, StrokesReachTheStrokerWithTheirStyle)
{
    WalkRecords records;
    // The line is chosen before the square's own move, so a first stroke starts and is finished
    // without a segment. The final line(5, 5) comes after the change to no line and must not show
    // up in the calls.
    records.indexSizes().change(0, 0, false, -1, -1, 1).square(0, 0);
    records.moveTo(500, 500).line(10, 20).change(0, 0, false, -1, -1, 0).line(5, 5).end();
    ShapeEdgeWalk walk(player, &edges, &fills);
    walk.stroker = &stroker;
    ASSERT_TRUE(walkShape(shapeOf(records), walk));
    // The line change starts a stroke; every move finishes the stroke and
    // starts the next; a change to no line finishes it.
    const std::vector<std::string> expected{
        "flags 0 768",    "style 40",           "finish",
        "flags 0 768",    "style 40",           "line 0,0 100,0",
        "line 100,0 100,100", "line 100,100 0,100", "line 0,100 0,0",
        "finish",         "flags 0 768",        "style 40",
        "line 500,500 510,520", "finish",
    };
    EXPECT_EQ(stroker.calls, expected);
    ASSERT_FALSE(stroker.fills.empty());
    EXPECT_EQ(stroker.fills[0]->color().blue, 0xff);
    // No fill: the strokes make no edges of their own here.
    EXPECT_EQ(edges, nullptr);

    // The same records are walked again with strokes turned off: the stroker is set but must not
    // be called at all.
    stroker.calls.clear();
    ShapeEdgeWalk plain(player, &edges, &fills);
    plain.stroker = &stroker;
    ASSERT_TRUE(walkShape(shapeOf(records), plain, true));
    EXPECT_TRUE(stroker.calls.empty());
}

TEST_F(ShapeEdgeWalkTest, ClipLayersBuildOneClipFillAndNoStrokes)
{
    WalkRecords records;
    // The two squares choose different fills, and the first one also chooses a line. In a clip
    // layer both choices give way to a single clip fill shared by all four edges, and the line is
    // ignored.
    records.indexSizes().change(0, 0, false, 1, -1, 1).square(0, 0).change(0, 0, false, 2, -1, -1).square(200, 0).end();
    ShapeEdgeWalk walk(player, &edges, &fills);
    walk.clipLayer = true;
    walk.stroker = &stroker;
    ASSERT_TRUE(walkShape(shapeOf(records), walk));
    EXPECT_TRUE(stroker.calls.empty());
    // The clip fill is the newest record of the chain.
    ASSERT_NE(fills, nullptr);
    EXPECT_EQ(fills->kind(), RColor::kClip);
    EXPECT_EQ(fills->blend(), RColor::kOpaque);
    // The three records of the style block are still handed to the chain, and the clip fill makes
    // four.
    EXPECT_EQ(fillCount(), 4);
    const std::vector<REdge> built = edgeList();
    ASSERT_EQ(built.size(), 4u);
    for (const REdge& e : built)
        EXPECT_EQ(e.fill0, fills);
}

// Covers data that ends among the edge records and data that ends inside the style block, where
// three fills are announced but one is present. Both make the walk return false, and neither
// leaves an edge behind.
TEST_F(ShapeEdgeWalkTest, ReadingPastTheDataIsAnError)
{
    WalkRecords records;
    records.indexSizes().change(0, 0, false, 1, -1, -1).moveTo(0, 0);
    ShapeBits bits = shapeOf(records);
    // A straight edge cut off after its first bits.
    bits.ub(1, 1).ub(1, 1).ub(4, kWalkBits - 2);
    ShapeEdgeWalk walk(player, &edges, &fills);
    EXPECT_FALSE(walkShape(bits, walk));
    // A style block that cannot be read builds nothing.
    ShapeBits broken;
    broken.u8(3).solid(0xff0000);
    EXPECT_FALSE(walkShape(broken, walk));
    EXPECT_EQ(edges, nullptr);
}

TEST_F(ShapeEdgeWalkTest, AScale9GridBuildsEveryEdgeAndStrokeTwice)
{
    // A linear gradient fill and the blue line; the grid's bottom right
    // cell moves by (50, 50).
    ShapeBits bits;
    bits.u8(1).u8(0x10).identityMatrix().u8(2).u8(0).u8(0).u8(0).u8(0).u8(255).u8(0xff).u8(0xff).u8(0xff);
    bits.u8(1).u16(40).u8(0).u8(0).u8(0xff);
    WalkRecords records;
    records.indexSizes().change(0, 0, false, 1, -1, 1).square(0, 0).end();
    bits.bytes.insert(bits.bytes.end(), records.bits.bytes.begin(), records.bits.bytes.end());
    Scale9Mapping mapping;
    mapping.init(player, MATRIX());
    mapping.grid = SRECT{20, 80, 20, 80};
    // The other eight cells keep the identity, so a mapped point differs from its source only when
    // both coordinates are 80 or more. Of the square's corners that is (100, 100) alone, which
    // goes to (150, 150).
    MATRIX::setTranslation(50, 50, mapping.cells[8], player);
    WalkRecordingStroker mappedStroker;
    ShapeEdgeWalk walk(player, &edges, &fills);
    walk.mapping = &mapping;
    walk.stroker = &stroker;
    walk.mappedStroker = &mappedStroker;
    ASSERT_TRUE(walkShape(bits, walk));

    std::vector<REdge> unmapped, mapped;
    // Both sets share one chain and are told apart by their tag. Splitting the list keeps the
    // build order within each set.
    for (const REdge& e : edgeList())
        (e.tag == ShapeEdgeWalk::kUnmappedTag ? unmapped : mapped).push_back(e);
    ASSERT_EQ(unmapped.size(), 2u);
    expectRectSides(unmapped);
    // The corner (100, 100) lies in the moved cell: the right side slants
    // to (150, 150) and the bottom side is no longer flat.
    ASSERT_EQ(mapped.size(), 3u);
    for (const REdge& e : mapped)
        EXPECT_EQ(e.tag, ShapeEdgeWalk::kMappedTag);
    expectEdgeEnds(mapped[0], 100, 0, 150, 150);
    // The bottom side is drawn from (150, 150) to (0, 100) and is stored upper end first. In the
    // unmapped set the same side is flat and makes no edge.
    expectEdgeEnds(mapped[1], 0, 100, 150, 150);
    expectEdgeEnds(mapped[2], 0, 0, 0, 100);
    // The two strokers get the same sequence of calls, which is why one index picks the same side
    // in both lists.
    EXPECT_EQ(mappedStroker.calls.size(), stroker.calls.size());
    EXPECT_EQ(mappedStroker.calls[6], "line 100,0 150,150");
    EXPECT_EQ(stroker.calls[6], "line 100,0 100,100");

    // The gradient's outline and its mapped outline, for fitting the fill.
    ASSERT_EQ(lastFill1->kind(), RColor::kGradient);
    // In this walk fill holds the extent of the plain outline, 0 to 100, and stroke that of the
    // mapped outline, 0 to 150.
    const RColor::Bounds& bounds = lastFill1->bounds();
    EXPECT_EQ(bounds.fill.xmax, 100);
    EXPECT_EQ(bounds.fill.ymax, 100);
    EXPECT_EQ(bounds.stroke.xmin, 0);
    EXPECT_EQ(bounds.stroke.xmax, 150);
    EXPECT_EQ(bounds.stroke.ymax, 150);
}

// ---- Morph shapes ----------------------------------------------------------------------

// One solid morph fill (red to blue) and a morph line 20 to 60 wide.
ShapeBits morphStyles()
{
    // Each property is stored as a start value followed by its end value, and colours take four
    // bytes because morph styles carry alpha.
    ShapeBits bits;
    bits.u8(1).u8(0).u8(0xff).u8(0).u8(0).u8(0xff).u8(0).u8(0).u8(0xff).u8(0xff);
    bits.u8(1).u16(20).u16(60).u8(0).u8(0).u8(0).u8(0xff).u8(0).u8(0).u8(0).u8(0xff);
    return bits;
}

// The offset, the styles, the start records, the end records.
std::vector<uint8_t> morphData(WalkRecords& start, WalkRecords& end)
{
    std::vector<uint8_t> out;
    const auto append = [&out](const std::vector<uint8_t>& more) {
        for (uint8_t byte : more)
            out.push_back(byte);
    };
    append({0, 0, 0, 0});
    append(morphStyles().bytes);
    append(start.bits.bytes);
    // The offset counts from the byte after its own four-byte field, hence the - 4. It can be
    // filled in only now, when the length of the styles and the start records is known, and it is
    // stored low byte first.
    const uint32_t offset = static_cast<uint32_t>(out.size() - 4);
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = static_cast<uint8_t>(offset >> (8 * i));
    append(end.bits.bytes);
    return out;
}

class MorphEdgeWalkTest : public ShapeEdgeWalkTest {
protected:
    bool walkMorph(const std::vector<uint8_t>& data, int32_t ratio, const Scale9Mapping* mapping = nullptr)
    {
        bytes = data;
        ShapeParser reader(nullptr, nullptr, bytes.data(), 0, static_cast<int32_t>(bytes.size()), MATRIX());
        // Both settings must be in place before buildMorph reads the styles. Without hasAlpha the
        // four-byte colours would be read as three and everything after them would shift. The
        // ratio runs from 0 for the start outline to 65535 for the end outline.
        reader.hasAlpha = true;
        reader.morphRatio = ratio;
        ShapeEdgeWalk walk(player, &edges, &fills);
        walk.stroker = &stroker;
        walk.mapping = mapping;
        return walk.buildMorph(reader);
    }
};

TEST_F(MorphEdgeWalkTest, MappedEdgesInterpolateTheMappedPointsOfBothOutlines)
{
    WalkRecords start(1, 0);
    start.indexSizes().change(0, 0, true, 1, -1, -1).line(0, 100).end();
    // The end records carry no style indices, so their widths are 0. Fills and lines are chosen by
    // the start records.
    WalkRecords end(0, 0);
    end.indexSizes().moveTo(40, 20).line(0, 300).end();
    // Every point lands in one cell; the outer matrix doubles it.
    MATRIX doubled;
    // 0x20000 is 2.0 in 16.16 fixed point, so the end outline from (40, 20) to (40, 320) maps to
    // (80, 40) and (80, 640).
    MATRIX::setScaleFixed(0x20000, 0x20000, doubled);
    Scale9Mapping mapping;
    mapping.init(player, doubled);
    ASSERT_TRUE(walkMorph(morphData(start, end), 65535, &mapping));
    const std::vector<REdge> built = edgeList();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].tag, ShapeEdgeWalk::kUnmappedTag);
    expectEdgeEnds(built[0], 40, 20, 40, 320);
    EXPECT_EQ(built[1].tag, ShapeEdgeWalk::kMappedTag);
    expectEdgeEnds(built[1], 80, 40, 80, 640);
}

TEST_F(MorphEdgeWalkTest, RatiosGiveTheStartAndTheEndOutline)
{
    WalkRecords start(1, 1);
    start.indexSizes().change(0, 0, true, 1, -1, 1).line(0, 100).line(100, 0).end();
    WalkRecords end(0, 0);
    end.indexSizes().change(40, 20, true, -1, -1, -1).line(0, 300).line(100, 0).end();
    struct Case {
        int32_t ratio;
        int32_t x, y1, y2;
    };
    // The ratio 65535 has to land exactly on the end outline. At 32768 each value is halfway: x is
    // (0 + 40) / 2 = 20, and the lower end is (100 + 320) / 2 = 210. The second line is flat at
    // every ratio, so it makes no edge.
    for (const Case& c : {Case{0, 0, 0, 100}, Case{65535, 40, 20, 320}, Case{32768, 20, 10, 210}}) {
        SCOPED_TRACE(c.ratio);
        EdgeBuilder::freeEdges(*player, edges);
        stroker.calls.clear();
        ASSERT_TRUE(walkMorph(morphData(start, end), c.ratio));
        const std::vector<REdge> built = edgeList();
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0].x1, c.x);
        EXPECT_EQ(built[0].y1, c.y1);
        EXPECT_EQ(built[0].y2, c.y2);
        EXPECT_TRUE(built[0].isLine);
        EXPECT_EQ(built[0].rule, REdge::kEvenOdd);
        // Both edges are stroked, the stroke finished at the end.
        ASSERT_EQ(stroker.calls.size(), 5u);
        EXPECT_EQ(stroker.calls.back(), "finish");
    }
}

TEST_F(MorphEdgeWalkTest, StraightStartAndCurvedEndMakeACurve)
{
    WalkRecords start(1, 0);
    start.indexSizes().change(0, 0, true, 1, -1, -1).line(0, 200).end();
    WalkRecords end(0, 0);
    // This outline starts at the origin without a move and ends at (0, 200), the same end as the
    // straight one, so the morph changes the control point and nothing else.
    end.indexSizes().curve(100, 100, -100, 100).end();
    ASSERT_TRUE(walkMorph(morphData(start, end), 32768));
    const std::vector<REdge> built = edgeList();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_FALSE(built[0].isLine);
    // The straight edge's control is its midpoint (0, 100), the curve's
    // (100, 100): halfway is (50, 100).
    EXPECT_EQ(built[0].cx, 50);
    EXPECT_EQ(built[0].cy, 100);
    EXPECT_EQ(built[0].y2, 200);
}

TEST_F(MorphEdgeWalkTest, AChangeRecordInTheEndOutlinePairsWithTheNextEdge)
{
    WalkRecords start(1, 0);
    start.indexSizes().change(0, 0, true, 1, -1, -1).line(0, 100).end();
    WalkRecords end(0, 0);
    // The end outline may have its own move in front of an edge. The walk applies it and then
    // pairs the edge behind it with the start's edge, which puts the result at x = 200.
    end.indexSizes().moveTo(200, 0).line(0, 100).end();
    ASSERT_TRUE(walkMorph(morphData(start, end), 65535));
    std::vector<REdge> built = edgeList();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].x1, 200);

    // Two change records in a row are broken data: the walk ends.
    WalkRecords twice(0, 0);
    twice.indexSizes().moveTo(200, 0).moveTo(300, 0).line(0, 100).end();
    // The edge of the first walk has to go, or the null check below would say nothing about the
    // failed one.
    EdgeBuilder::freeEdges(*player, edges);
    EXPECT_FALSE(walkMorph(morphData(start, twice), 65535));
    EXPECT_EQ(edges, nullptr);
}

TEST_F(MorphEdgeWalkTest, BadEndOffsetsAbortThePlayer)
{
    WalkRecords start(1, 0);
    start.indexSizes().change(0, 0, true, 1, -1, -1).line(0, 100).end();
    WalkRecords end(0, 0);
    end.indexSizes().line(0, 100).end();
    const std::vector<uint8_t> good = morphData(start, end);
    // The first offset is negative when read as a signed number. The second, counted from behind
    // the offset field, points four bytes past the end of the data.
    for (uint32_t offset : {0x80000010u, static_cast<uint32_t>(good.size())}) {
        SCOPED_TRACE(offset);
        // Clears the flag left by the round before, so each offset has to raise it anew.
        player->setAborting(false);
        std::vector<uint8_t> data = good;
        for (int i = 0; i < 4; ++i)
            data[size_t(i)] = static_cast<uint8_t>(offset >> (8 * i));
        EXPECT_FALSE(walkMorph(data, 0));
        EXPECT_TRUE(player->life().aborting);
        EXPECT_EQ(edges, nullptr);
        // A bad offset stops the walk before anything reaches the chains, so even the valid style
        // block leaves no fills.
        EXPECT_EQ(fills, nullptr);
    }
    player->setAborting(false);
    // An offset that cannot be read at all only fails.
    EXPECT_FALSE(walkMorph(std::vector<uint8_t>{1, 2}, 0));
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(ShapeEdgeWalkTest, SolidFillsForTextTakeTheTransformAndTheirOrder)
{
    ShapeEdgeWalk walk(player, &edges, &fills);
    // The counter is passed by reference: each fill takes its current value as depth key and moves
    // it on by one, so 7 and 8 are handed out and 9 remains.
    int32_t count = 7;
    RColor* opaque = walk.addSolidFill(0xff102030, nullptr, count, nullptr);
    ColorTransform half;
    half.alpha.multiplier = 128;
    half.flags = 1;
    RColor* faded = walk.addSolidFill(0xff102030, &half, count, nullptr);
    EXPECT_EQ(count, 9);
    // New fills go to the head of the chain, so the chain runs in the opposite order to the depth
    // keys.
    EXPECT_EQ(fills, faded);
    EXPECT_EQ(faded->nextInList(), opaque);
    EXPECT_EQ(opaque->depthKey(), 7);
    EXPECT_EQ(faded->depthKey(), 8);
    EXPECT_EQ(opaque->blend(), RColor::kOpaque);
    EXPECT_EQ(opaque->color().red, 0x10);
    // Alpha 255 · 128 / 256 = 127, premultiplied: (127 + 1) · 0x10 >> 8.
    EXPECT_EQ(faded->blend(), RColor::kTransparent);
    EXPECT_EQ(faded->color().alpha, 127);
    EXPECT_EQ(faded->color().red, 8);
}

} // namespace
} // namespace coreplayer
