// Shapes and morph shapes the movie builder writes, read into the shape
// builder's commands and meshes: style sets ending meshes, subpaths capped
// or joined, shared edges, reduced segments, single-fill masks, style
// indices out of range, and the morph command stream.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/gpu/renderer/GpuLineStyle.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/gpu/renderer/ShapeRecordReader.h"
#include "player/gpu/tess/GpuMorphRecorder.h"
#include "player/swf/ShapeParser.h"
#include "tests/player/gpu/tess/RecordingShapeBuilder.h"
#include "tools/swf/RecordSink.h"
#include "tools/swf/RecordWriter.h"

namespace coreplayer {
namespace {

using swfbuild::RecordWriter;
using swfbuild::ShapeRecord;
using tess_test::RecordingShapeBuilder;

constexpr swfbuild::Rgba kRecordRed{255, 0, 0, 255};
constexpr swfbuild::Rgba kRecordBlue{0, 0, 255, 255};
// The same form goes to the style writer and the record writer, and ReadShape sets hasAlpha to
// match. If the two sides disagreed, colours would be written and read at different lengths and
// everything after the first fill would be misread.
constexpr swfbuild::ShapeForm kShape3{.alpha = true};

// An empty optional leaves its field out of the record, which is different from a zero: a zero
// index is written and deselects the style, while a missing one leaves the selection as it was and
// makes no builder call.
ShapeRecord change(std::optional<std::pair<int32_t, int32_t>> move, std::optional<uint32_t> fill0,
                   std::optional<uint32_t> fill1, std::optional<uint32_t> line)
{
    ShapeRecord record = ShapeRecord::change();
    record.moveTo = move;
    record.fill0 = fill0;
    record.fill1 = fill1;
    record.line = line;
    return record;
}

// Styles are numbered from 1 in the order given, so the first colour of each list is what a change
// record selects with index 1. Each fill is solid and each line is 40 wide.
swfbuild::StyleArrays recordStyles(std::vector<swfbuild::Rgba> fills, std::vector<swfbuild::Rgba> lines)
{
    swfbuild::StyleArrays arrays;
    for (const swfbuild::Rgba& color : fills)
        arrays.fills.push_back({.type = 0x00, .color = color});
    for (const swfbuild::Rgba& color : lines)
        arrays.lines.push_back({.width = 40, .color = color});
    return arrays;
}

// Writes the style arrays and then the records, as the shape reader expects them. The default
// ShapeRecord pushed last ends the list, so callers leave it out; it goes into a copy and the
// caller's shape stays as it was.
std::vector<uint8_t> shapeBytes(const swfbuild::Shape& shape)
{
    swfbuild::RecordSink sink;
    RecordWriter::styleArrays(sink, shape.styles, kShape3, true);
    std::vector<ShapeRecord> records = shape.records;
    records.push_back(ShapeRecord{});
    // The index widths come from the same styles that were written above, so a record's fill and
    // line indices have to fit the widths those arrays give.
    RecordWriter::shapeRecords(sink, records, RecordWriter::fillBitsOf(shape.styles),
                               RecordWriter::lineBitsOf(shape.styles), kShape3);
    return sink.take();
}

// A closed square drawn from the pen with four edges.
std::vector<ShapeRecord> squareEdges(int32_t side)
{
    // Edges are relative to the pen and add up to zero. After a move to 100,100 a side of 50
    // passes 150,100, 150,150 and 100,150 and comes back to 100,100, which is what makes the
    // subpath closed.
    return {ShapeRecord::straight(side, 0), ShapeRecord::straight(0, side), ShapeRecord::straight(-side, 0),
            ShapeRecord::straight(0, -side)};
}

std::vector<ShapeRecord> join(std::vector<ShapeRecord> a, const std::vector<ShapeRecord>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ReadShape {
    // The order of the members matters: bytes is declared before parser, so it is already filled
    // when the parser is handed its address and size. Movie and display list are null, which will
    // do for the solid fills used here.
    explicit ReadShape(std::vector<uint8_t> data) : bytes(std::move(data)), parser(nullptr, nullptr, bytes.data(), 0,
                                                                                   int32_t(bytes.size()), MATRIX())
    {
        parser.hasAlpha = true;
    }
    // Reading moves the parser through the bytes, so a ReadShape serves for one read. The wide
    // argument shows up as the first recorded call, "wide" or "narrow".
    std::vector<std::unique_ptr<GpuShapeMesh>> read(GpuShapeBuilder& builder, bool wide = false)
    {
        return ShapeRecordReader::readShape(builder, parser, false, wide);
    }
    std::vector<uint8_t> bytes;
    ShapeParser parser;
};

// Keeps one entry per edge, in mesh order, and masks out other bits such as kStroked. Comparing
// the result with a list therefore checks the number of edges as well as their caps.
std::vector<uint16_t> capFlags(const GpuShapeMesh& mesh)
{
    std::vector<uint16_t> flags;
    for (const GpuEdge& edge : mesh.edges())
        flags.push_back(edge.flags & (GpuEdge::kOpensSubpath | GpuEdge::kEndsSubpath));
    return flags;
}

TEST(GpuShapeRecords, ANewStylesRecordEndsTheMeshAndTheNextStartsAfresh)
{
    ShapeRecord newStyles = change(std::pair{500, 500}, 1, std::nullopt, 1);
    newStyles.newStyles = recordStyles({kRecordBlue}, {kRecordRed});
    ReadShape shape(shapeBytes({recordStyles({kRecordRed}, {}),
                                join(join({change(std::pair{100, 100}, std::nullopt, 1, std::nullopt)}, squareEdges(50)),
                                     {newStyles, ShapeRecord::straight(30, 0)})}));
    RecordingShapeBuilder builder;
    auto meshes = shape.read(builder);
    // The numbers after "begin" are the fill and line counts of the style set. A move to 0,0 opens
    // each mesh before its records are read, and within one change record the fill is selected
    // before the pen moves.
    EXPECT_EQ(builder.calls, (std::vector<std::string>{"narrow", "begin 1 0", "move 0,0", "fill1 1 evenodd",
                                                       "move 100,100", "lineto 150,100", "lineto 150,150",
                                                       "lineto 100,150", "lineto 100,100", "finish", "narrow",
                                                       "begin 1 1", "move 0,0", "lineto 30,0", "finish"}));
    ASSERT_EQ(meshes.size(), 2u);
    ASSERT_NE(meshes[0]->fill(1), nullptr);
    // The cast relies on recordStyles making nothing but solid fills. Index 1 is red in this mesh
    // and blue in the next, so each mesh must keep the style set it was begun with.
    EXPECT_EQ(static_cast<GpuSolidFill*>(meshes[0]->fill(1))->argb, 0xffff0000u);
    EXPECT_EQ(meshes[0]->line(1), nullptr);
    EXPECT_EQ(static_cast<GpuSolidFill*>(meshes[1]->fill(1))->argb, 0xff0000ffu);
    ASSERT_NE(meshes[1]->line(1), nullptr);
    EXPECT_EQ(meshes[1]->line(1)->width, 40.0f);
    // No style was selected in the second set: its edge bounds nothing.
    EXPECT_TRUE(meshes[1]->fillPaths().empty());
    // The opening flag stands alone. There is no kStroked because no line is selected, and no
    // kEndsSubpath although this edge is also the last one of its subpath.
    EXPECT_EQ(meshes[1]->edges()[0], GpuEdge::line(0, 0, 30, 0, GpuEdge::kOpensSubpath));
}

TEST(GpuShapeRecords, SubpathsAndSharedEdgesAsTheBuilderFilesThem)
{
    constexpr uint16_t kOpens = GpuEdge::kOpensSubpath, kEnds = GpuEdge::kEndsSubpath;
    struct Case {
        const char* name;
        std::vector<ShapeRecord> records;
        std::vector<uint16_t> caps;
        // Length of the join array, six values for each join. Four edges in a closed square meet
        // at four corners, giving 24; two edges of an open path meet once, giving 6; a single edge
        // has no join.
        uint32_t joinValues;
        // Style indices of the fill paths that got trapezoids.
        std::vector<int32_t> filled;
    };
    // With equal fills on both sides an edge bounds nothing, yet it stays in the mesh for its
    // stroke. With different fills one edge serves two paths, and the path of fill0 comes first,
    // hence 2 before 1.
    const Case cases[] = {
        {"closed square", join({change(std::pair{0, 0}, std::nullopt, 1, 1)}, squareEdges(100)), {0, 0, 0, 0}, 24,
         {1}},
        {"open path",
         {change(std::pair{0, 0}, std::nullopt, std::nullopt, 1), ShapeRecord::straight(100, 0),
          ShapeRecord::straight(0, 100)},
         {kOpens, kEnds},
         6,
         {}},
        {"equal fills on both sides", join({change(std::pair{0, 0}, 1, 1, 1)}, squareEdges(100)), {0, 0, 0, 0}, 24,
         {}},
        {"different fills on each side", join({change(std::pair{0, 0}, 2, 1, 1)}, squareEdges(100)), {0, 0, 0, 0},
         24, {2, 1}},
        // Dropped, then made a line: the control point lies on its end.
        {"zero-length line and a degenerate curve",
         {change(std::pair{0, 0}, std::nullopt, std::nullopt, 1), ShapeRecord::straight(0, 0),
          ShapeRecord::curve(100, 0, 0, 0)},
         {kOpens | kEnds},
         0,
         {}},
    };
    // The meshes are inspected here and not the calls, so a plain GpuShapeBuilder is enough. It is
    // made anew for each case so that no state carries over from the one before.
    for (const Case& c : cases) {
        ReadShape shape(shapeBytes({recordStyles({kRecordRed, kRecordBlue}, {kRecordRed}), c.records}));
        GpuShapeBuilder builder;
        auto meshes = shape.read(builder);
        ASSERT_EQ(meshes.size(), 1u) << c.name;
        const GpuShapeMesh& mesh = *meshes[0];
        EXPECT_EQ(capFlags(mesh), c.caps) << c.name;
        for (const GpuEdge& edge : mesh.edges())
            EXPECT_TRUE(edge.flags & GpuEdge::kStroked) << c.name;
        EXPECT_EQ(mesh.linePaths()[1]->joins().count(), c.joinValues) << c.name;
        std::vector<int32_t> filled;
        // Paths without trapezoids are passed over. The equal-fills case thus expects an empty
        // list whether or not a path was made for its style.
        for (const GpuFillPath* path : mesh.fillPaths()) {
            if (!path->trapezoids().empty())
                filled.push_back(path->styleIndex());
        }
        EXPECT_EQ(filled, c.filled) << c.name;
    }
}

TEST(GpuShapeRecords, SingleFillMergesFillsAndIgnoresLines)
{
    // Two separate squares ask for fill 2 and fill 1, and the first also selects a line. In
    // single-fill mode both squares have to land in one path and the line has to vanish.
    ReadShape shape(shapeBytes({recordStyles({kRecordRed, kRecordBlue}, {kRecordRed}),
                                join(join({change(std::pair{0, 0}, 2, std::nullopt, 1)}, squareEdges(100)),
                                     join({change(std::pair{200, 0}, 1, std::nullopt, std::nullopt)}, squareEdges(50)))}));
    GpuShapeBuilder builder;
    builder.setSingleFill(true);
    // The override is switched on with even-odd off. It has to win over the even-odd rule that a
    // shape gets by default, and it is set before the read because paths take their rule while the
    // mesh is built.
    builder.setWindingOverride(true, false);
    auto meshes = shape.read(builder);
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(meshes[0]->fillPaths().count(), 1u);
    // The merged path carries index 1 although the first square asked for 2: in this mode the
    // index tells whether there is a fill, not which one.
    EXPECT_EQ(meshes[0]->fillPaths()[0]->styleIndex(), 1);
    EXPECT_FALSE(meshes[0]->fillPaths()[0]->evenOdd());
    EXPECT_FALSE(meshes[0]->hasLinePaths());
    for (const GpuEdge& edge : meshes[0]->edges())
        EXPECT_FALSE(edge.flags & GpuEdge::kStroked);
}

TEST(GpuShapeRecords, IndicesBeyondTheStyleArraysSelectNoStyle)
{
    swfbuild::StyleArrays arrays = recordStyles({kRecordRed}, {kRecordRed});
    // One fill and one line need indices no higher than 1. Three bits hold 0 to 7, which makes
    // room for the out-of-range 2, 5 and 7 written below.
    arrays.fillBits = 3;
    arrays.lineBits = 3;
    ReadShape shape(shapeBytes({arrays, {change(std::nullopt, 2, 1, 5), change(std::nullopt, 0, 7, 1)}}));
    shape.parser.nonZeroWinding = true;
    RecordingShapeBuilder builder;
    auto meshes = shape.read(builder, true);
    EXPECT_EQ(builder.calls, (std::vector<std::string>{"wide", "begin 1 1", "move 0,0", "fill0 0 nonzero",
                                                       "fill1 1 nonzero", "line 0", "fill0 0 nonzero",
                                                       "fill1 0 nonzero", "line 1", "finish"}));
    EXPECT_EQ(meshes.size(), 1u);
}

TEST(GpuShapeRecords, EdgesWithoutIndexBitsOnlyMoveThePen)
{
    // Empty style arrays give zero index bits, so no edge can belong to a fill or a line. The two
    // edges add up to 120,20, but the move after them is absolute and arrives as 5,5.
    ReadShape shape(shapeBytes({{}, {ShapeRecord::straight(100, 0), ShapeRecord::curve(10, 10, 10, 10),
                                     change(std::pair{5, 5}, std::nullopt, std::nullopt, std::nullopt)}}));
    RecordingShapeBuilder builder;
    auto meshes = shape.read(builder);
    EXPECT_EQ(builder.calls,
              (std::vector<std::string>{"narrow", "begin 0 0", "move 0,0", "move 5,5", "finish"}));
    // An empty mesh is still a mesh: a readable shape with nothing to draw returns one, while an
    // unreadable shape returns none.
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_TRUE(meshes[0]->isEmpty());
}

TEST(GpuShapeRecords, UnreadableShapesGiveNoMeshes)
{
    const std::vector<uint8_t> good = shapeBytes({recordStyles({kRecordRed}, {}), join({change(std::pair{0, 0}, 1, std::nullopt, std::nullopt)}, squareEdges(100))});
    std::vector<uint8_t> unknownFill = good;
    // Byte 0 is the fill count and byte 1 the type of the first fill, so this changes a solid fill
    // into a type the reader does not know.
    unknownFill[1] = 0x05;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The cuts fall in different stages. Dropping the last three bytes hits the edge records, when
    // a mesh has already been begun; keeping the first three leaves the count, the type and one
    // byte of colour.
    const Case cases[] = {
        {"unknown fill type", unknownFill},
        {"records cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"style array cut short", std::vector<uint8_t>(good.begin(), good.begin() + 3)},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        ReadShape shape(c.bytes);
        GpuShapeBuilder builder;
        EXPECT_TRUE(shape.read(builder).empty()) << c.name;
        // A failed read must not leave a mesh open in the builder, or the next shape read with it
        // would start in the middle of this one.
        EXPECT_FALSE(builder.building()) << c.name;
    }
    // The unchanged bytes do give a mesh, so the failures above come from the changes made to
    // them.
    ReadShape shape(good);
    GpuShapeBuilder builder;
    EXPECT_EQ(shape.read(builder).size(), 1u);
}

// A morph definition's body after its bounds: the end edges' offset, the
// morph style arrays, and the two edge lists.
std::vector<uint8_t> morphBytes(size_t fillCount, const std::vector<ShapeRecord>& start,
                                const std::vector<ShapeRecord>& end, int32_t offsetChange = 0)
{
    swfbuild::RecordSink sink;
    // Holds the place of the end edges' offset, which is not known until the start edges are
    // written. The loop at the end fills it in.
    sink.u32(0);
    // Counts up to 254 take one byte. From 255 on, the byte 0xff announces a 16-bit count, so 300
    // is written as ff 2c 01.
    if (fillCount >= 0xff) {
        sink.u8(0xff);
        sink.u16(uint16_t(fillCount));
    } else {
        sink.u8(uint8_t(fillCount));
    }
    for (size_t i = 0; i < fillCount; ++i)
        RecordWriter::morphFillStyle(sink, {{.type = 0x00, .color = kRecordRed}, {.type = 0x00, .color = kRecordBlue}});
    sink.u8(0);
    swfbuild::Shape edges;
    // These fills are never written. Their number alone matters, since it sets the index width for
    // both edge lists.
    edges.styles.fills.resize(fillCount);
    edges.records = start;
    edges.records.push_back(ShapeRecord{});
    RecordWriter::shapeWithoutStyles(sink, edges, kShape3);
    const size_t endEdges = sink.size();
    edges.records = end;
    edges.records.push_back(ShapeRecord{});
    RecordWriter::shapeWithoutStyles(sink, edges, kShape3);
    std::vector<uint8_t> body = sink.take();
    // The offset counts from the byte after its own four-byte field, hence the 4 taken off: end
    // edges at byte 30 give 26. A nonzero offsetChange makes it point elsewhere on purpose.
    const auto offset = uint32_t(int64_t(endEdges) - 4 + offsetChange);
    for (size_t i = 0; i < 4; ++i)
        body[i] = uint8_t(offset >> (8 * i));
    return body;
}

struct ReadMorph {
    explicit ReadMorph(std::vector<uint8_t> data)
        : bytes(std::move(data)), parser(nullptr, nullptr, bytes.data(), 0, int32_t(bytes.size()), MATRIX())
    {
    }
    // The recorder lives only for this call, while the builder is a member, so a test can replay
    // the returned commands into it afterwards.
    GpuMorphShapeRecords read()
    {
        GpuMorphRecorder recorder(builder);
        return ShapeRecordReader::readMorphShape(recorder, parser, false, false);
    }
    std::vector<uint8_t> bytes;
    ShapeParser parser;
    RecordingShapeBuilder builder;
};

TEST(GpuMorphShapeRecords, EdgesPairUpAsLinesOrCurves)
{
    // Edges pair up by position in the two lists: line with line, curve with line, line with
    // curve. A pair stays a line only if both its edges are lines.
    ReadMorph morph(morphBytes(1,
                               {change(std::pair{10, 10}, std::nullopt, 1, std::nullopt), ShapeRecord::straight(100, 0),
                                ShapeRecord::curve(50, 50, 50, -50), ShapeRecord::straight(0, 40)},
                               {change(std::pair{20, 20}, std::nullopt, 1, std::nullopt), ShapeRecord::straight(0, 100),
                                ShapeRecord::straight(100, 0), ShapeRecord::curve(20, 0, 20, 20)}));
    GpuMorphShapeRecords records = morph.read();
    ASSERT_NE(records.commands, nullptr);
    ASSERT_EQ(records.fills.size(), 1u);
    // Reads as move, fill1 with index 1, move, line, curve, curve. The index sits in the operation
    // bytes, while points go to the separate coordinate list below.
    EXPECT_EQ(std::vector<uint8_t>(records.commands->operations().begin(), records.commands->operations().end()),
              (std::vector<uint8_t>{0, 4, 1, 0, 1, 2, 2}));
    // Each operation stores all its start points and then all its end points. In the first curve
    // the end side is a line from 20,120 to 120,120, so its control point is 70,120.
    EXPECT_EQ(std::vector<int32_t>(records.commands->coordinates().begin(), records.commands->coordinates().end()),
              (std::vector<int32_t>{0, 0, 0, 0,                                      // the first move
                                    10, 10, 20, 20,                                  // the records' move
                                    110, 10, 20, 120,                                // two lines
                                    160, 60, 210, 10, 70, 120, 120, 120,             // a curve and a line
                                    210, 30, 210, 50, 140, 120, 160, 140}));         // a line and a curve
    // The line paired with a curve gets its control point midway.
    records.commands->replay(morph.builder, 0.0f);
    EXPECT_EQ(morph.builder.calls.back(), "curveto 210,30 210,50");
}

TEST(GpuMorphShapeRecords, StyleIndicesFrom256TakeTheFourByteForm)
{
    ReadMorph morph(morphBytes(300, {change(std::nullopt, 256, 255, std::nullopt), ShapeRecord::straight(10, 0)},
                               {ShapeRecord::straight(20, 0)}));
    GpuMorphShapeRecords records = morph.read();
    ASSERT_NE(records.commands, nullptr);
    EXPECT_EQ(records.fills.size(), 300u);
    // Index 256 follows operation 6 as the four bytes 0, 1, 0, 0, lowest first. Index 255 still
    // fits the short form and follows operation 4 as a single byte. The last 1 is the pair of
    // lines.
    EXPECT_EQ(std::vector<uint8_t>(records.commands->operations().begin(), records.commands->operations().end()),
              (std::vector<uint8_t>{0, 6, 0, 1, 0, 0, 4, 255, 1}));
}

TEST(GpuMorphShapeRecords, EndEdgesOutsideTheDefinitionFailTheShape)
{
    const std::vector<ShapeRecord> start{change(std::nullopt, 1, std::nullopt, std::nullopt), ShapeRecord::straight(10, 0)};
    const std::vector<ShapeRecord> end{ShapeRecord::straight(20, 0)};
    ReadMorph inside(morphBytes(1, start, end));
    EXPECT_NE(inside.read().commands, nullptr);
    // The body is far shorter than 1000 bytes, so the shifted offset points past its end. The same
    // lists with the right offset were read just above.
    ReadMorph outside(morphBytes(1, start, end, 1000));
    EXPECT_EQ(outside.read().commands, nullptr);
    EXPECT_TRUE(outside.parser.error());
}

} // namespace
} // namespace coreplayer
