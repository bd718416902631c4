// A shape's edges read back as path data: groups per fill in ordinal order,
// edges chained by their end points, and the fill queue and aligned blocks
// beside them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "player/display/AlignedAlloc.h"
#include "player/display/FillQueue.h"
#include "player/display/PathJoiner.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

// Each group in the point data opens with this value twice, then a kind number (1 in the fill path
// results, 2 in the line path one) and the line style.
constexpr int32_t kMarker = PathJoiner::kGroupMarker;

// The control point defaults to the midpoint, so a test that clears isLine must also move it to
// get a real bend.
REdge joinerEdge(SPOINT from, SPOINT to, RColor* fillA, RColor* fillB = nullptr, uint16_t lineStyle = 0,
                 uint8_t kind = PathJoiner::kFillPathKind)
{
    REdge e;
    e.x1 = from.x;
    e.y1 = from.y;
    e.x2 = to.x;
    e.y2 = to.y;
    e.cx = (from.x + to.x) / 2;
    e.cy = (from.y + to.y) / 2;
    e.isLine = true;
    e.fill0 = fillA;
    e.fill1 = fillB;
    e.tag = lineStyle;
    e.rule = kind;
    return e;
}

// The edges linked in order, the fills by their list links.
struct JoinerInput {
    std::vector<REdge> edges;
    std::vector<RColor*> fills;

    // Call this once the vector is final: the links point into its storage, and growing it
    // afterwards would leave them dangling.
    const REdge* chain()
    {
        for (size_t i = 0; i + 1 < edges.size(); ++i)
            edges[i].next = &edges[i + 1];
        return edges.data();
    }
    // At least one fill is needed, because front() on an empty vector is undefined.
    RColor* fillList()
    {
        for (size_t i = 0; i + 1 < fills.size(); ++i)
            fills[i]->setNextInList(fills[i + 1]);
        return fills.front();
    }
};

// The joiner lives only inside join(), while its output is kept here to be read after the joiner
// is gone.
struct Joined {
    PathJoiner::Output out;

    void join(JoinerInput& input)
    {
        MATRIX matrix;
        // An arbitrary recognisable value: it should turn up in the output's matrix list, while
        // the expected points stay in unshifted edge coordinates.
        matrix.tx = 7;
        PathJoiner joiner;
        joiner.init(matrix, out);
        joiner.collect(input.chain(), input.fillList());
        joiner.emitPaths();
    }
    std::vector<int32_t> commands() const { return {out.commands.data(), out.commands.data() + out.commands.size()}; }
    std::vector<int32_t> points() const { return {out.points.data(), out.points.data() + out.points.size()}; }
};

// A fill of the ordinal.
struct Filled : RColor {
    explicit Filled(int32_t ordinal) { setDepthKey(ordinal); }
};

TEST(PathJoiner, ASquareOfOneFillIsOneGroupOfAMoveAndItsSegments)
{
    Filled fill(1);
    JoinerInput input{{joinerEdge({0, 0}, {100, 0}, &fill), joinerEdge({100, 0}, {100, 100}, &fill),
                       joinerEdge({100, 100}, {0, 100}, &fill), joinerEdge({0, 100}, {0, 0}, &fill)},
                      {&fill}};
    // Edge 1 becomes a curve with control point (150, 50), its y still the midpoint. It gives
    // command 3, which takes four values, 150, 50, 100, 100, where a move or line takes two.
    input.edges[1].isLine = false;
    input.edges[1].cx = 150;
    Joined joined;
    joined.join(input);
    ASSERT_EQ(joined.out.fills.size(), 1u);
    EXPECT_EQ(joined.out.fills[0], &fill);
    ASSERT_EQ(joined.out.matrices.size(), 1u);
    EXPECT_EQ(joined.out.matrices[0].tx, 7);
    // The nodes run opposite to the edges: the last edge starts the path.
    EXPECT_THAT(joined.commands(), ElementsAre(1, 2, 2, 3, 2));
    EXPECT_THAT(joined.points(), ElementsAre(kMarker, kMarker, 1, 0, 0, 100, 0, 0, 100, 0, 150, 50, 100, 100, 0, 100));
    EXPECT_EQ(joined.out.commands.capacity(), 16u);
}

// Edge 1 runs from (100, 100) up to (100, 0), against the other three. As a fill path it is
// reversed, so the points still form one closed loop. As a line path its direction is kept: edges
// 2, 3 and 0 chain from (100, 100) to (100, 0), then edge 1 follows after a second move.
TEST(PathJoiner, AnEdgeDrawnTheOtherWayIsTurnedInAFillPathAndSplitsALinePath)
{
    Filled fill(1);
    const auto square = [&](uint8_t kind, uint16_t lineStyle) {
        return JoinerInput{{joinerEdge({0, 0}, {100, 0}, &fill, nullptr, lineStyle, kind),
                            joinerEdge({100, 100}, {100, 0}, &fill, nullptr, lineStyle, kind),
                            joinerEdge({100, 100}, {0, 100}, &fill, nullptr, lineStyle, kind),
                            joinerEdge({0, 100}, {0, 0}, &fill, nullptr, lineStyle, kind)},
                           {&fill}};
    };
    JoinerInput fillPath = square(PathJoiner::kFillPathKind, 0);
    Joined asFill;
    asFill.join(fillPath);
    EXPECT_THAT(asFill.commands(), ElementsAre(1, 2, 2, 2, 2));
    EXPECT_THAT(asFill.points(), ElementsAre(kMarker, kMarker, 1, 0, 0, 100, 0, 0, 100, 0, 100, 100, 0, 100));

    // A line path is begun where its chain starts, walking back from the
    // first node, and the edge drawn the other way starts a path of its own.
    JoinerInput linePath = square(PathJoiner::kLinePathKind, 3);
    Joined asLine;
    asLine.join(linePath);
    EXPECT_THAT(asLine.commands(), ElementsAre(1, 2, 2, 2, 1, 2));
    EXPECT_THAT(asLine.points(),
                ElementsAre(kMarker, kMarker, 2, 3, 100, 100, 0, 100, 0, 0, 100, 0, 100, 100, 100, 0));
}

// The shared edge has left as fill0 and right as fill1, and each group walks it in its own
// direction: left from (100, 0) to (100, 100), right from (100, 100) to (100, 0). The fill list is
// passed with right first, so the output order can only come from the ordinals.
TEST(PathJoiner, TwoFillsSharingAnEdgeGiveAGroupEachInOrdinalOrder)
{
    Filled left(1);
    Filled right(2);
    JoinerInput input{{joinerEdge({0, 0}, {100, 0}, &left), joinerEdge({100, 0}, {100, 100}, &left, &right),
                       joinerEdge({100, 100}, {0, 100}, &left), joinerEdge({0, 100}, {0, 0}, &left),
                       joinerEdge({100, 0}, {200, 0}, &right), joinerEdge({200, 0}, {200, 100}, &right),
                       joinerEdge({200, 100}, {100, 100}, &right)},
                      {&right, &left}};
    Joined joined;
    joined.join(input);
    ASSERT_EQ(joined.out.fills.size(), 2u);
    EXPECT_EQ(joined.out.fills[0], &left);
    EXPECT_EQ(joined.out.fills[1], &right);
    EXPECT_THAT(joined.commands(), ElementsAre(1, 2, 2, 2, 2, 1, 2, 2, 2, 2));
    EXPECT_THAT(joined.points(), ElementsAre(kMarker, kMarker, 1, 0, 0, 100, 0, 0, 100, 0, 100, 100, 0, 100,   //
                                             kMarker, kMarker, 1, 0, 200, 100, 100, 100, 100, 0, 200, 0, 200, 100));
}

// The unused fill has the lower ordinal and heads the list, so it would come first if it were not
// skipped.
TEST(PathJoiner, AFillWithNoEdgesGivesNoGroup)
{
    Filled used(2);
    Filled unused(1);
    JoinerInput input{{joinerEdge({0, 0}, {10, 0}, &used), joinerEdge({10, 0}, {0, 0}, &used)}, {&unused, &used}};
    Joined joined;
    joined.join(input);
    ASSERT_EQ(joined.out.fills.size(), 1u);
    EXPECT_EQ(joined.out.fills[0], &used);
}

// With keys 1, 1 and 2, b is pushed after a but leaves before it, so equal keys are not first in,
// first out. Popping an empty queue gives null.
TEST(FillQueue, FillsComeOutByOrdinalAndAnEqualOneRisesAboveItsParent)
{
    Filled a(1), b(1), c(2);
    FillQueue queue;
    queue.push(&a);
    queue.push(&b);
    queue.push(&c);
    EXPECT_EQ(queue.pop(), &b);
    EXPECT_EQ(queue.pop(), &a);
    EXPECT_EQ(queue.pop(), &c);
    EXPECT_EQ(queue.pop(), nullptr);

    std::mt19937 random(5);
    // The vector gets its full size up front, since the queue holds pointers to its elements.
    std::vector<RColor> fills(300);
    for (RColor& fill : fills) {
        // The cast comes before the subtraction so that keys can go negative, from -20 to 19.
        // Three hundred fills over 40 values also guarantee duplicates.
        fill.setDepthKey(int32_t(random() % 40) - 20);
        queue.push(&fill);
    }
    EXPECT_EQ(queue.capacity(), 512u);
    // Starting from the lowest int32_t lets the first comparison pass whatever key comes out.
    int32_t previous = INT32_MIN;
    for (size_t i = 0; i < fills.size(); ++i) {
        RColor* next = queue.pop();
        ASSERT_NE(next, nullptr);
        EXPECT_GE(next->depthKey(), previous);
        previous = next->depthKey();
    }
    EXPECT_TRUE(queue.empty());
}

TEST(AlignedAlloc, BlocksAreAlignedAndKeepTheirRawAddressJustBefore)
{
    for (size_t alignment : {1u, 8u, 16u, 64u, 4096u}) {
        SCOPED_TRACE(alignment);
        auto* block = static_cast<uint8_t*>(allocAligned(alignment, 100));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        uint8_t* raw = nullptr;
        // Copied bytewise because with alignment 1 the slot itself may not be aligned for a
        // pointer.
        std::memcpy(&raw, block - 8, sizeof raw);
        // The two bounds leave room for the 8-byte slot and allow less than one alignment of
        // padding. For alignment 1 they force the block to sit exactly at raw + 8.
        EXPECT_GE(block, raw + 8);
        EXPECT_LT(block, raw + 8 + alignment);
        // Writes the whole requested size, so a block that is too short can show up as heap damage
        // or under a memory checker.
        std::memset(block, 0xab, 100);
        freeAligned(block);
    }
    freeAligned(nullptr);
}

TEST(AlignedAllocDeathTest, TotalsBeyond32BitsTakeTheLimitAbort)
{
    // The size is 0xffffffe7; adding the alignment of 16 and the 8-byte slot gives 0xffffffff, a
    // total that must already abort.
    EXPECT_DEATH(allocAligned(16, size_t(0xffffffff) - 16 - 8), "");
}

} // namespace
} // namespace coreplayer
