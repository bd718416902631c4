/*
 * Draws small shapes through GpuShapeBuilder and inspects the mesh that finish returns: its edges
 * and their flags, the joins between them, and the fill and line paths filed by style. Most tests
 * run a table of cases through built(), which supplies the begin and finish around a drawing
 * function. Styles are set before the segments they apply to, since a segment takes the styles
 * current when it is drawn.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "player/gpu/tess/GpuShapeBuilder.h"

namespace coreplayer {
namespace {

// Masks out the other edge flags, such as kStroked. An edge carrying both bits is a stroke of its
// own, open at either end.
constexpr uint16_t kEnds = GpuEdge::kOpensSubpath | GpuEdge::kEndsSubpath;

// The defaults leave room for fill styles 1 and 2 and line style 1, which the tables use; index 0
// means no style. The mesh is owned by the caller and outlives the local builder.
std::unique_ptr<GpuShapeMesh> built(const std::function<void(GpuShapeBuilder&)>& draw, uint32_t fills = 2,
                                    uint32_t lines = 1)
{
    GpuShapeBuilder builder;
    builder.begin(fills, lines);
    draw(builder);
    return builder.finish();
}

std::vector<uint16_t> subpathFlags(const GpuShapeMesh& mesh)
{
    std::vector<uint16_t> flags;
    for (const GpuEdge& edge : mesh.edges())
        flags.push_back(edge.flags & kEnds);
    return flags;
}

// Each join is six numbers: the point before, the shared point and the point after. Thus 0, 0,
// 100, 0, 100, 100 is the corner at (100, 0). Line paths are looked up by style index, so style 1
// is at [1].
std::vector<int32_t> joinsOf(const GpuShapeMesh& mesh, uint32_t line = 1)
{
    const GpuArray<int32_t>& joins = mesh.linePaths()[line]->joins();
    return {joins.begin(), joins.end()};
}

// The last line returns to the start, and that alone makes the subpath closed; there is no
// separate close command.
void square(GpuShapeBuilder& b)
{
    b.moveTo(0, 0);
    b.lineTo(100, 0);
    b.lineTo(100, 100);
    b.lineTo(0, 100);
    b.lineTo(0, 0);
}

TEST(GpuShapeBuilderSubpaths, OpenEndsAreCappedAndClosedStartsJoined)
{
    struct Case {
        const char* name;
        std::function<void(GpuShapeBuilder&)> draw;
        std::vector<uint16_t> flags;
        std::vector<int32_t> joins;
    };
    // An open run of n segments has n - 1 joins, while a closed one has n and no end flags. The
    // closed square's extra join comes last: from (0, 100) through (0, 0) to (100, 0).
    const Case cases[] = {
        {"open polyline",
         [](GpuShapeBuilder& b) {
             b.moveTo(0, 0);
             b.lineTo(100, 0);
             b.lineTo(100, 100);
             b.lineTo(0, 100);
         },
         {GpuEdge::kOpensSubpath, 0, GpuEdge::kEndsSubpath},
         {0, 0, 100, 0, 100, 100, 100, 0, 100, 100, 0, 100}},
        {"closed square", square, {0, 0, 0, 0},
         {0, 0, 100, 0, 100, 100, 100, 0, 100, 100, 0, 100, 100, 100, 0, 100, 0, 0, 0, 100, 0, 0, 100, 0}},
        {"one segment",
         [](GpuShapeBuilder& b) {
             b.moveTo(0, 0);
             b.lineTo(0, 50);
         },
         {kEnds},
         {}},
        // The curve bulges above its anchors and is cut at its top; the
        // closing join takes its tangent from the control point.
        {"closed, curve first",
         [](GpuShapeBuilder& b) {
             b.moveTo(0, 0);
             // The cut gives three edges in all but only two joins: the two halves meet smoothly,
             // so nothing is recorded between them.
             b.curveTo(50, -50, 100, 0);
             b.lineTo(0, 0);
         },
         {0, 0, 0},
         {50, -50, 100, 0, 0, 0, 100, 0, 0, 0, 50, -50}},
        // Closing a one-curve loop leaves the open subpath before it capped.
        {"open, then a closed loop",
         [](GpuShapeBuilder& b) {
             b.moveTo(0, 0);
             b.lineTo(0, 50);
             b.moveTo(200, 0);
             // The loop is one curve in two pieces, and its single join is at (200, 0). Both
             // neighbours of that point are the control point, as the curve leaves and arrives by
             // it.
             b.curveTo(300, 100, 200, 0);
         },
         {kEnds, 0, 0},
         {300, 100, 200, 0, 300, 100}},
        // A style change ends the stroke where it happens.
        {"fill change midway",
         [](GpuShapeBuilder& b) {
             b.moveTo(0, 0);
             b.lineTo(100, 0);
             // Both lines touch (100, 0) and keep line style 1, yet each becomes a stroke with two
             // open ends and no join.
             b.setFill1(1, true);
             b.lineTo(100, 100);
         },
         {kEnds, kEnds},
         {}},
    };
    for (const Case& c : cases) {
        auto mesh = built([&](GpuShapeBuilder& b) {
            b.setLine(1);
            c.draw(b);
        });
        EXPECT_EQ(subpathFlags(*mesh), c.flags) << c.name;
        EXPECT_EQ(joinsOf(*mesh), c.joins) << c.name;
    }
}

TEST(GpuShapeBuilderFilling, EdgesBoundTheFillsOnTheirTwoSides)
{
    struct Case {
        uint32_t fill0, fill1;
        // Trapezoid-bearing fill paths by style index, in order.
        std::vector<int32_t> filled;
        std::vector<int32_t> empty;
    };
    // With fill 1 on both sides the edges bound nothing, so the path exists but has no trapezoids.
    // With 0 on both sides no fill path is made at all. Neither case affects the stroke.
    const Case cases[] = {
        {0, 1, {1}, {}},
        {2, 0, {2}, {}},
        {1, 2, {1, 2}, {}},
        {1, 1, {}, {1}},
        {0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        auto mesh = built([&](GpuShapeBuilder& b) {
            b.setFill0(c.fill0, true);
            b.setFill1(c.fill1, true);
            b.setLine(1);
            square(b);
        });
        std::vector<int32_t> filled, empty;
        for (const GpuFillPath* path : mesh->fillPaths())
            (path->trapezoids().empty() ? empty : filled).push_back(path->styleIndex());
        EXPECT_EQ(filled, c.filled) << c.fill0 << "/" << c.fill1;
        EXPECT_EQ(empty, c.empty) << c.fill0 << "/" << c.fill1;
        // Stroked whatever the fills.
        ASSERT_EQ(mesh->edges().count(), 4u);
        for (const GpuEdge& edge : mesh->edges())
            EXPECT_TRUE(edge.flags & GpuEdge::kStroked);
        EXPECT_EQ(mesh->linePaths()[1]->edges().count(), 4u);
    }
}

TEST(GpuShapeBuilderFilling, AFillPathKeepsTheRuleItWasMadeWith)
{
    auto mesh = built([](GpuShapeBuilder& b) {
        b.setFill0(1, true);
        b.setFill0(2, false);
        // Style 1 already has a path, so this call selects it again: no third path appears, and
        // the new rule is ignored in favour of even-odd.
        b.setFill0(1, false);
        square(b);
    });
    ASSERT_EQ(mesh->fillPaths().count(), 2u);
    EXPECT_EQ(mesh->fillPaths()[0]->styleIndex(), 1);
    EXPECT_TRUE(mesh->fillPaths()[0]->evenOdd());
    EXPECT_FALSE(mesh->fillPaths()[1]->evenOdd());
}

TEST(GpuShapeBuilderSegments, DegenerateSegmentsAreDroppedOrStraightened)
{
    struct Edge {
        int32_t x0, y0, x1, y1;
        bool straight;
    };
    struct Case {
        const char* name;
        std::function<void(GpuShapeBuilder&)> segment;
        std::vector<Edge> edges;
    };
    // Each segment starts at (10, 10), and stored edges run left to right. The midpoint case has
    // its control at (10 + 110) / 2 = 60, (10 + 60) / 2 = 35. The overshooting curve turns back at
    // x = 10 / 4 + 210 / 2 + 10 / 4 = 110, so its second half is stored with its ends swapped.
    const Case cases[] = {
        {"line to the pen", [](GpuShapeBuilder& b) { b.lineTo(10, 10); }, {}},
        {"control on the start", [](GpuShapeBuilder& b) { b.curveTo(10, 10, 110, 60); }, {{10, 10, 110, 60, true}}},
        {"control on the end", [](GpuShapeBuilder& b) { b.curveTo(110, 60, 110, 60); }, {{10, 10, 110, 60, true}}},
        {"control on the midpoint", [](GpuShapeBuilder& b) { b.curveTo(60, 35, 110, 60); }, {{10, 10, 110, 60, true}}},
        {"bent curve", [](GpuShapeBuilder& b) { b.curveTo(60, 40, 110, 60); }, {{10, 10, 110, 60, false}}},
        // Past its anchors in x: two x-monotone halves sharing the extremum.
        {"overshooting curve", [](GpuShapeBuilder& b) { b.curveTo(210, 35, 10, 60); },
         {{10, 10, 110, 35, false}, {10, 60, 110, 35, false}}},
        {"leftward line", [](GpuShapeBuilder& b) { b.lineTo(-90, 10); }, {{-90, 10, 10, 10, true}}},
    };
    for (const Case& c : cases) {
        auto mesh = built([&](GpuShapeBuilder& b) {
            b.setFill1(1, true);
            b.moveTo(10, 10);
            c.segment(b);
        });
        // Stops the test on a wrong count, because the loop below indexes the mesh by the expected
        // size.
        ASSERT_EQ(mesh->edges().count(), c.edges.size()) << c.name;
        for (size_t i = 0; i < c.edges.size(); ++i) {
            const GpuEdge& e = mesh->edges()[uint32_t(i)];
            const Edge& want = c.edges[i];
            EXPECT_EQ(e.x0, want.x0) << c.name << " " << i;
            EXPECT_EQ(e.y0, want.y0) << c.name << " " << i;
            EXPECT_EQ(e.x1, want.x1) << c.name << " " << i;
            EXPECT_EQ(e.y1, want.y1) << c.name << " " << i;
            EXPECT_EQ(e.straight(), want.straight) << c.name << " " << i;
        }
    }
}

TEST(GpuShapeBuilderSegments, ARepeatedPointRecordsNoJoin)
{
    auto mesh = built([](GpuShapeBuilder& b) {
        b.setLine(1);
        b.moveTo(0, 0);
        b.lineTo(100, 0);
        // This zero-length line must not become the previous segment: the join would then start
        // from (100, 0) itself and lose the direction of arrival. The expected join still starts
        // from (0, 0).
        b.lineTo(100, 0);
        b.lineTo(100, 100);
    });
    EXPECT_EQ(mesh->edges().count(), 2u);
    EXPECT_EQ(joinsOf(*mesh), (std::vector<int32_t>{0, 0, 100, 0, 100, 100}));
}

TEST(GpuShapeBuilderSingleFill, FillsMergeIntoStyleOneAndLinesAreIgnored)
{
    struct Case {
        bool override;
        bool overrideEvenOdd;
        bool given;
        bool rule;
    };
    // With the override off, the rule passed to the fill setters holds and overrideEvenOdd is
    // ignored, as the second row shows. With it on, overrideEvenOdd wins over the given rule.
    const Case cases[] = {
        {false, false, true, true},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, false, true},
    };
    for (const Case& c : cases) {
        GpuShapeBuilder builder;
        builder.setSingleFill(true);
        builder.setWindingOverride(c.override, c.overrideEvenOdd);
        builder.begin(3, 2);
        // Any nonzero fill index becomes 1 and 0 stays 0, so the square has the merged fill on one
        // side only and gets trapezoids.
        builder.setFill0(3, c.given);
        builder.setFill1(0, c.given);
        builder.setLine(2);
        square(builder);
        builder.moveTo(200, 0);
        // Fills 2 and 3 both become 1, which puts the same fill on either side of the next line.
        // That line is still kept as an edge: 4 from the square + 1 = 5.
        builder.setFill0(2, c.given);
        builder.setFill1(3, c.given);
        builder.lineTo(300, 0);
        auto mesh = builder.finish();
        ASSERT_EQ(mesh->fillPaths().count(), 1u);
        EXPECT_EQ(mesh->fillPaths()[0]->styleIndex(), 1);
        EXPECT_EQ(mesh->fillPaths()[0]->evenOdd(), c.rule);
        EXPECT_FALSE(mesh->fillPaths()[0]->trapezoids().empty());
        EXPECT_TRUE(mesh->linePaths().empty());
        EXPECT_FALSE(mesh->hasLinePaths());
        // The edge between two of the merged fills bounds nothing.
        EXPECT_EQ(mesh->edges().count(), 5u);
    }
}

TEST(GpuShapeBuilderMeshes, EachMeshStartsAtTheOriginWithNoStyles)
{
    GpuShapeBuilder builder;
    builder.begin(1, 1);
    builder.setFill1(1, true);
    builder.setLine(1);
    builder.moveTo(500, 500);
    builder.lineTo(600, 500);
    auto first = builder.finish();
    EXPECT_FALSE(builder.building());
    builder.begin(0, 0);
    // No moveTo comes first, so the line must start at (0, 0) rather than at (600, 500), where the
    // first mesh left the pen.
    builder.lineTo(100, 0);
    auto second = builder.finish();
    ASSERT_EQ(second->edges().count(), 1u);
    // Unstroked, so not capped.
    EXPECT_EQ(second->edges()[0], GpuEdge::line(0, 0, 100, 0, GpuEdge::kOpensSubpath));
    EXPECT_TRUE(second->fillPaths().empty());
    EXPECT_TRUE(second->linePaths().empty());
    // The mesh counts include index 0, so begin(0, 0) gives 1 and the first mesh's begin(1, 1)
    // gives 2.
    EXPECT_EQ(second->fillCount(), 1u);
    EXPECT_EQ(second->lineCount(), 1u);
    EXPECT_EQ(first->fillCount(), 2u);
    // No mesh is under construction once finish has handed one over, so a second call returns
    // null.
    EXPECT_EQ(builder.finish(), nullptr);
}

TEST(GpuShapeBuilderMeshes, TheImmediateSettingLastsUntilChanged)
{
    GpuShapeBuilder builder;
    builder.setImmediate(true);
    builder.begin(0, 0);
    EXPECT_TRUE(builder.finish()->immediate());
    // Unlike the pen and the styles, this setting is not reset by begin, so the second mesh is
    // immediate without being told again.
    builder.begin(0, 0);
    EXPECT_TRUE(builder.finish()->immediate());
    builder.setImmediate(false);
    builder.begin(0, 0);
    EXPECT_FALSE(builder.finish()->immediate());
}

} // namespace
} // namespace coreplayer
